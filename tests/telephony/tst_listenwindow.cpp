// Listening to the line in the main window: keys given while the number rings reach the line once it
// answers, a wait written {?s} ends when the line has finished its prompt, keys pressed while it speaks
// are marked, a batch that listens books on a line that drops type-ahead, and a box that cannot hear the
// line falls back to fixed waits.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/PracticeBooking.h"
#include "common/PracticeTranscript.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/SimulatedUbox.h"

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
    QCOMPARE(m_window->RzListView_->count(), 2);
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
    m_window->Connect_->click();
    QTRY_COMPARE(UboxHandle, SimulatedUbox::DeviceHandle);
    m_window->CALLNUMBER_->click();
    box().advanceLineClockPastTones();
    box().advanceLineClock(500);
    QTRY_VERIFY(LineMessages(m_window).contains(QStringLiteral("线路: 对方振铃")));

    m_window->chkKeyPlaying->setChecked(true);
    m_window->DialKeys.at(0)->click();
    m_window->CustomerCountTxt_->setValue(2);
    m_window->TB0_->click();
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
    QCOMPARE(m_window->LineActivity_->text(), QStringLiteral("线路: 安静"));
    m_window->CALLNUMBER_->click();
    // A key pressed while the greeting is heard is marked; the strict line drops it.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->LineActivity_->text() == QStringLiteral("线路: 说话"), 10000);
    m_window->DialKeys.at(1)->click();
    QVERIFY(MonitorMessages(m_window).contains(QStringLiteral("按键 2 (提示音期间)")));

    // The run waits until the greeting is over, then answers it.
    m_window->ShowDigit_->setPlainText(QStringLiteral("{?12}1"));
    m_window->Playing_->click();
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
    m_window->Connect_->click();
    QTRY_COMPARE(UboxHandle, SimulatedUbox::DeviceHandle);
    QCOMPARE(m_window->LineActivity_->text(), QStringLiteral("线路: 听不到"));

    box().startListening();
    m_window->ShowDigit_->setPlainText(QStringLiteral("{?0.3}1"));
    m_window->Playing_->click();
    const QStringList run = MonitorMessages(m_window);
    const qsizetype waited = run.indexOf(QStringLiteral("听不到线路,等待:0.3s"));
    QVERIFY(waited >= 0);
    QCOMPARE(run.value(waited + 1), QStringLiteral("拨号:1"));
    QTRY_VERIFY(!box().isSounding());
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 1);

    // The batch keeps the fixed ticks, and says why.
    m_window->RzListView_->model()->setChecked(0, true);
    m_window->RzToolButton4->click();
    QVERIFY(MonitorMessages(m_window).contains(QStringLiteral("批量拨号: 听不到线路,按固定时间拨号")));
    m_window->TimerTimer_();
    QVERIFY(m_window->RzListView_->item(0).subItem(PassengerRow::Monitor).endsWith(QStringLiteral("] 等待拨1(4s):1")));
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
    const QStringList cards = ListTexts(m_window->RzListView_, PassengerRow::Card);
    QCOMPARE(outcome.cards.size(), 2);
    QCOMPARE(outcome.bookedAsMeant(cards), 2);
    QVERIFY(!outcome.orderNumber.isEmpty());
    QCOMPARE(PracticeTranscriptTexts().filter(QStringLiteral("被忽略")), QStringList());
    // The rows and the monitor showed which pacing ran.
    QVERIFY(!MonitorMessages(m_window)
                 .filter(QRegularExpression(QStringLiteral("^等待拨1\\(4s\\):\\d+ \\(听线路\\)$")))
                 .isEmpty());
    QCOMPARE(m_window->RzListView_->item(1).subItem(PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));

    // The user confirms the order number the line announced.
    m_window->InputOrderID_->setText(outcome.orderNumber);
    m_window->ComfirmOrderID_->click();
    QVERIFY(m_folder->dialogs().messages().last().text.contains(outcome.orderNumber));
}

QTEST_MAIN(TestListenWindow)
#include "tst_listenwindow.moc"
