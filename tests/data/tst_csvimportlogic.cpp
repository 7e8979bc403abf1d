// The import without a window. A line that fails stops it wherever it stands among the lines that run
// together; an import killed half-way (a child process killed with SIGKILL at a chosen line) leaves the
// database sound, holding all of the rows or none.
#include "data/Connection.h"
#include "data/CsvImport.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "passengers/PassengerImport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int Lines = 5000;
const QString Password = QStringLiteral("password");

QStringList importLines()
{
    QStringList lines{QStringLiteral("序号,姓名,身份证号")};
    for (int i = 1; i <= Lines; ++i)
        lines << QStringLiteral("%1,乘客%1,1101011990%2").arg(i).arg(i, 8, 10, QLatin1Char('0'));
    return lines;
}

// The child: imports the lines; before the line killAt it tells the parent through the pipe and waits to
// be killed. Never returns.
[[noreturn]] void runChild(const QString& path, const QStringList& lines, int killAt, int pipeOut)
{
    int status = 1;
    try {
        Connection connection;
        connection.open(path, Password);
        // A small cache makes the open transaction write its pages into the log long before it commits,
        // as a large import does.
        connection.executeScript(QStringLiteral("PRAGMA cache_size=16"));
        SqlQuery query(connection);
        const ImportOutcome outcome = RunImportLines(
            query, lines, [](const QString& line) { return PassengerImportStatement(QStringLiteral("1"), line); },
            [&](int index, int) {
                if (index != killAt)
                    return;
                const char ready = 'k';
                if (::write(pipeOut, &ready, 1) == 1)
                    for (;;)
                        ::pause();
            });
        status = outcome.failed || outcome.imported != Lines ? 2 : 0;
    } catch (...) {
        status = 3;
    }
    ::_exit(status);
}
}

class TestCsvImportLogic : public QObject
{
    Q_OBJECT
private slots:
    void failingLineStopsWhereverItStands_data();
    void failingLineStopsWhereverItStands();
    void killedImportStoresAllOrNone_data();
    void killedImportStoresAllOrNone();
};

void TestCsvImportLogic::failingLineStopsWhereverItStands_data()
{
    QTest::addColumn<int>("failing");  // the data line that fails, 0 for none
    QTest::addColumn<QString>("error");
    const QString columns = QStringLiteral("3 values for 4 columns");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("first line, too few fields") << 1 << columns;
    QTest::newRow("last of the first batch") << 64 << columns;
    QTest::newRow("first of the second batch") << 65 << columns;
    QTest::newRow("inside a later batch, refused by a trigger") << 150 << QStringLiteral("拒收此行");
    QTest::newRow("the very last line") << 200 << columns;
}

void TestCsvImportLogic::failingLineStopsWhereverItStands()
{
    QFETCH(int, failing);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VoiceData.db"));
    CreateDatabaseFile(path, Password);
    Connection connection;
    connection.open(path, Password);
    connection.executeScript(QStringLiteral("create trigger Refuse after insert on _Customer when "
                                            "NEW.CustomerName='拒收' begin select raise(abort, '拒收此行'); end"));
    QStringList lines{QStringLiteral("序号,姓名,身份证号")};
    for (int i = 1; i <= 200; ++i) {
        if (i == failing)
            lines << (error == QStringLiteral("拒收此行") ? QStringLiteral("%1,拒收,1").arg(i)
                                                          : QStringLiteral("%1,缺").arg(i));
        else
            lines << QStringLiteral("%1,乘客%1,%1").arg(i);
        if (i % 7 == 0)
            lines << QStringLiteral("  ");  // blank lines are skipped wherever they stand
    }
    SqlQuery query(connection);
    const ImportOutcome outcome = RunImportLines(
        query, lines, [](const QString& line) { return PassengerImportStatement(QStringLiteral("1"), line); }, {});

    const int kept = failing ? failing - 1 : 200;
    QCOMPARE(outcome.failed, failing != 0);
    QCOMPARE(outcome.imported, kept);
    QCOMPARE(outcome.error, error);
    QVERIFY(!connection.inTransaction());
    query.clear();
    query.add(QStringLiteral("select count(*), min(cast(Seq as integer)), max(cast(Seq as integer)) from _Customer"));
    query.open();
    QCOMPARE(query.field(0).asInteger(), qint64(kept));
    if (kept) {
        // In the file's order, with no gap: Seq 1..kept.
        QCOMPARE(query.field(1).asInteger(), qint64(1));
        QCOMPARE(query.field(2).asInteger(), qint64(kept));
    }
    query.clear();
    query.add(QStringLiteral("select count(*) from _Customer a join _Customer b "
                             "on b.Uniqid > a.Uniqid and cast(b.Seq as integer) < cast(a.Seq as integer)"));
    query.open();
    QCOMPARE(query.field(0).asInteger(), qint64(0));
}

void TestCsvImportLogic::killedImportStoresAllOrNone_data()
{
    QTest::addColumn<int>("killAt");  // the line before which the child is killed, 0 for never
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("pagesInLog");  // uncommitted pages stand in the log when the child dies
    QTest::newRow("killed at the first line") << 1 << qint64(0) << false;
    QTest::newRow("killed half-way") << Lines / 2 << qint64(0) << true;
    QTest::newRow("killed at the last line") << Lines << qint64(0) << true;
    QTest::newRow("not killed") << 0 << qint64(Lines) << false;
}

void TestCsvImportLogic::killedImportStoresAllOrNone()
{
    QFETCH(int, killAt);
    QFETCH(qint64, stored);
    QFETCH(bool, pagesInLog);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VoiceData.db"));
    CreateDatabaseFile(path, Password);
    const QStringList lines = importLines();

    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(fds[0]);
        runChild(path, lines, killAt, fds[1]);
    }
    ::close(fds[1]);
    char ready = 0;
    const bool told = ::read(fds[0], &ready, 1) == 1;
    ::close(fds[0]);
    QCOMPARE(told, killAt != 0);
    if (told)
        QCOMPARE(::kill(child, SIGKILL), 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    if (told)
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    else
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    if (pagesInLog)
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    // The next start: the engine recovers from the log, and the file is sound.
    Connection connection;
    connection.open(path, Password);
    SqlQuery query(connection);
    query.add(QStringLiteral("PRAGMA integrity_check"));
    query.open();
    QCOMPARE(query.field(0).asString(), QStringLiteral("ok"));
    query.clear();
    query.add(QStringLiteral("select count(*) from _Customer"));
    query.open();
    QCOMPARE(query.field(0).asInteger(), stored);
}

QTEST_GUILESS_MAIN(TestCsvImportLogic)
#include "tst_csvimportlogic.moc"
