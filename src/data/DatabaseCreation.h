#pragma once

#include <QString>

// The text of schema.sql, compiled in.
const char* SchemaSql();

// VoiceData/VoiceData.db in the given application folder.
QString DatabaseFilePath(const QString& appFolder);

enum class CreationResult {
    Created,         // a new database, with the password already in Velmora.ini or a new random one
    AlreadyPresent,  // database and password both there: nothing touched
    PasswordMissing  // a database without a password in Velmora.ini: nothing touched
};

// Makes the delivered database in appFolder: VoiceData/VoiceData.db with the three tables, encrypted
// with the password of Velmora.ini, which gets a new random password first if it has none. Never
// overwrites an existing database or password. Throws AppError when the files cannot be made.
CreationResult CreateDeliveredDatabase(const QString& appFolder);

// Creates a database file with the schema, encrypted with password. Throws when path exists.
void CreateDatabaseFile(const QString& path, const QString& password);

// A new random password: 64 hexadecimal digits from the system's random source.
QString NewDatabasePassword();
