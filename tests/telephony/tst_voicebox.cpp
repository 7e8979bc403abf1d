// The voice box as a user meets it in the main window: opening and closing it, its events, dialing
// through the quick-dial window and the dial pad, and manual recording. The line is the judge: what the
// simulated box put on it is decoded as a switch would.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "platform/ControlTag.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <thread>

Q_DECLARE_METATYPE(MsgIcon)

namespace {

// The handle the simulated box hands out. The window's UboxHandle is compared with it to tell when
// an open has reached the window.
constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;

// Every test shares the one simulated box, and ResetSimulatedUbox in init and cleanup clears what
// an earlier test left in it.
SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

// Empty lines are skipped, so a trailing newline in the memo adds no empty entry to the compared
// lists.
QStringList Lines(const QPlainTextEdit* memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Keys are found by their tag, not by their place in DialKeys. The result is null when no key has
// the tag. As the pad test shows, tags 1, 10, 11, 0 and 9 put "1*#09" on the line, so 10 is * and
// 11 is #.
QToolButton* PadKey(const TfrmMain* window, int tag)
{
    for (QToolButton* key : window->DialKeys)
        if (Tag(key) == tag)
            return key;
    return nullptr;
}

}

class TestVoiceBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectOpensAndCloses();
    void failedOpenChangesNothing();
    void dialingCommandsOfferToOpen_data();
    void dialingCommandsOfferToOpen();
    void sendResults_data();
    void sendResults();
    void eventsReachTheDebugMemo();
    void statusQueries();
    void quickDialRunOnTheLine();
    void textWithoutWaitsIsSentWhole();
    void emptyQuickDialIsRefused();
    void stopDuringAWait();
    void closingDuringAWaitEndsTheRun();
    void closingWhileTheKeysSoundEndsTheRun();
    void closingDuringTheModelPauseEndsTheRun();
    void manualEntry_data();
    void manualEntry();
    void padKeysOnTheLine();
    void clearButtons();
    void manualRecording();
    void manualRecordingRefusedOrCancelled();

private:
    // Starts the program and opens the voice box through its button.
    bool startAndOpen();

    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

void TestVoiceBox::init()
{
    ResetSimulatedUbox();
    // The handle is cleared so that the wait in startAndOpen sees it arrive for this test and not
    // as a value left over from another.
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
    m_window = m_folder->startMainWindow();
    QVERIFY(m_window);
}

void TestVoiceBox::cleanup()
{
    ShutDown();
    m_folder.reset();
    ResetSimulatedUbox();
}

// UboxOpened is tested first, so a failed open returns false at once without the wait. The dialogs
// and the debug memo are cleared either way, so later checks count only what follows the open.
bool TestVoiceBox::startAndOpen()
{
    Control<QToolButton>(m_window, "_Connect")->click();
    const bool found = UboxOpened && QTest::qWaitFor([] { return UboxHandle == Handle; });
    m_folder->dialogs().clear();
    Control<QPlainTextEdit>(m_window, "_Debug")->clear();
    return found;
}

void TestVoiceBox::connectOpensAndCloses()
{
    ScriptedDialogs& dialogs = m_folder->dialogs();
    QToolButton* connect = Control<QToolButton>(m_window, "_Connect");
    connect->click();
    QVERIFY(UboxOpened);
    // The same button closes the box once it is open; its text tells which action a click will
    // take.
    QCOMPARE(connect->text(), QStringLiteral("关闭语音盒通讯"));
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().at(0).text, QStringLiteral("成功打开语音盒通讯."));
    QCOMPARE(dialogs.messages().at(0).caption, QStringLiteral("提示"));
    QCOMPARE(dialogs.messages().at(0).icon, MsgIcon::Information);
    // The device is found on the box's own thread; its handle and line arrive on the window's.
    QTRY_COMPARE(UboxHandle, Handle);
    // The first debug line is left out of the comparison; the lines after it are the open's own
    // steps.
    QCOMPARE(Lines(Control<QPlainTextEdit>(m_window, "_Debug")).mid(1),
             (QStringList{"打开硬件", "0.操作成功", "设备找到"}));

    connect->click();
    QVERIFY(!UboxOpened);
    QVERIFY(!box().isOpen());
    QCOMPARE(connect->text(), QStringLiteral("打开语音盒通讯"));
    QCOMPARE(dialogs.messages().size(), 2);
    QCOMPARE(dialogs.messages().at(1).text, QStringLiteral("成功关闭语音盒通讯."));
    QCOMPARE(UboxHandle, Handle);  // never reset
}

