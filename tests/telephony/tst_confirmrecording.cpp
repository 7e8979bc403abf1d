// The call's recording through the batch's end and the order confirmation in the main window: a
// recording is never lost or cut short without the user being told, and where it is.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/FailingDevice.h"
#include "common/FileContents.h"
#include "common/Immutable.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "recordings/RecordingKeep.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

Q_DECLARE_METATYPE(MsgIcon)

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
constexpr qint64 WavHeaderBytes = 44;

SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

}

class TestConfirmRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void callLeftFromBeforeIsKeptWhenTheBatchRecords();
    void renameRefused();
    void diskFillsDuringTheCall();
    void confirmationEndsAManualRecording();
    void manualRecordingCutShort();
    void orderNumberPastedWithControls_data();
    void orderNumberPastedWithControls();
    void killedAtTheRename_data();
    void killedAtTheRename();
    void stopRefusedAtTheConfirmation();

private:
    // Passengers A and B of group "A", the box open, A checked.
    bool start();
    // The batch for A, to its end: the call's recording starts there when the box is set to record.
    void dialToTheEnd();
    // Confirms the order number; the passengers' rows as booked in the database.
    qint64 confirm(const QString& orderId);
    QString monitorText(int row) const
    {
        return Control<ListView>(m_window, "_RzListView")->item(row).subItem(PassengerRow::Monitor);
    }

    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

void TestConfirmRecording::init()
{
    ResetSimulatedUbox();
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
}

void TestConfirmRecording::cleanup()
{
    ShutDown();
    m_folder.reset();
    ResetSimulatedUbox();
}

bool TestConfirmRecording::start()
{
    m_window = StartWith(*m_folder, {{QStringLiteral("A"), QStringLiteral("110105198001010011")},
                                     {QStringLiteral("B"), QStringLiteral("110105198001010022")}});
    if (!m_window)
        return false;
    box().setToneTiming(60, 60);
    Control<QToolButton>(m_window, "_Connect")->click();
    if (!UboxOpened || !QTest::qWaitFor([] { return UboxHandle == Handle; }))
        return false;
    m_folder->dialogs().clear();
    Control<ListView>(m_window, "_RzListView")->model()->setChecked(0, true);
    return true;
}

void TestConfirmRecording::dialToTheEnd()
{
    Control<ListView>(m_window, "_RzListView")->model()->setChecked(0, true);
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    for (int i = 0; i < 12; ++i) {
        box().advanceLineClock(1000);
        m_window->TimerTimer_(Control<QTimer>(m_window, "_Timer"));
    }
}

qint64 TestConfirmRecording::confirm(const QString& orderId)
{
    Control<ListView>(m_window, "_RzListView")->model()->setChecked(0, true);
    Control<QLineEdit>(m_window, "_InputOrderID")->setText(orderId);
    Control<QToolButton>(m_window, "_ComfirmOrderID")->click();
    return m_folder->number(QStringLiteral("select count(*) from _Customer where status=2 and OrderID='") + orderId +
                            QLatin1Char('\''));
}

// A temporary recording found when the batch starts recording (the program ended before the
// confirmation) is kept under a name that tells when it was made, and the monitor says where.
void TestConfirmRecording::callLeftFromBeforeIsKeptWhenTheBatchRecords()
{
    QVERIFY(start());
    QVERIFY(WriteFile(RecordTmpFile, "a call never named"));
    QFile tmp(RecordTmpFile);
    QVERIFY(tmp.open(QIODevice::ReadWrite));
    QVERIFY(tmp.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(8, 5, 9)), QFileDevice::FileModificationTime));
    tmp.close();
    dialToTheEnd();
    const QString kept = RecordPath + QStringLiteral("未命名录音 2026-03-04 08.05.09.wav");
    QCOMPARE(FileContents(kept), QByteArray("a call never named"));
    const QStringList monitor = Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(monitor.at(monitor.size() - 2).endsWith(QStringLiteral("] 上次未命名的录音已另存为: ") + kept));
    QVERIFY(monitor.last().endsWith(QStringLiteral("] 完成拨号,并开始录音中...")));
    QVERIFY(m_folder->dialogs().messages().isEmpty());

    // The new call is the one that takes the order number.
    box().advanceLineClock(1000);
    QCOMPARE(confirm(QStringLiteral("E5")), 1);
    QVERIFY(FileContents(RecordPath + QStringLiteral("E5.wav")).startsWith("RIFF"));
    QCOMPARE(FileContents(kept), QByteArray("a call never named"));
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

