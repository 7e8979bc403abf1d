// Playback of the checked rows' recordings through the real player, with recordings made by the
// simulated voice box.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "recordings/RecordingPlayer.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

Q_DECLARE_METATYPE(MsgIcon)

namespace {

// Every call below goes to the one device that the simulated box exposes.
constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
// Expected both in the error dialog and in the failing row's monitor column when a row's recording
// file is absent.
const QString Missing = QStringLiteral("未找到任何录音文件,可能被移走或删除.");

// Event callback for ubox_open; the tests read state from the window, so box events are dropped.
void UBOX_CALL IgnoreEvent(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

// A recording of ms milliseconds of the line, with a key in it, as the box writes them.
bool MakeRecording(const QString& path, int ms)
{
    SimulatedUbox& box = SimulatedUbox::instance();
    // The box is opened only if the window has not opened it already, since recording needs an
    // open device.
    if (!box.isOpen() && ubox_open(IgnoreEvent, 0) != UBOX_SUCCESS)
        return false;
    // A result below 1 from ubox_record_file counts as failure.
    if (ubox_record_file(Handle, path.toUtf8().constData(), 0) < 1)
        return false;
    // The key is sent while recording, so it becomes part of the recorded line.
    ubox_send_dtmf(Handle, "5");
    // Advancing the simulated line clock gives the recording its length without waiting in real
    // time.
    box.advanceLineClock(ms);
    ubox_stop_record(Handle);
    // Success means the stopped recording left a file at the path.
    return QFile::exists(path);
}

QList<bool> Checks(const TfrmMain* window)
{
    QList<bool> checks;
    ListView* rzListView = Control<ListView>(window, "_RzListView");
    // Collects each row's check state in row order, for comparing with the expected lists.
    for (int row = 0; row < rzListView->count(); ++row)
        checks << rzListView->item(row).checked;
    return checks;
}

}

class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSimulatedUbox(); }
    void cleanup()
    {
        // The window is shut down before its folder is removed, then the box is reset so no open
        // recording or handle carries into the next test.
        ShutDown();
        m_folder.reset();
        ResetSimulatedUbox();
    }

    void checkedRowsPlayInTurn();
    void missingRecordingEndsTheSequence();
    void stopDuringTheFirst();
    void fileThatIsNotAudio();
    void nothingChecked();

private:
    // Passengers A, B, C with the order numbers E1, E2, E3, all checked; a recording of ms for each
    // order number listed.
    bool start(const QStringList& recorded, int ms = 300);

    // Owns the folder the window was started on; it is kept until cleanup.
    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

bool TestPlayback::start(const QStringList& recorded, int ms)
{
    m_folder = std::make_unique<TestFolder>();
    m_window = StartWith(*m_folder, {{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("E1"), 2},
                                     {QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("E2"), 2},
                                     {QStringLiteral("C"), QStringLiteral("3"), QStringLiteral("E3"), 2}});
    // If the window fails to start, every test fails at its start call.
    if (!m_window)
        return false;
    for (const QString& order : recorded)
        if (!MakeRecording(RecordPath + order + QStringLiteral(".wav"), ms))
            return false;
    for (int row = 0; row < 3; ++row)
        Control<ListView>(m_window, "_RzListView")->model()->setChecked(row, true);
    // The debug pane is cleared so that the tests see only the lines written during playback.
    Control<QPlainTextEdit>(m_window, "_Debug")->clear();
    return true;
}

