// The area codes a database starts with: every code the phone-number library knows, filled once, and
// from then on the user's own to edit, delete and import into, across restarts.
#include "AreaCodeTestSupport.h"

#include "app/Startup.h"
#include "areacodes/AreaCodeLibrary.h"
#include "areacodes/AreaCodes.h"
#include "areacodes/pSelectFrom.h"
#include "common/TestFolder.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <QFile>
#include <QTest>

namespace {
// Known codes in the library list's order and in the same "code|city" form that StoredAreaCodes
// returns, so the two compare directly.
QStringList KnownRows()
{
    QStringList rows;
    for (const KnownAreaCode& known : KnownAreaCodes())
        rows << known.code + QLatin1Char('|') + known.city;
    return rows;
}

// The uniqid of the row with the code.
int KeyOf(TestFolder& folder, const QString& code)
{
    return int(folder.number(QStringLiteral("select Uniqid from _AreaNumber where CodeID='%1'").arg(code)));
}

// Runs the statement lines as one query on the program's connection, so StartUp must have run.
void Run(const QStringList& statement)
{
    SqlQuery query(AppConnection());
    query.setLines(statement);
    query.execute();
}
}

class TestAreaCodeFill : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void newDatabaseHoldsEveryKnownCode();
    void olderDatabase_data();
    void olderDatabase();
    void usersRowsSurviveRestarts();
    void importAddsToTheFilledTable();
};

void TestAreaCodeFill::cleanup()
{
    // Each test starts the program itself; shutting down here lets the next StartUp begin fresh.
    ShutDown();
}

void TestAreaCodeFill::newDatabaseHoldsEveryKnownCode()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(StartUp());
    const QStringList stored = StoredAreaCodes();
    // The new table holds exactly the known codes, in the same order as their Uniqid.
    QCOMPARE(stored, KnownRows());
    // A positive Uniqid shows the code is stored; the spot checks span several provinces.
    for (const char* code : {"010", "021", "0571", "0311", "0898"})
        QVERIFY2(KeyOf(folder, QString::fromLatin1(code)) > 0, code);
    QVERIFY(stored.contains(QStringLiteral("0571|浙江省杭州市")));
}

void TestAreaCodeFill::olderDatabase_data()
{
    QTest::addColumn<QStringList>("before");  // rows of a database that a program without the fill kept
    QTest::newRow("empty table") << QStringList{};
    QTest::newRow("the user's own rows") << QStringList{"0571|杭州", "0999|自家"};
}

void TestAreaCodeFill::olderDatabase()
{
    QFETCH(QStringList, before);
    TestFolder folder;
    QVERIFY(folder.isValid());
    {
        // A separate connection writes the older rows; it is scoped so it ends before StartUp
        // opens the database.
        Connection connection;
        connection.open(DatabaseFilePath(folder.path()), Settings::DatabasePassword());
        SqlQuery insert(connection);
        for (const QString& row : before) {
            insert.setLines(SaveAreaCodeStatement(SqlEscape(row.section(QLatin1Char('|'), 0, 0)),
                                                  SqlEscape(row.section(QLatin1Char('|'), 1)), 0));
            insert.execute();
        }
    }
    QVERIFY(StartUp());
    // An empty table gets filled, while a table that already has rows is left as it was, with no
    // known codes mixed in.
    const QStringList expected = before.isEmpty() ? KnownRows() : before;
    QCOMPARE(StoredAreaCodes(), expected);
    // A second start must neither fill again nor change anything.
    ShutDown();
    QVERIFY(StartUp());
    QCOMPARE(StoredAreaCodes(), expected);
}

void TestAreaCodeFill::usersRowsSurviveRestarts()
{
    TestFolder folder;
    QVERIFY(StartUp());
    // Updates the 0571 row through its Uniqid, then the 0311 row is deleted; both changes must
    // outlive a restart.
    Run(SaveAreaCodeStatement(QStringLiteral("0571"), QStringLiteral("杭州 (总部)"),
                              KeyOf(folder, QStringLiteral("0571"))));
    Run(DeleteAreaCodesStatement(QString::number(KeyOf(folder, QStringLiteral("0311")))));
    const QStringList kept = StoredAreaCodes();
    QVERIFY(kept.contains(QStringLiteral("0571|杭州 (总部)")));
    QCOMPARE(kept.size(), KnownAreaCodes().size() - 1);
    ShutDown();

    QVERIFY(StartUp());
    QCOMPARE(StoredAreaCodes(), kept);
    // A directory the user emptied stays empty.
    Run({QStringLiteral("Delete From _AreaNumber")});
    ShutDown();
    QVERIFY(StartUp());
    QCOMPARE(StoredAreaCodes(), QStringList());
}

void TestAreaCodeFill::importAddsToTheFilledTable()
{
    TestFolder folder;
    QVERIFY(folder.startMainWindow());
    const QString path = folder.filePath(QStringLiteral("codes.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A header line followed by two rows; the import appends them after the known codes.
    file.write("区号,名称\r\n0571,杭州\r\n0999,自家\r\n");
    file.close();
    folder.dialogs().queueFileName(path);
    // Answers the question asked before importing; the second message is the result, with its
    // count of 2.
    folder.dialogs().queueAnswer(MsgAnswer::Yes);
    TfrmSelectFrom directory;
    directory.N5Click();
    const auto messages = folder.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).text, QStringLiteral("导入成功,请确认. 共 2 项"));
    QCOMPARE(StoredAreaCodes(), KnownRows() + QStringList({"0571|杭州", "0999|自家"}));
    QCOMPARE(directory.RzListView_->count(), int(KnownAreaCodes().size()) + 2);
}

QTEST_MAIN(TestAreaCodeFill)
#include "tst_areacodefill.moc"
