// The practice line on the simulated box, on the line's own clock: who it answers, what it says into
// the line and the recordings, what it hears, its subtitles and transcript, and its hang-up.
#include "common/LineAudio.h"
#include "platform/AppFolder.h"
#include "telephony/LineListener.h"
#include "telephony/PracticeLine.h"
#include "telephony/SimulatedUbox.h"
#include "telephony/UboxU.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;

std::mutex EventsMutex;
std::vector<int> Events;

void UBOX_CALL NoteEvent(UBOX_HANDLE, int code, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    std::lock_guard lock(EventsMutex);
    Events.push_back(code);
}

bool HeardEvent(int code)
{
    std::lock_guard lock(EventsMutex);
    return std::find(Events.begin(), Events.end(), code) != Events.end();
}

QStringList TranscriptLines()
{
    const QDir folder(PracticeLine::TranscriptFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return {};
    QFile file(folder.filePath(files.last()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The transcript without its times.
QStringList TranscriptTexts()
{
    QStringList texts;
    for (const QString& line : TranscriptLines())
        texts << line.section(QLatin1Char(' '), 1);
    return texts;
}

}

class TestPracticeLineLogic : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theBookingLineAnswersSpeaksAndHangsUp();
    void anotherNumberIsAnsweredByNobody();
    void closingTheBoxEndsTheCall();
    void theLineIsHandedToAListener();

private:
    void openAndDial(const char* number);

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
    std::lock_guard lock(EventsMutex);
    Events.clear();
}

void TestPracticeLineLogic::cleanup()
{
    ResetSimulatedUbox();
    SetApplicationFolderOverride({});
}

void TestPracticeLineLogic::openAndDial(const char* number)
{
    QCOMPARE(ubox_open(NoteEvent, 0), 0);
    QCOMPARE(ubox_soft_hook_off(Handle), 0);
    const QByteArray recording = m_dir.filePath(QStringLiteral("call.wav")).toUtf8();
    QCOMPARE(ubox_record_file(Handle, recording.constData(), 0), 1);
    QCOMPARE(ubox_send_dtmf(Handle, number), 0);
}

void TestPracticeLineLogic::theBookingLineAnswersSpeaksAndHangsUp()
{
    QSignalSpy subtitles(&PracticeLineSubtitles::instance(), &PracticeLineSubtitles::subtitle);
    openAndDial("01095105105");
    // 11 keys of 200 ms, then two rings: 1 s of tone, 4 s quiet, 1 s of tone; the line answers at 8.2 s.
    m_box.advanceLineClock(2200 + 6000 + 500);
    QCOMPARE(TranscriptTexts().mid(1, 2), (QStringList{"接通", "线路: 您好,欢迎致电铁路客户服务中心,订票请按1"}));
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
    QCOMPARE(ubox_stop_record(Handle), 0);
    QTRY_VERIFY(HeardEvent(UBOX_EVENT_ON_HOOK));
    QVERIFY(!m_box.isOffHook());

    const QStringList texts = TranscriptTexts();
    const QStringList expected{
        "线路: 收到 1",
        "线路: 请输入乘车人数",
        "线路: 输入有误,请重新输入",
        "线路: 请输入乘车人数",
        "线路: 输入有误,请重新输入",
        "线路: 请输入乘车人数",
        "线路: 输入错误次数过多,再见",
        "挂机",
    };
    QCOMPARE(texts.mid(3), expected);
    // Every spoken or heard line is a subtitle too, in the same order.
    QStringList subtitled;
    for (const QList<QVariant>& signal : std::as_const(subtitles))
        subtitled << signal.at(0).toString();
    QCOMPARE(subtitled.mid(1), expected.mid(0, expected.size() - 1));

    // The far end is on the line: the ring-back tone, the greeting; the keys stay readable through it.
    const Wav wav = ReadWav(m_dir.filePath(QStringLiteral("call.wav")));
    QVERIFY(RmsLevel(wav.samples, 2300, 3100) > 1000);  // the first ring
    QVERIFY(RmsLevel(wav.samples, 3300, 7100) < 1);     // the pause between rings
    QVERIFY(RmsLevel(wav.samples, 8300, 9800) > 300);   // the greeting
    QCOMPARE(DecodeDtmf(wav.samples), QByteArray("01095105105"
                                                 "1"
                                                 "906"));
}

void TestPracticeLineLogic::anotherNumberIsAnsweredByNobody()
{
    openAndDial("12345678");
    m_box.advanceLineClock(20000);
    QCOMPARE(ubox_stop_record(Handle), 0);
    QVERIFY(!QDir(PracticeLine::TranscriptFolder()).exists());
    const Wav wav = ReadWav(m_dir.filePath(QStringLiteral("call.wav")));
    QVERIFY(AllSilent(wav.samples, 1600 * LineSamplesPerMs, std::int64_t(wav.samples.size())));
    QVERIFY(m_box.isOffHook());
}

void TestPracticeLineLogic::closingTheBoxEndsTheCall()
{
    openAndDial("95105105");
    m_box.advanceLineClock(9000);
    QCOMPARE(ubox_close(), 0);
    QVERIFY(!HeardEvent(UBOX_EVENT_ON_HOOK));
    QCOMPARE(TranscriptTexts().last(), QStringLiteral("语音盒关闭,通话结束"));
    // A new call on the opened box is answered again.
    openAndDial("95105105");
    m_box.advanceLineClock(9000);
    QCOMPARE(TranscriptTexts().value(1), QStringLiteral("接通"));
}

void TestPracticeLineLogic::theLineIsHandedToAListener()
{
    LineListener& listener = LineListener::instance();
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

QTEST_GUILESS_MAIN(TestPracticeLineLogic)
#include "tst_practicelinelogic.moc"
