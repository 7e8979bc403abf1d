#pragma once

#include "data/Connection.h"

#include <QString>

// The data module: the one database connection, opened at start-up and kept for the whole run.
class TADOMain
{
public:
    Connection ADOConn;

    // Opens the database beside the program. On failure the user is told why (and may register the
    // database driver) and false is returned: the program then ends without a main window.
    bool DataModuleCreate();

    // Tells the user why the database could not be opened; E is the error's own text.
    static void ReportOpenError(const QString& E);

    static QString DriverLibraryName() { return QStringLiteral("sqlceoledb30.dll"); }
};

// The data module of the running program; null before start-up has made it.
extern TADOMain* ADOMain;

// The connection of the data module; throws when there is none.
Connection& AppConnection();
