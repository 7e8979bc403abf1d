// The practice line on the simulated box, on the line's own clock: who it answers, what it says into
// the line and the recordings, what it hears, the far end's events it reports and its transcript, the
// line state through a call, and its hang-up, which ends the call's recording.
#include "common/LineAudio.h"
#include "common/PracticeTranscript.h"
#include "platform/AppFolder.h"
#include "platform/Settings.h"
#include "telephony/LineHearing.h"
#include "telephony/LineListener.h"
#include "telephony/UboxU.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/VoiceDetector.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;

std::mutex EventsMutex;
std::vector<int> Events;
QStringList FarEndLines;  // the far end's events as the window words them

void UBOX_CALL NoteEvent(UBOX_HANDLE, int code, std::intptr_t p1, std::intptr_t p2, std::intptr_t, std::intptr_t)
{
    std::lock_guard lock(EventsMutex);
    Events.push_back(code);
    if (IsFarEndEvent(code)) {
        const auto text = [](std::intptr_t p) {
            return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
        };
        FarEndLines << FarEndLine(code, text(p1), text(p2)).value_or(QStringLiteral("?"));
    }
}

bool HeardEvent(int code)
{
    std::lock_guard lock(EventsMutex);
    return std::find(Events.begin(), Events.end(), code) != Events.end();
}

QStringList HeardFarEnd()
{
    std::lock_guard lock(EventsMutex);
    return FarEndLines;
}

QStringList TranscriptTexts()
{
    return PracticeTranscriptTexts();
}

// The transcript's time of the first line that starts with text, in ms; -1 when there is none.
qint64 TranscriptMs(const QString& text)
{
    for (const TranscriptLine& line : PracticeTranscript())
        if (line.text.startsWith(text))
            return line.ms;
    return -1;
}

}

class TestPracticeLineLogic : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theBookingLineAnswersSpeaksAndHangsUp();
    void theHangUpEndsTheRecording();
    void anotherNumberIsAnsweredByNobody();
    void closingTheBoxEndsTheCall();
    void droppedKeysAreToldTogether();
    void keysBeforeTheAnswerWaitForIt();
    void theFarEndIsHeardApartFromOurKeys();
    void theTranscriptKeepsNoWholeCardNumber_data();
    void theTranscriptKeepsNoWholeCardNumber();
    void theLineIsHandedToAListener();
    void onTheRunningClockTheBoxsThreadSpeaks();

private:
    void openAndDial(const char* number, bool record = true);
    // Answers the greeting and the count, then sends a card number and its end key, as the batch does.
    void sendCard(const char* card);

    QTemporaryDir m_dir;
    SimulatedUbox& m_box = SimulatedUbox::instance();
};

void TestPracticeLineLogic::init()
{
    ResetSimulatedUbox();
    m_box.setPracticeLine(true);
    QVERIFY(m_dir.isValid());
    SetApplicationFolderOverride(m_dir.path());
    QDir(PracticeLine::TranscriptFolder()).removeRecursively();
    QFile::remove(Settings::FilePath());
    std::lock_guard lock(EventsMutex);
    Events.clear();
    FarEndLines.clear();
}

void TestPracticeLineLogic::cleanup()
{
    ResetSimulatedUbox();
    SetApplicationFolderOverride({});
}

void TestPracticeLineLogic::openAndDial(const char* number, bool record)
{
    QCOMPARE(ubox_open(NoteEvent, 0), 0);
    QCOMPARE(ubox_get_line_kind(), UBOX_LINE_PRACTICE);
    QCOMPARE(ubox_get_open_notice(nullptr, 0), 0);  // the voice speaks
    QCOMPARE(ubox_get_line_state(Handle), 0);
    QCOMPARE(ubox_soft_hook_off(Handle), 0);
    QCOMPARE(ubox_get_line_state(Handle), 1);
    if (record) {
        const QByteArray recording = m_dir.filePath(QStringLiteral("call.wav")).toUtf8();
        QCOMPARE(ubox_record_file(Handle, recording.constData(), 0), 1);
    }
    QCOMPARE(ubox_send_dtmf(Handle, number), 0);
}

