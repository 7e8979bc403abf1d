// The simulated voice box through the interface the program calls: result codes, events brought to the
// user-interface thread, recordings, and closing with events in flight.
#include "common/LineAudio.h"
#include "telephony/UboxEventReceiver.h"
#include "telephony/UboxU.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

// Tests drive the simulated box only through the ubox_ functions, steering it with test hooks on
// the SimulatedUbox singleton: failOperation, setToneTiming, advanceLineClock and reportEvent.
// Each test starts and ends with ResetSimulatedUbox, so no failure, timing, recording or open
// state carries into the next test. Events either go to IgnoreEvent or are handed to
// UboxEventToUiThread and arrive as UboxEventReceiver::eventReceived on the application's thread.
// The test lets them arrive with QTRY_COMPARE, qWaitFor or sendPostedEvents. Recordings are read
// back with ReadWav and checked, sample by sample, with DecodeDtmf, AnySound and AllSilent. The
// metatype declarations let UboxOperation and Situation serve as QTest data columns.
Q_DECLARE_METATYPE(UboxOperation)

namespace {

// The one handle the box answers to; the wrong-handle rows call with Handle + 1.
constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
// Recordings are checked for 8000 Hz, which is 8 samples a millisecond, so 100 ms of line time is
// 800 samples.
constexpr int SamplesPerMs = 8;

// Callback for tests that do not look at events; it drops every report.
void UBOX_CALL IgnoreEvent(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

// Atomic because the box's reporting thread writes it and the test thread reads it.
std::atomic<std::thread::id> ReportingThread;

// Records the calling thread before the hand-off, so the test can show that reports come from a
// thread other than its own.
void UBOX_CALL NoteThreadAndHandOff(UBOX_HANDLE handle, int code, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                                    std::intptr_t p4)
{
    ReportingThread = std::this_thread::get_id();
    UboxEventToUiThread(handle, code, p1, p2, p3, p4);
}

// Told: the test sets the answer with failOperation. Closed: the box is never opened. WrongHandle:
// the box is open but is called with Handle + 1.
enum class Situation { Told, Closed, WrongHandle };

// Runs one operation with fixed arguments and returns its result code. Open, Close and GetWorkMode
// take no handle, so the handle only matters for the other operations.
int Call(UboxOperation operation, UBOX_HANDLE handle, const QByteArray& recordPath)
{
    switch (operation) {
    case UboxOperation::Open: return ubox_open(IgnoreEvent, 0);
    case UboxOperation::Close: return ubox_close();
    case UboxOperation::GetWorkMode: return ubox_get_work_mode();
    case UboxOperation::GetLineState: return ubox_get_line_state(handle);
    case UboxOperation::SoftHookOff: return ubox_soft_hook_off(handle);
    case UboxOperation::GetProductId: return ubox_get_product_ID(handle);
    case UboxOperation::SendDtmf: return ubox_send_dtmf(handle, "123");
    case UboxOperation::RecordFile: return ubox_record_file(handle, recordPath.constData(), 0);
    case UboxOperation::StopRecord: return ubox_stop_record(handle);
    }
    // Reached only for a value outside the enumerators listed above.
    return 0;
}

}

Q_DECLARE_METATYPE(Situation)

class TestTelephony : public QObject
{
    Q_OBJECT

private slots:
    // Resetting on both sides keeps each test's failures and clock out of the next one, even when
    // a test fails midway.
    void init() { ResetSimulatedUbox(); }
    void cleanup() { ResetSimulatedUbox(); }

