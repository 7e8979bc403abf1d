#pragma once

#include <QString>

// The data folder of the program, with a trailing "/": the database, the settings file and the
// recordings all live relative to it. It is the override when one is set, else the folder start-up
// chose (see ChooseDataFolder), else the program's folder. Tests point it at a temporary folder.
QString ApplicationFolder();

// The folder of the running program file, with a trailing "/": the files that come with the program
// (the user guide, the installers, the updater). The override stands for it too.
QString ProgramFolder();

// Makes ApplicationFolder() and ProgramFolder() return the given folder (a trailing "/" is added when
// missing); an empty text goes back to the folder of the running program.
void SetApplicationFolderOverride(const QString& folder);
bool ApplicationFolderOverridden();

// The user's own data folder for this program (the platform's application data location), with a
// trailing "/".
QString UserDataFolder();

// Where the data lives: programFolder when it holds Velmora.ini (a build folder, or a program folder
// copied with its data), else userFolder, since an installed program's folder is not writable by its
// user. Both come back with a trailing "/".
QString ChooseDataFolder(const QString& programFolder, const QString& userFolder);

// Start-up's choice of the data folder; ApplicationFolder() returns it unless overridden.
void SetDataFolder(const QString& folder);
