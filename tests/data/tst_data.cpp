/*
 * Checks start-up and the data layer, with each test building its own TestFolder and then calling
 * StartUp to open the delivered database behind ADOMain. Statements run through SqlQuery on
 * AppConnection, and the cleanup slot calls ShutDown after every test, so no connection carries
 * over to the next case. Failures are judged by the message boxes and requests that
 * folder.dialogs() records. The driver-question cases call ReportOpenError directly without
 * starting up. The creation cases call CreateDeliveredDatabase repeatedly and follow the password
 * kept in the settings file.
 */
#include "app/Startup.h"
#include "common/TestFolder.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "platform/LibraryLoader.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {
// Runs one statement built from lines, as the windows do.
void exec(Connection& c, const QStringList& lines)
{
    // Every line is added to one query, which runs once with execute, so a statement split over
    // several lines reaches the engine as a single statement.
    SqlQuery q(c);
    for (const QString& line : lines)
        q.add(line);
    q.execute();
}

// Returns the first column of the first row as an integer; callers also use it to read a plain
// value such as nDate or a 0/1 comparison result, not only counts.
qint64 count(Connection& c, const QString& sql)
{
    SqlQuery q(c);
    q.add(sql);
    q.open();
    return q.field(0).asInteger();
}
}

class TestData : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs cleanup after each test function and each data row, so every case starts with no
    // open database even when StartUp failed.
    void cleanup() { ShutDown(); }

    void startsWithTheDeliveredDatabase();
    void startUpFailures_data();
    void startUpFailures();
    void driverQuestion_data();
    void driverQuestion();

    void statementForms();
    void integerColumns_data();
    void integerColumns();
    void keysAndDefaults();
    void queryReadsFieldsAndRows();
    void queryErrorsCarryTheEngineText();

    void creationNeverOverwrites();
    void registerDllSwallowsFailures();
};

// The folder alone supplies the database: start-up must succeed without any dialog request, and
// the new _Group table is empty.
void TestData::startsWithTheDeliveredDatabase()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(StartUp());
    QVERIFY(ADOMain && ADOMain->ADOConn.isOpen());
    QCOMPARE(AppTitle, QStringLiteral("Velmora"));
    QCOMPARE(AppPath, folder.path());
    QVERIFY(folder.dialogs().requests().isEmpty());
    QCOMPARE(count(AppConnection(), QStringLiteral("select count(*) from _Group")), 0);
}

void TestData::startUpFailures_data()
{
    // Each row names one breakage applied before StartUp and a piece of text the single error box
    // must contain; a wrong password and a garbage file are expected to give the same engine text.
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("textPart");
    // clang-format off
    QTest::newRow("database file missing") << "remove-db" << QString::fromUtf8("找不到数据库文件");
    QTest::newRow("wrong password") << "wrong-password" << "file is encrypted or is not a database";
    QTest::newRow("password missing") << "no-password" << "Database/Password";
    QTest::newRow("not a database") << "garbage-db" << "file is encrypted or is not a database";
    // The driver question looks at the engine's own text, not at a path that happens to hold "provider".
    QTest::newRow("database missing in provider-tools") << "provider-folder" << QString::fromUtf8("找不到数据库文件");
    // clang-format on
}