    void openReportsDeviceFoundOnUiThread();
    void operationAnswersResultCode_data();
    void operationAnswersResultCode();
    void recordingHoldsKeysAtTheirClockTimes_data();
    void recordingHoldsKeysAtTheirClockTimes();
    void recordingPathFolders_data();
    void recordingPathFolders();
    void stopRecordWithoutRecordingIsHarmless();
    void closeWithEventsInFlight_data();
    void closeWithEventsInFlight();
    void dialingCompleteWhenTheLastKeyHasSounded();

private:
    // The same instance the ubox_ functions act on, so the hooks steer what those calls answer.
    SimulatedUbox& box() { return SimulatedUbox::instance(); }
};

void TestTelephony::openReportsDeviceFoundOnUiThread()
{
    UboxEventReceiver receiver;
    std::vector<UboxEvent> received;
    QThread* deliveredOn = nullptr;
    connect(&receiver, &UboxEventReceiver::eventReceived, &receiver, [&](const UboxEvent& event) {
        received.push_back(event);
        deliveredOn = QThread::currentThread();
    });

    // The callback runs on the box's thread, and UboxEventToUiThread posts the event on.
    // QTRY_COMPARE runs the event loop until that post has been delivered.
    QCOMPARE(ubox_open(NoteThreadAndHandOff, 0), UBOX_SUCCESS);
    QTRY_COMPARE(received.size(), std::size_t(1));
    QCOMPARE(received[0].code, UBOX_EVENT_DEVICE_FOUND);
    QVERIFY(received[0].handle != 0);
    QCOMPARE(deliveredOn, QCoreApplication::instance()->thread());
    // The report was made on a thread other than this test thread, although delivery happened on
    // the application's thread.
    QVERIFY(ReportingThread.load() != std::this_thread::get_id());
    // The handle the event carried is the one the box answers to.
    box().setProductId(4);
    QCOMPARE(ubox_get_product_ID(received[0].handle), 4);
    // Any handle other than the one reported is refused, so handles are checked rather than
    // ignored.
    QCOMPARE(ubox_get_product_ID(received[0].handle + 1), UBOX_ERR_INVALID_HANDLE);
}

// Each row names the operation, how the situation is set up, and the code the call must return.
void TestTelephony::operationAnswersResultCode_data()
{
    QTest::addColumn<UboxOperation>("operation");
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<int>("code");

    using Op = UboxOperation;
    // Every code a test can set, each from an operation that answers it.
    QTest::newRow("open: device not found") << Op::Open << Situation::Told << UBOX_ERR_DEVICE_NOT_FOUND;
    QTest::newRow("close: system error") << Op::Close << Situation::Told << UBOX_ERR_SYSTEM;
    QTest::newRow("work mode: wrong mode") << Op::GetWorkMode << Situation::Told << UBOX_ERR_WRONG_WORK_MODE;
    QTest::newRow("line state: exception") << Op::GetLineState << Situation::Told << UBOX_ERR_EXCEPTION;
    QTest::newRow("hook off: busy") << Op::SoftHookOff << Situation::Told << UBOX_ERR_DEVICE_BUSY;
    QTest::newRow("product: invalid handle") << Op::GetProductId << Situation::Told << UBOX_ERR_INVALID_HANDLE;
    QTest::newRow("dtmf: device removed") << Op::SendDtmf << Situation::Told << UBOX_ERR_DEVICE_NOT_FOUND;
    QTest::newRow("dtmf: invalid argument") << Op::SendDtmf << Situation::Told << UBOX_ERR_INVALID_ARGUMENT;
    QTest::newRow("record: no folder") << Op::RecordFile << Situation::Told << UBOX_ERR_CANNOT_CREATE_DIRECTORY;
    QTest::newRow("record: no file") << Op::RecordFile << Situation::Told << UBOX_ERR_CANNOT_CREATE_FILE;
    QTest::newRow("record: coding") << Op::RecordFile << Situation::Told << UBOX_ERR_UNSUPPORTED_CODING;
    QTest::newRow("stop: not open") << Op::StopRecord << Situation::Told << UBOX_ERR_DEVICE_NOT_OPEN;
    // What the box answers by itself.
    QTest::newRow("dtmf on a closed box") << Op::SendDtmf << Situation::Closed << UBOX_ERR_DEVICE_NOT_OPEN;
    QTest::newRow("record on a closed box") << Op::RecordFile << Situation::Closed << UBOX_ERR_DEVICE_NOT_OPEN;
    QTest::newRow("work mode on a closed box") << Op::GetWorkMode << Situation::Closed << UBOX_ERR_DEVICE_NOT_OPEN;
    QTest::newRow("dtmf, wrong handle") << Op::SendDtmf << Situation::WrongHandle << UBOX_ERR_INVALID_HANDLE;
    QTest::newRow("record, wrong handle") << Op::RecordFile << Situation::WrongHandle << UBOX_ERR_INVALID_HANDLE;
    QTest::newRow("hook off, wrong handle") << Op::SoftHookOff << Situation::WrongHandle << UBOX_ERR_INVALID_HANDLE;
}

void TestTelephony::operationAnswersResultCode()
{
    QFETCH(UboxOperation, operation);
    QFETCH(Situation, situation);
    QFETCH(int, code);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray recordPath = QFile::encodeName(dir.filePath("call.wav"));
    // The Open row is not opened beforehand because opening is what it tests. Closed rows stay
    // closed so that the box gives its own answer.
    if (situation != Situation::Closed && operation != UboxOperation::Open)
        QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);
    // The failure is set after the open, so the open itself still succeeds. For the Close row the
    // box is open and then refuses to close.
    if (situation == Situation::Told)
        box().failOperation(operation, code);
    // For rows other than WrongHandle, the call uses the handle the box answers to.
    const UBOX_HANDLE handle = situation == Situation::WrongHandle ? Handle + 1 : Handle;

