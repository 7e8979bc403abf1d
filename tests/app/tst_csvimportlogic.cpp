// An import killed half-way, without a window: a child process runs the import and is killed with
// SIGKILL at a chosen line; the database must stay sound and hold all of the rows or none.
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
    void killedImportStoresAllOrNone_data();
    void killedImportStoresAllOrNone();
};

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
