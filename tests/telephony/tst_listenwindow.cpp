// Listening to the line in the main window: keys given while the number rings reach the line once it
// answers, a wait written {?s} ends when the line has finished its prompt, keys pressed while it speaks
// are marked, a batch that listens books on a line that drops type-ahead, and a box that cannot hear the
// line falls back to fixed waits.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/PracticeBooking.h"
#include "common/PracticeTranscript.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

void SetSetting(const QString& key, const QString& value)
{
    QSettings settings(Settings::FilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

QStringList LineMessages(const TfrmMain* main)
{
    return MonitorMessages(main).filter(QRegularExpression(QStringLiteral("^线路: ")));
}

}

class TestListenWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tripKeysPressedWhileTheLineRingsReachItAfterTheAnswer();
    void aWaitForTheLineEndsWhenItHasFinished();
    void withoutTheLinesAudioWaitsAreFixed();
    void aListeningBatchBooksOnTheStrictLine();

private:
    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

void TestListenWindow::init()
{
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
    m_window = m_folder->startMainWindow();
    QVERIFY(m_window);
    AddRoadTrip(*m_folder, m_window);
    QCOMPARE(Control<ListView>(m_window, "_RzListView")->count(), 2);
}

void TestListenWindow::cleanup()
{
    ShutDown();
    m_folder.reset();
    ResetSimulatedUbox();
}

void TestListenWindow::tripKeysPressedWhileTheLineRingsReachItAfterTheAnswer()
{
    // The line's clock moves only as the test moves it.
    box().setPracticeLine(true);
    Control<QToolButton>(m_window, "_Connect")->click();
    QTRY_COMPARE(UboxHandle, SimulatedUbox::DeviceHandle);
    Control<QToolButton>(m_window, "_CALLNUMBER")->click();
    box().advanceLineClockPastTones();
    box().advanceLineClock(500);
    QTRY_VERIFY(LineMessages(m_window).contains(QStringLiteral("线路: 对方振铃")));

    Control<QCheckBox>(m_window, "chkKeyPlaying")->setChecked(true);
    m_window->DialKeys.at(0)->click();
    Control<QSpinBox>(m_window, "_CustomerCountTxt")->setValue(2);
    Control<QToolButton>(m_window, "_TB0")->click();
    QCOMPARE(MonitorMessages(m_window).count(QStringLiteral("等待接通…")), 2);

    // The answer sends them; the line takes them as its first two answers.
    for (int ms = 0; ms < 40000 && PracticeTranscriptTexts().filter(QStringLiteral("线路: 收到")).size() < 2; ms += 100)
        box().advanceLineClock(100);
    QTRY_VERIFY(MonitorMessages(m_window).contains(QStringLiteral("已接通,发出等待的按键:12")));
    const QStringList lines = PracticeTranscriptTexts();
    QCOMPARE(lines.filter(QStringLiteral("线路: 收到")), (QStringList{"线路: 收到 1", "线路: 收到 2"}));
    QCOMPARE(lines.filter(QStringLiteral("被忽略")), QStringList());
}

void TestListenWindow::aWaitForTheLineEndsWhenItHasFinished()
{
    SetSetting(QStringLiteral("PracticeLine/Script"), QStringLiteral("strict"));
    QVERIFY(OpenPracticeBox(m_window, 4));
    QLabel* lineActivity = Control<QLabel>(m_window, "LineActivity");
    QCOMPARE(lineActivity->text(), QStringLiteral("线路: 安静"));
    Control<QToolButton>(m_window, "_CALLNUMBER")->click();
    // A key pressed while the greeting is heard is marked; the strict line drops it.
    QTRY_VERIFY_WITH_TIMEOUT(lineActivity->text() == QStringLiteral("线路: 说话"), 10000);
    m_window->DialKeys.at(1)->click();
    QVERIFY(MonitorMessages(m_window).contains(QStringLiteral("按键 2 (提示音期间)")));

    // The run waits until the greeting is over, then answers it.
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("{?12}1"));
    Control<QToolButton>(m_window, "_Playing")->click();
    // The run's own lines, without the far end's.
    QStringList run = MonitorMessages(m_window);
    run.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("线路: ")); });
    const qsizetype waited = run.indexOf(QStringLiteral("等待线路静音:最多12s"));
    QVERIFY(waited >= 0);
    QCOMPARE(run.value(waited + 1), QStringLiteral("线路已静音"));
    QCOMPARE(run.value(waited + 2), QStringLiteral("拨号:1"));
    QVERIFY(!run.contains(QStringLiteral("按键 1 (提示音期间)")));
    QTRY_VERIFY(PracticeTranscriptTexts().contains(QStringLiteral("线路: 收到 1")));
    QCOMPARE(PracticeTranscriptTexts().filter(QStringLiteral("被忽略")),
             QStringList{QStringLiteral("线路: 按键 2 被忽略(提示音期间按下)")});
}

