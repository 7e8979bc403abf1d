// The connection, its errors and transactions, on a database of their own and without a window.
#include "common/FileContents.h"
#include "common/Immutable.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

// Each test gets its own temporary folder holding a database created with the password "password"
// and an open Connection to it, with no application start-up.
class TestDataLogic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void errorsKeepTheEngineResultCode_data();
    void errorsKeepTheEngineResultCode();
    void transactionRollsBackUnlessCommitted();
    void changesSurviveAPowerCut();
    void valuesReadBackAsStored_data();
    void valuesReadBackAsStored();
    void rowsReadIntoTheSameString();
    void refusedDatabases_data();
    void refusedDatabases();
    void engineErrorTexts_data();
    void engineErrorTexts();
    void fullDisk();
    void fileProblems_data();
    void fileProblems();
    void secondCopyWaits_data();
    void secondCopyWaits();

private:
    void exec(const QString& sql);
    qint64 groups();

    // Both fields are held by unique_ptr so that init can make them fresh for each test and a test
    // can drop the connection early to work on the file itself.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_connection;
};

void TestDataLogic::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString path = m_dir->filePath(QStringLiteral("test.db"));
    CreateDatabaseFile(path, QStringLiteral("password"));
    m_connection = std::make_unique<Connection>();
    m_connection->open(path, QStringLiteral("password"));
}

void TestDataLogic::cleanup()
{
    // The connection is closed before the folder is deleted, so the database file is not in use
    // when it is removed.
    m_connection.reset();
    m_dir.reset();
}

void TestDataLogic::exec(const QString& sql)
{
    SqlQuery q(*m_connection);
    q.add(sql);
    q.execute();
}

qint64 TestDataLogic::groups()
{
    SqlQuery q(*m_connection);
    q.add(QStringLiteral("select count(*) from _Group"));
    q.open();
    return q.field(0).asInteger();
}

void TestDataLogic::errorsKeepTheEngineResultCode_data()
{
    QTest::addColumn<QString>("sql");
    // code 0 marks a refusal by SqlQuery itself rather than by the engine, since no engine result
    // code is involved.
    QTest::addColumn<bool>("script");  // run by the connection itself rather than by a query
    QTest::addColumn<int>("code");
    QTest::newRow("no such table") << "select * from _NoSuchTable" << false << SQLITE_ERROR;
    QTest::newRow("no such table, in a script") << "select * from _NoSuchTable" << true << SQLITE_ERROR;
    QTest::newRow("text in an integer column")
        << "insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) Select 'A','K1','abc',1,2" << false
        << SQLITE_CONSTRAINT;
    QTest::newRow("two statements, refused by our own code") << "select 1; select 2" << false << 0;
}

void TestDataLogic::errorsKeepTheEngineResultCode()
{
    QFETCH(QString, sql);
    QFETCH(bool, script);
    QFETCH(int, code);
    try {
        if (script)
            m_connection->executeScript(sql);
        else
            exec(sql);
        // A statement that does not throw fails the row.
        QFAIL("no error");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.code(), code);
    }
}

void TestDataLogic::transactionRollsBackUnlessCommitted()
{
    const QString insert = QStringLiteral(
        "insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) Select 'A','K1',115,1,2");
    {
        // This transaction goes out of scope without commit, which must roll back the insert while
        // it was active.
        Transaction transaction(*m_connection);
        exec(insert);
        QVERIFY(transaction.active());
    }
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(groups(), 0);

    // The failing select throws before commit, and unwinding the Transaction rolls back the insert
    // made before it.
    try {
        Transaction transaction(*m_connection);
        exec(insert);
        exec(QStringLiteral("select * from _NoSuchTable"));
        transaction.commit();
    } catch (const DatabaseError&) {
    }
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(groups(), 0);

    {
        Transaction transaction(*m_connection);
        exec(insert);
        transaction.commit();
        // After commit the transaction is no longer active, so leaving its scope keeps the row.
        QVERIFY(!transaction.active());
    }
    QCOMPARE(groups(), 1);
}

