/*
 * Makes the delivered database: its path under the application folder, a random password, and a
 * file holding the schema. CreateDeliveredDatabase reads the password from the settings and
 * returns early when the database file already exists. Otherwise it saves a new password first
 * when none is stored, then creates the file, removing any partial files when creation fails.
 */
#include "data/DatabaseCreation.h"

#include "data/Connection.h"
#include "platform/Errors.h"
#include "platform/PrivateFiles.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

QString DatabaseFilePath(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("VoiceData/VoiceData.db"));
}

QString NewDatabasePassword()
{
    // Eight 32-bit words are 32 bytes, which toHex turns into 64 hexadecimal digits.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

void CreateDatabaseFile(const QString& path, const QString& password)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已存在: ") + path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw FileError(QStringLiteral("无法创建文件夹: ") + QFileInfo(path).absolutePath());
    try {
        Connection connection;
        connection.create(path, password);
        // The whole schema runs in one transaction, so a failure leaves no tables at all.
        connection.executeScript(QStringLiteral("BEGIN;") + QString::fromUtf8(SchemaSql()) + QStringLiteral("COMMIT;"));
        // Made by the build too, under whatever umask it runs with: its user's alone from the start.
        MakePrivate(path);
        MakePrivate(QFileInfo(path).absolutePath());
    } catch (...) {
        // Leave no half-made database behind.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        // Rethrown once the database and its -wal and -shm files are gone.
        throw;
    }
}

CreationResult CreateDeliveredDatabase(const QString& appFolder)
{
    const QString path = DatabaseFilePath(appFolder);
    QString password = Settings::DatabasePasswordIn(appFolder);
    if (QFileInfo::exists(path))
        return password.isEmpty() ? CreationResult::PasswordMissing : CreationResult::AlreadyPresent;
    if (password.isEmpty()) {
        password = NewDatabasePassword();
        // The password is saved before the file is made; if creation then fails, it stays in the
        // settings and a later run reuses it.
        Settings::WriteDatabasePassword(appFolder, password);
    }
    CreateDatabaseFile(path, password);
    return CreationResult::Created;
}