void TestVoiceBox::failedOpenChangesNothing()
{
    // The next Open reports the device-not-found code. The window writes the result as code, dot,
    // text, as in "0.操作成功", both to the debug memo and to a warning box.
    box().failOperation(UboxOperation::Open, UBOX_ERR_DEVICE_NOT_FOUND);
    QPlainTextEdit* debug = Control<QPlainTextEdit>(m_window, "_Debug");
    debug->clear();
    QToolButton* connect = Control<QToolButton>(m_window, "_Connect");
    connect->click();
    const QString text = QStringLiteral("-2.找不到设备,可能设备已被拔出,请重试");
    QCOMPARE(Lines(debug), (QStringList{"打开硬件", text}));
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, text);
    QCOMPARE(m_folder->dialogs().messages().at(0).icon, MsgIcon::Warning);
    QVERIFY(!UboxOpened);
    QCOMPARE(connect->text(), QStringLiteral("打开语音盒通讯"));
}

void TestVoiceBox::dialingCommandsOfferToOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("yes");
    // This makes six rows: each of the three commands, once answered yes and once no.
    for (const char* command : {"quick dial", "quick dial with waits", "pad key"}) {
        QTest::addRow("%s, yes", command) << command << true;
        QTest::addRow("%s, no", command) << command << false;
    }
}

void TestVoiceBox::dialingCommandsOfferToOpen()
{
    QFETCH(QString, command);
    QFETCH(bool, yes);
    ScriptedDialogs& dialogs = m_folder->dialogs();
    // The answer is queued before the command asks, and the scripted dialog hands it to the
    // question when it comes.
    dialogs.queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    if (command == QLatin1String("pad key")) {
        PadKey(m_window, 5)->click();
    } else {
        // The plain number and the text with a {1} wait both go through the quick-dial button, so
        // both kinds of run meet the open question.
        Control<QPlainTextEdit>(m_window, "_ShowDigit")
            ->setPlainText(command == QLatin1String("quick dial") ? QStringLiteral("95105105")
                                                                  : QStringLiteral("1{1}2"));
        Control<QToolButton>(m_window, "_Playing")->click();
    }
    QCOMPARE(dialogs.messages().at(0).text, QStringLiteral("尚未打开语音盒通讯,是否马上打开?"));
    QCOMPARE(dialogs.messages().at(0).buttons, MsgButtons::YesNo);
    QCOMPARE(UboxOpened, yes);
    QCOMPARE(dialogs.messages().size(), yes ? 2 : 1);  // the open's own box
    // The command ends there, whatever the answer.
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 0);
    QCOMPARE(box().callCount(UboxOperation::SoftHookOff), 0);
    QVERIFY(Control<QLineEdit>(m_window, "_VShowDigit")->text().isEmpty());
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().isEmpty());
}

void TestVoiceBox::sendResults_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");  // empty: no box
    QTest::addColumn<QString>("debug");
    // The result is the one SendDtmf will return. Only 0 writes a debug line. The codes -12, -7
    // and -2 show an error box. The codes -1 and -13 show nothing at all.
    QTest::newRow("sent") << 0 << ""
                          << "0.成功拨号";
    QTest::newRow("coding") << -12 << "不支持的语音编码"
                            << "";
    QTest::newRow("not open") << -7 << "设备尚未打开通讯"
                              << "";
    QTest::newRow("no device") << -2 << "找不到设备，可能设备已经被拔出,请重试."
                               << "";
    QTest::newRow("system") << -1 << ""
                            << "";
    QTest::newRow("busy") << -13 << ""
                          << "";
}

void TestVoiceBox::sendResults()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, debug);
    QVERIFY(startAndOpen());
    box().failOperation(UboxOperation::SendDtmf, result);
    // Pad key 7 sends a single key, so exactly one SendDtmf result is shown or dropped.
    PadKey(m_window, 7)->click();
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(boxes.at(0).text, message);
        QCOMPARE(boxes.at(0).icon, MsgIcon::Error);
        QCOMPARE(boxes.at(0).caption, QStringLiteral("提示"));
    }
    QCOMPARE(Control<QPlainTextEdit>(m_window, "_Debug")->toPlainText(), debug);
}