// The group's folder refuses the rename: the booking is stored and the user is told both names and
// the reason; the recording stays, and the next batch keeps it under a name of its own.
void TestConfirmRecording::renameRefused()
{
    QVERIFY(start());
    QVERIFY(WriteFile(RecordTmpFile, "this call"));
    {
        Immutable readOnly(RecordPath);
        if (!readOnly.set)
            QSKIP("this file system or process cannot make files immutable");
        QCOMPARE(confirm(QStringLiteral("E1")), 1);
    }
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, MsgIcon::Warning);
    const QString& text = boxes.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("录音文件 ") + RecordTmpFile + QStringLiteral(" 无法更名为 ") + RecordPath +
                             QStringLiteral("E1.wav:\r\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Operation not permitted")), qPrintable(text));
    QCOMPARE(FileContents(RecordTmpFile), QByteArray("this call"));

    m_folder->dialogs().clear();
    dialToTheEnd();
    const QStringList kept = QDir(RecordPath).entryList({QStringLiteral("未命名录音 *.wav")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(FileContents(RecordPath + kept.first()), QByteArray("this call"));
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")
                ->toPlainText()
                .contains(QStringLiteral("] 上次未命名的录音已另存为: ") + RecordPath + kept.first()));
}

// The disk fills during the call and is freed before the confirmation: the booking is stored with
// what was recorded, and the rows and a box say the recording is incomplete, and why.
void TestConfirmRecording::diskFillsDuringTheCall()
{
    QVERIFY(start());
    box().setRecordingDevice(
        [](const QString& path) { return FailingDevice::openDisk(WavHeaderBytes + 2 * 8000, path); });
    dialToTheEnd();
    QCOMPARE(monitorText(0), QStringLiteral("完成拨号,并开始录音中..."));
    box().advanceLineClock(10000);
    box().setRecordingDevice(nullptr);
    QCOMPARE(confirm(QStringLiteral("E7")), 1);
    const QString incomplete = IncompleteRecordingText(QStringLiteral("No space left on device"));
    QCOMPARE(incomplete,
             QStringLiteral("录音不完整: 写入录音文件失败(No space left on device),文件中只有出错之前的部分."));
    QCOMPARE(monitorText(0), incomplete);
    QVERIFY(monitorText(1).isEmpty());
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, incomplete);
    QCOMPARE(boxes.first().icon, MsgIcon::Warning);
    // The file has the first second of the call, and its header says so.
    QCOMPARE(ReadWav(RecordPath + QStringLiteral("E7.wav")).samples.size(), std::size_t(8000));
    QCOMPARE(QFileInfo(RecordPath + QStringLiteral("E7.wav")).size(), WavHeaderBytes + 2 * 8000);
}

// The box records one call at a time: a confirmation while a manual recording runs ends it, and the
// record button shows that.
void TestConfirmRecording::confirmationEndsAManualRecording()
{
    QVERIFY(start());
    QTemporaryDir dir;
    m_folder->dialogs().queueFileName(dir.filePath(QStringLiteral("manual.wav")));
    QToolButton* recordVoice = Control<QToolButton>(m_window, "_RecordVoice");
    recordVoice->click();
    QCOMPARE(Tag(recordVoice), 1);
    QCOMPARE(confirm(QStringLiteral("E2")), 1);
    QVERIFY(!box().isRecording());
    QCOMPARE(Tag(recordVoice), 0);
    QCOMPARE(recordVoice->text(), QStringLiteral("录音"));
    QVERIFY(FileContents(dir.filePath(QStringLiteral("manual.wav"))).startsWith("RIFF"));
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestConfirmRecording::manualRecordingCutShort()
{
    QVERIFY(start());
    box().setRecordingDevice([](const QString& path) { return FailingDevice::openDisk(WavHeaderBytes + 800, path); });
    QTemporaryDir dir;
    m_folder->dialogs().queueFileName(dir.filePath(QStringLiteral("manual.wav")));
    QToolButton* recordVoice = Control<QToolButton>(m_window, "_RecordVoice");
    recordVoice->click();
    box().advanceLineClock(2000);
    recordVoice->click();
    QCOMPARE(Tag(recordVoice), 0);
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, IncompleteRecordingText(QStringLiteral("No space left on device")));
    QCOMPARE(ReadWav(dir.filePath(QStringLiteral("manual.wav"))).samples.size(), std::size_t(400));
}

