// A batch of three passengers in the main window on real timers and the line's own tones (100 ms on,
// 100 ms off): when each send starts on the line against the end of the keys before it, which should be
// 6 s before the opening "1" (from the start of the batch for the first), 3 s before the ID-card number
// and 3 s before the closing "1". The goal is every send within 20 ms of that.
//
// Usage: bench_batch_timing

#include "BenchSupport.h"
#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "passengers/PassengerRow.h"
#include "platform/AppFolder.h"
#include "platform/ListView.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Passengers = 3;
const QByteArray Card = "110105198001010011";

}

int main(int argc, char* argv[])
{
    PrepareHeadlessEnvironment();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    if (!MakeProgramFolder(folder))
        return 1;
    {
        Connection c;
        c.open(DatabaseFilePath(folder), Settings::DatabasePasswordIn(folder));
        c.executeScript(QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                                       "select 'G1','K1234',215,3,17;"));
        for (int i = 1; i <= Passengers; ++i)
            c.executeScript(
                QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) select %1,'P%1','%2',1;")
                    .arg(i)
                    .arg(QString::fromLatin1(Card)));
    }
    ResetSimulatedUbox();
    if (!StartUp())
        return 1;
    frmLoginShow->TimerTimer_();
    TfrmMain* main = frmLoginShow->mainWindow();
    if (!main)
        return 1;
    ListView* list = Control<ListView>(main, "_RzListView");
    if (list->count() != Passengers)
        return 1;
    SimulatedUbox& box = SimulatedUbox::instance();
    box.setManualClock(false);
    Control<QToolButton>(main, "_Connect")->click();
    Delay(200);
    for (int row = 0; row < Passengers; ++row)
        list->model()->setChecked(row, true);
    Control<QCheckBox>(main, "_chkRecord")->setChecked(false);
    box.startListening();
    const std::int64_t heardFrom = box.lineClockMs();
    Control<QToolButton>(main, "RzToolButton4")->click();
    const std::int64_t startMs = box.lineClockMs() - heardFrom;
    // The batch runs on its own timer and waits for the keys between its ticks; it is over when the
    // last row says so.
    const int last = Passengers - 1;
    while (list->item(last).subItem(PassengerRow::Monitor) != QStringLiteral("完成拨号"))
        Delay(100);
    while (box.isSounding())
        Delay(50);
    const std::vector<std::int16_t> heard = box.stopListening();
    ShutDown();

    const QByteArray keys = DecodeDtmf(heard);
    const QByteArray passenger = "1" + Card + "#" + "1";
    if (keys != passenger.repeated(Passengers)) {
        std::fprintf(stderr, "the line carried %s\n", keys.constData());
        return 1;
    }
    const QList<std::int64_t> onsets = ToneOnsetsMs(heard);
    const QList<std::int64_t> ends = ToneEndsMs(heard);
    const qsizetype sendKeys[3] = {1, Card.size() + 1, 1};
    const std::int64_t waits[3] = {6000, 3000, 3000};
    const char* names[3] = {"1", "ID card", "1"};
    double maxDeviation = 0;
    qsizetype first = 0;
    for (int send = 0; send < 3 * Passengers; ++send) {
        const std::int64_t since = send == 0 ? startMs : ends.value(first - 1);
        const std::int64_t wait = onsets.value(first) - since;
        const double deviation = std::abs(double(wait - waits[send % 3]));
        maxDeviation = std::max(maxDeviation, deviation);
        std::printf("passenger %d, %-7s: %6lld ms after the keys before it, goal %5lld ms, deviation %4.0f ms\n",
                    send / 3 + 1, names[send % 3], static_cast<long long>(wait),
                    static_cast<long long>(waits[send % 3]), deviation);
        first += sendKeys[send % 3];
    }
    std::printf("max_deviation_ms: %.1f\n", maxDeviation);
    std::printf("ratio: %.2f\n", maxDeviation / 20.0);
    return 0;
}