void TestVoiceBox::eventsReachTheDebugMemo()
{
    QVERIFY(startAndOpen());
    // Events 23 and 40 leave no line in the memo: the three lines expected below come from the
    // key, the caller number and the removal.
    box().reportEvent(23);
    box().reportEvent(40);
    box().reportEvent(UBOX_EVENT_DTMF_KEY, '#');
    box().reportTextEvent(UBOX_EVENT_CALLER_NUMBER, "95105105", "12:00");
    box().reportEvent(UBOX_EVENT_DEVICE_REMOVED);
    QPlainTextEdit* debug = Control<QPlainTextEdit>(m_window, "_Debug");
    // Events reach the window after they are reported, so the check waits until all three lines
    // have arrived.
    QTRY_COMPARE(Lines(debug).size(), 3);
    QCOMPARE(Lines(debug), (QStringList{"拨了 #键,Count:0", "来电号码：95105105 来电时间：12:00", "设备已拔出"}));
    QVERIFY(UboxOpened);  // a removed device leaves the flag set
    QVERIFY(m_folder->dialogs().messages().isEmpty());
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().isEmpty());
}

void TestVoiceBox::statusQueries()
{
    // Work mode 1 is shown as 诊断模式, and line state 3 is shown as its bare number.
    box().setWorkMode(1);
    box().setLineState(3);
    // Neither looks at the open flag: the box's answer is shown as it comes.
    m_window->MenuItem(QStringLiteral("N30"))->trigger();
    QVERIFY(startAndOpen());
    m_window->MenuItem(QStringLiteral("N30"))->trigger();
    m_window->MenuItem(QStringLiteral("N31"))->trigger();
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("语音盒当前工作模式为:诊断模式"));
    QCOMPARE(boxes.at(0).icon, MsgIcon::Information);
    QCOMPARE(boxes.at(1).text, QStringLiteral("语音盒当前线路状态为:3"));
    QCOMPARE(box().callCount(UboxOperation::GetWorkMode), 2);
}

void TestVoiceBox::quickDialRunOnTheLine()
{
    QVERIFY(startAndOpen());
    // The line's clock follows real time here, so the waits in the run really pass. Tests that
    // leave it manual move it with advanceLineClock.
    box().setManualClock(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.wav"));
    // Recording is started through the box's own call so that the file holds what the run put on
    // the line.
    QVERIFY(ubox_record_file(Handle, path.toUtf8().constData(), 0) >= 1);
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("12{0.3}#{0}"));
    // An event during a wait is handled inside it.
    QTimer::singleShot(100, this, [] { box().reportEvent(UBOX_EVENT_OFF_HOOK); });
    QToolButton* playing = Control<QToolButton>(m_window, "_Playing");
    playing->click();
    // The button is back to its idle text and tag 0 once the click returns, so the whole run
    // happened inside the click.
    QCOMPARE(playing->text(), QStringLiteral("开始拨出"));
    QCOMPARE(Tag(playing), 0);
    QCOMPARE(MonitorMessages(m_window),
             (QStringList{"开始拨号", "拨号:12", "等待:0.3s", "拨号:#", "等待:0s", "拨号:", "等待:0s", "完成"}));
    // Each wait began once its keys had sounded (拨号完成); the run ends after the last keys too.
    QCOMPARE(Lines(Control<QPlainTextEdit>(m_window, "_Debug")),
             (QStringList{"0.成功拨号", "摘机", "拨号完成", "0.成功拨号", "拨号完成"}));
    // Recording is stopped before the file is read, so the file is complete.
    ubox_stop_record(Handle);
    const Wav wav = ReadWav(path);
    QCOMPARE(DecodeDtmf(wav.samples), QByteArray("12#"));
    // "2" ends at 300 ms: the 0.3 s wait puts "#" at 600 ms at the earliest, not queued right behind.
    const QList<std::int64_t> onsets = ToneOnsetsMs(wav.samples);
    QCOMPARE(onsets.size(), 3);
    QVERIFY2(onsets.at(2) - onsets.at(0) >= 600, qPrintable(QString::number(onsets.at(2) - onsets.at(0))));
}

void TestVoiceBox::textWithoutWaitsIsSentWhole()
{
    QVERIFY(startAndOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("whole.wav"));
    QVERIFY(ubox_record_file(Handle, path.toUtf8().constData(), 0) >= 1);
    // The brace is never closed, so no wait is taken: a single SendDtmf carries "951051058" with
    // the brace dropped, and the monitor gets nothing.
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("95105105{8"));
    Control<QToolButton>(m_window, "_Playing")->click();
    // The clock is manual here; it has to pass the tones so that they are in the file before
    // recording stops.
    box().advanceLineClockPastTones();
    ubox_stop_record(Handle);
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().isEmpty());
    QCOMPARE(DecodeDtmf(ReadWav(path).samples), QByteArray("951051058"));
}