void TestPlayback::checkedRowsPlayInTurn()
{
    QVERIFY(start({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}));
    ListView* rzListView = Control<ListView>(m_window, "_RzListView");
    // Row 2 is selected before the click to show that playback moves the selection to the row it
    // plays, the first checked one.
    rzListView->setSelected(2, true);
    QToolButton* playSound = Control<QToolButton>(m_window, "_PlaySound");
    playSound->click();
    QCOMPARE(playSound->text(), QStringLiteral("停止播放"));
    QCOMPARE(rzListView->selectedRows(), QList<int>{0});
    RecordingPlayer* mediaPlayer = Control<RecordingPlayer>(m_window, "_MediaPlayer");
    // The player's tag is 0 at the first row; a stop sets it to -1, as stopDuringTheFirst shows.
    QCOMPARE(Tag(mediaPlayer), 0);
    // Each row is unchecked once its recording has played to its end; the next starts from the timer.
    QTRY_COMPARE_WITH_TIMEOUT(Checks(m_window), (QList<bool>{false, true, true}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Checks(m_window), (QList<bool>{false, false, true}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Checks(m_window), (QList<bool>{false, false, false}), 10000);
    // After the last row the button shows its idle label again, the play timer is stopped and the
    // player is closed.
    QCOMPARE(playSound->text(), QStringLiteral("开始播放"));
    QVERIFY(!Control<QTimer>(m_window, "_TimerPlay")->isActive());
    QCOMPARE(mediaPlayer->mode(), PlayerMode::NotReady);  // closed after the last
    // Each of the three recordings writes one "mpStopped" line when it ends.
    QCOMPARE(Control<QPlainTextEdit>(m_window, "_Debug")->toPlainText().split(QLatin1Char('\n')),
             (QStringList{"mpStopped", "mpStopped", "mpStopped"}));
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestPlayback::missingRecordingEndsTheSequence()
{
    // E2 has no recording, so the second row fails after the first has played.
    QVERIFY(start({QStringLiteral("E1"), QStringLiteral("E3")}));
    QToolButton* playSound = Control<QToolButton>(m_window, "_PlaySound");
    playSound->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_folder->dialogs().messages().size(), 1, 10000);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, Missing);
    QCOMPARE(m_folder->dialogs().messages().at(0).icon, MsgIcon::Error);
    // The first row is unchecked after playing and the failed second row is unchecked too, while
    // the third stays checked.
    QCOMPARE(Checks(m_window), (QList<bool>{false, false, true}));
    QCOMPARE(Control<ListView>(m_window, "_RzListView")->item(1).subItem(PassengerRow::Monitor), Missing);
    QCOMPARE(playSound->text(), QStringLiteral("开始播放"));
    // The third does not play until the next click.
    QTest::qWait(500);
    QCOMPARE(Checks(m_window), (QList<bool>{false, false, true}));
    QCOMPARE(playSound->text(), QStringLiteral("开始播放"));
}

void TestPlayback::stopDuringTheFirst()
{
    // Recordings of 3000 ms keep the first row playing long enough for it to be stopped.
    QVERIFY(start({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}, 3000));
    QToolButton* playSound = Control<QToolButton>(m_window, "_PlaySound");
    playSound->click();
    RecordingPlayer* mediaPlayer = Control<RecordingPlayer>(m_window, "_MediaPlayer");
    QTRY_COMPARE(mediaPlayer->mode(), PlayerMode::Playing);
    // A second click while playing stops playback.
    playSound->click();
    // A stop leaves the same label as nothingChecked, which differs from the label a sequence
    // leaves when it ends or fails.
    QCOMPARE(playSound->text(), QStringLiteral("播放录音"));
    QCOMPARE(Tag(mediaPlayer), -1);
    QTest::qWait(600);
    // A row stopped midway stays checked, and no later row starts.
    QCOMPARE(Checks(m_window), (QList<bool>{true, true, true}));
    QCOMPARE(playSound->text(), QStringLiteral("播放录音"));
    QVERIFY(!Control<QTimer>(m_window, "_TimerPlay")->isActive());
    QCOMPARE(mediaPlayer->mode(), PlayerMode::NotReady);
}

void TestPlayback::fileThatIsNotAudio()
{
    QVERIFY(start({}));
    // The folder is made here because start wrote no recordings.
    QVERIFY(QDir().mkpath(RecordPath));
    QFile notAudio(RecordPath + QStringLiteral("E1.wav"));
    QVERIFY(notAudio.open(QIODevice::WriteOnly));
    // Bytes of 'x' carry no audio header, so the player cannot open the file.
    notAudio.write(QByteArray(4096, 'x'));
    notAudio.close();
    QToolButton* playSound = Control<QToolButton>(m_window, "_PlaySound");
    playSound->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_folder->dialogs().messages().size(), 1, 10000);
    const ScriptedDialogs::Request box = m_folder->dialogs().messages().at(0);
    QCOMPARE(box.icon, MsgIcon::Error);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    // What happened and what to do in Chinese, the backend's own words after it.
    QVERIFY2(box.text.startsWith(QStringLiteral("无法播放录音文件 ") + RecordPath + QStringLiteral("E1.wav\r\n") +
                                 QStringLiteral("文件可能已损坏、为空或不是录音.")),
             qPrintable(box.text));
    // The backend's own message follows on a new line, in parentheses.
    QVERIFY2(box.text.endsWith(QLatin1Char(')')) && box.text.contains(QStringLiteral("\r\n(")), qPrintable(box.text));
    QCOMPARE(playSound->text(), QStringLiteral("开始播放"));
    QTest::qWait(500);
    // A file that cannot be played unchecks no row, and no later row plays or reports.
    QCOMPARE(Checks(m_window), (QList<bool>{true, true, true}));
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
}

void TestPlayback::nothingChecked()
{
    QVERIFY(start({QStringLiteral("E1")}));
    // With every row unchecked, the click warns instead of playing.
    for (int row = 0; row < 3; ++row)
        Control<ListView>(m_window, "_RzListView")->model()->setChecked(row, false);
    QToolButton* playSound = Control<QToolButton>(m_window, "_PlaySound");
    playSound->click();
    // The warning is checked without waiting, so it is raised during the click itself.
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, QStringLiteral("请勾选要播放的项"));
    QCOMPARE(m_folder->dialogs().messages().at(0).icon, MsgIcon::Warning);
    QCOMPARE(playSound->text(), QStringLiteral("播放录音"));
}

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
