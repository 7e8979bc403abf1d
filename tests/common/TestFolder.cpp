#include "common/TestFolder.h"

#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pPublic.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/ListView.h"
#include "telephony/SimulatedUbox.h"

#include <QDir>
#include <memory>

TestFolder::TestFolder()
{
    if (!m_dir.isValid())
        return;
    ResetSimulatedUbox();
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
    ResetSimulatedUbox();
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

QStringList ListTexts(const ListView* list, int subItem)
{
    QStringList values;
    for (int row = 0; row < list->count(); ++row)
        values << (subItem < 0 ? list->item(row).caption : list->item(row).subItem(subItem));
    return values;
}

TfrmMain* TestFolder::startMainWindow()
{
    if (!m_valid || !StartUp())
        return nullptr;
    frmLoginShow->show();
    frmLoginShow->TimerTimer_();
    return frmLoginShow->mainWindow();
}

void TestFolder::exec(const QString& sql)
{
    SqlQuery q(AppConnection());
    q.add(sql);
    q.execute();
}

qint64 TestFolder::number(const QString& sql)
{
    SqlQuery q(AppConnection());
    q.add(sql);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}
