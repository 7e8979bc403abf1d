// Batch dialing and order confirmation in the main window, with the test driving the batch timer's
// ticks and the line's clock: the line must carry each passenger's keys at their ticks, each wait
// counted from the moment the keys before it have sounded.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/Dialer.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <tuple>

// Lets MsgIcon travel through QVariant and Qt's meta-type machinery, which the test framework
// needs for a type that its checks carry.
Q_DECLARE_METATYPE(MsgIcon)

namespace {

// The handle the simulated device gives out on opening; startWithPassengers waits until UboxHandle
// holds it, so that the box is known to be open on the simulated device.
constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
const QString CardA = QStringLiteral("110105198001010011");
// Ends in x, which the line sends as the * key: twoPassengersOnTheLine expects to hear
// "11010519800101001*#" for this passenger.
const QString CardB = QStringLiteral("11010519800101001x");
// The simulated line's own tones: 100 ms on, 100 ms off.
constexpr int ToneMs = 100;

// Every test drives this one simulated device: its line clock, its failures and its events.
SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

// Reads column subItem of a row in the passenger list, where the batch writes each passenger's
// progress.
QString RowText(const TfrmMain* window, int row, int subItem)
{
    return Control<ListView>(window, "_RzListView")->item(row).subItem(subItem);
}

}

// Drives the batch by hand rather than in real time. tick calls the timer's handler itself after
// moving the line's clock by a second. keysSound moves the clock to the end of the keys in flight
// and waits for the window to start its timer again. Each test gets a fresh folder in init, and
// the window that startWithPassengers opens is shut in cleanup.
class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoPassengersOnTheLine();
    void nothingToDial_data();
    void nothingToDial();
    void withoutRecording();
    void failedSendStopsTheBatch_data();
    void failedSendStopsTheBatch();
    void lineEventStopsTheBatch_data();
    void lineEventStopsTheBatch();
    void keysThatNeverSoundStopTheBatch();
    void listStaysPutWhileTheBatchRuns();
    void closingDuringTheBatch_data();
    void closingDuringTheBatch();
    void closingTheBoxStopsTheBatch_data();
    void closingTheBoxStopsTheBatch();
    void confirmWhenTheRecordingExists();
    void noToTheReplaceQuestionPutsRowsBack();
    void confirmRefusals();

private:
    // The group with A and B (and an unchecked C), the box open, A and B checked.
    bool startWithPassengers(const QList<TestPassenger>& passengers);
    // n ticks of the batch timer, one second of line each.
    void tick(int n);
    // The line's clock to the end of the keys sent last; true when the window has then started the
    // batch timer again.
    bool keysSound();
    // Ticks and sounds the keys up to the tick on which step (0, 1 or 2) of the first passenger sends.
    bool runUpToTheSend(int step);
    // A whole passenger, from the first tick to the closing key's send.
    bool passenger();
    // The batch is over: the timer stopped and every command the batch locks is back.
    bool unlocked() const;

    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

void TestBatch::init()
{
    // UboxHandle goes back to 0, so the wait in startWithPassengers sees this test's open and not
    // a handle left over from the last test.
    ResetSimulatedUbox();
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
}

void TestBatch::cleanup()
{
    // The program is shut down while the folder still exists; after that the folder is dropped and
    // the device reset for the next test.
    ShutDown();
    m_folder.reset();
    ResetSimulatedUbox();
}

// Returns false at the first step that fails, so the caller's QVERIFY stops the test there. Boxes
// and debug text from opening are cleared, so later checks see only what the batch itself did.
// Only rows 0 and 1 are checked, so a third passenger stays out of the batch.
bool TestBatch::startWithPassengers(const QList<TestPassenger>& passengers)
{
    m_window = StartWith(*m_folder, passengers);
    if (!m_window)
        return false;
    Control<QToolButton>(m_window, "_Connect")->click();
    // qWaitFor gives up after its default timeout and returns false, which also fails the start.
    if (!UboxOpened || !QTest::qWaitFor([] { return UboxHandle == Handle; }))
        return false;
    m_folder->dialogs().clear();
    Control<QPlainTextEdit>(m_window, "_Debug")->clear();
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    rzListView->model()->setChecked(0, true);
    rzListView->model()->setChecked(1, true);
    return true;
}

