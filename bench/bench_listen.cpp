// Listening to the booking line. First the voice detectors on the practice line's own prompts, each
// followed by a pause for keys, with hiss added: how many prompt ends each finds after a given quiet,
// how late, and how many ends it finds inside a prompt (false ends); the longest pause inside a prompt
// is what Line/QuietMs must outlast. WebRTC's detector (the program's) against speexdsp's and a level
// threshold. Then a booking of five passengers on the practice line's default and strict scripts at
// both batch pacings, on the line's own clock four times as fast: the passengers booked as meant (from
// the practice transcript) and the call's length from the answer to the hang-up.
// ratio: the call's length listening over the same with the fixed pacing, on the default script.
//
// Usage: bench_listen [detectors|booking]

#include "BenchSupport.h"
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/PracticeBooking.h"
#include "common/PracticeTranscript.h"
#include "common/TestFolder.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/VoiceDetector.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/PracticeScript.h"
#include "telephony/simulated/SimulatedUbox.h"
#include "telephony/simulated/SpeechSynth.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int Rate = 8;  // samples per ms
constexpr int KeyPauseMs = 2000;

struct Prompt
{
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;  // its last sound
};

// The default script's prompts as one call says them, each followed by a pause for keys, with hiss
// at hissDb (dBFS, root mean square).
std::vector<std::int16_t> PracticeCall(SpeechVoice& voice, double hissDb, QList<Prompt>& prompts)
{
    const QStringList texts{
        QStringLiteral("您好,欢迎致电铁路客户服务中心,订票请按1"),
        QStringLiteral("请输入乘车人数"),
        QStringLiteral("请输入车次中的数字"),
        QStringLiteral("请输入乘车日期,月和日共四位"),
        QStringLiteral("请输入乘车站编号"),
        QStringLiteral("请输入到达站编号"),
        QStringLiteral("添加第1位乘客请按1"),
        QStringLiteral("请输入身份证号码,以井号键结束"),
        QStringLiteral("您输入的是11010519800101002*,确认请按1"),
        QStringLiteral("订票成功,您的订单号是K123456789,再说一遍,订单号K123456789,再见"),
    };
    std::vector<std::int16_t> line(std::size_t(KeyPauseMs * Rate), 0);
    for (const QString& text : texts) {
        const auto clip = voice.render(SpeechSynth::SpokenForm(text));
        if (clip->empty())
            continue;
        Prompt prompt;
        prompt.startMs = std::int64_t(line.size()) / Rate;
        std::size_t last = 0;
        for (std::size_t i = 0; i < clip->size(); ++i)
            if (std::abs(int((*clip)[i])) > 64)
                last = i;
        prompt.endMs = prompt.startMs + std::int64_t(last) / Rate;
        prompts << prompt;
        line.insert(line.end(), clip->begin(), clip->end());
        line.insert(line.end(), std::size_t(KeyPauseMs * Rate), 0);
    }
    std::mt19937 random(38);
    std::normal_distribution<double> hiss(0.0, 32768.0 * std::pow(10.0, hissDb / 20));
    for (std::int16_t& s : line)
        s = std::int16_t(std::clamp(double(s) + hiss(random), -32768.0, 32767.0));
    return line;
}

struct Finding
{
    int found = 0;
    int falseEnds = 0;
    double meanLateMs = 0;  // from the prompt's last sound to the moment the quiet was taken
    std::int64_t longestInnerPauseMs = 0;
};

Finding Listen(LineVoice& voice, const std::vector<std::int16_t>& line, const QList<Prompt>& prompts, int quietMs)
{
    Finding finding;
    bool taken = false;  // the present quiet has been taken as an end
    bool wasSpeaking = false;
    std::int64_t lateSum = 0;
    for (std::size_t at = 0; at + 160 <= line.size(); at += 160) {
        voice.hear(std::int64_t(at + 160) / Rate, line.data() + at, 160);
        const LineVoiceState& s = voice.state();
        if (s.speaking) {
            taken = false;
            wasSpeaking = true;
            continue;
        }
        const std::int64_t now = s.heardToMs;
        for (const Prompt& p : prompts) {
            if (wasSpeaking && s.quietSinceMs > p.startMs && s.quietSinceMs < p.endMs - 20)
                finding.longestInnerPauseMs =
                    std::max(finding.longestInnerPauseMs, std::min(now, p.endMs) - s.quietSinceMs);
        }
        if (taken || !wasSpeaking || !s.quietEnough(s.quietSinceMs, quietMs))
            continue;
        taken = true;
        bool inPrompt = false;
        for (const Prompt& p : prompts) {
            if (now > p.startMs && now < p.endMs) {
                inPrompt = true;
            } else if (now >= p.endMs && now < p.endMs + KeyPauseMs / 2) {
                ++finding.found;
                lateSum += now - p.endMs;
            }
        }
        if (inPrompt)
            ++finding.falseEnds;
    }
    finding.meanLateMs = finding.found ? double(lateSum) / finding.found : 0;
    return finding;
}

LineVoice SpeexVoice()
{
    std::shared_ptr<SpeexPreprocessState> state(speex_preprocess_state_init(int(VoiceDetector::FrameSamples), 8000),
                                                speex_preprocess_state_destroy);
    int on = 1;
    speex_preprocess_ctl(state.get(), SPEEX_PREPROCESS_SET_VAD, &on);
    return LineVoice([state](const std::int16_t* frame) {
        std::int16_t copy[VoiceDetector::FrameSamples];
        std::copy_n(frame, VoiceDetector::FrameSamples, copy);
        return speex_preprocess_run(state.get(), copy) != 0;
    });
}

