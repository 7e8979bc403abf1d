// The practice line as a user meets it in the main window, on the line's own clock: the window says a
// practice is a practice, the monitor follows the call (ringing, each prompt and its end, keys the line
// dropped), the status queries follow it too, a recording ends with the call, a silent voice says why,
// and an order number confirmed after a practice call books nobody.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "common/PracticeTranscript.h"
#include "common/TestFolder.h"
#include "common/VoiceData.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

Q_DECLARE_METATYPE(MsgIcon)

namespace {

SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

}

class TestPracticeWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aPracticeSaysSoWhereTheUserLooks_data();
    void aPracticeSaysSoWhereTheUserLooks();
    void theMonitorFollowsTheCall();
    void aRecordingEndsWithTheCall();
    void aDamagedVoiceLeavesTheLineSilentNotDown();
    void aPracticeOrderBooksNobody();

private:
    // Opens the box through its button and waits for the device.
    bool open();
    // Calls the booking line through its button and lets it ring until it answers.
    void callAndWaitForTheAnswer();
    // Moves the line's clock on until the monitor shows a line that starts with text; false when it does
    // not within a minute of the line's time.
    bool runUntil(const QString& text);

    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

void TestPracticeWindow::init()
{
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
    m_window = StartWith(
        *m_folder, {{QStringLiteral("甲"), QStringLiteral("110105198001010011")},
                    {QStringLiteral("乙"), QStringLiteral("11010519800101002X"), QStringLiteral("E100000001"), 1}});
    QVERIFY(m_window);
    // The fixture's box answers nobody; these tests practise on the line the program calls.
    box().setPracticeLine(true);
}

void TestPracticeWindow::cleanup()
{
    ShutDown();
    m_folder.reset();
    ResetSimulatedUbox();
}

bool TestPracticeWindow::open()
{
    Control<QToolButton>(m_window, "_Connect")->click();
    return UboxOpened && QTest::qWaitFor([] { return UboxHandle == SimulatedUbox::DeviceHandle; });
}

void TestPracticeWindow::callAndWaitForTheAnswer()
{
    Control<QToolButton>(m_window, "_CALLNUMBER")->click();
    QVERIFY(runUntil(QStringLiteral("线路: 对方接听")));
}

bool TestPracticeWindow::runUntil(const QString& text)
{
    // The transcript is written as the clock moves, the monitor once the box's events have reached the
    // window: the clock stops at the step where the line did it, then the window is waited for.
    const auto count = [&text](const QStringList& lines) {
        return lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(text))).size();
    };
    const qsizetype shown = count(MonitorMessages(m_window));
    const qsizetype written = count(PracticeTranscriptTexts());
    for (int ms = 0; count(PracticeTranscriptTexts()) == written; ms += 100) {
        if (ms >= 60000)
            return false;
        box().advanceLineClock(100);
    }
    return QTest::qWaitFor([&] { return count(MonitorMessages(m_window)) > shown; });
}

void TestPracticeWindow::aPracticeSaysSoWhereTheUserLooks_data()
{
    QTest::addColumn<bool>("practice");
    QTest::newRow("the simulated box") << true;
    QTest::newRow("a box on a telephone line") << false;
}

void TestPracticeWindow::aPracticeSaysSoWhereTheUserLooks()
{
    QFETCH(bool, practice);
    box().setPracticeLine(practice);
    Control<QToolButton>(m_window, "RzToolButton5")->click();
    QVERIFY(open());
    const ScriptedDialogs::Request shown = m_folder->dialogs().messages().value(0);
    QCOMPARE(shown.icon, MsgIcon::Information);
    if (!practice) {
        QCOMPARE(shown.text, QStringLiteral("成功打开语音盒通讯."));
        QCOMPARE(Control<QLabel>(m_window, "_StatusTips")->text(), QString());
        QCOMPARE(MonitorMessages(m_window), QStringList());
        return;
    }
    QCOMPARE(shown.text, PracticeOpenMessage({}));
    QVERIFY(shown.text.startsWith(QStringLiteral("成功打开语音盒通讯.\r\n模拟语音盒(练习线路)")));
    QCOMPARE(Control<QLabel>(m_window, "_StatusTips")->text(), QStringLiteral("模拟语音盒(练习线路)"));
    QVERIFY(MonitorMessages(m_window).value(0).contains(QStringLiteral("模拟语音盒(练习线路)")));
    Control<QToolButton>(m_window, "_Connect")->click();
    QCOMPARE(Control<QLabel>(m_window, "_StatusTips")->text(), QString());
}