void TestBatch::tick(int n)
{
    for (int i = 0; i < n; ++i) {
        // The line's clock moves first, so that each tick's handler sees a second of line time
        // gone, as the real timer would.
        box().advanceLineClock(1000);
        // The handler is called directly, whether or not the timer is active; the tests check
        // isActive themselves to see what the window wants.
        m_window->TimerTimer_(Control<QTimer>(m_window, "_Timer"));
    }
}

bool TestBatch::keysSound()
{
    // A false return means the window did not restart its timer within qWaitFor's timeout after
    // the keys had sounded.
    box().advanceLineClockToSendEnd();
    return QTest::qWaitFor([this] { return Control<QTimer>(m_window, "_Timer")->isActive(); });
}

// Five ticks, and the sixth sends the opening "1". Each step before the target then takes one
// sending tick, the keys sounding and two ticks of wait, so the caller's next tick is the send of
// the given step. For example, step 1 runs 5 ticks, 1 tick that sends "1", keysSound and 2 ticks;
// the next tick sends the ID-card number.
bool TestBatch::runUpToTheSend(int step)
{
    tick(5);
    for (int done = 0; done < step; ++done) {
        tick(1);
        if (!keysSound())
            return false;
        tick(2);
    }
    return true;
}

// The closing key is sent but left unsounded: a test that goes on to the next passenger calls
// keysSound first.
bool TestBatch::passenger()
{
    if (!runUpToTheSend(2))
        return false;
    tick(1);
    return true;
}

// Checks only part of what listStaysPutWhileTheBatchRuns locks: the timer stopped, three controls
// and three menu items enabled.
bool TestBatch::unlocked() const
{
    if (Control<QTimer>(m_window, "_Timer")->isActive())
        return false;
    for (QWidget* control : {static_cast<QWidget*>(Control<QComboBox>(m_window, "_Grouplist")),
                             static_cast<QWidget*>(Control<QLineEdit>(m_window, "_Keyword")),
                             static_cast<QWidget*>(Control<QToolButton>(m_window, "_ImportDetail"))})
        if (!control->isEnabled())
            return false;
    for (const char* name : {"R2", "N2", "NSetStatus0"})
        if (!m_window->MenuItem(QLatin1String(name))->isEnabled())
            return false;
    return true;
}

