/*
 * Resolves the program's folders. An override set with SetApplicationFolderOverride comes first,
 * then the data folder chosen at start-up, then the program file's folder. Both stored folders
 * live in function-local statics, and each set value is normalised to "/" separators with a
 * trailing "/".
 */
#include "platform/AppFolder.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString& dataFolder()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(const QString& folder)
{
    // Native separators become "/" before the check, so "C:\data" becomes "C:/data/" and gets no
    // second separator.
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
    if (!dataFolder().isEmpty())
        return dataFolder();
    return ProgramFolder();
}

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void SetApplicationFolderOverride(const QString& folder)
{
    // An empty text clears the override, so the data folder or the program folder shows through
    // again.
    overrideFolder() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}

bool ApplicationFolderOverridden()
{
    return !overrideFolder().isEmpty();
}

QString UserDataFolder()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ChooseDataFolder(const QString& programFolder, const QString& userFolder)
{
    const QString program = withTrailingSlash(programFolder);
    // Only the presence of the settings file in the program folder decides; its contents are not
    // read.
    return QFileInfo::exists(Settings::FilePathIn(program)) ? program : withTrailingSlash(userFolder);
}

void SetDataFolder(const QString& folder)
{
    dataFolder() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}