void TestData::startUpFailures()
{
    QFETCH(QString, breakage);
    QFETCH(QString, textPart);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString db = DatabaseFilePath(folder.path());
    // remove-db deletes the delivered database file, so start-up meets a missing file.
    if (breakage == QLatin1String("remove-db")) {
        QVERIFY(QFile::remove(db));
    } else if (breakage == QLatin1String("provider-folder")) {
        const QString app = folder.filePath(QStringLiteral("provider-tools"));
        QVERIFY(QDir().mkpath(app));
        SetApplicationFolderOverride(app);
        // The database is first created in the overridden application folder and then only its
        // file is removed, so start-up fails on a missing file under a path that contains
        // "provider".
        QCOMPARE(CreateDeliveredDatabase(app), CreationResult::Created);
        QVERIFY(QFile::remove(DatabaseFilePath(app)));
    } else if (breakage == QLatin1String("garbage-db")) {
        QFile f(db);
        // Truncate plus 4096 bytes of 'x' leaves none of the original bytes, so the engine finds
        // no valid header.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    } else {
        QSettings ini(Settings::FilePath(), QSettings::IniFormat);
        // The remaining breakages edit the settings file: wrong-password stores a newly made
        // password that the database was not created with, and no-password removes the key.
        if (breakage == QLatin1String("wrong-password"))
            ini.setValue(QString::fromLatin1(Settings::DatabasePasswordKey), NewDatabasePassword());
        else
            ini.remove(QString::fromLatin1(Settings::DatabasePasswordKey));
    }

    // A failed start leaves ADOMain null and shows exactly one error box with only an OK button
    // and no owner window.
    QVERIFY(!StartUp());
    QVERIFY(ADOMain == nullptr);
    const auto boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QString::fromUtf8("错误"));
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(boxes[0].buttons, MsgButtons::Ok);
    QVERIFY(!boxes[0].hadOwner);
    QVERIFY2(boxes[0].text.contains(textPart), qPrintable(boxes[0].text));
    // The password never appears in what the user is shown.
    QVERIFY(!boxes[0].text.contains(Settings::DatabasePassword()) || Settings::DatabasePassword().isEmpty());
}

void TestData::driverQuestion_data()
{
    // The match is case-sensitive: "OLE DB" and lower-case "provider" lead to the question, while
    // "Provider" and "ole db" give a plain error box; rows that do not ask leave their queued
    // answer unused.
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("OLE DB, yes") << "OLE DB error 0x80004005" << true << MsgAnswer::Yes;
    QTest::newRow("provider, no") << "the provider is not registered" << true << MsgAnswer::No;
    QTest::newRow("Provider capital") << "Provider missing" << false << MsgAnswer::Yes;
    QTest::newRow("ole db lower case") << "ole db missing" << false << MsgAnswer::Yes;
}

void TestData::driverQuestion()
{
    QFETCH(QString, error);
    QFETCH(bool, asks);
    QFETCH(MsgAnswer, answer);
    TestFolder folder;
    // The answer is queued before ReportOpenError so that the Yes/No box, if one is shown,
    // receives it.
    folder.dialogs().queueAnswer(answer);
    ReportOpenError(error);

    const auto boxes = folder.dialogs().messages();
    // Without a question, the one error box shows the engine text exactly as passed.
    if (!asks) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString::fromUtf8("错误"));
        QCOMPARE(boxes[0].text, error);
        return;
    }
    QCOMPARE(boxes[0].caption, QString::fromUtf8("提示"));
    QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    // The question puts the fixed prompt first and appends the original error text after CR LF.
    QCOMPARE(boxes[0].text, QString::fromUtf8("无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\n") + error);
    // Answering No ends with the question box alone; nothing is registered.
    if (answer == MsgAnswer::No) {
        QCOMPARE(boxes.size(), 1);
        return;
    }
    // The driver file is not there: the registration fails quietly and success is reported all the same.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].caption, QString::fromUtf8("提示"));
    QCOMPARE(boxes[1].icon, MsgIcon::Information);
    QCOMPARE(boxes[1].text, QString::fromUtf8("成功安装 SQL CE 驱动,请重新运行Velmora."));
}