    QCOMPARE(Call(operation, handle, recordPath), code);
    // A refused recording leaves nothing behind.
    QVERIFY(!box().isRecording());
    QVERIFY(!QFile::exists(QFile::decodeName(recordPath)));

    if (situation == Situation::Told) {
        // Only the test's word made it fail.
        box().failOperation(operation, 0);
        // The open must succeed whether or not the failed call left the box open. Open and Close
        // are left out because the next Call performs them itself.
        if (operation != UboxOperation::Open && operation != UboxOperation::Close)
            QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);
        // The check is >= 0 rather than == 0 because a successful ubox_record_file answers 1 or
        // more.
        QVERIFY2(Call(operation, Handle, recordPath) >= 0, "the operation still fails once the failure is cleared");
    }
}

// Rows: the first dialed string, the ms until "1" is sent, the tone and gap lengths, and the keys
// that string should decode to. Only digits sound, so keys can be shorter than dialed.
void TestTelephony::recordingHoldsKeysAtTheirClockTimes_data()
{
    QTest::addColumn<QByteArray>("dialed");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("onMs");
    QTest::addColumn<int>("offMs");
    QTest::addColumn<QByteArray>("keys");

    QTest::newRow("booking line, 1 after 8 s")
        << QByteArray("95105105") << 8000 << 100 << 100 << QByteArray("95105105");
    QTest::newRow("shorter tones and gaps") << QByteArray("95105105") << 8000 << 50 << 60 << QByteArray("95105105");
    QTest::newRow("other characters passed over")
        << QByteArray("9-5105 105x") << 8000 << 100 << 100 << QByteArray("95105105");
    // Sent while the first string still sounds: it follows it instead of mixing in.
    QTest::newRow("second string queued") << QByteArray("95105105") << 1000 << 100 << 100 << QByteArray("95105105");
}

