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
// Every row of a list: the caption, then the sub-items.
QList<QStringList> ListRows(const ListView* list);
// The monitor's messages without their time prefix, which must be there (a line without one comes back
// as "no time prefix: " and the line).
QStringList MonitorMessages(const TfrmMain* window);

// A fresh application folder for one test: a new database made by the creation tool's own function,
// the application folder pointed at it, scripted dialogs installed. Undone when it goes out of scope.
class TestFolder
{
public:
    TestFolder();
    // The application folder another test made, for a second process of the program on it; left as it
    // is when this goes.
    explicit TestFolder(const QString& existing);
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
    void becomeTheProgramsFolder();

    QTemporaryDir m_dir;
    QString m_existing;
    bool m_valid = false;
};

// Every passenger the database holds, in the order they were added: "name status order number".
QStringList StoredPassengers();

// A group as the database holds it (the date as a number). Runs on the program's connection.
void AddGroup(TestFolder& folder, const QString& name, const QString& train = QStringLiteral("K12"), int date = 115,
              int from = 3, int to = 17);

// The trip of the road tests, shown in main's list: the group 京沪 (train K1234, date 215, stations 3 and
// 17) with the passengers 甲 (110105198001010011) and 乙 (11010519800101002x, a lower-case x). The area
// code 010 is one a new database starts with. Runs on the program's connection.
void AddRoadTrip(TestFolder& folder, TfrmMain* main);

// A passenger of the group "A" that StartWith makes.
struct TestPassenger
{
    QString name{};
    QString card{};
    QString order{};
    int status = 0;
    QString remark{};
};

// The group "A" (key 1) with these passengers (keys and sequence numbers 1, 2, ... in this order) and
// these files in its recording folder; starts the program and returns its main window showing them, or
// null on failure.
TfrmMain* StartWith(TestFolder& folder, const QList<TestPassenger>& passengers, const QStringList& recordings = {});
