#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}
}

QString ApplicationFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void SetApplicationFolderOverride(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}
