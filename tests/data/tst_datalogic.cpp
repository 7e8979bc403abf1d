// The connection, its errors and transactions, on a database of their own and without a window.
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "platform/Errors.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sqlite3.h>

class TestDataLogic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void errorsKeepTheEngineResultCode_data();
    void errorsKeepTheEngineResultCode();
    void transactionRollsBackUnlessCommitted();

private:
    void exec(const QString& sql);
    qint64 groups();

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
        Transaction transaction(*m_connection);
        exec(insert);
        QVERIFY(transaction.active());
    }
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(groups(), 0);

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
        QVERIFY(!transaction.active());
    }
    QCOMPARE(groups(), 1);
}

QTEST_GUILESS_MAIN(TestDataLogic)
#include "tst_datalogic.moc"