void TestPracticeLineLogic::sendCard(const char* card)
{
    openAndDial("95105105", false);
    m_box.advanceLineClock(1600 + 6000 + 10000);
    for (const char* answer : {"1", "2", "1234", "0215", "3", "17", "1"}) {
        QCOMPARE(ubox_send_dtmf(Handle, answer), 0);
        m_box.advanceLineClock(8000);
    }
    QCOMPARE(ubox_send_dtmf(Handle, card), 0);
    m_box.advanceLineClock(6000);
}

void TestPracticeLineLogic::theBookingLineAnswersSpeaksAndHangsUp()
{
    openAndDial("01095105105");
    // 11 keys of 200 ms, then two rings: 1 s of tone, 4 s quiet, 1 s of tone; the line answers at 8.2 s.
    m_box.advanceLineClock(2200 + 3000);
    QCOMPARE(ubox_get_line_state(Handle), 2);
    m_box.advanceLineClock(3000 + 500);
    QCOMPARE(ubox_get_line_state(Handle), 3);
    // The line's states by name, each before the event it leads to.
    QCOMPARE(TranscriptTexts().mid(1, 5),
             (QStringList{"状态 Idle -> Ringing", "线路: 对方振铃", "状态 Ringing -> Answered", "线路: 对方接听",
                          "线路: 您好,欢迎致电铁路客户服务中心,订票请按1"}));
    QVERIFY2(TranscriptTexts().value(0).startsWith(QStringLiteral("拨号 01095105105")),
             qPrintable(TranscriptTexts().value(0)));

    // Typed while it speaks: the default line keeps the key for its question.
    QCOMPARE(ubox_send_dtmf(Handle, "1"), 0);
    m_box.advanceLineClock(15000);
    // Three wrong counts, each after the question is said in full: the line says goodbye and hangs up.
    for (const char* key : {"9", "0", "6"}) {
        QCOMPARE(ubox_send_dtmf(Handle, key), 0);
        m_box.advanceLineClock(15000);
    }
    QTRY_VERIFY(HeardEvent(UBOX_EVENT_ON_HOOK));
    QVERIFY(!m_box.isOffHook());
    QCOMPARE(ubox_get_line_state(Handle), 0);

    const QStringList texts = TranscriptTexts();
    const QStringList expected{
        "线路: 等待按键",
        "线路: 收到 1",
        "线路: 请输入乘车人数",
        "线路: 等待按键",
        "线路: 输入有误,请重新输入",
        "线路: 请输入乘车人数",
        "线路: 等待按键",
        "线路: 输入有误,请重新输入",
        "线路: 请输入乘车人数",
        "线路: 等待按键",
        "线路: 输入错误次数过多,再见",
        "录音结束",
        "状态 Answered -> Idle",
        "挂机",
    };
    QCOMPARE(texts.mid(6), expected);
    // Every line of the far end is an event too, in the same order, before the hang-up.
    QTRY_COMPARE(HeardFarEnd(), texts.filter(QRegularExpression(QStringLiteral("^线路: "))));

    // The far end is on the line: the ring-back tone, the greeting; the keys stay readable through it.
    const Wav wav = ReadWav(m_dir.filePath(QStringLiteral("call.wav")));
    QVERIFY(RmsLevel(wav.samples, 2300, 3100) > 1000);  // the first ring
    QVERIFY(RmsLevel(wav.samples, 3300, 7100) < 1);     // the pause between rings
    QVERIFY(RmsLevel(wav.samples, 8300, 9800) > 300);   // the greeting
    QCOMPARE(DecodeDtmf(wav.samples), QByteArray("01095105105"
                                                 "1"
                                                 "906"));
}