void TestDataLogic::changesSurviveAPowerCut()
{
    // A commit reaches the disk before it returns: the log is synced at every commit (FULL), not only
    // at checkpoints (NORMAL), which a crash of the program survives but a power cut does not.
    SqlQuery q(*m_connection);
    q.add(QStringLiteral("PRAGMA journal_mode"));
    q.open();
    // journal_mode is read back on this connection to the file made by CreateDatabaseFile.
    QCOMPARE(q.field(0).asString(), QStringLiteral("wal"));
    q.clear();
    q.add(QStringLiteral("PRAGMA synchronous"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), qint64(2));
}

void TestDataLogic::valuesReadBackAsStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A leading U+FEFF, and U+FEFF on its own, must come back unchanged rather than being dropped.
    QTest::newRow("plain") << "张三"
                           << "张三";
    QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFF张三") << QStringLiteral("\uFEFF张三");
    QTest::newRow("U+FEFF alone") << QStringLiteral("\uFEFF") << QStringLiteral("\uFEFF");
    // A NUL would end the statement for the engine; it is dropped and the rest stored.
    QTest::newRow("NUL inside") << QString(QStringLiteral("K1") + QChar(0) + QStringLiteral("2")) << "K12";
    QTest::newRow("NUL at the end") << QString(QStringLiteral("K1") + QChar(0)) << "K1";
}

void TestDataLogic::valuesReadBackAsStored()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // typed is spliced into the statement text, so a NUL in it passes through the SQL the engine
    // is given.
    exec(QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) Select '") + typed +
         QStringLiteral("','K1',115,1,2"));
    SqlQuery q(*m_connection);
    q.add(QStringLiteral("select GroupName, length(GroupName) from _Group"));
    q.open();
    QCOMPARE(q.field(0).asString(), stored);
    // length() counts characters; for these strings it equals QString::size, so a dropped NUL
    // shows as one less.
    QCOMPARE(q.field(1).asInteger(), qint64(stored.size()));
}

void TestDataLogic::rowsReadIntoTheSameString()
{
    // One string takes every row's value in turn, longer and shorter, of every kind; a copy taken
    // of it keeps what it held.
    SqlQuery q(*m_connection);
    q.setLines(
        {QStringLiteral("select '乘客一二三四五六七八九十' union all select 'ab' union all select null"),
         QStringLiteral("union all select 110105198001010011 union all select -7 union all select 1.5"),
         QStringLiteral(
             "union all select char(65279)||'张' union all select cast(x'e4b8' as text) union all select x'e4b8'"),
         QStringLiteral("union all select ''")});
    // A cut sequence reads as QString reads it, whether stored as text or as bytes.
    const QString cut = QString::fromUtf8("\xe4\xb8");
    const QStringList expected{QStringLiteral("乘客一二三四五六七八九十"),
                               QStringLiteral("ab"),
                               QString(),
                               QStringLiteral("110105198001010011"),
                               QStringLiteral("-7"),
                               QStringLiteral("1.5"),
                               QStringLiteral("\uFEFF张"),
                               cut,
                               cut,
                               QString()};
    QString into;
    QStringList read, copies, fresh;
    // openEach calls the lambda once per row and returns the number of rows; readText refills the
    // same into string each time, while text returns a new string.
    const int rows = q.openEach([&](const SqlRowView& row) {
        row.readText(0, into);
        read << into;
        fresh << row.text(0);
        copies << into;
    });
    // The ten selected values give ten rows.
    QCOMPARE(rows, int(expected.size()));
    QCOMPARE(read, expected);
    QCOMPARE(fresh, expected);
    QCOMPARE(copies, expected);
    // Read on its own, as text() reads it, a null is a null string and an empty text is not.
    QVERIFY(fresh[2].isNull());
    QVERIFY(!fresh.last().isNull());
}

void TestDataLogic::refusedDatabases_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("textPart");
    QTest::newRow("empty file") << "empty" << QStringLiteral("数据库文件已损坏 (文件为空)");
    QTest::newRow("database without tables") << "no-tables" << QStringLiteral("数据库文件已损坏 (缺少数据表)");
    QTest::newRow("read-only file") << "immutable-file" << QStringLiteral("数据库文件是只读的");
    QTest::newRow("read-only folder") << "immutable-folder" << QStringLiteral("数据库文件夹是只读的");
}

