/*
 * Reads and writes the INI file Velmora.ini in the application folder or in a given folder. Each
 * call opens its own QSettings on the path, so nothing is kept between calls. Writing the password
 * first narrows the file to owner-only read and write.
 */
#include "platform/Settings.h"

#include "platform/AppFolder.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

namespace Settings {

QString FilePathIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Velmora.ini"));
}

QString FilePath()
{
    return FilePathIn(ApplicationFolder());
}

QVariant Value(const QString& key, const QVariant& fallback)
{
    QSettings settings(FilePath(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

QString DatabasePassword()
{
    return DatabasePasswordIn(ApplicationFolder());
}

QString DatabasePasswordIn(const QString& folder)
{
    QSettings settings(FilePathIn(folder), QSettings::IniFormat);
    return settings.value(QString::fromLatin1(DatabasePasswordKey)).toString();
}

void WriteDatabasePassword(const QString& folder, const QString& password)
{
    const QString path = FilePathIn(folder);
    // Create the file private before the secret goes in; QSettings keeps the mode of a file it rewrites.
    {
        QFile file(path);
        // Append creates a missing file without truncating an existing one, and the mode is
        // narrowed before QSettings writes the secret.
        if (!file.open(QIODevice::Append) || !file.setPermissions(OwnerOnly))
            throw FileError(QStringLiteral("无法写入设置文件 %1: %2").arg(path, file.errorString()));
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(DatabasePasswordKey), password);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw FileError(QStringLiteral("无法写入设置文件 %1").arg(path));
    // Applied once more after the sync so that the finished file keeps the owner-only mode.
    QFile::setPermissions(path, OwnerOnly);
}

}
