/*
 * Tests two pieces of tools and start-up logic without a window: FindCalculator, which searches
 * given directories for a runnable calculator, and PrepareDataFolder, which decides where the
 * program keeps its data. The calculator rows make executable and non-executable files in a
 * temporary directory and pass that directory as the whole search path. The data-folder rows build
 * a program folder with or without its settings and database, run the preparation, and check three
 * things: which folder comes back, that the program folder is left as it was, and what a first
 * start puts in the user's folder. A last test prepares twice to show that the second start keeps
 * the first one's data.
 */
#include "app/ToolsHelp.h"
#include "data/DataFolder.h"
#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestToolsHelpLogic : public QObject
{
    Q_OBJECT
private slots:
    void findCalculator_data();
    void findCalculator();
    void dataFolder_data();
    void dataFolder();
    void userFolderKeepsItsDataAtTheNextStart();
};

namespace {
bool writeFile(const QString& path, QFileDevice::Permissions permissions)
{
    QFile f(path);
    // Writes a short script so the file is not empty, then sets its permissions. Through the &&
    // chain, any failing step returns false at once.
    return f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n") > 0 && f.setPermissions(permissions);
}

constexpr QFileDevice::Permissions Executable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Differs from Executable only by lacking ExeOwner.
constexpr QFileDevice::Permissions NotExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

void TestToolsHelpLogic::findCalculator_data()
{
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("found");
    QTest::newRow("none on the path") << QStringList{} << QStringList{} << QString();
    QTest::newRow("the only one") << QStringList{QStringLiteral("xcalc")} << QStringList{} << QStringLiteral("xcalc");
    // Both files exist, yet kcalc is returned although xcalc was written first, so the function's
    // own order of names decides.
    QTest::newRow("the first of the list wins")
        << QStringList{QStringLiteral("xcalc"), QStringLiteral("kcalc")} << QStringList{} << QStringLiteral("kcalc");
    // gnome-calculator exists but cannot run, so the search passes on to galculator.
    QTest::newRow("a file that cannot run is passed over")
        << QStringList{QStringLiteral("galculator")} << QStringList{QStringLiteral("gnome-calculator")}
        << QStringLiteral("galculator");
    QTest::newRow("only files that cannot run")
        << QStringList{} << QStringList{QStringLiteral("gnome-calculator")} << QString();
}

void TestToolsHelpLogic::findCalculator()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, found);
    QTemporaryDir path;
    QVERIFY(path.isValid());
    for (const QString& name : executables)
        QVERIFY(writeFile(path.filePath(name), Executable));
    for (const QString& name : plainFiles)
        QVERIFY(writeFile(path.filePath(name), NotExecutable));
    // The temporary directory is the only directory searched.
    QCOMPARE(FindCalculator({path.path()}), found);
}

void TestToolsHelpLogic::dataFolder_data()
{
    QTest::addColumn<bool>("settingsInProgramFolder");
    QTest::addColumn<bool>("databaseInProgramFolder");
    QTest::addColumn<bool>("usesProgramFolder");
    // A build folder: the build made the database and its password beside the program.
    QTest::newRow("program folder with Velmora.ini") << true << true << true;
    // Its missing database is start-up's error to report, not to replace.
    QTest::newRow("Velmora.ini without the database") << true << false << true;
    // An installed program: nothing of the user's beside it.
    QTest::newRow("program folder without Velmora.ini") << false << false << false;
}

void TestToolsHelpLogic::dataFolder()
{
    QFETCH(bool, settingsInProgramFolder);
    QFETCH(bool, databaseInProgramFolder);
    QFETCH(bool, usesProgramFolder);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Both paths end with a separator, and the result is compared with them exactly as written.
    const QString program = root.filePath(QStringLiteral("program")) + QLatin1Char('/');
    const QString user = root.filePath(QStringLiteral("home/.local/share/velmora")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(program));
    // In the first row the settings come only from creating the database. The second row writes
    // the password alone, giving settings without a database.
    if (databaseInProgramFolder)
        QCOMPARE(CreateDeliveredDatabase(program), CreationResult::Created);
    else if (settingsInProgramFolder)
        Settings::WriteDatabasePassword(program, QStringLiteral("secret"));
    // Listing taken before preparation, to show the program folder gains, loses and renames
    // nothing.
    const QStringList programFiles = QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString folder = PrepareDataFolder(program, user);

    QCOMPARE(folder, usesProgramFolder ? program : user);
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), programFiles);
    if (usesProgramFolder) {
        // When the program folder is used, the user's folder is not even created.
        QVERIFY(!QFileInfo::exists(user));
        return;
    }
    // The first start made the user's folder with a new database and its password.
    QVERIFY(QFileInfo::exists(DatabaseFilePath(user)));
    QVERIFY(!Settings::DatabasePasswordIn(user).isEmpty());
}

void TestToolsHelpLogic::userFolderKeepsItsDataAtTheNextStart()
{
    QTemporaryDir program, user;
    QVERIFY(program.isValid() && user.isValid());
    // The first call creates the user's folder with a new database and password.
    const QString folder = PrepareDataFolder(program.path(), user.path());
    const QString password = Settings::DatabasePasswordIn(folder);
    QFile database(DatabaseFilePath(folder));
    QVERIFY(database.open(QIODevice::ReadOnly));
    const QByteArray bytes = database.readAll();
    database.close();

    // The second call returns the same folder and leaves the password and the database bytes as
    // they were, instead of making them anew.
    QCOMPARE(PrepareDataFolder(program.path(), user.path()), folder);
    QCOMPARE(Settings::DatabasePasswordIn(folder), password);
    QVERIFY(database.open(QIODevice::ReadOnly));
    QCOMPARE(database.readAll(), bytes);
}

QTEST_GUILESS_MAIN(TestToolsHelpLogic)
#include "tst_toolshelplogic.moc"