// For 100/100 with 8 keys and a pause of 8000 ms: period = 1600 samples; the first string ends at
// 8 × 1600 − 800 = 12000; "1" starts at max(64000, 12800) = 64000; the file holds 65600 samples.
// In the queued row the pause is 1000 ms (8000 samples), so "1" waits until 12800.
void TestTelephony::recordingHoldsKeysAtTheirClockTimes()
{
    QFETCH(QByteArray, dialed);
    QFETCH(int, pauseMs);
    QFETCH(int, onMs);
    QFETCH(int, offMs);
    QFETCH(QByteArray, keys);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("call.wav");
    box().setToneTiming(onMs, offMs);
    QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);

    // Recording starts before any key, so sample 0 is the moment the first key is sent.
    QVERIFY(ubox_record_file(Handle, QFile::encodeName(path).constData(), 0) >= 1);
    QCOMPARE(ubox_send_dtmf(Handle, dialed.constData()), UBOX_SUCCESS);
    box().advanceLineClock(pauseMs);
    QCOMPARE(ubox_send_dtmf(Handle, "1"), UBOX_SUCCESS);
    // Runs the clock past the tone and gap of "1", which gives the one-period tail in the length
    // check below.
    box().advanceLineClockPastTones();
    QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);

    const Wav wav = ReadWav(path);
    QCOMPARE(wav.sampleRate, 8000);
    QCOMPARE(wav.channels, 1);
    QCOMPARE(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QCOMPARE(DecodeDtmf(wav.samples), keys + "1");

    const std::int64_t period = std::int64_t(onMs + offMs) * SamplesPerMs;
    // The gap after the last key of the first string is not counted, so firstEnds is where its
    // last tone stops.
    const std::int64_t firstEnds = std::int64_t(keys.size()) * period - offMs * SamplesPerMs;
    const std::int64_t secondStarts =
        std::max<std::int64_t>(std::int64_t(pauseMs) * SamplesPerMs, std::int64_t(keys.size()) * period);
    QCOMPARE(std::int64_t(wav.samples.size()), secondStarts + period);
    QVERIFY2(AnySound(wav.samples, 0, SamplesPerMs), "the first key does not start when it was sent");
    QVERIFY2(AllSilent(wav.samples, firstEnds, secondStarts), "the pause between the strings is not silent");
    QVERIFY2(AnySound(wav.samples, secondStarts, secondStarts + SamplesPerMs), "the second string starts late");
}

// Rows: a path under the temporary folder and the result ubox_record_file must return for it.
void TestTelephony::recordingPathFolders_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<int>("result");

    QTest::newRow("missing folders made") << QStringLiteral("RecordSave/北京 G101/0501/E123.wav") << 1;
    // "blocker" is made below as a plain file, so no folder can be created under it. "taken" is
    // made as a folder, so no file can be created at that path.
    QTest::newRow("folder blocked by a file")
        << QStringLiteral("blocker/0501/E123.wav") << UBOX_ERR_CANNOT_CREATE_DIRECTORY;
    QTest::newRow("file blocked by a folder") << QStringLiteral("taken") << UBOX_ERR_CANNOT_CREATE_FILE;
}

void TestTelephony::recordingPathFolders()
{
    QFETCH(QString, relativePath);
    QFETCH(int, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    const QString path = dir.filePath(relativePath);
    QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);

    // The path is passed as UTF-8, including the non-ASCII folder name in the first row.
    QCOMPARE(ubox_record_file(Handle, path.toUtf8().constData(), 0), result);
    // Runs for 500 ms, 4000 samples. The stop's result goes unchecked because refused rows have
    // nothing to stop.
    box().advanceLineClock(500);
    ubox_stop_record(Handle);

    if (result >= 1) {
        const Wav wav = ReadWav(path);
        QCOMPARE(wav.sampleRate, 8000);
        QCOMPARE(std::int64_t(wav.samples.size()), 500 * SamplesPerMs);
    } else {
        // A refused path leaves no file. For "taken" the folder is still there, which is why the
        // check is isFile rather than exists.
        QVERIFY(!QFileInfo(path).isFile());
    }
}

// Stopping when no recording is running, before and after open, and stopping twice after a
// recording, must not disturb the box or the finished file.
void TestTelephony::stopRecordWithoutRecordingIsHarmless()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("call.wav");

    // Before open, stop answers NOT_OPEN. Once open, a stop with nothing recording answers
    // SUCCESS.
    QCOMPARE(ubox_stop_record(Handle), UBOX_ERR_DEVICE_NOT_OPEN);
    QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);
    QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);
    QVERIFY(!box().isRecording());

    QVERIFY(ubox_record_file(Handle, QFile::encodeName(path).constData(), 0) >= 1);
    box().advanceLineClock(1000);
    QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);
    QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);
    // Neither the second stop nor the line going on touches the finished file.
    QCOMPARE(ubox_send_dtmf(Handle, "5"), UBOX_SUCCESS);
    box().advanceLineClock(1000);
    QCOMPARE(ubox_close(), UBOX_SUCCESS);
    const Wav wav = ReadWav(path);
    // 1000 ms gives 8000 samples, all silent: the "5" and the second 1000 ms came after the stop
    // and did not reach the file.
    QCOMPARE(std::int64_t(wav.samples.size()), 1000 * SamplesPerMs);
    QVERIFY(AllSilent(wav.samples, 0, std::int64_t(wav.samples.size())));

    // The box still records afterwards.
    QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);
    QVERIFY(ubox_record_file(Handle, QFile::encodeName(dir.filePath("next.wav")).constData(), 0) >= 1);
}