void TestPracticeLineLogic::theHangUpEndsTheRecording()
{
    openAndDial("95105105");
    m_box.advanceLineClock(1600 + 6000 + 1000);
    for (const char* key : {"9", "9", "9"}) {
        QCOMPARE(ubox_send_dtmf(Handle, key), 0);
        m_box.advanceLineClock(15000);
    }
    QTRY_VERIFY(HeardEvent(UBOX_EVENT_ON_HOOK));
    // The file is closed and ends where the line hung up (the recording began as the number was sent).
    QVERIFY(!m_box.isRecording());
    const Wav wav = ReadWav(m_dir.filePath(QStringLiteral("call.wav")));
    const qint64 hungUp = TranscriptMs(QStringLiteral("挂机"));
    QVERIFY(hungUp > 0);
    // (The transcript's times are whole milliseconds.)
    QVERIFY(qAbs(qint64(wav.samples.size()) - (1600 + hungUp) * LineSamplesPerMs) < LineSamplesPerMs);
    QVERIFY(RmsLevel(wav.samples, 1600 + hungUp - 1000, 1600 + hungUp) > 100);  // the goodbye, to its end
    // Stopping it afterwards is harmless, and the box records again.
    QCOMPARE(ubox_stop_record(Handle), 0);
    const QByteArray next = m_dir.filePath(QStringLiteral("next.wav")).toUtf8();
    QCOMPARE(ubox_record_file(Handle, next.constData(), 0), 1);
    QCOMPARE(ubox_stop_record(Handle), 0);
}

void TestPracticeLineLogic::anotherNumberIsAnsweredByNobody()
{
    openAndDial("12345678");
    m_box.advanceLineClock(20000);
    QCOMPARE(ubox_get_line_state(Handle), 1);
    QCOMPARE(ubox_stop_record(Handle), 0);
    QVERIFY(!QDir(PracticeLine::TranscriptFolder()).exists());
    const Wav wav = ReadWav(m_dir.filePath(QStringLiteral("call.wav")));
    QVERIFY(AllSilent(wav.samples, 1600 * LineSamplesPerMs, std::int64_t(wav.samples.size())));
    QVERIFY(m_box.isOffHook());
    QCOMPARE(HeardFarEnd(), QStringList());
}

void TestPracticeLineLogic::closingTheBoxEndsTheCall()
{
    openAndDial("95105105");
    m_box.advanceLineClock(9000);
    QCOMPARE(ubox_close(), 0);
    QVERIFY(!HeardEvent(UBOX_EVENT_ON_HOOK));
    QCOMPARE(TranscriptTexts().mid(TranscriptTexts().size() - 2),
             (QStringList{"状态 Answered -> Idle", "语音盒关闭,通话结束"}));
    // A new call on the opened box is answered again.
    openAndDial("95105105");
    m_box.advanceLineClock(9000);
    QCOMPARE(TranscriptTexts().value(4), QStringLiteral("线路: 对方接听"));
}

void TestPracticeLineLogic::droppedKeysAreToldTogether()
{
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PracticeLine/Script"), QStringLiteral("strict"));
    }
    openAndDial("95105105", false);
    // Keys into the greeting, which the strict line drops, then keys more than a second later.
    m_box.advanceLineClock(1600 + 6000 + 500);
    QCOMPARE(ubox_send_dtmf(Handle, "12"), 0);
    m_box.advanceLineClock(1500);
    QCOMPARE(ubox_send_dtmf(Handle, "3*#"), 0);
    m_box.advanceLineClock(20000);
    // The events come from the box's own thread.
    QTRY_COMPARE(HeardFarEnd(), TranscriptTexts().filter(QRegularExpression(QStringLiteral("^线路: "))));
    const QStringList lines = HeardFarEnd();
    QCOMPARE(lines.filter(QStringLiteral("被忽略")),
             (QStringList{"线路: 按键 12 被忽略(提示音期间按下)", "线路: 按键 3*# 被忽略(提示音期间按下)"}));
    // Each is told where it happened: before the prompt ends.
    QVERIFY(lines.indexOf(QStringLiteral("线路: 按键 3*# 被忽略(提示音期间按下)")) <
            lines.indexOf(QStringLiteral("线路: 等待按键")));
}