void TestBatch::twoPassengersOnTheLine()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}, {QStringLiteral("C")}}));
    // From here on the simulated line keeps what it sounds; stopListening hands it back for
    // decoding.
    box().startListening();

    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QTimer* timer = Control<QTimer>(m_window, "_Timer");
    QVERIFY(timer->isActive());
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    // The batch selects the passenger it is dialing; row C is unchecked and never joins in.
    QCOMPARE(rzListView->selectedRows(), QList<int>{0});
    tick(1);
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).endsWith(QStringLiteral("] 等待拨1(4s):1")));
    // The window's monitor shows the same text as the row being dialed.
    QCOMPARE(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText(), RowText(m_window, 0, PassengerRow::Monitor));
    tick(5);
    // The sixth tick sends the opening "1".
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("正在拨 1 "));
    // The send was answered, but the next step's ticks wait for the key to have sounded.
    QVERIFY(!timer->isActive());
    QCOMPARE(Tag(timer), 0);
    // One millisecond short of the tone's 100 ms, so the timer must still be stopped; only the
    // tone's end starts it again.
    box().advanceLineClock(ToneMs - 1);
    QTest::qWait(20);
    QVERIFY(!timer->isActive());
    QVERIFY(keysSound());
    // Two ticks of wait, and the third sends the ID-card number with its "#".
    tick(3);
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")
                ->toPlainText()
                .contains(QStringLiteral("] 拨身份证号:") + CardA + QStringLiteral("#")));
    QVERIFY(!timer->isActive());
    QVERIFY(keysSound());
    tick(2);
    // Two of the three ticks before the closing key have passed, so one second is left.
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).endsWith(QStringLiteral("] 等待拨1(1s)::2")));
    // The third tick sends the closing "1": row A is done, and the next checked row joins the
    // selection.
    tick(1);
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QCOMPARE(rzListView->selectedRows(), (QList<int>{0, 1}));
    // The next passenger's six ticks start once the closing "1" has sounded.
    QVERIFY(!timer->isActive());
    QVERIFY(keysSound());
    // All of B. After the last passenger the batch starts recording, which B's row and the last
    // monitor lines show.
    QVERIFY(passenger());
    QVERIFY(!timer->isActive());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QCOMPARE(RowText(m_window, 1, PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));
    QVERIFY(RowText(m_window, 2, PassengerRow::Monitor).isEmpty());
    const QStringList monitor = Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(monitor.last().endsWith(QStringLiteral("] 完成拨号,并开始录音中...")));
    QVERIFY(monitor.at(monitor.size() - 2).endsWith(QStringLiteral("] 开始录音...")));
    QVERIFY(monitor.at(monitor.size() - 3).endsWith(QStringLiteral("] 完成身份证号拨号")));
    QVERIFY(m_folder->dialogs().messages().isEmpty());
    QVERIFY(unlocked());

    // Lets B's closing key sound out before the line's audio is collected.
    box().advanceLineClockPastTones();
    const std::vector<std::int16_t> heard = box().stopListening();
    const QByteArray cardB = "11010519800101001*#";
    QCOMPARE(DecodeDtmf(heard), "1" + CardA.toLatin1() + "#" + "1" + "1" + cardB + "1");
    // Every send its ticks after the end of the keys before it: 6 s after the start and after a
    // passenger's closing key, 3 s before the number and before the closing key.
    QList<std::int64_t> expected;
    // The first send comes 6000 ms into the line's clock, after six ticks of 1000 ms each. Each
    // key starts 200 ms after the one before (100 on, 100 off). The next send starts 100 ms after
    // the last onset plus its wait. Worked numbers: "1" at 6000, so the card starts at 6000 + 100
    // + 3000 = 9100; its 19 keys end with an onset at 9100 + 18 * 200 = 12700; the closing "1"
    // then comes at 15800.
    std::int64_t sendAt = 6000;
    const auto send = [&](qsizetype keys, int nextWaitMs) {
        for (qsizetype k = 0; k < keys; ++k)
            expected << sendAt + k * 2 * ToneMs;
        sendAt = expected.last() + ToneMs + nextWaitMs;
    };
    send(1, 3000);
    send(CardA.size() + 1, 3000);
    send(1, 6000);
    send(1, 3000);
    send(cardB.size(), 3000);
    send(1, 0);
    QCOMPARE(ToneOnsetsMs(heard), expected);
    // Recording started only once everything else had been sent, so the temporary file decodes to
    // nothing but the last closing key.
    QCOMPARE(DecodeDtmf(ReadWav(RecordTmpFile).samples), QByteArray("1"));

    // The line announces the order: both passengers are booked and the call is named after it.
    QLineEdit* inputOrderID = Control<QLineEdit>(m_window, "_InputOrderID");
    // The spaces around the order number are trimmed, as the query for 'E123456' shows.
    inputOrderID->setText(QStringLiteral(" E123456 "));
    Control<QToolButton>(m_window, "_ComfirmOrderID")->click();
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where status=2 and OrderID='E123456'")),
             2);
    // Only the two confirmed passengers have status 2; C is untouched.
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where status=2")), 2);
    QCOMPARE(ListTexts(rzListView, -1), (QStringList{"已订票", "已订票", "未处理"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Order), (QStringList{"E123456", "E123456", ""}));
    QVERIFY(!rzListView->item(0).checked && !rzListView->item(1).checked);
    QVERIFY(rzListView->selectedRows().isEmpty());
    // The temporary recording is renamed after the order number and is gone from its old place.
    QVERIFY(QFile::exists(RecordPath + QStringLiteral("E123456.wav")));
    QVERIFY(!QFile::exists(RecordTmpFile));
    QVERIFY(inputOrderID->text().isEmpty());
    QVERIFY(Control<QPlainTextEdit>(m_window, "_ShowDigit")->toPlainText().isEmpty());
    // Monitor texts and marks stay as they were until the list is loaded again.
    QCOMPARE(RowText(m_window, 1, PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));
    // Reloading the list brings the marks up to date: the two passengers with a recording show it,
    // and C does not.
    m_window->R2Click();
    QCOMPARE(ListTexts(rzListView, PassengerRow::Mark), (QStringList{"有", "有", "无"}));
}

