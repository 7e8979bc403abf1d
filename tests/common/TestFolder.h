#pragma once

#include "platform/ScriptedDialogs.h"

#include <QString>
#include <QTemporaryDir>

class Connection;

// A fresh application folder for one test: a new database made by the creation tool's own function,
// the application folder pointed at it, scripted dialogs installed. Undone when it goes out of scope.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();

    bool isValid() const { return m_valid; }
    // The folder, with a trailing "/".
    QString path() const;
    QString filePath(const QString& name) const;
    ScriptedDialogs& dialogs();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
