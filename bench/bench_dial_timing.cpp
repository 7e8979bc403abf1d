// A quick-dial run of "1{1}2{1}3{1}4" on the simulated line, on the real clock: when each key starts
// on the line against its schedule (one second after the key before it has sounded), and how much of a
// core the run takes while it waits.
//
// Usage: bench_dial_timing [runs]

#include "common/LineAudio.h"
#include "common/RealTimeQuickDial.h"
#include "platform/pPublic.h"
#include "telephony/QuickDial.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
const QString DialString = QStringLiteral("1{1}2{1}3{1}4");
constexpr int KeyCount = 4;
constexpr int ScheduleStepMs = 1000;

// Process-wide user plus system time in milliseconds. For example, 1 s and 200000 µs of user time
// plus 0 s and 300000 µs of system time gives 1000 + 500 = 1500 ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Event 28s reported by the box, counted on its own thread: the keys the line has finished sounding.
std::atomic<int> Sounded{0};

// Runs on the box's thread, so the counter is atomic; the host reads it to learn how many keys
// have sounded.
void UBOX_CALL countSounded(UBOX_HANDLE, int code, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    if (code == UBOX_EVENT_DIALING_COMPLETE)
        ++Sounded;
}

}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Defaults to 3 runs; a count of zero, a negative count or text gives at least one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    double maxDeviation = 0;
    double worstCpu = 0;
    for (int run = 1; run <= runs; ++run) {
        // Each run starts from a fresh simulated box, so no state carries over from the run
        // before.
        ResetSimulatedUbox();
        SimulatedUbox& box = SimulatedUbox::instance();
        box.setManualClock(false);
        Sounded = 0;
        if (ubox_open(countSounded, 0) != UBOX_SUCCESS)
            return 1;
        const QString path = dir.filePath(QStringLiteral("run%1.wav").arg(run));
        // The recording is read back below to find where each tone starts and ends; a result below
        // 1 counts as failure.
        if (ubox_record_file(Handle, path.toUtf8().constData(), 0) < 1)
            return 1;
        RealTimeQuickDialHost host(Handle, [] { return Sounded.load(); });
        QElapsedTimer wall;
        const double cpuBefore = cpuMs();
        wall.start();
        RunQuickDial(DialString, host);
        // CPU time covers only the dial itself, not the wait for the last key to sound.
        const double cpu = cpuMs() - cpuBefore;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        if (host.results().count(UBOX_SUCCESS) != host.results().size()) {
            std::fprintf(stderr, "the box refused the keys\n");
            return 1;
        }
        Delay(400);  // the last key sounds out
        ubox_stop_record(Handle);
        ubox_close();

        const Wav wav = ReadWav(path);
        const QList<std::int64_t> onsets = ToneOnsetsMs(wav.samples);
        const QList<std::int64_t> ends = ToneEndsMs(wav.samples);
        // Checks that the line carried "1234" and exactly four tone onsets, so that the indexing
        // below into onsets and ends stays in range.
        if (DecodeDtmf(wav.samples) != "1234" || onsets.size() != KeyCount) {
            std::fprintf(stderr, "run %d: the line did not carry 1234 (%s)\n", run,
                         DecodeDtmf(wav.samples).constData());
            return 1;
        }
        std::printf("run %d\n", run);
        for (int i = 0; i < KeyCount; ++i) {
            const double onset = double(onsets[i] - onsets[0]);
            // Key i is due ScheduleStepMs after the previous tone ended, measured from the first
            // onset. For example, if key 1 ends at 120 ms, key 2 is due at 1120 ms; an onset at
            // 1135 ms gives a deviation of 15 ms.
            const double schedule = i == 0 ? 0.0 : double(ends[i - 1] - onsets[0] + ScheduleStepMs);
            const double deviation = std::abs(onset - schedule);
            maxDeviation = std::max(maxDeviation, deviation);
            std::printf("  key %d: onset %6.0f ms, schedule %6.0f ms, deviation %4.0f ms\n", i + 1, onset, schedule,
                        deviation);
        }
        // Share of one core: 30 ms of CPU over 3000 ms of wall time gives 1%.
        const double cpuPercent = 100.0 * cpu / wallMs;
        worstCpu = std::max(worstCpu, cpuPercent);
        std::printf("  run: %.0f ms, cpu %.1f ms\n", wallMs, cpu);
    }
    std::printf("max_deviation_ms: %.1f\n", maxDeviation);
    std::printf("cpu_percent: %.2f\n", worstCpu);
    // The worst deviation against 20 ms; 0.5 means every key started within 10 ms of its schedule.
    std::printf("ratio: %.2f\n", maxDeviation / 20.0);
    return 0;
}