// Both rows are unchecked, or both are checked with the first lacking a number; the batch refuses
// either case the same way.
void TestBatch::nothingToDial_data()
{
    QTest::addColumn<bool>("checkFirst");
    QTest::newRow("no checked row") << false;
    QTest::newRow("first checked row without a number") << true;
}

void TestBatch::nothingToDial()
{
    QFETCH(bool, checkFirst);
    // A has no ID-card number, so the second row of data checks a first passenger with nothing to
    // dial.
    QVERIFY(startWithPassengers({{QStringLiteral("A"), QString()}, {QStringLiteral("B"), CardB}}));
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    rzListView->model()->setChecked(0, checkFirst);
    rzListView->model()->setChecked(1, checkFirst);
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, QStringLiteral("请勾选要拨号的乘客"));
    QCOMPARE(m_folder->dialogs().messages().at(0).icon, MsgIcon::Warning);
    QVERIFY(!Control<QTimer>(m_window, "_Timer")->isActive());
}

// Only A is checked and recording is off, so the batch ends after one passenger without a single
// RecordFile call.
void TestBatch::withoutRecording()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    Control<ListView>(m_window, "_RzListView")->model()->setChecked(1, false);
    Control<QCheckBox>(m_window, "_chkRecord")->setChecked(false);
    QToolButton* rzToolButton4 = Control<QToolButton>(m_window, "RzToolButton4");
    rzToolButton4->click();
    QVERIFY(passenger());
    QVERIFY(unlocked());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QVERIFY(
        Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().endsWith(QStringLiteral("] 完成身份证号拨号")));
    QCOMPARE(box().callCount(UboxOperation::RecordFile), 0);
    // A new start dials every checked passenger again.
    rzToolButton4->click();
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).isEmpty());
    QVERIFY(Control<QTimer>(m_window, "_Timer")->isActive());
}

void TestBatch::failedSendStopsTheBatch_data()
{
    // The step index has the same meaning as in runUpToTheSend: 0 is the opening "1", 1 the
    // number, 2 the closing "1".
    QTest::addColumn<int>("step");  // whose send fails
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("rowText");  // also the monitor's last line
    QTest::addColumn<QString>("boxText");
    // The codes the line has its own texts for keep them; the others, which it leaves without a word,
    // say in a batch that it stopped, and why, in the code's words.
    const QString notOpen = QStringLiteral("设备尚未打开通讯");
    QTest::newRow("opening 1, unsupported coding") << 0 << UBOX_ERR_UNSUPPORTED_CODING << "不支持的语音编码"
                                                   << "不支持的语音编码";
    QTest::newRow("ID-card number, device not found")
        << 1 << UBOX_ERR_DEVICE_NOT_FOUND << notOpen << "找不到设备，可能设备已经被拔出,请重试.";
    QTest::newRow("closing 1, not open") << 2 << UBOX_ERR_DEVICE_NOT_OPEN << notOpen << notOpen;
    // These codes have no text of their own in a batch, so the row and the box both show what
    // ResultText gives for the code.
    for (const auto& [step, code, name] : {std::tuple{0, UBOX_ERR_DEVICE_BUSY, "opening 1, device busy"},
                                           std::tuple{1, UBOX_ERR_INVALID_ARGUMENT, "ID-card number, invalid argument"},
                                           std::tuple{2, UBOX_ERR_SYSTEM, "closing 1, system error"},
                                           std::tuple{2, UBOX_ERR_INVALID_HANDLE, "closing 1, invalid handle"},
                                           std::tuple{1, UBOX_ERR_EXCEPTION, "ID-card number, exception"}})
        QTest::newRow(name) << step << code << ResultText(code) << ResultText(code);
}

void TestBatch::failedSendStopsTheBatch()
{
    QFETCH(int, step);
    QFETCH(int, code);
    QFETCH(QString, rowText);
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QVERIFY(runUpToTheSend(step));
    // The next SendDtmf fails with the given code, and the tick after it is the send of that step.
    box().failOperation(UboxOperation::SendDtmf, code);
    tick(1);
    // The failure stops the batch on that tick: the timer is off and the locked commands are back,
    // with no waiting.
    QVERIFY(unlocked());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), rowText);
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().endsWith(QStringLiteral("] ") + rowText));
    // B's row is never touched, since the batch stops at A.
    QVERIFY(RowText(m_window, 1, PassengerRow::Monitor).isEmpty());
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QTEST(boxes.at(0).text, "boxText");
    QCOMPARE(boxes.at(0).icon, MsgIcon::Error);
    QCOMPARE(boxes.at(0).caption, QStringLiteral("提示"));
}

