#include "common/TestFolder.h"

#include "app/pPublic.h"
#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"

#include <QDir>
#include <memory>

TestFolder::TestFolder()
{
    if (!m_dir.isValid())
        return;
    AppTitle = QStringLiteral("Velmora");
    SetApplicationFolderOverride(m_dir.path());
    AppPath = ApplicationFolder();
    InstallDialogs(std::make_unique<ScriptedDialogs>());
    m_valid = CreateDeliveredDatabase(path()) == CreationResult::Created;
}

TestFolder::~TestFolder()
{
    SetApplicationFolderOverride(QString());
    InstallDialogs(std::make_unique<ScriptedDialogs>());
}

QString TestFolder::path() const
{
    return QDir::fromNativeSeparators(m_dir.path()) + QLatin1Char('/');
}

QString TestFolder::filePath(const QString& name) const
{
    return path() + name;
}

ScriptedDialogs& TestFolder::dialogs()
{
    return *InstalledScriptedDialogs();
}
