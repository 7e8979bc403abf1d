// A call's recording on a disk that fills: the failed write is remembered with its reason, stopping the
// recording says so, and the file's header gives the length of what the file holds.
#include "common/FailingDevice.h"
#include "common/FileContents.h"
#include "common/LineAudio.h"
#include "recordings/CallRecording.h"
#include "recordings/RecordingKeep.h"
#include "telephony/WavRecording.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
constexpr qint64 HeaderBytes = 44;
const QString NoSpace = QStringLiteral("No space left on device");

void UBOX_CALL IgnoreEvent(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

// The sizes a WAV file's header gives: of the RIFF chunk and of the data chunk.
struct WavSizes
{
    quint32 riff = 0;
    quint32 data = 0;
};

WavSizes HeaderSizes(const QByteArray& bytes)
{
    if (bytes.size() < HeaderBytes || !bytes.startsWith("RIFF") || bytes.mid(36, 4) != "data")
        return {};
    // Byte by byte: the compiler's bounds check cannot see the size test above through an unaligned read.
    const auto at = [&bytes](int offset) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(offset + i));
        return value;
    };
    return {at(4), at(40)};
}

}

class TestWavRecordingLogic : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSimulatedUbox(); }
    void cleanup() { ResetSimulatedUbox(); }

    void diskFillsDuringTheCall_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<qint64>("samplesKept");
        QTest::newRow("room for everything") << HeaderBytes + 2 * 80000 << qint64(80000);
        // The line writes blocks of 1024 samples: the disk fills inside the eighth.
        QTest::newRow("full after one second") << HeaderBytes + 2 * 8000 << qint64(8000);
        QTest::newRow("full after the header") << HeaderBytes << qint64(0);
    }
    void diskFillsDuringTheCall()
    {
        QFETCH(qint64, room);
        QFETCH(qint64, samplesKept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("call.wav"));
        // Ten seconds of a ramp, in the line's blocks, so that what was kept can be recognised.
        std::vector<std::int16_t> call(80000);
        for (std::size_t i = 0; i < call.size(); ++i)
            call[i] = std::int16_t(i % 30000);
        QString failure;
        {
            std::unique_ptr<WavRecording> wav = WavRecording::create(FailingDevice::openDisk(room, path));
            QVERIFY(wav);
            for (std::size_t at = 0; at < call.size(); at += 1024)
                wav->write(call.data() + at, std::int64_t(std::min<std::size_t>(1024, call.size() - at)));
            failure = wav->failure();
        }
        QCOMPARE(failure, samplesKept < qint64(call.size()) ? NoSpace : QString());
        // The header gives exactly what the file holds, and that is the start of the call.
        const QByteArray bytes = FileContents(path);
        QCOMPARE(bytes.size(), HeaderBytes + 2 * samplesKept);
        const WavSizes sizes = HeaderSizes(bytes);
        QCOMPARE(qint64(sizes.riff), bytes.size() - 8);
        QCOMPARE(qint64(sizes.data), 2 * samplesKept);
        const Wav read = ReadWav(path);
        QCOMPARE(qint64(read.samples.size()), samplesKept);
        QVERIFY(std::equal(read.samples.begin(), read.samples.end(), call.begin()));
    }

    void noRoomForTheHeader()
    {
        QTemporaryDir dir;
        QVERIFY(!WavRecording::create(FailingDevice::openDisk(10, dir.filePath(QStringLiteral("call.wav")))));
        QVERIFY(!WavRecording::create(FailingDevice::openDisk(0, dir.filePath(QStringLiteral("call2.wav")))));
    }

    // The box tells the program, when the recording stops, that its file lacks part of the call, and why.
    void stoppingSaysTheRecordingIsIncomplete_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << HeaderBytes + 2 * 100000 << QString();
        QTest::newRow("disk full") << HeaderBytes + 2 * 2000 << IncompleteRecordingText(NoSpace);
    }
    void stoppingSaysTheRecordingIsIncomplete()
    {
        QFETCH(qint64, room);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("RecordWav.~tmp"));
        SimulatedUbox::instance().setRecordingDevice(
            [room](const QString& file) { return FailingDevice::openDisk(room, file); });
        QCOMPARE(ubox_open(IgnoreEvent, 0), UBOX_SUCCESS);
        QCOMPARE(ubox_record_file(Handle, path.toUtf8().constData(), 0), 1);
        SimulatedUbox::instance().advanceLineClock(10000);
        QCOMPARE(StopRecording(Handle), text);
        std::array<char, 64> reason{};
        QCOMPARE(ubox_get_record_fault(Handle, reason.data(), int(reason.size())), int(text.isEmpty() ? 0 : 23));
        QCOMPARE(QString::fromUtf8(reason.data()), text.isEmpty() ? QString() : NoSpace);
        // Cut to fit a small buffer, and still the whole length.
        std::array<char, 3> small{};
        if (!text.isEmpty()) {
            QCOMPARE(ubox_get_record_fault(Handle, small.data(), int(small.size())), 23);
            QCOMPARE(QByteArray(small.data()), QByteArray("No"));
        }
        QCOMPARE(qint64(ReadWav(path).samples.size()), text.isEmpty() ? 80000 : 2000);
        QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);
    }
};

QTEST_GUILESS_MAIN(TestWavRecordingLogic)
#include "tst_wavrecordinglogic.moc"