// Each event is raised either during a wait's ticks or after the number has been sent and before
// it has sounded.
void TestBatch::lineEventStopsTheBatch_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<bool>("whileSounding");  // else during the ticks of a wait
    QTest::addColumn<QString>("text");
    const QString busy = QStringLiteral("对方忙音,批量拨号已停止");
    const QString hungUp = QStringLiteral("对方已挂机,批量拨号已停止");
    QTest::newRow("busy tone during a wait") << UBOX_EVENT_BUSY_TONE << false << busy;
    QTest::newRow("busy tone while the number sounds") << UBOX_EVENT_BUSY_TONE << true << busy;
    QTest::newRow("hang-up during a wait") << UBOX_EVENT_ON_HOOK << false << hungUp;
    QTest::newRow("hang-up while the number sounds") << UBOX_EVENT_ON_HOOK << true << hungUp;
    // The line itself went away: its keys will never sound, so the batch does not wait for them.
    QTest::newRow("device removed while the number sounds")
        << UBOX_EVENT_DEVICE_REMOVED << true << "语音盒线路已断开,批量拨号已停止";
}

// Unlike a failed send, a line event stops the batch without a box.
void TestBatch::lineEventStopsTheBatch()
{
    QFETCH(int, event);
    QFETCH(bool, whileSounding);
    QFETCH(QString, text);
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QVERIFY(runUpToTheSend(1));
    // This tick sends the ID-card number, so its keys are still in flight when the event comes.
    if (whileSounding)
        tick(1);
    box().reportEvent(event);
    // Retried until unlocked or the default timeout, since the stop may come through the event
    // loop.
    QTRY_VERIFY(unlocked());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), text);
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().endsWith(QStringLiteral("] ") + text));
    QVERIFY(m_folder->dialogs().messages().isEmpty());
    // Nothing more goes into the dead line, even once the keys cut short have sounded.
    const int sends = box().callCount(UboxOperation::SendDtmf);
    box().advanceLineClockPastTones();
    QTest::qWait(20);
    QVERIFY(!Control<QTimer>(m_window, "_Timer")->isActive());
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), sends);
}

void TestBatch::keysThatNeverSoundStopTheBatch()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QVERIFY(runUpToTheSend(1));
    // Sends the number; the line's clock is not moved after it, so its keys never finish sounding.
    tick(1);
    // The number was answered but its end never comes (the line's clock stands still): the batch
    // gives it the deadline of its keys, then stops instead of waiting for ever.
    auto* deadline = m_window->findChild<QTimer*>(QStringLiteral("keysDeadline"));
    QVERIFY(deadline && deadline->isActive());
    // The deadline depends on the keys sent and on 200 ms per key, which is the same pace as the
    // simulated line's tones.
    QCOMPARE(deadline->interval(), KeysSoundDeadlineMs(CardA + QStringLiteral("#"), 2 * ToneMs));
    QVERIFY(!Control<QTimer>(m_window, "_Timer")->isActive());
    // An interval of 0 fires the deadline at once instead of after its real length.
    deadline->start(0);
    QTRY_VERIFY(unlocked());
    const QString text = QStringLiteral("拨号未完成,批量拨号已停止");
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), text);
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().endsWith(QStringLiteral("] ") + text));
}