void TestListenWindow::withoutTheLinesAudioWaitsAreFixed()
{
    SetSetting(QStringLiteral("Batch/Pacing"), QStringLiteral("listen"));
    // A box on a telephone line that cannot hear it, on the wall clock.
    box().setOffersFarEndAudio(false);
    box().setManualClock(false);
    Control<QToolButton>(m_window, "_Connect")->click();
    QTRY_COMPARE(UboxHandle, SimulatedUbox::DeviceHandle);
    QCOMPARE(Control<QLabel>(m_window, "LineActivity")->text(), QStringLiteral("线路: 听不到"));

    box().startListening();
    Control<QPlainTextEdit>(m_window, "_ShowDigit")->setPlainText(QStringLiteral("{?0.3}1"));
    Control<QToolButton>(m_window, "_Playing")->click();
    const QStringList run = MonitorMessages(m_window);
    const qsizetype waited = run.indexOf(QStringLiteral("听不到线路,等待:0.3s"));
    QVERIFY(waited >= 0);
    QCOMPARE(run.value(waited + 1), QStringLiteral("拨号:1"));
    QTRY_VERIFY(!box().isSounding());
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);

    // The batch keeps the fixed ticks, and says why.
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    rzListView->model()->setChecked(0, true);
    Control<QToolButton>(m_window, "RzToolButton4")->click();
    QVERIFY(MonitorMessages(m_window).contains(QStringLiteral("批量拨号: 听不到线路,按固定时间拨号")));
    m_window->TimerTimer_();
    QVERIFY(rzListView->item(0).subItem(PassengerRow::Monitor).endsWith(QStringLiteral("] 等待拨1(4s):1")));
}

void TestListenWindow::aListeningBatchBooksOnTheStrictLine()
{
    SetSetting(QStringLiteral("PracticeLine/Script"), QStringLiteral("strict"));
    SetSetting(QStringLiteral("Batch/Pacing"), QStringLiteral("listen"));
    QVERIFY(OpenPracticeBox(m_window, 4));
    QVERIFY(KeyInTripAndStartBatch(m_window, 2, 4));
    QVERIFY(MonitorMessages(m_window).contains(QStringLiteral("批量拨号: 听线路,每步在线路静下来后拨号")));
    QTRY_VERIFY_WITH_TIMEOUT(ReadPracticeOutcome().hungUpMs >= 0, 60000);

    // Each card once and in its place, the order number announced: the line booked both.
    const PracticeOutcome outcome = ReadPracticeOutcome();
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    const QStringList cards = ListTexts(rzListView, PassengerRow::Card);
    QCOMPARE(outcome.cards.size(), 2);
    QCOMPARE(outcome.bookedAsMeant(cards), 2);
    QVERIFY(!outcome.orderNumber.isEmpty());
    QCOMPARE(PracticeTranscriptTexts().filter(QStringLiteral("被忽略")), QStringList());
    // The rows and the monitor showed which pacing ran.
    QVERIFY(!MonitorMessages(m_window)
                 .filter(QRegularExpression(QStringLiteral("^等待拨1\\(4s\\):\\d+ \\(听线路\\)$")))
                 .isEmpty());
    QCOMPARE(rzListView->item(1).subItem(PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));

    // The user confirms the order number the line announced.
    Control<QLineEdit>(m_window, "_InputOrderID")->setText(outcome.orderNumber);
    Control<QToolButton>(m_window, "_ComfirmOrderID")->click();
    QVERIFY(m_folder->dialogs().messages().last().text.contains(outcome.orderNumber));
}

QTEST_MAIN(TestListenWindow)
#include "tst_listenwindow.moc"