void TestPracticeWindow::theMonitorFollowsTheCall()
{
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PracticeLine/Script"), QStringLiteral("strict"));
    }
    QVERIFY(open());
    Control<QToolButton>(m_window, "RzToolButton5")->click();
    Control<QToolButton>(m_window, "_CALLNUMBER")->click();
    QVERIFY(runUntil(QStringLiteral("线路: 对方振铃")));
    m_window->MenuItem(QStringLiteral("N31"))->trigger();
    // A key pressed while the line rings, which waits for the answer, and one while the strict line
    // speaks: both fall into the greeting.
    m_window->DialKeys.at(0)->click();
    QVERIFY(runUntil(QStringLiteral("线路: 您好")));
    m_window->MenuItem(QStringLiteral("N31"))->trigger();
    m_window->DialKeys.at(1)->click();
    QVERIFY(runUntil(QStringLiteral("线路: 等待按键")));
    m_window->DialKeys.at(0)->click();
    QVERIFY(runUntil(QStringLiteral("线路: 请输入乘车人数")));

    QStringList heard = MonitorMessages(m_window).filter(QRegularExpression(QStringLiteral("^线路: ")));
    QCOMPARE(heard, (QStringList{"线路: 对方振铃", "线路: 对方接听", "线路: 您好,欢迎致电铁路客户服务中心,订票请按1",
                                 "线路: 按键 12 被忽略(提示音期间按下)", "线路: 等待按键", "线路: 收到 1",
                                 "线路: 请输入乘车人数"}));
    // The status query follows the call: ringing, then in a call.
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.value(1).text, QStringLiteral("语音盒当前线路状态为:2"));
    QCOMPARE(boxes.value(2).text, QStringLiteral("语音盒当前线路状态为:3"));
}

void TestPracticeWindow::aRecordingEndsWithTheCall()
{
    QVERIFY(open());
    callAndWaitForTheAnswer();
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("通话.wav"));
    m_folder->dialogs().queueFileName(first);
    QToolButton* recordVoice = Control<QToolButton>(m_window, "_RecordVoice");
    recordVoice->click();
    QCOMPARE(recordVoice->text(), QStringLiteral("停止"));
    // Three wrong answers: the line says goodbye and hangs up.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(runUntil(QStringLiteral("线路: 等待按键")));
        Control<QToolButton>(m_window, "RzToolButton5")->click();
        m_window->DialKeys.at(8)->click();
    }
    QVERIFY(runUntil(QStringLiteral("线路: 输入错误次数过多,再见")));
    box().advanceLineClock(10000);
    QTRY_COMPARE(recordVoice->text(), QStringLiteral("录音"));
    QCOMPARE(Tag(recordVoice), 0);
    QVERIFY(!box().isRecording());
    // The file holds the goodbye to its end and nothing after it.
    const Wav heard = ReadWav(first);
    const qint64 ms = qint64(heard.samples.size()) / LineSamplesPerMs;
    QVERIFY(RmsLevel(heard.samples, ms - 1000, ms) > 100);
    box().advanceLineClock(2000);
    QCOMPARE(qint64(ReadWav(first).samples.size()), qint64(heard.samples.size()));

    // The box is free: the next recording starts.
    const QString second = dir.filePath(QStringLiteral("第二段.wav"));
    m_folder->dialogs().queueFileName(second);
    recordVoice->click();
    QCOMPARE(recordVoice->text(), QStringLiteral("停止"));
    QVERIFY(box().isRecording());
    for (const ScriptedDialogs::Request& shown : m_folder->dialogs().messages())
        QVERIFY2(shown.icon != MsgIcon::Error, qPrintable(shown.text));
}