void TestPracticeLineLogic::keysBeforeTheAnswerWaitForIt()
{
    openAndDial("95105105", false);
    m_box.advanceLineClock(1600 + 1000);
    // Two sends while the line rings: held, then sent when it answers, each ending as a send of its own.
    QCOMPARE(ubox_send_dtmf(Handle, "1"), 0);
    QCOMPARE(ubox_send_dtmf(Handle, "2"), 0);
    QVERIFY(!m_box.isSounding());
    m_box.advanceLineClock(30000);
    const auto sounded = [] {
        std::lock_guard lock(EventsMutex);
        return std::count(Events.begin(), Events.end(), UBOX_EVENT_DIALING_COMPLETE);
    };
    QTRY_COMPARE(sounded(), 3);
    const QStringList lines = TranscriptTexts();
    QCOMPARE(lines.filter(QStringLiteral("线路: 收到")), (QStringList{"线路: 收到 1", "线路: 收到 2"}));
    QCOMPARE(lines.filter(QStringLiteral("被忽略")), QStringList());
}

void TestPracticeLineLogic::theFarEndIsHeardApartFromOurKeys()
{
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PracticeLine/Script"), QStringLiteral("strict"));
    }
    // A listener that takes the line's quiet after the answer as the end of a prompt, as the program
    // waits for it (the ring-back tone sounds like a voice to the detector; the program knows the line
    // rings).
    LineVoice voice;
    std::vector<std::int64_t> ends;
    bool spoke = false;
    std::int64_t heardFrom = -1;
    std::int64_t answerAt = std::numeric_limits<std::int64_t>::max();
    m_box.setListener([&](std::int64_t endMs, const std::int16_t* samples, std::size_t count) {
        if (heardFrom < 0)
            heardFrom = endMs - std::int64_t(count) / 8;
        voice.hear(endMs, samples, count);
        const LineVoiceState& state = voice.state();
        if (state.heardToMs < answerAt)
            return;
        if (state.speaking) {
            spoke = true;
        } else if (spoke && state.quietEnough(state.quietSinceMs, LineHearing::DefaultQuietMs)) {
            spoke = false;
            ends.push_back(state.heardToMs);
        }
    });
    openAndDial("95105105", false);
    m_box.advanceLineClockPastTones();
    const std::int64_t callStart = m_box.lineClockMs();
    answerAt = callStart + 1000 + 4000 + 1000;
    // On the strict line every answer is taken only when it comes after its prompt: each goes as soon as
    // the listener heard the prompt end.
    const auto awaitEnd = [&] {
        const std::size_t before = ends.size();
        for (int ms = 0; ends.size() == before && ms < 30000; ms += 20)
            m_box.advanceLineClock(20);
        return ends.size() > before;
    };
    for (const char* answer : {"1", "2", "1234", "0215", "3", "17", "1"}) {
        QVERIFY2(awaitEnd(), answer);
        QCOMPARE(ubox_send_dtmf(Handle, answer), 0);
    }
    QVERIFY(awaitEnd());
    m_box.setListener({});
    // Nothing of the call went unheard, the ringing included.
    QVERIFY(heardFrom >= 0 && heardFrom <= callStart);

    const QStringList lines = TranscriptTexts();
    QCOMPARE(lines.filter(QStringLiteral("线路: 收到")).size(), 7);
    QCOMPARE(lines.filter(QStringLiteral("被忽略")), QStringList());
    // Every end heard is a prompt's end (the line waits for keys from there), found after the quiet
    // and the detector's own hangover; our keys between them were never taken for the line speaking.
    QList<qint64> listening;
    for (const TranscriptLine& line : PracticeTranscript())
        if (line.text == QStringLiteral("线路: 等待按键"))
            listening << line.ms;
    QCOMPARE(qsizetype(ends.size()), listening.size());
    for (qsizetype i = 0; i < listening.size(); ++i) {
        const qint64 late = ends.at(std::size_t(i)) - callStart - listening.at(i);
        QVERIFY2(late >= LineHearing::DefaultQuietMs && late <= LineHearing::DefaultQuietMs + 400,
                 qPrintable(QStringLiteral("prompt %1: %2 ms").arg(i).arg(late)));
    }
}

