#pragma once

#include "data/Connection.h"

#include <QString>

// The data module: the one database connection, opened at start-up and kept for the whole run.
class TADOMain
{
public:
    Connection ADOConn;

    // Opens the database in the application folder with the password of the settings file. Throws with
    // the reason when it cannot; start-up then tells the user why and the program ends without a main
    // window.
    void DataModuleCreate();

    static QString DriverLibraryName() { return QStringLiteral("sqlceoledb30.dll"); }
};

// The data module of the running program; null before start-up has made it.
extern TADOMain* ADOMain;

// The connection of the data module; throws when there is none.
Connection& AppConnection();