// The false row checks delivery of every accepted event; the true row destroys the receiver while
// posts are still on their way.
void TestTelephony::closeWithEventsInFlight_data()
{
    QTest::addColumn<bool>("receiverGoesFirst");

    QTest::newRow("receiver stays") << false;
    QTest::newRow("receiver destroyed while events arrive") << true;
}

void TestTelephony::closeWithEventsInFlight()
{
    QFETCH(bool, receiverGoesFirst);

    // Closing a box that was never opened, twice, is harmless.
    QCOMPARE(ubox_close(), UBOX_SUCCESS);
    QCOMPARE(ubox_close(), UBOX_SUCCESS);

    // Held by unique_ptr so that the true row can destroy it while events are still being posted.
    auto receiver = std::make_unique<UboxEventReceiver>();
    std::vector<UboxEvent> received;
    connect(receiver.get(), &UboxEventReceiver::eventReceived, receiver.get(),
            [&](const UboxEvent& event) { received.push_back(event); });
    QCOMPARE(ubox_open(UboxEventToUiThread, 0), UBOX_SUCCESS);

    // Another thread reports events until the box refuses them; every 50th is a caller number, whose
    // texts must survive the box's call.
    constexpr int EnoughInFlight = 200;
    constexpr int Limit = 1000000;
    // Counts down once for each of the first 200 accepted events, so the close happens with at
    // least 200 reported.
    std::latch inFlight(EnoughInFlight);
    // Written only by the reporter thread and read only after join, which orders the two accesses.
    int accepted = 0;
    std::thread reporter([&] {
        for (int i = 1; i <= Limit; ++i) {
            // param4 carries i, so delivery order and completeness can be checked against the
            // report order. Every 50th report carries two texts instead of a key.
            const bool taken = i % 50 == 0 ? box().reportTextEvent(UBOX_EVENT_CALLER_NUMBER, QByteArray::number(i),
                                                                   "2024-05-01 08:00", 0, i)
                                           : box().reportEvent(UBOX_EVENT_DTMF_KEY, '0' + i % 10, 0, 0, i);
            // The box refuses reports once it is closed, which ends the loop. Limit only bounds it
            // if that never happens.
            if (!taken)
                break;
            accepted = i;
            if (i <= EnoughInFlight)
                inFlight.count_down();
        }
    });
    inFlight.wait();
    if (receiverGoesFirst)
        receiver.reset();
    QCOMPARE(ubox_close(), UBOX_SUCCESS);
    reporter.join();
    // Below Limit shows the reporter was stopped by the close and not by running out.
    QVERIFY(accepted >= EnoughInFlight && accepted < Limit);
    // After close, a new report is refused.
    QVERIFY(!box().reportEvent(UBOX_EVENT_ON_HOOK));
    QCOMPARE(ubox_close(), UBOX_SUCCESS);

    if (receiverGoesFirst) {
        // A later receiver sees none of the events meant for the one that is gone.
        UboxEventReceiver later;
        int laterCount = 0;
        connect(&later, &UboxEventReceiver::eventReceived, &later, [&](const UboxEvent&) { ++laterCount; });
        // Any event still posted for the destroyed receiver must go nowhere, so the later receiver
        // counts none.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(laterCount, 0);
        return;
    }

    // The close has passed every accepted event on, so they are all waiting for this thread.
    QCoreApplication::sendPostedEvents();
    // One more than accepted because DEVICE_FOUND from the open comes first. Entry i is the i-th
    // accepted report.
    QCOMPARE(received.size(), std::size_t(accepted) + 1);
    QCOMPARE(received[0].code, UBOX_EVENT_DEVICE_FOUND);
    for (int i = 1; i <= accepted; ++i) {
        const UboxEvent& event = received[std::size_t(i)];
        QCOMPARE(event.handle, Handle);
        QCOMPARE(event.param4, std::intptr_t(i));
        if (i % 50 == 0) {
            QCOMPARE(event.code, UBOX_EVENT_CALLER_NUMBER);
            QCOMPARE(event.text1, QByteArray::number(i));
            QCOMPARE(event.text2, QByteArray("2024-05-01 08:00"));
            QCOMPARE(event.param1, std::intptr_t(0));
        } else {
            QCOMPARE(event.code, UBOX_EVENT_DTMF_KEY);
            QCOMPARE(event.param1, std::intptr_t('0' + i % 10));
        }
    }
}