void TestPracticeWindow::aDamagedVoiceLeavesTheLineSilentNotDown()
{
    QTemporaryDir data;
    QVERIFY(MakeVoiceData(data.path(), QStringLiteral("cut phondata")));
    const ScopedVariable path("ESPEAK_DATA_PATH", QFile::encodeName(data.path()));
    QVERIFY(open());
    // The open box warns that the line will be silent, and why.
    const ScriptedDialogs::Request shown = m_folder->dialogs().messages().value(0);
    QCOMPARE(shown.icon, MsgIcon::Warning);
    QVERIFY2(shown.text.contains(QStringLiteral("练习线路将没有声音: ")), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QStringLiteral("异常终止")), qPrintable(shown.text));
    QVERIFY(MonitorMessages(m_window).value(0).contains(QStringLiteral("练习线路将没有声音")));

    // The line answers, without a voice, and the program goes on.
    const QString recording = m_folder->filePath(QStringLiteral("silent.wav"));
    m_folder->dialogs().queueFileName(recording);
    QToolButton* recordVoice = Control<QToolButton>(m_window, "_RecordVoice");
    recordVoice->click();
    callAndWaitForTheAnswer();
    QVERIFY(runUntil(QStringLiteral("线路: 等待按键")));
    const QStringList heard = MonitorMessages(m_window).filter(QRegularExpression(QStringLiteral("^线路: ")));
    QVERIFY2(heard.filter(QStringLiteral("线路: 练习线路没有声音: ")).size() == 1, qPrintable(heard.join(u'\n')));
    recordVoice->click();
    const Wav wav = ReadWav(recording);
    const qint64 ms = qint64(wav.samples.size()) / LineSamplesPerMs;
    QVERIFY(ms > 8000);
    QVERIFY(RmsLevel(wav.samples, ms - 2000, ms) < 1);  // the greeting's time, in silence
}

void TestPracticeWindow::aPracticeOrderBooksNobody()
{
    const QStringList before = StoredPassengers();
    QVERIFY(open());
    callAndWaitForTheAnswer();
    // The call is recorded as the batch records it, and the line hangs up.
    QCOMPARE(ubox_record_file(UboxHandle, RecordTmpFile.toUtf8().constData(), 0), 1);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(runUntil(QStringLiteral("线路: 等待按键")));
        Control<QToolButton>(m_window, "RzToolButton5")->click();
        m_window->DialKeys.at(8)->click();
    }
    box().advanceLineClock(20000);
    QTRY_VERIFY(!box().isOffHook());

    m_window->N14Click();  // every row checked
    m_folder->dialogs().clear();
    QLineEdit* inputOrderID = Control<QLineEdit>(m_window, "_InputOrderID");
    inputOrderID->setText(QStringLiteral("K123456789"));
    Control<QToolButton>(m_window, "_ComfirmOrderID")->click();

    // Nobody is booked, in the database or the list, and the user is told why.
    QCOMPARE(StoredPassengers(), before);
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    QCOMPARE(ListTexts(rzListView, -1), (QStringList{"未处理", "挂起"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Order), (QStringList{"", "E100000001"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Monitor),
             (QStringList{"练习订单 K123456789,未订票", "练习订单 K123456789,未订票"}));
    const QList<ScriptedDialogs::Request> shown = m_folder->dialogs().messages();
    QCOMPARE(shown.size(), 1);  // no question about replacing an order number either
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("这是练习线路报出的订单号 K123456789: 没有订票")),
             qPrintable(shown.at(0).text));
    // The call's recording is kept with the practice calls, not among the group's bookings.
    const QString kept = PracticeLine::TranscriptFolder() + QStringLiteral("K123456789.wav");
    QVERIFY(shown.at(0).text.contains(QDir::toNativeSeparators(kept)));
    QVERIFY(ReadWav(kept).samples.size() > 0);
    QVERIFY(!QFile::exists(RecordTmpFile));
    QVERIFY(!QFile::exists(RecordPath + QStringLiteral("K123456789.wav")));
    QVERIFY(inputOrderID->text().isEmpty());
}

QTEST_MAIN(TestPracticeWindow)
#include "tst_practicewindow.moc"