void TestDataLogic::refusedDatabases()
{
    QFETCH(QString, breakage);
    QFETCH(QString, textPart);
    // The fixture connection is dropped because this test builds its own file in a VoiceData
    // subfolder.
    m_connection.reset();
    const QString folder = m_dir->filePath(QStringLiteral("VoiceData"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/VoiceData.db");
    // empty makes a zero-byte file, no-tables creates a database through Connection::create, and
    // the read-only rows use a full database.
    if (breakage == QLatin1String("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (breakage == QLatin1String("no-tables")) {
        Connection bare;
        bare.create(path, QStringLiteral("password"));
    } else {
        CreateDatabaseFile(path, QStringLiteral("password"));
    }
    // Hidden files are listed as well, so any extra file left by the failed open changes the list.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QByteArray bytes = FileContents(path);

    std::unique_ptr<Immutable> readOnly;
    if (breakage.startsWith(QLatin1String("immutable"))) {
        // Immutable marks the file or the folder read-only for as long as it lives; if set is
        // false the mark could not be applied, and the row is skipped.
        readOnly = std::make_unique<Immutable>(breakage.endsWith(QLatin1String("folder")) ? folder : path);
        if (!readOnly->set)
            QSKIP("this file system or process cannot make files immutable");
    }
    Connection connection;
    try {
        connection.open(path, QStringLiteral("password"));
        QFAIL("opened");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.text().contains(textPart), qPrintable(e.text()));
    }
    QVERIFY(!connection.isOpen());
    // The read-only mark is cleared before the checks, so the last open can write.
    readOnly.reset();
    // Nothing is left behind and nothing changed, so the next start is as good as the file.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // Once the mark is gone the same file opens, which shows that the refusal came only from the
    // read-only state.
    if (breakage.startsWith(QLatin1String("immutable"))) {
        connection.open(path, QStringLiteral("password"));
        QVERIFY(connection.isOpen());
    }
}

void TestDataLogic::engineErrorTexts_data()
{
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Disk and full-disk errors put the explanation first and the engine text in parentheses after
    // CR LF, a busy error puts the engine text first, and a constraint-trigger error keeps only
    // the engine text.
    QTest::newRow("disk error at start-up")
        << "disk I/O error" << SQLITE_IOERR_WRITE
        << "数据库读写磁盘时出错 (磁盘可能已满、损坏或已断开). 请腾出磁盘空间或检查磁盘后重试.\r\n(disk I/O error)";
    QTest::newRow("full disk") << "database or disk is full" << SQLITE_FULL
                               << "磁盘已满, 数据库无法写入. 请腾出磁盘空间后重试.\r\n(database or disk is full)";
    QTest::newRow("held by another copy")
        << "database is locked" << SQLITE_BUSY
        << "database is locked\r\n数据库正被另一个程序使用 (可能是另一个运行中的 Velmora), 请关闭它后重试.";
    QTest::newRow("a refused value keeps the engine's words")
        << "integer expected" << SQLITE_CONSTRAINT_TRIGGER << "integer expected";
}

void TestDataLogic::engineErrorTexts()
{
    QFETCH(QString, engineText);
    QFETCH(int, code);
    QFETCH(QString, text);
    // EngineError builds the user text from the engine text and code, and keeps the code
    // unchanged.
    const DatabaseError error = EngineError(engineText, code);
    QCOMPARE(error.text(), text);
    QCOMPARE(error.code(), code);
}

// The engine's own full disk (the database may grow no further) reaches the user in those words.
void TestDataLogic::fullDisk()
{
    SqlQuery pages(*m_connection);
    pages.add(QStringLiteral("PRAGMA page_count"));
    pages.open();
    const qint64 used = pages.field(0).asInteger();
    pages.close();
    // The limit is set two pages above the current size, so 100 rows of 2000 characters each
    // cannot all fit.
    exec(QStringLiteral("PRAGMA max_page_count=%1").arg(used + 2));
    try {
        for (int i = 0; i < 100; ++i)
            exec(QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                                "Select '%1','K1',1,1,2")
                     .arg(QString(2000, QLatin1Char('a' + i % 26))));
        QFAIL("the database never filled");
    } catch (const DatabaseError& e) {
        // Only the low byte, the primary result code, is compared, so an extended full-disk code
        // also passes.
        QCOMPARE(e.code() & 0xff, SQLITE_FULL);
        QVERIFY2(e.text().startsWith(QStringLiteral("磁盘已满, 数据库无法写入.")), qPrintable(e.text()));
    }
}

void TestDataLogic::fileProblems_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("text");
    // The path is included in the text, and the text ends with a hint after CR LF.
    QTest::newRow("no access at all (mode 000)")
        << false << false << "数据库文件无法读取 (没有读取权限): /d/V.db\r\n请让当前用户可以读写它, 然后重新运行.";
    QTest::newRow("read-only") << true << false
                               << "数据库文件是只读的: /d/V.db\r\n请让当前用户可以写入它, 然后重新运行.";
    // A file that is both readable and writable yields an empty text.
    QTest::newRow("fine") << true << true << "";
}