void TestVoiceBox::emptyQuickDialIsRefused()
{
    // The box is not open, yet the only message is the warning about the empty text, so no offer
    // to open is made.
    Control<QToolButton>(m_window, "_Playing")->click();
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, QStringLiteral("没有可拨号的号码."));
    QCOMPARE(m_folder->dialogs().messages().at(0).icon, MsgIcon::Warning);
}

void TestVoiceBox::stopDuringAWait()
{
    QVERIFY(startAndOpen());
    box().setManualClock(false);
    QPlainTextEdit* showDigit = Control<QPlainTextEdit>(m_window, "_ShowDigit");
    // The timer fires during the first 0.4 s wait, while the button reads 停止, so only key 1 is
    // sent. The monitor then logs 停止 and 完成.
    showDigit->setPlainText(QStringLiteral("1{0.4}2{0.4}3"));
    QToolButton* playing = Control<QToolButton>(m_window, "_Playing");
    QTimer::singleShot(100, playing, [playing] {
        QCOMPARE(playing->text(), QStringLiteral("停止"));
        playing->click();
    });
    playing->click();
    QCOMPARE(MonitorMessages(m_window), (QStringList{"开始拨号", "拨号:1", "等待:0.4s", "停止", "完成"}));
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);
    QCOMPARE(playing->text(), QStringLiteral("开始拨出"));
    QCOMPARE(Tag(playing), 0);
    // The stop request is used up: the next run goes to its end.
    showDigit->setPlainText(QStringLiteral("4}5"));
    playing->click();
    // The count rises from 1 to 3, so this run made two sends; a stop still pending would have cut
    // it short.
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 3);
}

void TestVoiceBox::closingDuringAWaitEndsTheRun()
{
    QVERIFY(startAndOpen());
    box().setManualClock(false);
    // Closes made before the run are counted first, so the check below sees only the one the
    // window's close makes.
    const int closes = box().callCount(UboxOperation::Close);
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("1{0.4}2{0.4}3"));
    // Closing the window during the 0.4 s wait closes the box and ends the run before the second
    // key. No 完成 is logged and no box is shown.
    QTimer::singleShot(100, m_window, [this] { m_window->close(); });
    Control<QToolButton>(m_window, "_Playing")->click();
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);
    QCOMPARE(box().callCount(UboxOperation::Close), closes + 1);
    QVERIFY(!MonitorMessages(m_window).contains(QStringLiteral("完成")));
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestVoiceBox::closingWhileTheKeysSoundEndsTheRun()
{
    QVERIFY(startAndOpen());
    // The line's clock stands still: the keys never finish sounding, and only the close ends the wait.
    const int closes = box().callCount(UboxOperation::Close);
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("95105105{1}2"));
    // The window is live while the run waits for the keys: it takes the close.
    QTimer::singleShot(100, m_window, [this] { m_window->close(); });
    Control<QToolButton>(m_window, "_Playing")->click();
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);
    QCOMPARE(box().callCount(UboxOperation::Close), closes + 1);
    // The monitor stops after the first send, since the run never got past those keys.
    QCOMPARE(MonitorMessages(m_window), (QStringList{"开始拨号", "拨号:95105105"}));
}

void TestVoiceBox::closingDuringTheModelPauseEndsTheRun()
{
    QVERIFY(startAndOpen());
    box().setManualClock(false);
    // With product id 1 the run takes the model pause this test is named for, and SoftHookOff is
    // counted twice.
    box().setProductId(1);
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("1{0.2}2"));
    // The close arrives while the window is held by the pause; it is seen once the pause is over.
    std::thread closer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QMetaObject::invokeMethod(
            m_window, [this] { m_window->close(); }, Qt::QueuedConnection);
    });
    Control<QToolButton>(m_window, "_Playing")->click();
    // The thread is joined before the checks, so its queued close has been posted and the thread
    // has ended.
    closer.join();
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);
    QCOMPARE(box().callCount(UboxOperation::SoftHookOff), 2);
    QVERIFY(!m_window->isVisible());
    QVERIFY(!MonitorMessages(m_window).contains(QStringLiteral("完成")));
}

