#pragma once

#include <QString>
#include <QVariant>

// Velmora.ini beside the program. Every key is listed in README.md.
namespace Settings {

// Path of the settings file in the application folder, or in folder.
QString FilePath();
QString FilePathIn(const QString& folder);

// A value of the settings file, or fallback when the key is missing.
QVariant Value(const QString& key, const QVariant& fallback = {});

// The database password (key Database/Password) of the settings file in the application folder, or
// in folder; empty when the file or the key is missing.
QString DatabasePassword();
QString DatabasePasswordIn(const QString& folder);

// Writes the database password into the settings file in folder, which only its owner may read.
void WriteDatabasePassword(const QString& folder, const QString& password);

inline constexpr const char* DatabasePasswordKey = "Database/Password";

}