void TestPracticeLineLogic::theTranscriptKeepsNoWholeCardNumber_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("masked");
    QTest::newRow("taken and read back") << "default" << QByteArray("110105198001010011#") << "110105********0011";
    QTest::newRow("with an X") << "default" << QByteArray("11010519800101002*#") << "110105********002*";
    QTest::newRow("dropped while the line spoke")
        << "strict" << QByteArray("110105198001010011#") << "110105********0011";
}

void TestPracticeLineLogic::theTranscriptKeepsNoWholeCardNumber()
{
    QFETCH(QString, script);
    QFETCH(QByteArray, card);
    QFETCH(QString, masked);
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PracticeLine/Script"), script);
    }
    if (script == QStringLiteral("strict")) {
        // Sent at once after the number, while the greeting is said.
        openAndDial("95105105", false);
        m_box.advanceLineClock(1600 + 6000 + 500);
        QCOMPARE(ubox_send_dtmf(Handle, card.constData()), 0);
        m_box.advanceLineClock(20000);
    } else {
        sendCard(card.constData());
    }
    const QString whole = QString::fromLatin1(card).remove(QLatin1Char('#'));
    const QString transcript = TranscriptTexts().join(QLatin1Char('\n'));
    QVERIFY2(transcript.contains(masked), qPrintable(transcript));
    QVERIFY2(!transcript.contains(whole), qPrintable(transcript));
    // What the user follows on the screen is whole.
    QTRY_VERIFY(HeardFarEnd().join(QLatin1Char('\n')).contains(whole));
}

void TestPracticeLineLogic::theLineIsHandedToAListener()
{
    LineListener& listener = *m_box.lineSound();
    openAndDial("1");
    m_box.advanceLineClock(500);
    QCOMPARE(listener.available(), std::size_t(0));  // nobody listened: nothing kept

    listener.setListening(true);
    QCOMPARE(ubox_send_dtmf(Handle, "5"), 0);
    m_box.advanceLineClock(200);
    const std::vector<std::int16_t> heard = listener.take(LineListener::MaxSamples);
    QCOMPARE(heard.size(), std::size_t(200 * LineSamplesPerMs));
    QCOMPARE(DecodeDtmf(heard), QByteArray("5"));
    // A listener that stalls gets the last few seconds, not everything since.
    m_box.advanceLineClock(10000);
    QCOMPARE(listener.available(), LineListener::MaxSamples);
    listener.setListening(false);
    QCOMPARE(listener.available(), std::size_t(0));
}

void TestPracticeLineLogic::onTheRunningClockTheBoxsThreadSpeaks()
{
    // As in the program: the box's own thread moves the line, and the voice speaks from there.
    m_box.setManualClock(false);
    m_box.setClockRate(20);
    openAndDial("95105105", false);
    QTRY_VERIFY_WITH_TIMEOUT(HeardFarEnd().contains(QStringLiteral("线路: 等待按键")), 10000);
    QVERIFY(HeardFarEnd().contains(QStringLiteral("线路: 您好,欢迎致电铁路客户服务中心,订票请按1")));
    QVERIFY(HeardFarEnd().filter(QStringLiteral("没有声音")).isEmpty());
    QCOMPARE(ubox_close(), 0);
}

QTEST_GUILESS_MAIN(TestPracticeLineLogic)
#include "tst_practicelinelogic.moc"