void TestBatch::listStaysPutWhileTheBatchRuns()
{
    // C repeats A's card number; row 1 is unchecked below, so A and C are dialed.
    QVERIFY(startWithPassengers(
        {{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}, {QStringLiteral("C"), CardA}}));
    QComboBox* grouplist = Control<QComboBox>(m_window, "_Grouplist");
    const QList<QWidget*> controls{grouplist,
                                   Control<QComboBox>(m_window, "_Status"),
                                   Control<QLineEdit>(m_window, "_Keyword"),
                                   Control<QPushButton>(m_window, "_SourceSearch"),
                                   Control<QToolButton>(m_window, "_ImportDetail"),
                                   Control<QToolButton>(m_window, "_AccountAdmin")};
    const QStringList items{"N11", "N12", "N2", "R2", "NSetStatus0", "NSetStatus1", "NSetStatus2", "NSetStatus3"};
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    rzListView->model()->setChecked(1, false);
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    // Everything that could change or reload the list is disabled as soon as the batch starts.
    for (QWidget* control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    for (const QString& name : items)
        QVERIFY2(!m_window->MenuItem(name)->isEnabled(), qPrintable(name));
    // Check marks stay free: a passenger checked during the batch is dialed in turn.
    rzListView->model()->setChecked(2, true);
    QVERIFY(passenger());
    // C, checked after the start, is selected as the next passenger once A is done.
    QCOMPARE(rzListView->selectedRows(), (QList<int>{0, 2}));
    // Still locked while the closing key sounds and the next passenger waits.
    QVERIFY(!grouplist->isEnabled());
    // The closing key of A sounds and C's ticks begin; the list stays locked throughout.
    QVERIFY(keysSound());
    QVERIFY(passenger());
    QVERIFY(!Control<QTimer>(m_window, "_Timer")->isActive());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    for (QWidget* control : controls)
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    for (const QString& name : items)
        QVERIFY2(m_window->MenuItem(name)->isEnabled(), qPrintable(name));
}

void TestBatch::closingDuringTheBatch_data()
{
    QTest::addColumn<bool>("whileSounding");
    QTest::newRow("during a wait") << false;
    QTest::newRow("while the keys sound") << true;
}

void TestBatch::closingDuringTheBatch()
{
    QFETCH(bool, whileSounding);
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    const int closes = box().callCount(UboxOperation::Close);
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    // The sixth tick sends the opening "1". Without whileSounding the key sounds and one tick of
    // the wait follows, so the close comes between sends.
    tick(6);
    if (!whileSounding) {
        QVERIFY(keysSound());
        tick(1);
    }
    const int sends = box().callCount(UboxOperation::SendDtmf);
    // Closing the window stops both the batch timer and the deadline, and closes the box once,
    // counted against closes.
    m_window->close();
    QTimer* timer = Control<QTimer>(m_window, "_Timer");
    QVERIFY(!timer->isActive());
    QVERIFY(!m_window->findChild<QTimer*>(QStringLiteral("keysDeadline"))->isActive());
    QCOMPARE(box().callCount(UboxOperation::Close), closes + 1);
    // Lets queued events run, to show that no late tick or send follows the close.
    QTest::qWait(20);
    QVERIFY(!timer->isActive());
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), sends);
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestBatch::closingTheBoxStopsTheBatch_data()
{
    // Same rows as closingDuringTheBatch: a close during a wait or while the keys sound.
    closingDuringTheBatch_data();
}

void TestBatch::closingTheBoxStopsTheBatch()
{
    QFETCH(bool, whileSounding);
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QVERIFY(runUpToTheSend(1));
    if (whileSounding)
        tick(1);
    QToolButton* connect = Control<QToolButton>(m_window, "_Connect");
    // Clicking connect while the box is open closes it, and the batch stops as part of that click.
    connect->click();
    // At once, with its own reason, and every locked command back.
    const QString text = QStringLiteral("语音盒已关闭,批量拨号已停止");
    // Checked without retrying: the batch must already be stopped when the click returns.
    QVERIFY(unlocked());
    QVERIFY(!m_window->findChild<QTimer*>(QStringLiteral("keysDeadline"))->isActive());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), text);
    QVERIFY(Control<QPlainTextEdit>(m_window, "_Monitor")->toPlainText().endsWith(QStringLiteral("] ") + text));
    QCOMPARE(connect->text(), QStringLiteral("打开语音盒通讯"));
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    // The only box is the usual one for a successful close; the batch stopping adds none.
    QCOMPARE(messages.at(0).text, QStringLiteral("成功关闭语音盒通讯."));
    const int sends = box().callCount(UboxOperation::SendDtmf);
    box().advanceLineClockPastTones();
    QTest::qWait(20);
    QVERIFY(!Control<QTimer>(m_window, "_Timer")->isActive());
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), sends);
}

