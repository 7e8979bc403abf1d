#pragma once

#include <QString>

// The folder of the running program, with a trailing "/". The database, the settings file and the
// recordings all live relative to it. Tests point it at a temporary folder.
QString ApplicationFolder();

// Makes ApplicationFolder() return the given folder (a trailing "/" is added when missing);
// an empty text goes back to the folder of the running program.
void SetApplicationFolderOverride(const QString& folder);
