// Deleting groups with their passengers, on a database of its own and without a window.
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "groups/GroupStatements.h"
#include "platform/Errors.h"

#include <QTemporaryDir>
#include <QTest>

class TestGroupDeleteLogic : public QObject
{
    Q_OBJECT
private slots:
    void groupsAndPassengersGoTogether_data();
    void groupsAndPassengersGoTogether();

private:
    qint64 count(Connection& connection, const QString& table);
};

// Reads the single row that count(*) returns, taking its first column.
qint64 TestGroupDeleteLogic::count(Connection& connection, const QString& table)
{
    SqlQuery q(connection);
    q.add(QStringLiteral("select count(*) from ") + table);
    q.open();
    return q.field(0).asInteger();
}

// The three groups get keys 1, 2 and 3 in insert order, which the passenger rows point at. Groups
// 1 and 2 hold three of the four passengers, so deleting "1,2" without a fault leaves C and its
// one passenger.
void TestGroupDeleteLogic::groupsAndPassengersGoTogether_data()
{
    QTest::addColumn<QString>("fault");  // a trigger that makes one of the two deletions fail
    QTest::addColumn<qint64>("groupsLeft");
    QTest::addColumn<qint64>("passengersLeft");
    QTest::newRow("no fault") << QString() << qint64(1) << qint64(1);
    // As a full disk or a kill between the two statements would: the groups must come back too.
    QTest::newRow("passengers' deletion fails")
        << "create trigger fault before delete on _Customer begin select raise(abort, 'disk I/O error'); end"
        << qint64(3) << qint64(4);
    // Whichever statement fails, both rows expect all three groups and four passengers: the counts
    // from before the call.
    QTest::newRow("groups' deletion fails")
        << "create trigger fault before delete on _Group begin select raise(abort, 'disk I/O error'); end" << qint64(3)
        << qint64(4);
}

void TestGroupDeleteLogic::groupsAndPassengersGoTogether()
{
    QFETCH(QString, fault);
    QFETCH(qint64, groupsLeft);
    QFETCH(qint64, passengersLeft);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("test.db"));
    CreateDatabaseFile(path, QStringLiteral("password"));
    Connection connection;
    connection.open(path, QStringLiteral("password"));
    connection.executeScript(
        QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) values"
                       " ('A','K1',115,1,2),('B','K2',115,1,2),('C','K3',115,1,2);"
                       "insert into _Customer(uGroup,Seq,CustomerName,CardID) values"
                       " (1,'1','a','1'),(1,'2','b','2'),(2,'1','c','3'),(3,'1','d','4');"));
    // The trigger is created after the rows are in, so only the deletion trips it.
    if (!fault.isEmpty())
        connection.executeScript(fault);

    try {
        // The keys go in as one comma-separated string.
        DeleteGroups(connection, QStringLiteral("1,2"));
        QVERIFY(fault.isEmpty());
    } catch (const DatabaseError& e) {
        QVERIFY2(!fault.isEmpty(), qPrintable(e.text()));
        QCOMPARE(e.text(), QStringLiteral("disk I/O error"));
    }
    // Whether the call succeeded or threw, no transaction may be left open.
    QVERIFY(!connection.inTransaction());
    QCOMPARE(count(connection, QStringLiteral("_Group")), groupsLeft);
    QCOMPARE(count(connection, QStringLiteral("_Customer")), passengersLeft);
}

QTEST_GUILESS_MAIN(TestGroupDeleteLogic)
#include "tst_groupdeletelogic.moc"