void TestVoiceBox::manualEntry_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    // Seven characters keep the large font of 28 points. "1{2}3456" has eight characters, braces
    // included, and drops to 18 points.
    QTest::newRow("seven characters") << true << "1234567" << 28;
    QTest::newRow("eight characters") << true << "1{2}3456" << 18;
    QTest::newRow("cancelled") << false << "" << 0;
}

void TestVoiceBox::manualEntry()
{
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    ScriptedDialogs& dialogs = m_folder->dialogs();
    QPlainTextEdit* showDigit = Control<QPlainTextEdit>(m_window, "_ShowDigit");
    showDigit->setPlainText(QStringLiteral("95105105"));
    const QFont before = showDigit->font();
    if (ok)
        dialogs.queueInput(text);
    else
        dialogs.queueInputCancel();
    Control<QToolButton>(m_window, "RzToolButton1")->click();
    // The input request is checked through requests(), which also carries the input dialog's
    // caption, prompt and prefilled value.
    const ScriptedDialogs::Request input = dialogs.requests().at(0);
    QCOMPARE(input.kind, ScriptedDialogs::Kind::Input);
    QCOMPARE(input.caption, QStringLiteral("请输入号码串  "));
    QCOMPARE(input.text, QStringLiteral("请输入号码串:关键字 {s} 为等待s秒数      "));
    // The dialog is prefilled with the current digit text, so a cancel can leave that text exactly
    // as it was.
    QCOMPARE(input.value, QStringLiteral("95105105"));
    if (!ok) {
        QCOMPARE(showDigit->toPlainText(), QStringLiteral("95105105"));
        QCOMPARE(showDigit->font(), before);
        QVERIFY(Control<QLineEdit>(m_window, "_Title")->text().isEmpty());
        return;
    }
    QCOMPARE(showDigit->toPlainText(), text);
    QCOMPARE(showDigit->font().pointSize(), pointSize);
    QCOMPARE(showDigit->document()->defaultTextOption().alignment(), Qt::AlignLeft);
    // The cursor is put after the last character of the new text.
    QCOMPARE(showDigit->textCursor().position(), text.size());
    QCOMPARE(Control<QLineEdit>(m_window, "_Title")->text(), QStringLiteral("手动输入号码"));
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 0);
}

