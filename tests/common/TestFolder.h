#pragma once

#include "platform/ScriptedDialogs.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Connection;
class ListView;
class TfrmMain;

// One column of a list as the user sees it: the row captions for subItem -1, else that sub-item.
QStringList ListTexts(const ListView* list, int subItem);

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

    // Starts the program in this folder as a user would and returns its main window (null on failure).
    // ShutDown() ends it.
    TfrmMain* startMainWindow();
    // Runs one statement on the program's connection (after start-up).
    void exec(const QString& sql);
    // The first column of the first row of a statement, as a number.
    qint64 number(const QString& sql);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