void TestConfirmRecording::orderNumberPastedWithControls_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("NUL") << QString(QStringLiteral("E") + QChar(0) + QStringLiteral("9"));
    QTest::newRow("line feed") << "E\n9";
    QTest::newRow("CR LF and blanks") << " E9\r\n";
}

// The stored number and the recording's name come from the same text: after a reload the booking
// still finds its recording.
void TestConfirmRecording::orderNumberPastedWithControls()
{
    QFETCH(QString, typed);
    QVERIFY(start());
    dialToTheEnd();
    box().advanceLineClock(1000);
    Control<QLineEdit>(m_window, "_InputOrderID")->setText(typed);
    Control<QToolButton>(m_window, "_ComfirmOrderID")->click();
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where status=2 and OrderID='E9'")), 1);
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    QCOMPARE(rzListView->item(0).subItem(PassengerRow::Order), QStringLiteral("E9"));
    QCOMPARE(QDir(RecordPath).entryList(QDir::Files), QStringList{QStringLiteral("E9.wav")});
    m_window->R2Click();
    QCOMPARE(rzListView->item(0).subItem(PassengerRow::Mark), QStringLiteral("有"));
}

void TestConfirmRecording::killedAtTheRename_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("just before the rename") << "before";
    QTest::newRow("just after the rename") << "after";
}

// The program is killed exactly at the rename: at the next start the booking and the call's recording
// are both found, under the order number, and the row shows it has its recording.
void TestConfirmRecording::killedAtTheRename()
{
    QFETCH(QString, when);
    QVERIFY(start());
    QVERIFY(WriteFile(RecordTmpFile, "this call"));
    const QString tmp = RecordTmpFile;
    const QString folder = RecordPath;
    ShutDown();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_CONFIRM_IN"), m_folder->path());
    environment.insert(QStringLiteral("VELMORA_KILL_AT_RENAME"), when);
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_KILL_AT_RENAME_LIBRARY));
    // In the sanitizer build the runtime would refuse to start behind a preloaded library.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer +
                                                           (sanitizer.isEmpty() ? QString() : QStringLiteral(":")) +
                                                           QStringLiteral("verify_asan_link_order=0"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    // The program starts again in the same folder.
    m_window = m_folder->startMainWindow();
    QVERIFY(m_window);
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where status=2 and OrderID='E1'")), 1);
    QCOMPARE(FileContents(folder + QStringLiteral("E1.wav")), QByteArray("this call"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("E1.wav")});
    QCOMPARE(Control<ListView>(m_window, "_RzListView")->item(0).subItem(PassengerRow::Mark), QStringLiteral("有"));
    const bool told = Control<QPlainTextEdit>(m_window, "_Monitor")
                          ->toPlainText()
                          .contains(QStringLiteral("] 订单号 E1 的录音已更名为: ") + folder + QStringLiteral("E1.wav"));
    QCOMPARE(told, when == QLatin1String("before"));
}

// The box refuses to stop recording at the confirmation: the booking is stored, and the user learns
// that the box may still be recording.
void TestConfirmRecording::stopRefusedAtTheConfirmation()
{
    QVERIFY(start());
    dialToTheEnd();
    box().advanceLineClock(1000);
    box().failOperation(UboxOperation::StopRecord, UBOX_ERR_INVALID_HANDLE);
    QCOMPARE(confirm(QStringLiteral("E3")), 1);
    const QString text =
        QStringLiteral("停止录音失败 (-3.不合法的UBOX_HANDLE),语音盒可能仍在录音.\r\n请点\"关闭语音盒通讯\"结束录音.");
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, text);
    QCOMPARE(boxes.first().icon, MsgIcon::Warning);
    QCOMPARE(monitorText(0), text);
    QVERIFY(QFile::exists(RecordPath + QStringLiteral("E3.wav")));
}

namespace {
// The second process of killedAtTheRename: the program in the test's folder confirms E1 for the
// first passenger, and is killed at the rename of the call's recording.
int ConfirmInFolder(const QString& folder)
{
    TestFolder existing(folder);
    TfrmMain* window = existing.startMainWindow();
    if (!window)
        return 2;
    Control<ListView>(window, "_RzListView")->model()->setChecked(0, true);
    Control<QLineEdit>(window, "_InputOrderID")->setText(QStringLiteral("E1"));
    Control<QToolButton>(window, "_ComfirmOrderID")->click();
    return 3;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VELMORA_CONFIRM_IN"))
        return ConfirmInFolder(qEnvironmentVariable("VELMORA_CONFIRM_IN"));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestConfirmRecording test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_confirmrecording.moc"