LineVoice LevelVoice(double thresholdDb)
{
    return LineVoice([thresholdDb](const std::int16_t* frame) {
        double energy = 0;
        for (std::size_t i = 0; i < VoiceDetector::FrameSamples; ++i)
            energy += double(frame[i]) * frame[i];
        const double rms = std::sqrt(energy / double(VoiceDetector::FrameSamples));
        return rms > 0 && 20 * std::log10(rms / 32768.0) > thresholdDb;
    });
}

void CompareDetectors()
{
    SpeechVoice voice;
    if (!voice.start().isEmpty()) {
        std::printf("the practice line's voice does not speak here: no detector figures\n");
        return;
    }
    std::printf("%-12s %7s %8s %7s %6s %7s %10s\n", "detector", "hiss", "quiet_ms", "found", "false", "late",
                "inner_max");
    for (const double hissDb : {-100.0, -45.0, -35.0}) {
        QList<Prompt> prompts;
        const std::vector<std::int16_t> line = PracticeCall(voice, hissDb, prompts);
        for (const int quietMs : {250, 400, 600, 800}) {
            const std::pair<const char*, LineVoice> detectors[] = {
                {"webrtc", LineVoice()}, {"speexdsp", SpeexVoice()}, {"level-40dB", LevelVoice(-40)}};
            for (auto [name, detector] : detectors) {
                const Finding f = Listen(detector, line, prompts, quietMs);
                std::printf("%-12s %7.0f %8d %4d/%-2lld %6d %5.0fms %8lldms\n", name, hissDb, quietMs, f.found,
                            static_cast<long long>(prompts.size()), f.falseEnds, f.meanLateMs,
                            static_cast<long long>(f.longestInnerPauseMs));
            }
        }
    }
}

const QStringList Cards{
    QStringLiteral("110105198001010011"), QStringLiteral("11010519800101002X"), QStringLiteral("110105198001010038"),
    QStringLiteral("110105198001010046"), QStringLiteral("110105198001010054"),
};

struct Booking
{
    int booked = 0;
    double callS = 0;  // from the answer to the hang-up, on the line's clock
};

// One booking of every passenger on the practice line's script with the batch's pacing.
Booking Book(const QString& script, const QString& pacing, int pace)
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    if (!main)
        return {};
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PracticeLine/Script"), script);
        settings.setValue(QStringLiteral("Batch/Pacing"), pacing);
        // Four times as fast is nothing to listen to, and no sound device is touched.
        settings.setValue(QStringLiteral("VoiceBox/LiveSound"), false);
    }
    AddGroup(folder, QStringLiteral("G"), QStringLiteral("K1234"), 215, 3, 17);
    for (qsizetype i = 0; i < Cards.size(); ++i)
        folder.exec(QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) select %1,'P%1','%2',1")
                        .arg(i + 1)
                        .arg(Cards.at(i)));
    main->GetGroupList();
    main->FollowSelectedGroup();
    Booking result;
    if (OpenPracticeBox(main, pace) && KeyInTripAndStartBatch(main, int(Cards.size()), pace)) {
        // The line hangs up after the order number, or after too many wrong answers.
        if (!QTest::qWaitFor([] { return ReadPracticeOutcome().hungUpMs >= 0; }, 600000 / pace))
            std::fprintf(stderr, "the line did not hang up\n");
        const PracticeOutcome outcome = ReadPracticeOutcome();
        result.booked = outcome.bookedAsMeant(Cards);
        if (outcome.answeredMs >= 0 && outcome.hungUpMs >= 0)
            result.callS = double(outcome.hungUpMs - outcome.answeredMs) / 1000;
    }
    ShutDown();
    ResetSimulatedUbox();
    return result;
}

double CompareBookings()
{
    constexpr int Pace = 4;
    std::printf("%-8s %-7s %7s %8s\n", "script", "pacing", "booked", "call_s");
    double fixedS = 0;
    double listenS = 0;
    for (const QString& script : {QStringLiteral("default"), QStringLiteral("strict")}) {
        for (const QString& pacing : {QStringLiteral("fixed"), QStringLiteral("listen")}) {
            const Booking b = Book(script, pacing, Pace);
            std::printf("%-8s %-7s %4d/%-2lld %8.1f\n", qPrintable(script), qPrintable(pacing), b.booked,
                        static_cast<long long>(Cards.size()), b.callS);
            std::fflush(stdout);
            if (script == QStringLiteral("default"))
                (pacing == QStringLiteral("fixed") ? fixedS : listenS) = b.callS;
        }
    }
    return fixedS > 0 ? listenS / fixedS : 0;
}

}

int main(int argc, char* argv[])
{
    PrepareHeadlessEnvironment();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VELMORA_VOICE_PROGRAM"))
        qputenv("VELMORA_VOICE_PROGRAM",
                QFile::encodeName(QCoreApplication::applicationDirPath() + "/../velmora-voice"));
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (part.isEmpty() || part == QStringLiteral("detectors"))
        CompareDetectors();
    if (part.isEmpty() || part == QStringLiteral("booking"))
        std::printf("ratio: %.2f\n", CompareBookings());
    return 0;
}