void TestVoiceBox::padKeysOnTheLine()
{
    QVERIFY(startAndOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pad.wav"));
    QVERIFY(ubox_record_file(Handle, path.toUtf8().constData(), 0) >= 1);
    // The clock moves 500 ms after each key, so the tones start at 0, 500, 1000, 1500 and 2000 ms.
    for (int tag : {1, 10, 11, 0, 9}) {
        PadKey(m_window, tag)->click();
        box().advanceLineClock(500);
    }
    ubox_stop_record(Handle);
    QLineEdit* vShowDigit = Control<QLineEdit>(m_window, "_VShowDigit");
    QCOMPARE(vShowDigit->text(), QStringLiteral("1*#09"));
    QCOMPARE(vShowDigit->cursorPosition(), 5);
    // Every key is a whole call: off hook, then the key alone.
    QCOMPARE(box().callCount(UboxOperation::SoftHookOff), 5);
    const Wav wav = ReadWav(path);
    QCOMPARE(DecodeDtmf(wav.samples), QByteArray("1*#09"));
    QCOMPARE(ToneOnsetsMs(wav.samples), (QList<std::int64_t>{0, 500, 1000, 1500, 2000}));
}

void TestVoiceBox::clearButtons()
{
    QLineEdit* vShowDigit = Control<QLineEdit>(m_window, "_VShowDigit");
    vShowDigit->setText(QStringLiteral("123"));
    QLineEdit* title = Control<QLineEdit>(m_window, "_Title");
    title->setText(QStringLiteral("车次"));
    QPlainTextEdit* showDigit = Control<QPlainTextEdit>(m_window, "_ShowDigit");
    showDigit->setPlainText(QStringLiteral("1234"));
    QPlainTextEdit* monitor = Control<QPlainTextEdit>(m_window, "_Monitor");
    monitor->setPlainText(QStringLiteral("[08:00:00] 完成"));
    // RzToolButton2 clears only _VShowDigit. RzToolButton3 clears the title and the digit text but
    // leaves the monitor. RzToolButton5 clears the monitor.
    Control<QToolButton>(m_window, "RzToolButton2")->click();
    QVERIFY(vShowDigit->text().isEmpty());
    QCOMPARE(title->text(), QStringLiteral("车次"));
    Control<QToolButton>(m_window, "RzToolButton3")->click();
    QVERIFY(title->text().isEmpty());
    QVERIFY(showDigit->toPlainText().isEmpty());
    QVERIFY(!monitor->toPlainText().isEmpty());
    Control<QToolButton>(m_window, "RzToolButton5")->click();
    QVERIFY(monitor->toPlainText().isEmpty());
}

void TestVoiceBox::manualRecording()
{
    QVERIFY(startAndOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("我的录音.wav"));
    m_folder->dialogs().queueFileName(path);
    QToolButton* recordVoice = Control<QToolButton>(m_window, "_RecordVoice");
    recordVoice->click();
    const ScriptedDialogs::Request save = m_folder->dialogs().requests().at(0);
    QCOMPARE(save.kind, ScriptedDialogs::Kind::SaveFile);
    QCOMPARE(save.file.fileName, QStringLiteral("电话录音文件"));
    QCOMPARE(save.file.defaultExt, QStringLiteral("wav"));
    QCOMPARE(recordVoice->text(), QStringLiteral("停止"));
    // The tag is 1 while recording and 0 when stopped, and the text shows the action the next
    // click will take.
    QCOMPARE(Tag(recordVoice), 1);
    PadKey(m_window, 3)->click();
    // The 400 ms gap and then the tones running out put both keys in the file, which decodes as
    // "38".
    box().advanceLineClock(400);
    PadKey(m_window, 8)->click();
    box().advanceLineClockPastTones();
    recordVoice->click();
    QCOMPARE(recordVoice->text(), QStringLiteral("录音"));
    QCOMPARE(Tag(recordVoice), 0);
    QCOMPARE(box().callCount(UboxOperation::StopRecord), 1);
    QCOMPARE(DecodeDtmf(ReadWav(path).samples), QByteArray("38"));
    // The chosen file is the only one written: the default recording folder stays empty.
    QCOMPARE(QDir(RecordPath).entryList(QDir::Files), QStringList());  // only the chosen file

    // The line going on hook ends the recording with the call, whatever the box did with it, and the
    // next one starts.
    m_folder->dialogs().queueFileName(dir.filePath(QStringLiteral("second.wav")));
    recordVoice->click();
    QCOMPARE(Tag(recordVoice), 1);
    // The on-hook event reaches the window later, so the tag is polled until the recording has
    // ended.
    box().reportEvent(UBOX_EVENT_ON_HOOK);
    QTRY_COMPARE(Tag(recordVoice), 0);
    QCOMPARE(recordVoice->text(), QStringLiteral("录音"));
    QCOMPARE(box().callCount(UboxOperation::StopRecord), 2);
    QVERIFY(!box().isRecording());
    m_folder->dialogs().queueFileName(dir.filePath(QStringLiteral("third.wav")));
    recordVoice->click();
    QCOMPARE(Tag(recordVoice), 1);
    QVERIFY(box().isRecording());
    QCOMPARE(m_folder->dialogs().messages().size(), 0);
    // Closing the box ends it too.
    Control<QToolButton>(m_window, "_Connect")->click();
    QCOMPARE(Tag(recordVoice), 0);
    QCOMPARE(recordVoice->text(), QStringLiteral("录音"));
}

void TestVoiceBox::manualRecordingRefusedOrCancelled()
{
    QToolButton* recordVoice = Control<QToolButton>(m_window, "_RecordVoice");
    // No file name is queued, so the save dialog is cancelled and RecordFile is never called.
    recordVoice->click();  // cancelled
    QCOMPARE(box().callCount(UboxOperation::RecordFile), 0);
    QTemporaryDir dir;
    m_folder->dialogs().queueFileName(dir.filePath(QStringLiteral("a.wav")));
    recordVoice->click();  // the box is not open: the box says no
    // This time a file name is given, so the box is asked to record even though it is not open;
    // its refusal brings up the error box.
    QCOMPARE(box().callCount(UboxOperation::RecordFile), 1);
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text, QStringLiteral("无法启动录音,请检查通讯是否启动"));
    QCOMPARE(boxes.at(0).icon, MsgIcon::Error);
    QCOMPARE(boxes.at(0).caption, QStringLiteral("提示"));
    QCOMPARE(recordVoice->text(), QStringLiteral("录音"));
    QCOMPARE(Tag(recordVoice), 0);
}

QTEST_MAIN(TestVoiceBox)
#include "tst_voicebox.moc"