void TestData::statementForms()
{
    TestFolder folder;
    QVERIFY(StartUp());
    Connection& c = AppConnection();
    // Insert-select of constants without FROM, names in mixed case, lines joined by CR LF.
    exec(c, {"Insert Into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation)", "select", "'O''Neil'",
             ",'K1234'", ",0115", ",3", ",12"});
    // Column names in lower case and bare or quoted values must behave like the mixed-case first
    // insert; this gives the second group, Uniqid 2.
    exec(c,
         {"insert into _group(groupname,trainnumber,ndate,nfromstation,ntostation)", "Select 'B','T2','0201','1','2'"});
    exec(c, {"insert into _Customer(Seq,CustomerName,CardID,uGroup)", "Select '1','张三','11010519491231002X',1"});
    exec(c, {"insert into _Customer(Seq,CustomerName,CardID,uGroup)", "Select '2','李四','110105194912310021',1"});
    exec(c, {"update _Customer set status=2,OrderID='E123' where uniqid in (1,2)"});
    exec(c, {"Update _Customer Set Status=0,OrderID=''", " where Uniqid in (2)"});

    // The stored name is O'Neil, and a lookup with 'o''neil' counts 1, so this comparison on
    // GroupName ignores case.
    QCOMPARE(count(c, QStringLiteral("select count(*) from _Group where GroupName='o''neil'")), 1);
    // Both customers first get Status 2, then Uniqid 2 is set back to 0, which leaves one match.
    QCOMPARE(count(c, QStringLiteral("select count(*) from _Customer where uGroup=1 and Status=2")), 1);

    SqlQuery q(c);
    q.add(QStringLiteral("select * from _Customer where uGroup=1"));
    q.add(QStringLiteral("and (Seq like '%1%'"));
    q.add(QStringLiteral("or  CustomerName like '%1%'"));
    q.add(QStringLiteral("or  CardID like '%1%'"));
    q.add(QStringLiteral("or  OrderID like '%1%'"));
    q.add(QStringLiteral(")"));
    q.open();
    // Both rows match the literal '%1%' patterns: the first on Seq '1' and the second on its
    // CardID, which contains 1.
    QCOMPARE(q.recordCount(), 2);
    // A field name in lower case still finds OrderID, and the first row read holds E123.
    QCOMPARE(q.fieldByName(QStringLiteral("orderid")).asString(), QStringLiteral("E123"));

    exec(c, {"Delete From _Customer where Uniqid in (1,2)"});
    exec(c, {"Delete From _Group where Uniqid in (1,2)"});
    // Deleting both keys empties the two tables again, so the test leaves no rows behind.
    QCOMPARE(count(c, QStringLiteral("select count(*) from _Customer")), 0);
    QCOMPARE(count(c, QStringLiteral("select count(*) from _Group")), 0);
}

void TestData::integerColumns_data()
{
    // value is spliced into the SQL as it stands, so a quoted '0115' and a bare 0115 both go
    // through the same insert and update.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("0115 quoted") << "'0115'" << true << qint64(115);
    QTest::newRow("0115 bare") << "0115" << true << qint64(115);
    QTest::newRow("abc") << "'abc'" << false << qint64(0);
    QTest::newRow("empty text") << "''" << false << qint64(0);
    QTest::newRow("fraction") << "'1.5'" << false << qint64(0);
}

void TestData::integerColumns()
{
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(qint64, stored);
    TestFolder folder;
    QVERIFY(StartUp());
    Connection& c = AppConnection();
    const QStringList insert{"insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation)",
                             "Select 'A','K1'," + value + ",1,2"};
    const QStringList update{"update _Group set nDate=" + value + " where uniqid=1"};
    // A refused value must throw and insert nothing. A valid row with nDate 1 is then added, and
    // the refused update must also throw; reading nDate as 1 shows that the old value stays.
    if (!accepted) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, exec(c, insert));
        QCOMPARE(count(c, QStringLiteral("select count(*) from _Group")), 0);
        exec(c, {"insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) Select 'A','K1',1,1,2"});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, exec(c, update));
        QCOMPARE(count(c, QStringLiteral("select nDate from _Group")), 1);
        return;
    }
    exec(c, insert);
    QCOMPARE(count(c, QStringLiteral("select nDate from _Group")), stored);
    // The typeof comparison yields 1, so '0115' is kept as the integer 115, not as the text
    // '0115'.
    QCOMPARE(count(c, QStringLiteral("select typeof(nDate)='integer' from _Group")), 1);
}

