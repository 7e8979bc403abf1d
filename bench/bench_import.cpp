// Passenger import against the engine alone: 100,000 passenger lines through the main window's import
// command, and the same rows inserted by one prepared statement in one transaction, in the same run.
//
// The command ends by reloading the passenger list, so it is timed both with the status filter on
// "已订票", which lists none of the new rows (the import's own cost), and on "所有", where the reload
// lists all 100,000. Both ratios are printed; the last line is the second, the command as the user
// runs it.
#include "BenchSupport.h"
#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/AppFolder.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {
// 100,000 unless a count is given (a smaller one suits a profiler).
int Lines = 100000;
constexpr int GroupKey = 1;

struct Passenger
{
    QString seq, name, card;
};

std::vector<Passenger> makePassengers()
{
    std::vector<Passenger> passengers;
    passengers.reserve(Lines);
    for (int i = 1; i <= Lines; ++i)
        passengers.push_back({QString::number(i), QStringLiteral("乘客%1").arg(i),
                              QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0'))});
    return passengers;
}

// The import file as users have it: GB18030, CR LF, a header line.
bool writeCsv(const QString& path, const std::vector<Passenger>& passengers)
{
    QString text = QStringLiteral("序号,姓名,身份证号\r\n");
    for (const Passenger& p : passengers)
        text += p.seq + QLatin1Char(',') + p.name + QLatin1Char(',') + p.card + QStringLiteral("\r\n");
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(text));
    std::exit(1);
}

void check(sqlite3* db, int rc, int expected)
{
    if (rc != expected)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
}

qint64 countRows(Connection& connection)
{
    SqlQuery q(connection);
    q.add(QStringLiteral("select count(*) from _Customer"));
    q.open();
    return q.field(0).asInteger();
}

// The engine alone, in a database made the same way as the program's.
double engineInsert(const std::vector<Passenger>& passengers)
{
    QTemporaryDir dir;
    if (!dir.isValid() || CreateDeliveredDatabase(dir.path()) != CreationResult::Created)
        fail(QStringLiteral("cannot make the engine's database"));
    Connection connection;
    connection.open(DatabaseFilePath(dir.path()), Settings::DatabasePasswordIn(dir.path()));
    sqlite3* db = connection.handle();
    std::vector<std::array<QByteArray, 3>> rows;
    rows.reserve(passengers.size());
    for (const Passenger& p : passengers)
        rows.push_back({p.seq.toUtf8(), p.name.toUtf8(), p.card.toUtf8()});

    QElapsedTimer timer;
    timer.start();
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "insert into _Customer(Seq,CustomerName,CardID,uGroup) values(?,?,?,?)", -1,
                             &statement, nullptr),
          SQLITE_OK);
    for (const auto& row : rows) {
        for (int c = 0; c < 3; ++c)
            sqlite3_bind_text(statement, c + 1, row[c].constData(), int(row[c].size()), SQLITE_STATIC);
        sqlite3_bind_int64(statement, 4, GroupKey);
        check(db, sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (countRows(connection) != Lines)
        fail(QStringLiteral("the engine stored %1 rows").arg(countRows(connection)));
    return ms;
}

struct HandlerRun
{
    double ms = 0;
    int listed = 0;
};

// The import command of the real main window, started as the program starts, on a window that is on
// the screen (so that the progress text really paints).
HandlerRun handlerImport(const std::vector<Passenger>& passengers, int statusFilter)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    SetApplicationFolderOverride(dir.path());
    AppPath = ApplicationFolder();
    InstallDialogs(std::make_unique<ScriptedDialogs>());
    ScriptedDialogs* dialogs = InstalledScriptedDialogs();
    if (CreateDeliveredDatabase(AppPath) != CreationResult::Created || !StartUp())
        fail(QStringLiteral("cannot start in %1").arg(AppPath));
    SqlQuery group(AppConnection());
    group.add(QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                             "Select '春运','K12',115,3,17"));
    group.execute();
    frmLoginShow->show();
    frmLoginShow->TimerTimer_();
    TfrmMain* main = frmLoginShow->mainWindow();
    if (!main || Control<QComboBox>(main, "_Grouplist")->currentData().toString() != QString::number(GroupKey))
        fail(QStringLiteral("no main window with the group"));
    QElapsedTimer wait;
    wait.start();
    while (!(main->windowHandle() && main->windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    Control<QComboBox>(main, "_Status")->setCurrentIndex(statusFilter);
    emit Control<QComboBox>(main, "_Status")->activated(statusFilter);

    const QString path = AppPath + QStringLiteral("乘客.csv");
    if (!writeCsv(path, passengers))
        fail(QStringLiteral("cannot write %1").arg(path));
    dialogs->clear();
    dialogs->queueFileName(path);
    dialogs->queueAnswer(MsgAnswer::Yes);

    QElapsedTimer timer;
    timer.start();
    Control<QToolButton>(main, "_ImportDetail")->click();
    HandlerRun run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.listed = Control<ListView>(main, "_RzListView")->count();

    const QString expected = QStringLiteral("导入成功,请确认. 共 %1 项").arg(Lines);
    if (dialogs->messages().isEmpty() || dialogs->messages().last().text != expected)
        fail(QStringLiteral("the import did not succeed: ") +
             (dialogs->messages().isEmpty() ? QString() : dialogs->messages().last().text));
    if (countRows(AppConnection()) != Lines)
        fail(QStringLiteral("the import stored %1 rows").arg(countRows(AppConnection())));
    ShutDown();
    SetApplicationFolderOverride(QString());
    return run;
}
}

int main(int argc, char* argv[])
{
    PrepareHeadlessEnvironment();
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0)
        Lines = QByteArray(argv[1]).toInt();
    const std::vector<Passenger> passengers = makePassengers();

    // Each is timed twice, interleaved, in fresh databases; the faster time counts, so that other work
    // on the machine weighs on neither side.
    constexpr int Booked = 3, All = 0;
    std::vector<double> engine, hidden, shown;
    int listedHidden = 0, listedShown = 0;
    for (int round = 0; round < 2; ++round) {
        engine.push_back(engineInsert(passengers));
        const HandlerRun h = handlerImport(passengers, Booked);
        hidden.push_back(h.ms);
        listedHidden = h.listed;
        const HandlerRun s = handlerImport(passengers, All);
        shown.push_back(s.ms);
        listedShown = s.listed;
    }
    const auto best = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    const auto figures = [](const std::vector<double>& times) {
        return QStringLiteral("%1 ms, %2 ms").arg(times[0], 0, 'f', 1).arg(times[1], 0, 'f', 1);
    };

    std::printf("lines: %d (GB18030, header + %d passengers)\n", Lines + 1, Lines);
    std::printf("engine, prepared insert, one transaction: %s (best %.1f ms), %d rows\n", qPrintable(figures(engine)),
                best(engine), Lines);
    std::printf("import command, filter hides the new rows: %s (best %.1f ms), %d rows stored, %d listed\n",
                qPrintable(figures(hidden)), best(hidden), Lines, listedHidden);
    std::printf("import command, filter lists all: %s (best %.1f ms), %d rows stored, %d listed\n",
                qPrintable(figures(shown)), best(shown), Lines, listedShown);
    std::printf("ratio with the list hiding the new rows: %.2f\n", best(hidden) / best(engine));
    std::printf("ratio: %.2f\n", best(shown) / best(engine));
    return 0;
}
