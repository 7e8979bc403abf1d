#pragma once

#include <QString>

// The data folder for a start of the program from programFolder (see ChooseDataFolder). When it is the
// user's own folder and holds no database yet, as at the first start of an installed program, the
// folder is made with a new database and password. Throws AppError when they cannot be made.
QString PrepareDataFolder(const QString& programFolder, const QString& userFolder);