void TestDataLogic::fileProblems()
{
    QFETCH(bool, readable);
    QFETCH(bool, writable);
    QFETCH(QString, text);
    QCOMPARE(DatabaseFileProblem(QStringLiteral("/d/V.db"), readable, writable), text);
    // Where permission bits count (not for root), a file of mode 000 is refused with that text.
    if (readable || ::geteuid() == 0)
        return;
    m_connection.reset();
    const QString path = m_dir->filePath(QStringLiteral("test.db"));
    // An empty permission set leaves the file with mode 000.
    QVERIFY(QFile::setPermissions(path, {}));
    Connection connection;
    try {
        connection.open(path, QStringLiteral("password"));
        QFAIL("opened");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("数据库文件无法读取")), qPrintable(e.text()));
    }
    // Owner read and write are given back once the refusal is checked.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestDataLogic::secondCopyWaits_data()
{
    QTest::addColumn<int>("releaseMs");  // when the first copy ends its write; -1: once the second gave up
    QTest::addColumn<bool>("stored");
    QTest::newRow("released while the second waits") << 100 << true;
    QTest::newRow("held past the wait") << -1 << false;
}

void TestDataLogic::secondCopyWaits()
{
    QFETCH(int, releaseMs);
    QFETCH(bool, stored);
    // The program waits DefaultBusyTimeoutMs; a shorter wait shows the same rule.
    m_connection->setBusyTimeout(600);
    const QString path = m_dir->filePath(QStringLiteral("test.db"));
    Connection first;
    first.open(path, QStringLiteral("password"));
    // A second connection to the same file takes the write lock with BEGIN IMMEDIATE, so the
    // fixture's insert must wait.
    first.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    std::thread holder;
    // Releasing after 100 ms falls inside the 600 ms wait, so the insert goes through; with -1
    // nothing is released until the insert has given up.
    if (releaseMs >= 0)
        holder = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(releaseMs));
            first.rollback();
        });
    QString error;
    try {
        exec(QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                            "Select 'A','K1',115,1,2"));
    } catch (const DatabaseError& e) {
        error = e.text();
        QCOMPARE(e.code(), SQLITE_BUSY);
    }
    // Either way the lock is released before groups() counts, so the count does not wait on it.
    if (holder.joinable())
        holder.join();
    else
        first.rollback();
    // When the lock is held past the wait, the insert fails with SQLITE_BUSY and a text that holds
    // both the engine's words and the hint about another running copy.
    QCOMPARE(groups(), stored ? 1 : 0);
    if (!stored)
        QVERIFY2(error.contains(QStringLiteral("database is locked")) &&
                     error.contains(QStringLiteral("另一个运行中的 Velmora")),
                 qPrintable(error));
}

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication, with no window.
QTEST_GUILESS_MAIN(TestDataLogic)
#include "tst_datalogic.moc"