void TestData::keysAndDefaults()
{
    TestFolder folder;
    QVERIFY(StartUp());
    Connection& c = AppConnection();
    // Three inserts take Uniqid 1, 2 and 3; deleting 3 and inserting again must give 4.
    for (int i = 0; i < 3; ++i)
        exec(c, {"insert into _Customer(Seq,CustomerName,CardID,uGroup)", "Select '1','a','b',7"});
    exec(c, {"Delete From _Customer where Uniqid in (3)"});
    exec(c, {"insert into _Customer(Seq,CustomerName,CardID,uGroup)", "Select '1','a','b',7"});
    // filled is the number of area rows already present, so if it is N, the new 北京 row must get
    // Uniqid N + 1.
    const qint64 filled = count(c, QStringLiteral("select count(*) from _AreaNumber"));
    exec(c, {"Insert Into _AreaNumber(CodeID,Tagname)", "select '010','北京'"});

    SqlQuery q(c);
    q.add(QStringLiteral("select * from _Customer where uGroup=7"));
    q.open();
    QList<qint64> keys;
    // Status was never given, so it must default to 0 when read either as an integer or as the
    // text "0", under either spelling of its name.
    for (; !q.eof(); q.next()) {
        keys << q.fieldByName(QStringLiteral("Uniqid")).asInteger();
        QCOMPARE(q.fieldByName(QStringLiteral("Status")).asInteger(), 0);
        QCOMPARE(q.fieldByName(QStringLiteral("status")).asString(), QStringLiteral("0"));
    }
    // Never 0, growing, and a deleted key is not handed out again.
    QCOMPARE(keys, (QList<qint64>{1, 2, 4}));
    // The area codes a new database starts with come first.
    QCOMPARE(count(c, QStringLiteral("select Uniqid from _AreaNumber where Tagname='北京'")), filled + 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from _AreaNumber where codeid='010' and Tagname='北京'")), 1);
}

void TestData::queryReadsFieldsAndRows()
{
    TestFolder folder;
    QVERIFY(StartUp());
    Connection& c = AppConnection();
    exec(c, {"insert into _Customer(Seq,CustomerName,CardID,uGroup)", "Select '1','张三','X',1"});
    exec(c, {"insert into _Customer(Seq,CustomerName,CardID,uGroup)", "Select '2','李四','Y',1"});

    SqlQuery q(c);
    q.add(QStringLiteral("select * from _Customer where uGroup=99"));
    q.open();
    // With no matching rows the query is empty and already at eof, with a count of 0.
    QVERIFY(q.isEmpty());
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 0);

    // clear lets the same SqlQuery object take and open a new statement.
    q.clear();
    q.add(QStringLiteral("select Seq, CustomerName, OrderID, Remark, Status from _Customer where uGroup=1"));
    q.open();
    QCOMPARE(q.recordCount(), 2);
    // recNo counts from 1 for the first row.
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("CUSTOMERNAME")).asString(), QString::fromUtf8("张三"));
    // Nulls read as empty text or 0.
    QCOMPARE(q.fieldByName(QStringLiteral("orderid")).asString(), QString());
    // A null Remark read through asInteger gives 0.
    QCOMPARE(q.fieldByName(QStringLiteral("Remark")).asInteger(), 0);
    QCOMPARE(q.field(0).asString(), QStringLiteral("1"));
    q.next();
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.field(1).asString(), QString::fromUtf8("李四"));
    // Stepping past the last row sets eof, and close keeps eof true.
    q.next();
    QVERIFY(q.eof());
    q.close();
    QVERIFY(q.eof());
}

