// The telephone side's rules without a window: texts, the dialer, the quick-dial run, the link.
#include "common/LineAudio.h"
#include "platform/pPublic.h"
#include "telephony/BatchDialing.h"
#include "telephony/Dialer.h"
#include "telephony/QuickDial.h"
#include "telephony/UboxEventReceiver.h"
#include "telephony/VoiceBoxLink.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/simulated/SimulatedUbox.h"
#include "telephony/sip/SipLineState.h"
#include "telephony/sip/SipSettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <limits>
#include <stdexcept>
#include <utility>

// Registers the enum with Qt's meta-type system so listeningRun_data can use it as a QTest data
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(QuietWaitEnd)

namespace {

// The one handle the simulated device answers to: the ubox calls below take it, and the link tests
// check that the global UboxHandle ends up equal to it.
constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;

// Every test shares this one simulated box, so init and cleanup reset it to keep faults, clocks
// and tone timings from carrying over between tests.
SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

// Only code and param1 are set; every other field keeps its default, so text fields and the handle
// must be filled in by the caller where a test needs them.
UboxEvent Event(int code, std::intptr_t param1 = 0)
{
    UboxEvent event;
    event.code = code;
    event.param1 = param1;
    return event;
}

// A quick-dial window that writes down what the run asks of it, in order.
class RecordingHost : public QuickDialHost
{
public:
    // Each call the run makes is written as "verb argument", in call order, and the tests compare
    // the whole list against their expected steps.
    QStringList steps;
    // Before the wait with this index (0 for the first) ends, the user presses stop / the window closes.
    int stopDuringWait = -1;
    // Index of the wait during which isEnding turns true, counted like stopDuringWait; -1 means it
    // never does.
    int endDuringWait = -1;
    int pumped = 0;  // how often the run let the window handle pending events

    // Only counts and never runs Qt's event loop, which lets runHandlesEventsOnlyThroughItsHost
    // see a queued event still pending after the run.
    void processEvents() override { ++pumped; }
    bool isEnding() const override { return m_ending; }
    // std::exchange hands back the pending press and clears it in one step, so a single press is
    // reported once and a second call returns false.
    bool takeStopRequest() override { return std::exchange(m_stop, false); }
    void monitor(const QString& message) override { steps << QStringLiteral("monitor ") + message; }
    void dial(const QString& digits) override { steps << QStringLiteral("dial ") + digits; }
    void waitForKeys(const QString& digits) override { steps << QStringLiteral("sounded ") + digits; }
    // Logs the wait, then arms stop or ending when this wait's index matches. The flags only latch
    // (||), so once set they stay set. Example: stopDuringWait 0 makes the first "wait 8000" arm
    // the stop, and the run's next takeStopRequest returns true.
    void wait(int ms) override
    {
        steps << QStringLiteral("wait %1").arg(ms);
        m_stop = m_stop || m_waits == stopDuringWait;
        m_ending = m_ending || m_waits == endDuringWait;
        ++m_waits;
    }
    // The line as the run hears it: whether it can be, and how a wait for its quiet ends.
    bool hears = false;
    // By default the scripted line falls quiet. This is read only when hears is true.
    QuietWaitEnd quietEnd = QuietWaitEnd::Quiet;
    bool canHearLine() const override { return hears; }
    // No time passes here: the scripted end comes back at once, so a test sees only the order of
    // calls and the ceiling that was asked for.
    QuietWaitEnd waitForQuiet(int ms) override
    {
        steps << QStringLiteral("listen %1").arg(ms);
        return quietEnd;
    }

private:
    bool m_stop = false;
    bool m_ending = false;
    int m_waits = 0;
};

// A quick-dial window on the simulated line, whose clock moves only when the run waits.
class LineHost : public QuickDialHost
{
public:
    // Never stops or ends and drops monitor text, so only the line's audio and the send results
    // count in runOnTheLine.
    void processEvents() override {}
    bool isEnding() const override { return false; }
    bool takeStopRequest() override { return false; }
    void monitor(const QString&) override {}
    // The pause callback moves the simulated clock, so any pause SendDialString takes shows up in
    // the recording. The run calls this only for segments with digits, which is why
    // "95105105{8}1{3}" leaves two results.
    void dial(const QString& digits) override
    {
        results << SendDialString(Handle, digits, [](int ms) { box().advanceLineClock(ms); });
    }
    // Jumps the clock to where the current send stops sounding, so the wait that follows is
    // measured from the last tone.
    void waitForKeys(const QString&) override { box().advanceLineClockToSendEnd(); }
    void wait(int ms) override { box().advanceLineClock(ms); }