// Event 28 comes once per send, when the tone of its last key ends on the line's clock: not when the
// send is answered, and not after the gap that follows the tone.
void TestTelephony::dialingCompleteWhenTheLastKeyHasSounded()
{
    UboxEventReceiver receiver;
    QList<int> codes;
    connect(&receiver, &UboxEventReceiver::eventReceived, &receiver, [&](const UboxEvent& event) {
        if (event.code != UBOX_EVENT_DEVICE_FOUND)
            codes << event.code;
    });
    QCOMPARE(ubox_open(UboxEventToUiThread, 0), UBOX_SUCCESS);
    // What the box has reported so far: a marker reported after it shows that all of it has arrived.
    constexpr int Marker = 40;
    const auto reported = [&] {
        box().reportEvent(Marker);
        if (!QTest::qWaitFor([&] { return codes.contains(Marker); }))
            return QList<int>{-1};
        // Only codes before the marker are returned. The list is then cleared so the next call
        // sees only new events.
        QList<int> before = codes.mid(0, codes.indexOf(Marker));
        codes.clear();
        return before;
    };
    const QList<int> none;
    const QList<int> one{UBOX_EVENT_DIALING_COMPLETE};

    // 100 ms on, 100 ms off: "12#" sounds until 500 ms, "3" after it from 600 to 700 ms, and a send
    // without keys has sounded with the keys before it.
    QCOMPARE(ubox_send_dtmf(Handle, "12#"), UBOX_SUCCESS);
    QCOMPARE(ubox_send_dtmf(Handle, "3"), UBOX_SUCCESS);
    QCOMPARE(ubox_send_dtmf(Handle, "-"), UBOX_SUCCESS);
    QCOMPARE(reported(), none);
    box().advanceLineClock(499);
    QCOMPARE(reported(), none);
    box().advanceLineClock(1);
    QCOMPARE(reported(), one);
    // Still sounding after the first completion because "3" is queued behind it.
    QVERIFY(box().isSounding());
    box().advanceLineClock(199);
    QCOMPARE(reported(), none);
    box().advanceLineClock(1);
    // At 700 ms two completions arrive together: one for "3" and one for "-", which has no keys
    // and completes with the keys sent before it.
    QCOMPARE(reported(), one + one);
    QVERIFY(!box().isSounding());
    // On a line with nothing left to sound, a send without keys has sounded at once.
    QCOMPARE(ubox_send_dtmf(Handle, "x"), UBOX_SUCCESS);
    QCOMPARE(reported(), one);
    // Keys cut off by closing the box never sound, and no event claims they did.
    QCOMPARE(ubox_send_dtmf(Handle, "9"), UBOX_SUCCESS);
    QCOMPARE(ubox_close(), UBOX_SUCCESS);
    QCOMPARE(ubox_open(UboxEventToUiThread, 0), UBOX_SUCCESS);
    box().advanceLineClock(1000);
    QCOMPARE(reported(), none);
}

// Runs with a QCoreApplication, whose thread is the one events must be delivered on.
QTEST_GUILESS_MAIN(TestTelephony)
#include "tst_simulatedboxlogic.moc"
