// Loading one group of 100,000 passengers into the main window's list, against the engine alone
// stepping through the same statement and reading every column.
//
// Usage: bench_refresh [rows]   (renders nothing: offscreen unless QT_QPA_PLATFORM names a platform)

#include "BenchSupport.h"
#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/pADOMain.h"
#include "passengers/PassengerList.h"
#include "platform/AppFolder.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {
// Each side runs this many times, the two taking turns so that other work on the machine weighs on
// both alike; the best time of each counts.
constexpr int Repeats = 5;

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "engine error: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// One group with rows passengers, half of them with an order number; a recording for every 25th.
void fill(const QString& folder, int rows)
{
    Connection c;
    c.open(DatabaseFilePath(folder), Settings::DatabasePasswordIn(folder));
    c.executeScript(QStringLiteral("BEGIN; insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                                   "Select 'G1','K1234',215,3,17;"));
    sqlite3* db = c.handle();
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into _Customer(Seq,CustomerName,CardID,uGroup,Status,OrderID,Remark) "
                             "values(?,?,?,1,?,?,?)",
                             -1, &insert, nullptr),
          db);
    const QString recordings = folder + QStringLiteral("RecordSave/G1/");
    QDir().mkpath(recordings);
    for (int i = 1; i <= rows; ++i) {
        const QByteArray seq = QByteArray::number(i);
        const QByteArray name = QStringLiteral("乘客%1").arg(i).toUtf8();
        const QByteArray card = QByteArray("1101051980") + QByteArray::number(10000000 + i);
        const bool booked = i % 2 == 0;
        const QByteArray order = booked ? QByteArray("E") + QByteArray::number(700000000 + i) : QByteArray();
        sqlite3_bind_text(insert, 1, seq.constData(), int(seq.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, card.constData(), int(card.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, booked ? 2 : 0);
        sqlite3_bind_text(insert, 5, order.constData(), int(order.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, booked ? "靠窗" : "", -1, SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        if (booked && i % 50 == 0) {
            QFile f(recordings + QString::fromLatin1(order) + QStringLiteral(".wav"));
            f.open(QIODevice::WriteOnly);
        }
    }
    sqlite3_finalize(insert);
    c.executeScript(QStringLiteral("COMMIT"));
}

// The engine alone: the list's statement, stepped to the end, every column read as the list reads it.
qint64 engineAlone(const QString& folder, int& rowsSeen)
{
    Connection c;
    c.open(DatabaseFilePath(folder), Settings::DatabasePasswordIn(folder));
    const QByteArray sql = PassengerListStatement(QStringLiteral("1"), QStringLiteral("-1"), QString())
                               .join(QStringLiteral("\r\n"))
                               .toUtf8();
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &select, nullptr), c.handle());
    const int columns = sqlite3_column_count(select);
    rowsSeen = 0;
    size_t bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int col = 0; col < columns; ++col) {
            sqlite3_column_text(select, col);
            bytes += size_t(sqlite3_column_bytes(select, col));
        }
        ++rowsSeen;
    }
    sqlite3_finalize(select);
    const qint64 ns = timer.nsecsElapsed();
    if (bytes == 0)
        std::printf("(no data read)\n");
    return ns;
}
}

int main(int argc, char* argv[])
{
    PrepareHeadlessEnvironment();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    if (!MakeProgramFolder(folder))
        return 1;
    fill(folder, rows);
    const long peakBefore = peakKilobytes();

    if (!StartUp())
        return 1;
    frmLoginShow->TimerTimer_();  // the first showing loads the list once
    TfrmMain* main = frmLoginShow->mainWindow();
    if (!main)
        return 1;
    // The program's peak, over its first load and one more: read before the timed runs, whose engine
    // side opens a connection of its own beside the program's.
    const QString keyword = Control<QLineEdit>(main, "_Keyword")->text();
    ListView* list = Control<ListView>(main, "_RzListView");
    main->RefreshData(keyword);
    const long peak = peakKilobytes();
    qint64 engineBest = -1, oursBest = -1;
    int engineRows = 0;
    for (int r = 0; r < Repeats; ++r) {
        const qint64 engineNs = engineAlone(folder, engineRows);
        engineBest = engineBest < 0 ? engineNs : std::min(engineBest, engineNs);
        QElapsedTimer timer;
        timer.start();
        main->RefreshData(keyword);
        const qint64 ns = timer.nsecsElapsed();
        oursBest = oursBest < 0 ? ns : std::min(oursBest, ns);
    }
    if (list->count() != engineRows) {
        std::fprintf(stderr, "the list holds %d rows, the engine gave %d\n", list->count(), engineRows);
        return 1;
    }
    const long peakWithEngine = peakKilobytes();
    int marked = 0;
    for (int i = 0; i < list->count(); ++i)
        marked += list->item(i).subItem(3) == QStringLiteral("有");
    ShutDown();

    std::printf("rows: %d (recordings marked: %d)\n", engineRows, marked);
    std::printf("engine alone, best of %d: %.1f ms\n", Repeats, engineBest / 1e6);
    std::printf("RefreshData, best of %d: %.1f ms\n", Repeats, oursBest / 1e6);
    std::printf("peak memory: %.1f MB (%.1f MB before the program started; %.1f MB with the engine's runs)\n",
                peak / 1024.0, peakBefore / 1024.0, peakWithEngine / 1024.0);
    std::printf("ratio: %.2f\n", double(oursBest) / double(engineBest));
    return 0;
}
