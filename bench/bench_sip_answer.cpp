// The SIP line's answer, timed: a callee on the loopback interface answers at once, and the benchmark
// notes when it dialed, when the callee said it had answered and when the line's event 12 (off hook)
// reached the program; once with the far end played on a speaker (an ALSA device of the benchmark's
// own, on a pipe it reads, as the tests' speaker) and once with none. The stack starts its player
// before it reports the answer; the line's player opens its device without holding the answer up, so
// the call is answered as fast with a speaker as without (ratio near 1), and event 12 follows the
// callee's answer within a few ms (the callee's own word reaches the benchmark through its control
// connection, so it may even come a little later).
//
// Usage: bench_sip_answer [calls]

#include "platform/AppFolder.h"
#include "platform/Settings.h"
#include "telephony/Dialer.h"
#include "telephony/UboxU.h"
#include "telephony/sip/SipAudioTap.h"
#include "telephony/sip/SipPeers.h"
#include "telephony/sip/SipUbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::atomic<qint64> AnsweredNs{0};

void UBOX_CALL noteAnswer(UBOX_HANDLE, int code, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    if (code == UBOX_EVENT_OFF_HOOK)
        AnsweredNs = SipAudioTap::nowNs();
}

struct Delays
{
    QList<double> dialToAnswer;    // ms from the dial to event 12
    QList<double> calleeToAnswer;  // ms from the callee's word that it answered to event 12
};

// The delays of calls; empty when a call failed.
Delays delays(const QString& speaker, int calls)
{
    Delays found;
    for (int call = 0; call < calls; ++call) {
        Callee callee;
        if (!callee.start(true))
            return {};
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.clear();
        settings.setValue(Text("VoiceBox/Backend"), Text("sip"));
        settings.setValue(Text("Sip/Peer"), Text("127.0.0.1:") + QString::number(callee.port()));
        settings.setValue(Text("Sip/Listen"), Text("127.0.0.1:") + QString::number(FreeUdpPort()));
        settings.setValue(Text("Sip/Callable"), Text("^") + CalleeNumber + Text("$"));
        settings.setValue(Text("Sip/Speaker"), speaker);
        settings.sync();
        AnsweredNs = 0;
        if (ubox_open(noteAnswer, 0) != UBOX_SUCCESS)
            return {};
        const qint64 dialed = SipAudioTap::nowNs();
        if (SendDialString(SipUbox::DeviceHandle, CalleeNumber, {}) != UBOX_SUCCESS)
            return {};
        // Events handled at once, so that the callee's word is timed when it comes.
        QElapsedTimer waited;
        waited.start();
        while ((AnsweredNs == 0 || callee.eventNs(Text("CALL_ESTABLISHED")) == 0) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (AnsweredNs == 0 || callee.eventNs(Text("CALL_ESTABLISHED")) == 0)
            return {};
        found.dialToAnswer.append(double(AnsweredNs - dialed) / 1e6);
        found.calleeToAnswer.append(double(AnsweredNs - callee.eventNs(Text("CALL_ESTABLISHED"))) / 1e6);
        ubox_close();
    }
    return found;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // The line's helpers lie in the build folder, above the benchmark's own.
    if (qEnvironmentVariableIsEmpty("VELMORA_BARESIP_MODULE_DIR"))
        qputenv("VELMORA_BARESIP_MODULE_DIR", QFile::encodeName(QDir(app.applicationDirPath()).filePath("..")));
    QTemporaryDir folder;
    SetApplicationFolderOverride(folder.path());

    Speaker speaker;
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(speaker.configPath()));
    const Delays heard = delays(Text("velmora_speaker"), calls);
    const Delays silent = delays(Text("none"), calls);
    if (heard.dialToAnswer.isEmpty() || silent.dialToAnswer.isEmpty()) {
        std::fprintf(stderr, "a call failed: is baresip installed?\n");
        return 1;
    }
    for (const auto& [name, found] : {std::pair{"with a speaker", heard}, std::pair{"without one   ", silent}}) {
        std::printf(
            "%s: dial to event 12 median %.1f ms, max %.1f ms; callee's answer to event 12 median %.1f ms, "
            "max %.1f ms (%lld calls)\n",
            name, median(found.dialToAnswer), *std::max_element(found.dialToAnswer.begin(), found.dialToAnswer.end()),
            median(found.calleeToAnswer), *std::max_element(found.calleeToAnswer.begin(), found.calleeToAnswer.end()),
            qlonglong(found.dialToAnswer.size()));
    }
    std::printf("ratio: %.2f\n", median(heard.dialToAnswer) / std::max(median(silent.dialToAnswer), 0.1));
    return 0;
}