void TestBatch::confirmWhenTheRecordingExists()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    // An earlier E1.wav and a temporary recording, each with bytes of its own, let the test tell
    // which file went where.
    QVERIFY(QDir().mkpath(RecordPath));
    QFile earlier(RecordPath + QStringLiteral("E1.wav"));
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    earlier.close();
    QFile tmp(RecordTmpFile);
    QVERIFY(tmp.open(QIODevice::WriteOnly) && tmp.write("this call") == 9);
    tmp.close();
    QLineEdit* inputOrderID = Control<QLineEdit>(m_window, "_InputOrderID");
    inputOrderID->setText(QStringLiteral("E1"));
    QChar enter(QLatin1Char('\r'));
    // Enter in the order field confirms just as the button does; the key is handed back unchanged.
    m_window->InputOrderIDKeyPress_(inputOrderID, enter);
    QCOMPARE(enter, QLatin1Char('\r'));  // not swallowed
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where OrderID='E1'")), 2);
    // The earlier recording stays; this call's goes beside it under a free name, and the user is told.
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, MsgIcon::Warning);
    // The new name adds " (2)" to the order number, so the existing file keeps its name and bytes.
    QCOMPARE(boxes.first().text, QStringLiteral("订单号 E1 已有录音文件 ") + RecordPath +
                                     QStringLiteral("E1.wav,\r\n本次通话的录音另存为 ") + RecordPath +
                                     QStringLiteral("E1 (2).wav"));
    QVERIFY(!QFile::exists(RecordTmpFile));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QFile kept(RecordPath + QStringLiteral("E1 (2).wav"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("this call"));
}

void TestBatch::noToTheReplaceQuestionPutsRowsBack()
{
    // B and C already have order numbers and status 2, so each of them raises the replace
    // question.
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA},
                                 {QStringLiteral("B"), CardB, QStringLiteral("E9"), 2},
                                 {QStringLiteral("C"), CardA, QStringLiteral("E8"), 2}}));
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    // Rows 0 and 1 were checked in startWithPassengers, so all three are checked, and row 0 is
    // also selected.
    rzListView->model()->setChecked(2, true);
    rzListView->setSelected(0, true);
    QLineEdit* inputOrderID = Control<QLineEdit>(m_window, "_InputOrderID");
    // Answers are consumed in the order the questions come: Yes for B, then No for C.
    m_folder->dialogs().queueAnswer(MsgAnswer::Yes);  // B
    m_folder->dialogs().queueAnswer(MsgAnswer::No);   // C
    inputOrderID->setText(QStringLiteral("E1"));
    Control<QToolButton>(m_window, "_ComfirmOrderID")->click();
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("乘客: B 已有订单号,是否要替换?"));
    QCOMPARE(boxes.at(1).text, QStringLiteral("乘客: C 已有订单号,是否要替换?"));
    // Nothing stored, and the list shows what is stored, checks and selection included.
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where OrderID='E1'")), 0);
    QCOMPARE(ListTexts(rzListView, -1), (QStringList{"未处理", "已订票", "已订票"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Order), (QStringList{"", "E9", "E8"}));
    for (int row = 0; row < 3; ++row)
        QVERIFY(rzListView->item(row).checked);
    QCOMPARE(rzListView->selectedRows(), QList<int>{0});
    // The order number stays in its field and the recording is not stopped, so the user can try
    // again.
    QCOMPARE(inputOrderID->text(), QStringLiteral("E1"));
    QCOMPARE(box().callCount(UboxOperation::StopRecord), 0);
}

void TestBatch::confirmRefusals()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    QLineEdit* inputOrderID = Control<QLineEdit>(m_window, "_InputOrderID");
    // An order number of spaces only counts as empty and gets the first refusal.
    inputOrderID->setText(QStringLiteral("   "));
    QToolButton* comfirmOrderID = Control<QToolButton>(m_window, "_ComfirmOrderID");
    comfirmOrderID->click();
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    rzListView->model()->setChecked(0, false);
    rzListView->model()->setChecked(1, false);
    // With no passenger checked, a valid order number gets the second refusal.
    inputOrderID->setText(QStringLiteral("E1"));
    comfirmOrderID->click();
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("请输入订单号."));
    QCOMPARE(boxes.at(1).text, QStringLiteral("请选择乘客."));
    // Neither refusal stores anything.
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where OrderID<>''")), 0);
}

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