    QList<int> results;
};

// The event callback for OpenBox: every event is thrown away, since these tests read the box's
// state directly.
void UBOX_CALL IgnoreEvent(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

// Opens the simulated box; its device answers to Handle.
bool OpenBox()
{
    return ubox_open(IgnoreEvent, 0) == UBOX_SUCCESS;
}

}

// Tests the telephony rules through free functions, scripted quick-dial hosts and the simulated
// box, with no window.
class TestDialing : public QObject
{
    Q_OBJECT

private slots:
    // Clears the global handle as well as the box, so a handle stored by one link test cannot
    // satisfy the next test's check.
    void init()
    {
        ResetSimulatedUbox();
        UboxHandle = 0;
    }
    void cleanup() { ResetSimulatedUbox(); }

    // Each text starts with its code. Codes outside the table (-8, -9 and the positive 5) share
    // one fallback text that still carries the number given.
    void resultText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0.操作成功";
        QTest::newRow("-1") << -1 << "-1.系统错误,调用操作系统(windows)的方法";
        QTest::newRow("-2") << -2 << "-2.找不到设备,可能设备已被拔出,请重试";
        QTest::newRow("-3") << -3 << "-3.不合法的UBOX_HANDLE";
        QTest::newRow("-4") << -4 << "-4.不合法的输入参数";
        QTest::newRow("-5") << -5 << "-5.发生异常";
        QTest::newRow("-6") << -6 << "-6.错误的工作模式";
        QTest::newRow("-7") << -7 << "-7.ubox设备尚未打开";
        QTest::newRow("-8") << -8 << "-8.未知错误";
        QTest::newRow("-9") << -9 << "-9.未知错误";
        QTest::newRow("-10") << -10
                             << "-10.未能创建目录,当指定录音时,如果文件名包含目录路径,则ubox将试图建立相应的目录树";
        QTest::newRow("-11") << -11 << "-11.未能创建录音文件";
        QTest::newRow("-12") << -12 << "-12.不支持的语音编码";
        QTest::newRow("-13") << -13 << "-13.设备忙.";
        QTest::newRow("5") << 5 << "5.未知错误";
    }
    void resultText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(ResultText(code), text);
    }

    // Codes 3 and 24 share the fault line. Codes 0, 14, 23 and 40 produce no line at all.
    void eventLine_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");  // empty: nothing is written
        const QString fault = QStringLiteral("设备故障：故障代码：退出软件，重插拨硬件，再启动软件");
        QTest::newRow("1") << 1 << "设备找到";
        QTest::newRow("2") << 2 << "设备已拔出";
        QTest::newRow("3") << 3 << fault;
        QTest::newRow("24") << 24 << fault;
        QTest::newRow("10") << 10 << "复位";
        QTest::newRow("11") << 11 << "振铃";
        QTest::newRow("12") << 12 << "摘机";
        QTest::newRow("13") << 13 << "线路悬空";
        QTest::newRow("15") << 15 << "振铃取消";
        QTest::newRow("20") << 20 << "正在录音";
        QTest::newRow("22") << 22 << "拨了 5键,Count:0";
        QTest::newRow("25") << 25 << "放音结束";
        QTest::newRow("26") << 26 << "放音文件错误";
        QTest::newRow("27") << 27 << "检测到忙音";
        QTest::newRow("28") << 28 << "拨号完成";
        QTest::newRow("29") << 29 << "线路反极";
        QTest::newRow("30") << 30 << "挂机";
        QTest::newRow("31") << 31 << "停振";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("14") << 14 << "";
        QTest::newRow("23") << 23 << "";
        QTest::newRow("40") << 40 << "";
    }
    void eventLine()
    {
        QFETCH(int, code);
        QFETCH(QString, line);
        // Key events carry the key in the low byte of parameter 1.
        const auto text = EventDebugLine(Event(code, code == UBOX_EVENT_DTMF_KEY ? 0x7700 + '5' : 0));
        // Comparing both the text and has_value tells "no line" apart from a line that is empty.
        QCOMPARE(text.value_or(QString()), line);
        QCOMPARE(text.has_value(), !line.isEmpty());
    }

    void callerNumberLine()
    {
        UboxEvent event = Event(UBOX_EVENT_CALLER_NUMBER);
        event.text1 = "01012345678";
        event.text2 = "2026-12-13 08:30";
        QCOMPARE(*EventDebugLine(event), QStringLiteral("来电号码：01012345678 来电时间：2026-12-13 08:30"));
    }

    // An unknown work mode such as -7 falls back to its bare number. The line state message always
    // shows the bare number.
    void statusMessages()
    {
        QCOMPARE(WorkModeMessage(0), QStringLiteral("语音盒当前工作模式为:录音模式"));
        QCOMPARE(WorkModeMessage(1), QStringLiteral("语音盒当前工作模式为:诊断模式"));
        QCOMPARE(WorkModeMessage(2), QStringLiteral("语音盒当前工作模式为:配置模式"));
        QCOMPARE(WorkModeMessage(-7), QStringLiteral("语音盒当前工作模式为:-7"));
        QCOMPARE(LineStateMessage(3), QStringLiteral("语音盒当前线路状态为:3"));
    }

    // For -2 the message and the row text differ: the row reads as device not open. Codes -1 and
    // -13, and success, produce no failure.
    void dialFailure_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");  // empty: the failure is not reported
        QTest::addColumn<QString>("rowText");
        QTest::newRow("-12") << -12 << "不支持的语音编码"
                             << "不支持的语音编码";
        QTest::newRow("-7") << -7 << "设备尚未打开通讯"
                            << "设备尚未打开通讯";
        QTest::newRow("-2") << -2 << "找不到设备，可能设备已经被拔出,请重试."
                            << "设备尚未打开通讯";
        QTest::newRow("-1") << -1 << ""
                            << "";
        QTest::newRow("-13") << -13 << ""
                             << "";
        QTest::newRow("0") << 0 << ""
                           << "";
    }
    void dialFailure()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, rowText);
        const auto failure = DialFailureFor(result);
        QCOMPARE(failure.has_value(), !message.isEmpty());
        if (failure) {
            QCOMPARE(failure->message, message);
            QCOMPARE(failure->rowText, rowText);
        }
    }

    // A segment is digits, optionally followed by '{' and a wait in seconds; waitText keeps the
    // seconds as typed and waitMs is that ×1000. Anything unparsable after the brace gives a wait
    // of 0 and the text "0", while the digits before it stay: a second point, letters, two leading
    // zeros, or a second brace. Example: "1{2.5" gives digits "1" and 2500 ms.
    void segment_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("waitText");
        QTest::newRow("keys and wait") << "95105105{8"
                                       << "95105105" << 8000 << "8";
        QTest::newRow("wait only") << "{10"
                                   << "" << 10000 << "10";
        QTest::newRow("keys only") << "123#"
                                   << "123#" << 0 << "0";
        QTest::newRow("empty") << ""
                               << "" << 0 << "0";
        QTest::newRow("fraction") << "1{2.5"
                                  << "1" << 2500 << "2.5";
        QTest::newRow("two points") << "1{1.2.3"
                                    << "1" << 0 << "0";
        QTest::newRow("letters") << "1{abc"
                                 << "1" << 0 << "0";
        QTest::newRow("two zeros before the point") << "1{00.5"
                                                    << "1" << 0 << "0";
        QTest::newRow("second brace stays in the wait") << "1{2{3"
                                                        << "1" << 0 << "0";
        // 0.0005 s is 0.5 ms, which comes out as 1 rather than being cut to 0.
        QTest::newRow("rounded to ms") << "{0.0005"
                                       << "" << 1 << "0.0005";
        // 9999999999 s is too many milliseconds for an int, so the wait is clamped to the int
        // maximum while the text keeps what was typed.
        QTest::newRow("beyond the timers") << "{9999999999"
                                           << "" << std::numeric_limits<int>::max() << "9999999999";
        // "{?s}" waits for the line, s seconds at most.
        QTest::newRow("listening, at most 12 s") << "1{?12"
                                                 << "1" << 12000 << "12";
        QTest::newRow("listening, opening a string") << "{?0.5"
                                                     << "" << 500 << "0.5";
        // A listening brace with no number still parses, with a ceiling of 0.
        QTest::newRow("listening without a number") << "1{?"
                                                    << "1" << 0 << "0";
    }
    void segment()
    {
        QFETCH(QString, segment);
        const DialSegment parsed = ParseDialSegment(segment);
        QTEST(parsed.digits, "digits");
        QTEST(parsed.waitMs, "waitMs");
        QTEST(parsed.waitText, "waitText");
        // The listen flag follows only the "{?" marker, never the number after it.
        QCOMPARE(parsed.listen, segment.contains(QStringLiteral("{?")));
    }

    // When the line can be heard, the run listens up to the 12 s ceiling and reports how the wait
    // ended; when it cannot, the full ceiling is waited blind. In both cases the "1" segment that
    // follows has no wait of its own, so it still logs and waits 0.
    void listeningRun_data()
    {
        QTest::addColumn<bool>("hears");
        QTest::addColumn<QuietWaitEnd>("end");
        QTest::addColumn<QStringList>("steps");
        const QStringList opening{"monitor 拨号:", "monitor 等待线路静音:最多12s", "listen 12000"};
        const QStringList after{"monitor 拨号:1", "dial 1", "sounded 1", "monitor 等待:0s", "wait 0"};
        QTest::newRow("the line fell quiet")
            << true << QuietWaitEnd::Quiet << opening + QStringList{"monitor 线路已静音"} + after;
        QTest::newRow("the line never fell quiet")
            << true << QuietWaitEnd::Ceiling << opening + QStringList{"monitor 未听到线路静音,已等12s"} + after;
        QTest::newRow("a line that cannot be heard")
            << false << QuietWaitEnd::Quiet
            << QStringList{"monitor 拨号:", "monitor 听不到线路,等待:12s", "wait 12000"} + after;
    }
    void listeningRun()
    {
        RecordingHost host;
        QFETCH(bool, hears);
        QFETCH(QuietWaitEnd, end);
        host.hears = hears;
        host.quietEnd = end;
        QVERIFY(RunQuickDial(QStringLiteral("{?12}1"), host));
        QTEST(host.steps, "steps");
    }

    // The text is cut at each '}' into segments. A segment with digits logs, dials and waits for
    // them to sound before its wait; an empty one skips dial and sounded. A trailing '}' therefore
    // leaves an empty last segment that still logs and waits 0.
    void runSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stopDuringWait");
        QTest::addColumn<int>("endDuringWait");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("keys, waits and the empty last part") << "95105105{8}1{3}" << -1 << -1 << true
                                                             << QStringList{"monitor 拨号:95105105",
                                                                            "dial 95105105",
                                                                            "sounded 95105105",
                                                                            "monitor 等待:8s",
                                                                            "wait 8000",
                                                                            "monitor 拨号:1",
                                                                            "dial 1",
                                                                            "sounded 1",
                                                                            "monitor 等待:3s",
                                                                            "wait 3000",
                                                                            "monitor 拨号:",
                                                                            "monitor 等待:0s",
                                                                            "wait 0"};
        QTest::newRow("wait only") << "{10}" << -1 << -1 << true
                                   << QStringList{"monitor 拨号:", "monitor 等待:10s", "wait 10000",
                                                  "monitor 拨号:", "monitor 等待:0s",  "wait 0"};
        // A stop ends the run after the wait it arrived in, with a last "monitor 停止" line, and the
        // run still counts as finished.
        QTest::newRow("stop during the first wait")
            << "95105105{8}1{3}" << 0 << -1 << true
            << QStringList{"monitor 拨号:95105105", "dial 95105105", "sounded 95105105",
                           "monitor 等待:8s",       "wait 8000",     "monitor 停止"};
        // A closing window ends the run silently, with no further line, and the run returns false.
        QTest::newRow("window closes during the first wait")
            << "95105105{8}1{3}" << -1 << 0 << false
            << QStringList{"monitor 拨号:95105105", "dial 95105105", "sounded 95105105", "monitor 等待:8s",
                           "wait 8000"};
    }
    void runSteps()
    {
        QFETCH(QString, text);
        RecordingHost host;
        QFETCH(int, stopDuringWait);
        QFETCH(int, endDuringWait);
        host.stopDuringWait = stopDuringWait;
        host.endDuringWait = endDuringWait;
        QTEST(RunQuickDial(text, host), "finished");
        QTEST(host.steps, "steps");
    }

    // Pending events of the window are handled only through the host, the cutting of the text included:
    // once for each of the two cuts and once before each of the three segments.
    void runHandlesEventsOnlyThroughItsHost()
    {
        bool handled = false;
        // A zero-delay timer stands in for a pending window event. Had the run pumped Qt's loop
        // itself, handled would already be true below.
        QTimer::singleShot(0, this, [&handled] { handled = true; });
        RecordingHost host;
        QVERIFY(RunQuickDial(QStringLiteral("1{2}3}"), host));
        QCOMPARE(host.pumped, 5);
        QVERIFY(!handled);
        // Running the loop here proves the event had been waiting the whole time.
        QCoreApplication::processEvents();
        QVERIFY(handled);
    }

    void hasWaits()
    {
        // A brace with a wait but no closing '}' does not count as having waits.
        QVERIFY(HasWaits(QStringLiteral("1{2}")));
        QVERIFY(!HasWaits(QStringLiteral("95105105{8")));
    }

    void monitorLine()
    {
        // Each line is the bracketed time, a space and the message; an empty message keeps the
        // trailing space.
        QCOMPARE(MonitorLine(QTime(8, 5, 9), QStringLiteral("开始拨号")), QStringLiteral("[08:05:09] 开始拨号"));
        QCOMPARE(MonitorLine(QTime(23, 59, 0), QString()), QStringLiteral("[23:59:00] "));
    }

    // The line itself: what a switch hears of a run, with the wait between the keys.
    void runOnTheLine()
    {
        QVERIFY(OpenBox());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("call.wav"));
        // The whole run is recorded, so the test judges it by the tones actually on the line
        // rather than by calls made.
        QVERIFY(ubox_record_file(Handle, path.toUtf8().constData(), 0) >= 1);
        LineHost host;
        QVERIFY(RunQuickDial(QStringLiteral("95105105{8}1{3}"), host));
        // Lets the last tone finish before stopping, so all nine keys are in the file.
        box().advanceLineClockPastTones();
        ubox_stop_record(Handle);
        QCOMPARE(host.results, (QList<int>{0, 0}));
        const Wav wav = ReadWav(path);
        // The decoded keys are the two dialed parts joined, "95105105" then "1": nothing was
        // dialed for the empty last segment.
        QCOMPARE(DecodeDtmf(wav.samples), QByteArray("951051051"));
        // Onsets of the eight keys fall at 0, 200, … 1400 ms; the eighth tone ends at 1400 + 100 =
        // 1500.
        const QList<std::int64_t> onsets = ToneOnsetsMs(wav.samples);
        QCOMPARE(onsets.size(), 9);
        QCOMPARE(onsets.first(), 0);
        // The eight keys sound until 1500 ms (100 ms on, 100 ms off); the wait counts from there.
        QCOMPARE(onsets.last(), 1500 + 8000);
    }

    // The n-th event 28 ends the n-th send; stray events change nothing.
    void keysOnLine()
    {
        // sent hands out increasing tickets and each sounded settles the oldest ticket still open.
        KeysOnLine line;
        // With nothing sent, nothing is outstanding, so a new line counts as all sounded.
        QVERIFY(line.allSounded());
        const std::uint64_t first = line.sent();
        const std::uint64_t second = line.sent();
        QCOMPARE(line.lastSent(), second);
        QVERIFY(!line.hasSounded(first));
        line.sounded();
        QVERIFY(line.hasSounded(first));
        QVERIFY(!line.hasSounded(second) && !line.allSounded());
        line.sounded();
        // A sounded with no open ticket is not banked: the third send below still waits for its
        // own.
        line.sounded();  // no send waits for it
        QVERIFY(line.allSounded());
        const std::uint64_t third = line.sent();
        QVERIFY(!line.hasSounded(third));
        // dropAll settles every open ticket at once, for when no more events will come for them.
        line.dropAll();
        QVERIFY(line.hasSounded(third));
        // A stray event after dropAll does not settle the next send in advance either.
        line.sounded();
        QVERIFY(!line.hasSounded(line.sent()));
    }

    void keysSoundDeadline_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("ms");
        // The deadline is a fixed margin plus, for each key, the key period and a slack.
        QTest::newRow("one key") << "1" << KeysSoundMarginMs + 200 + KeySoundSlackMs;
        // Only 9, 5 and 1 are counted as keys here; '-', 'x' and '{' add nothing. With a 200 ms
        // period that makes three times (200 + slack) on top of the margin.
        QTest::newRow("only keys count") << "9-5x{1" << KeysSoundMarginMs + 3 * (200 + KeySoundSlackMs);
        QTest::newRow("no keys") << "" << KeysSoundMarginMs;
    }
    void keysSoundDeadline()
    {
        QFETCH(QString, digits);
        QTEST(KeysSoundDeadlineMs(digits, 200), "ms");
    }

    // However slow the line's keys are set, an ID-card number that is still sounding is never given
    // up: the deadline outlasts the time the line itself takes to report the keys sounded (event 28),
    // with room to spare. Each backend at both ends of its tone settings.
    void deadlineOutlastsTheKeys_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("onMs");
        QTest::addColumn<int>("offMs");
        for (const char* line : {"simulated", "SIP telephone events", "SIP in-band tones"})
            for (const int on : {SipSettings::MinToneMs, SipSettings::MaxToneMs})
                for (const int off : {SipSettings::MinToneMs, SipSettings::MaxToneMs})
                    QTest::addRow("%s, %d on, %d off", line, on, off) << QString::fromLatin1(line) << on << off;
    }
    // The time the keys take to sound is measured from the send to the end of sounding on each
    // backend, and the deadline built from that backend's key period must exceed it by at least a
    // second.
    void deadlineOutlastsTheKeys()
    {
        QFETCH(QString, line);
        QFETCH(int, onMs);
        QFETCH(int, offMs);
        // An ID-card number that ends in x, turned into the keys that are actually sent for it.
        const QString card = CardDialString(QStringLiteral("11010519800101001x"));
        qint64 sounding = -1;
        int period = 0;
        if (line == QLatin1String("simulated")) {
            QVERIFY(OpenBox());
            box().setToneTiming(onMs, offMs);
            // The line is taken off hook first so the send is accepted on the simulated box.
            ubox_soft_hook_off(Handle);
            const std::int64_t sent = box().lineClockMs();
            QCOMPARE(ubox_send_dtmf(Handle, card.toUtf8().constData()), UBOX_SUCCESS);
            box().advanceLineClockToSendEnd();
            sounding = box().lineClockMs() - sent;
            period = ubox_get_key_period();
        } else {
            SipLineState::Rules rules;
            rules.inbandDtmf = line.contains(QLatin1String("in-band"));
            rules.toneOnMs = onMs;
            rules.toneOffMs = offMs;
            SipLineState sip(rules);
            // The SIP state is walked through open, off hook, dial and an established call at 100
            // ms, so the card's keys go into a live call at 60000 ms.
            sip.opened(true, 0);
            sip.hookOff(0);
            sip.keys(QStringLiteral("95105105"), QStringLiteral("sip:95105105@peer"), 0);
            sip.dialed(true, false, 0);
            sip.callEstablished(100);
            const qint64 sent = 60000;
            SipLineState::Actions actions = sip.keys(card, QString(), sent);
            // Time moves only to the ticks the state asks for. The loop stops at the first
            // dialing-complete event, or when no tick is pending (a negative time); in that case
            // sounding stays -1 and the check below fails.
            while (sounding < 0 && actions.nextTickAtMs >= 0) {
                const qint64 at = actions.nextTickAtMs;
                actions = sip.tick(at);
                for (const SipLineState::Event& event : actions.events)
                    if (event.code == UBOX_EVENT_DIALING_COMPLETE)
                        sounding = at - sent;
            }
            // The key period comes from the same rules the state used, so the deadline matches the
            // line it was measured on.
            period = SipLineState::keyPeriodMs(rules);
        }
        QVERIFY(sounding > 0);
        const int deadline = KeysSoundDeadlineMs(card, period);
        QVERIFY2(deadline >= sounding + 1000,
                 qPrintable(QStringLiteral("%1 ms for keys sounding %2 ms").arg(deadline).arg(sounding)));
    }

    // Models 1 and 4 take the line off hook twice and start the keys after the pause.
    void offHookPause_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("hookOffs");
        QTest::addColumn<int>("firstKeyMs");
        QTest::newRow("model 1") << 1 << 2 << DialPauseMs;
        QTest::newRow("model 2") << 2 << 1 << 0;
        QTest::newRow("model 3") << 3 << 1 << 0;
        QTest::newRow("model 4") << 4 << 2 << DialPauseMs;
    }
    void offHookPause()
    {
        QFETCH(int, productId);
        QVERIFY(OpenBox());
        box().setProductId(productId);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("call.wav"));
        QVERIFY(ubox_record_file(Handle, path.toUtf8().constData(), 0) >= 1);
        int paused = 0;
        // The callback both adds up the pauses and moves the line clock, so the pause can be
        // checked as a number and heard as the first tone's onset.
        const int result = SendDialString(Handle, QStringLiteral("12#"), [&](int ms) {
            paused += ms;
            box().advanceLineClock(ms);
        });
        QCOMPARE(result, UBOX_SUCCESS);
        box().advanceLineClockPastTones();
        ubox_stop_record(Handle);
        // Models 1 and 4 must show two off-hook calls; the others one.
        QTEST(box().callCount(UboxOperation::SoftHookOff), "hookOffs");
        QTEST(paused, "firstKeyMs");
        const Wav wav = ReadWav(path);
        QCOMPARE(DecodeDtmf(wav.samples), QByteArray("12#"));
        // value(0, -1) turns a recording with no tone into -1, a mismatch instead of an
        // out-of-range read.
        QTEST(int(ToneOnsetsMs(wav.samples).value(0, -1)), "firstKeyMs");
    }

    // A send passes the box's own result straight back, here with an empty pause callback.
    void sendAnswersTheBoxResult()
    {
        QVERIFY(OpenBox());
        box().failOperation(UboxOperation::SendDtmf, UBOX_ERR_UNSUPPORTED_CODING);
        QCOMPARE(SendDialString(Handle, QStringLiteral("1"), {}), UBOX_ERR_UNSUPPORTED_CODING);
        // Setting a fault to 0 clears it, so the next result comes only from the closed box.
        box().failOperation(UboxOperation::SendDtmf, 0);
        ubox_close();
        QCOMPARE(SendDialString(Handle, QStringLiteral("1"), {}), UBOX_ERR_DEVICE_NOT_OPEN);
    }

    void linkReportsEvents()
    {
        VoiceBoxLink link;
        QSignalSpy lines(&link, &VoiceBoxLink::debugLine);
        QSignalSpy hungUp(&link, &VoiceBoxLink::hungUp);
        QSignalSpy busy(&link, &VoiceBoxLink::busyTone);
        QSignalSpy sounded(&link, &VoiceBoxLink::dialingComplete);
        // The "device found" line arrives through the event path after open returns, hence the
        // QTRY wait.
        QCOMPARE(link.open(), UBOX_SUCCESS);
        QTRY_COMPARE(lines.size(), 1);
        QCOMPARE(UboxHandle, Handle);
        QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("设备找到"));

        box().reportEvent(23);
        box().reportTextEvent(UBOX_EVENT_CALLER_NUMBER, "95105105", "08:00");
        box().reportEvent(40);
        QCOMPARE(ubox_send_dtmf(Handle, "1"), UBOX_SUCCESS);
        box().advanceLineClockToSendEnd();
        box().reportEvent(UBOX_EVENT_BUSY_TONE);
        box().reportEvent(UBOX_EVENT_ON_HOOK);
        QTRY_COMPARE(hungUp.size(), 1);
        QCOMPARE(busy.size(), 1);
        QCOMPARE(sounded.size(), 1);
        // Five lines: found, caller number, dialing complete from the send's end, busy and
        // hang-up. Events 23 and 40 write nothing, as eventLine also shows.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("来电号码：95105105 来电时间：08:00"));
        QCOMPARE(lines.at(2).at(0).toString(), QStringLiteral("拨号完成"));
        QCOMPARE(lines.at(3).at(0).toString(), QStringLiteral("检测到忙音"));
        QCOMPARE(lines.at(4).at(0).toString(), QStringLiteral("挂机"));
        link.close();
        QVERIFY(!box().isOpen());
    }

    // While an open is under way the box's events wait, in their order, and come once it has answered;
    // a notice's text is copied, as the box's pointer dies with its call.
    void heldEventsComeAfterTheOpen()
    {
        UboxEventReceiver receiver;
        QList<UboxEvent> received;
        connect(&receiver, &UboxEventReceiver::eventReceived, this,
                [&](const UboxEvent& event) { received.append(event); });
        // While held, the receiver queues events instead of delivering them, keeping their order.
        receiver.hold(true);
        QByteArray notice("本机无法播放线路的声音");
        // Called as the box's callback would be, from outside the receiver.
        UboxEventToUiThread(Handle, UBOX_EVENT_DEVICE_FOUND, 0, 0, 0, 0);
        UboxEventToUiThread(Handle, UBOX_EVENT_NOTICE, reinterpret_cast<std::intptr_t>(notice.constData()), 0, 0, 0);
        // Overwriting the buffer after the call proves the notice's text was copied at once rather
        // than read later through the pointer.
        notice.fill('x');
        QTest::qWait(50);
        QVERIFY(received.isEmpty());
        receiver.hold(false);
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(0).code, UBOX_EVENT_DEVICE_FOUND);
        QCOMPARE(received.at(1).code, UBOX_EVENT_NOTICE);
        QCOMPARE(QString::fromUtf8(received.at(1).text1), QStringLiteral("本机无法播放线路的声音"));
        // The delivered event no longer carries the pointer: param1 is cleared to 0.
        QCOMPARE(received.at(1).param1, std::intptr_t(0));
    }

    // An error in what an event sets off stays with the event.
    void linkSwallowsErrors()
    {
        VoiceBoxLink link;
        // Every debug line throws, so each event's handling is cut off at the point where it
        // writes its line.
        connect(&link, &VoiceBoxLink::debugLine, &link, [](const QString&) { throw std::runtime_error("boom"); });
        QSignalSpy hungUp(&link, &VoiceBoxLink::hungUp);
        // That handleEvent returns at all shows the exception does not escape to the caller.
        link.handleEvent(Event(UBOX_EVENT_ON_HOOK));
        QCOMPARE(hungUp.size(), 0);  // the line that threw came first
        UboxEvent found = Event(UBOX_EVENT_DEVICE_FOUND);
        // 0x55 differs from Handle, so the stored value can only have come from this event.
        found.handle = 0x55;
        link.handleEvent(found);
        QCOMPARE(UboxHandle, 0x55);  // stored before the line that threw
    }
};

// Runs with a core application and no widgets, which fits tests whose hosts stand in for the
// window.
QTEST_GUILESS_MAIN(TestDialing)
#include "tst_dialinglogic.moc"