void TestData::queryErrorsCarryTheEngineText()
{
    TestFolder folder;
    QVERIFY(StartUp());
    SqlQuery q(AppConnection());
    q.add(QStringLiteral("select * from _NoSuchTable"));
    try {
        q.open();
        QFAIL("no error");
    } catch (const DatabaseError& e) {
        // The DatabaseError message is the engine's own text, unchanged.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("no such table: _NoSuchTable"));
    }
    q.clear();
    // Two statements in one query must be refused by execute, so the delete after the select never
    // runs on its own.
    q.add(QStringLiteral("select 1;"));
    q.add(QStringLiteral("delete from _Group"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.execute());
    q.clear();
    q.add(QStringLiteral("select Seq from _Customer"));
    q.open();
    // An unknown field name throws rather than returning an empty field.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName(QStringLiteral("Nope")));
}

void TestData::creationNeverOverwrites()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString db = DatabaseFilePath(folder.path());
    const QString password = Settings::DatabasePassword();
    // The kept password is 64 characters long.
    QCOMPARE(password.size(), 64);
    // Only its owner may read or write it.
    QCOMPARE(QFile::permissions(Settings::FilePath()) & 0x0077, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(Settings::FilePath()).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Encrypted: the file does not begin with the plain engine header.
    {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
    }
    QVERIFY(StartUp());
    exec(AppConnection(), {"Insert Into _AreaNumber(CodeID,Tagname)", "select '010','北京'"});
    ShutDown();

    // A second creation must leave both the file and the password alone, so the row inserted
    // before is still there afterwards.
    QCOMPARE(CreateDeliveredDatabase(folder.path()), CreationResult::AlreadyPresent);
    QCOMPARE(Settings::DatabasePassword(), password);
    QVERIFY(StartUp());
    QCOMPARE(count(AppConnection(), QStringLiteral("select count(*) from _AreaNumber where Tagname='北京'")), 1);
    ShutDown();

    QSettings(Settings::FilePath(), QSettings::IniFormat).remove(QString::fromLatin1(Settings::DatabasePasswordKey));
    // With the database present but its password key gone, creation reports PasswordMissing and
    // does not write a new password.
    QCOMPARE(CreateDeliveredDatabase(folder.path()), CreationResult::PasswordMissing);
    QVERIFY(Settings::DatabasePassword().isEmpty());

    // A password kept from before is used for a database made anew.
    QSettings(Settings::FilePath(), QSettings::IniFormat)
        .setValue(QString::fromLatin1(Settings::DatabasePasswordKey), password);
    QVERIFY(QFile::remove(db));
    // Only the file is removed here, so creation makes a new database under the password that was
    // put back.
    QCOMPARE(CreateDeliveredDatabase(folder.path()), CreationResult::Created);
    QCOMPARE(Settings::DatabasePassword(), password);
    QVERIFY(StartUp());
}

void TestData::registerDllSwallowsFailures()
{
    TestFolder folder;
    // The registering library is expected to create this mark file, found through REGISTER_MARK,
    // so its absence shows that nothing was registered.
    const QString mark = folder.filePath(QStringLiteral("registered.txt"));
    qputenv("REGISTER_MARK", mark.toUtf8());
    QFile notALibrary(folder.filePath(QStringLiteral("text.dll")));
    QVERIFY(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();

    // A missing file, a text file named .dll and the library named by PLAIN_LIBRARY all give false
    // without creating the mark.
    QVERIFY(!RegisterDll(folder.filePath(QStringLiteral("missing.dll"))));
    QVERIFY(!RegisterDll(notALibrary.fileName()));
    QVERIFY(!RegisterDll(QStringLiteral(PLAIN_LIBRARY)));
    QVERIFY(!QFile::exists(mark));

    QVERIFY(RegisterDll(QStringLiteral(REGISTERING_LIBRARY)));
    QVERIFY(QFile::exists(mark));
    // Neither failures nor success open any dialog.
    QVERIFY(folder.dialogs().requests().isEmpty());
}

QTEST_MAIN(TestData)
#include "tst_data.moc"
