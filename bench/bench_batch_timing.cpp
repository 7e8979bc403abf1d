// A batch of three passengers in the main window on real timers: when each key starts on the line
// against the schedule of 6 s, 3 s and 3 s per passenger from the start of the batch.
//
// Usage: bench_batch_timing

#include "BenchSupport.h"
#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "app/pPublic.h"
#include "common/LineAudio.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/ListView.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Settings.h"
#include "telephony/SimulatedUbox.h"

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

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
constexpr int Passengers = 3;
constexpr int ToneMs = 60;  // a whole ID-card number sounds well within the next three seconds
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
    if (!main || main->RzListView_->count() != Passengers)
        return 1;
    SimulatedUbox& box = SimulatedUbox::instance();
    box.setManualClock(false);
    box.setToneTiming(ToneMs, ToneMs);
    main->Connect_->click();
    Delay(200);
    for (int row = 0; row < Passengers; ++row)
        main->RzListView_->model()->setChecked(row, true);
    main->chkRecord_->setChecked(false);
    const QString path = dir.filePath(QStringLiteral("batch.wav"));
    if (ubox_record_file(Handle, path.toUtf8().constData(), 0) < 1)
        return 1;
    main->RzToolButton4->click();
    // The batch runs on its own timer; wait until it has finished.
    while (main->Timer_->isActive())
        Delay(100);
    Delay(500);
    ubox_stop_record(Handle);
    ShutDown();

    const Wav wav = ReadWav(path);
    const QByteArray keys = DecodeDtmf(wav.samples);
    const QByteArray passenger = "1" + Card + "#" + "1";
    if (keys != passenger.repeated(Passengers)) {
        std::fprintf(stderr, "the line carried %s\n", keys.constData());
        return 1;
    }
    // The first key of each send, against its schedule; the opening "1" of the first passenger is the
    // reference, since the batch started a moment after the recording.
    const QList<std::int64_t> onsets = ToneOnsetsMs(wav.samples);
    QList<std::int64_t> firsts;
    qsizetype index = 0;
    for (int p = 0; p < Passengers; ++p) {
        firsts << onsets.value(index);
        firsts << onsets.value(index + 1);
        firsts << onsets.value(index + 1 + Card.size() + 1);
        index += passenger.size();
    }
    double maxDeviation = 0;
    const std::int64_t start = firsts.first() - 6000;
    const std::int64_t offsets[3] = {6000, 9000, 12000};
    const char* names[3] = {"1", "ID card", "1"};
    for (int i = 0; i < firsts.size(); ++i) {
        const std::int64_t schedule = (i / 3) * 12000 + offsets[i % 3];
        const double deviation = std::abs(double(firsts[i] - start - schedule));
        maxDeviation = std::max(maxDeviation, deviation);
        std::printf("passenger %d, %-7s: onset %6lld ms, schedule %6lld ms, deviation %4.0f ms\n", i / 3 + 1,
                    names[i % 3], static_cast<long long>(firsts[i] - start), static_cast<long long>(schedule),
                    deviation);
    }
    std::printf("max_deviation_ms: %.1f\n", maxDeviation);
    std::printf("ratio: %.2f\n", maxDeviation / 20.0);
    return 0;
}
