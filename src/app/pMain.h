#pragma once

#include "data/SqlQuery.h"
#include "platform/Dialogs.h"
#include "platform/ListView.h"
#include "telephony/Dialer.h"

#include <QChar>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class LineHearing;
class LineSoundPlayer;
struct BatchTick;
class RecordingPlayer;
class VoiceBoxLink;

// The main window: every command of the program is one of its handlers or a dialog it opens.
// The handlers are defined in the …Commands.cpp files beside this one, one per concern; each reads the
// controls, calls the logic beside it and shows the result.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start, show, close (app/pMain.cpp).
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void X1Click(QObject* Sender = nullptr);

    // Tools, help and about (app/ToolsHelpCommands.cpp).
    void C1Click(QObject* Sender = nullptr);
    void SQLCE1Click(QObject* Sender = nullptr);
    void N8Click(QObject* Sender = nullptr);
    void N4Click(QObject* Sender = nullptr);
    void K1Click(QObject* Sender = nullptr);
    void N5Click(QObject* Sender = nullptr);
    void U1Click(QObject* Sender = nullptr);
    void A1Click(QObject* Sender = nullptr);

    // Group selector and passenger list (app/PassengerListCommands.cpp).
    void GetGroupList();
    void RefreshData(const QString& keyword);
    void GrouplistChange_(QObject* Sender = nullptr);
    void StatusChange_(QObject* Sender = nullptr);
    void SourceSearchClick_(QObject* Sender = nullptr);
    void KeywordKeyPress_(QObject* Sender, QChar& Key);
    void R2Click(QObject* Sender = nullptr);
    void RzListViewAdvancedCustomDrawItem_(int row, bool checked, ListRowColors& colors) const;
    QColor SetFillColor(int index) const;
    void SetColor();

    // Groups (app/GroupCommands.cpp).
    void AccountAdminClick_(QObject* Sender = nullptr);

    // Passenger import (app/PassengerImportCommands.cpp).
    void ImportDetailClick_(QObject* Sender = nullptr);

    // Passenger editing, status and deletion (app/PassengerEditCommands.cpp).
    void N23Click(QObject* Sender = nullptr);
    void N24Click(QObject* Sender = nullptr);
    void N25Click(QObject* Sender = nullptr);
    void N26Click(QObject* Sender = nullptr);
    void NSetStatus0Click(QObject* Sender = nullptr);
    void SetStatus(int status);
    void N2Click(QObject* Sender = nullptr);

    // Check marks, selection and export (app/CheckMarkCommands.cpp, app/PassengerExportCommands.cpp).
    void N13Click(QObject* Sender = nullptr);
    void N14Click(QObject* Sender = nullptr);
    void N15Click(QObject* Sender = nullptr);
    void N17Click(QObject* Sender = nullptr);
    void N18Click(QObject* Sender = nullptr);
    void chkSelectClick(QObject* Sender = nullptr);
    void N20Click(QObject* Sender = nullptr);

    // Voice box connection and events (app/VoiceBoxCommands.cpp).
    void ConnectClick_(QObject* Sender = nullptr);
    QString ConvertToMsgText(int code) const;
    void N30Click(QObject* Sender = nullptr);
    void N31Click(QObject* Sender = nullptr);

    // Dial strings and manual dialing (app/DialingCommands.cpp).
    void CallNumber(const QString& digits, int nextStep);
    void PlayingClick_(QObject* Sender = nullptr);
    void RzToolButton1Click(QObject* Sender = nullptr);
    void RzToolButton3Click(QObject* Sender = nullptr);
    void Num1Click_(QObject* Sender = nullptr);
    // Appends "[hh:mm:ss] " + message to the monitor box, shows its last line and returns the line.
    QString MonitorMessage(const QString& message);
    void Dial_Single(int key);
    void RzToolButton2Click(QObject* Sender = nullptr);
    void RzToolButton5Click(QObject* Sender = nullptr);

    // Booking-line call and trip keys (app/TripKeyCommands.cpp).
    void CALLNUMBERClick_(QObject* Sender = nullptr);
    void CodeIDButtonClick_(QObject* Sender = nullptr);
    void CodeIDDblClick_(QObject* Sender = nullptr);
    void CodeIDExit_(QObject* Sender = nullptr);
    void TB0Click_(QObject* Sender = nullptr);
    void TB1Click_(QObject* Sender = nullptr);
    void TB2Click_(QObject* Sender = nullptr);
    void RzToolButton29Click(QObject* Sender = nullptr);
    void RzToolButton30Click(QObject* Sender = nullptr);
    void RzListViewDblClick_(QObject* Sender = nullptr);

    // Batch dialing and order confirmation (app/BatchDialingCommands.cpp).
    void RzToolButton4Click(QObject* Sender = nullptr);
    void TimerTimer_(QObject* Sender = nullptr);
    void InputOrderIDKeyPress_(QObject* Sender, QChar& Key);
    void ComfirmOrderIDClick_(QObject* Sender = nullptr);
    // The next pending passenger (a checked row without monitor text) becomes the current one:
    // BatchRowIndex takes its row, which is selected (other selections stay); returns its ID-card number
    // without blanks at either end. Empty, with BatchRowIndex -1, when none is pending.
    QString GetCardID();

    // Recordings (app/RecordingCommands.cpp).
    void RecordVoiceClick_(QObject* Sender = nullptr);
    void PlaySoundClick_(QObject* Sender = nullptr);
    void MediaPlayerNotify_(QObject* Sender = nullptr);
    void TimerPlayTimer_(QObject* Sender = nullptr);
    // The first checked row in list order, which is also selected; -1 when no row is checked.
    int GetCheckItemIndex();
    void PlaySingle_(const QString& fileName);

    // The recording folder follows the selected group and the passenger list reloads: after the group
    // selector was filled or changed (app/PassengerListCommands.cpp).
    void FollowSelectedGroup();

    // Appends a line to the debug memo (app/pMain.cpp).
    void AppendDebug(const QString& line);

    // What code beside the window still reaches as members: the list and the area-code row (helpers
    // of the handler files), the dial pad's keys in order, the file dialogs' options and the query that
    // tests look at. Every other control is private below; tests find controls by their names.
    ListView* RzListView_ = nullptr;
    QLineEdit* CodeID_ = nullptr;
    QLineEdit* Tagname_ = nullptr;
    QToolButton* CALLNUMBER_ = nullptr;
    QList<QToolButton*> DialKeys;  // row by row: _Num1, RzBmpButton1 .. RzBmpButton11
    FileDialogOptions OpenDialog_;
    FileDialogOptions SaveDialog_;
    FileDialogOptions SaveDialogVoice_;
    SqlQuery MSQueryTmp;

    // The action of a menu item by its name (objectName), null when there is none (app/pMain.cpp).
    QAction* MenuItem(const QString& name) const;

protected:
    // Qt's events (app/pMain.cpp).
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The about box (app/pAbout.h), made on first use and kept for the rest of the run.
    class TfrmAbout* frmAbout = nullptr;

    // Controls, by the names the handlers use, and parts that only the window's own code touches.
    QToolBar* ObjectToolbar_ = nullptr;
    QToolButton* AccountAdmin_ = nullptr;
    QToolButton* ImportDetail_ = nullptr;
    QComboBox* Grouplist_ = nullptr;
    QComboBox* TrainNumber_ = nullptr;
    QComboBox* nDate_ = nullptr;
    QComboBox* nFromStation_ = nullptr;
    QComboBox* nToStation_ = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelObject_ = nullptr;
    QCheckBox* chkSelect = nullptr;
    QComboBox* Status_ = nullptr;
    QToolButton* PlaySound_ = nullptr;
    RecordingPlayer* MediaPlayer_ = nullptr;  // made on first use; its tag is the play index
    QLineEdit* Keyword_ = nullptr;
    QPushButton* SourceSearch_ = nullptr;
    QLabel* PanelDetail_ = nullptr;
    QPlainTextEdit* Debug_ = nullptr;
    QFrame* ProcessPanel_ = nullptr;  // a ProgressPanel
    QLabel* lblCaption_ = nullptr;
    QWidget* PanelRight_ = nullptr;
    QToolButton* Connect_ = nullptr;
    QToolButton* Tool_ = nullptr;
    QToolButton* RecordVoice_ = nullptr;
    QWidget* PanelDiag_ = nullptr;
    QAction* CodeIDButton_ = nullptr;
    QLineEdit* Title_ = nullptr;
    QToolButton* RzToolButton1 = nullptr;
    QToolButton* RzToolButton3 = nullptr;
    QPlainTextEdit* ShowDigit_ = nullptr;
    QToolButton* Playing_ = nullptr;
    QSpinBox* CustomerCountTxt_ = nullptr;
    QToolButton* TB0_ = nullptr;
    QToolButton* TB1_ = nullptr;
    QToolButton* TB2_ = nullptr;
    QToolButton* RzToolButton29 = nullptr;
    QToolButton* RzToolButton30 = nullptr;
    QToolButton* RzToolButton4 = nullptr;
    QCheckBox* chkKeyPlaying = nullptr;
    QCheckBox* chkRecord_ = nullptr;
    QLineEdit* InputOrderID_ = nullptr;
    QToolButton* ComfirmOrderID_ = nullptr;
    QWidget* PanleVDiag_ = nullptr;
    QGroupBox* MonitorBox_ = nullptr;
    QToolButton* RzToolButton5 = nullptr;
    QLabel* LineActivity_ = nullptr;  // whether the line speaks, beside the monitor
    QPlainTextEdit* Monitor_ = nullptr;
    QToolButton* RzToolButton2 = nullptr;
    QLineEdit* VShowDigit_ = nullptr;
    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* VersionStatus_ = nullptr;
    QLabel* StatusTips_ = nullptr;
    QLabel* Status_TBATips_ = nullptr;
    QLabel* Status_TBATips_Detail_ = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* PopupMenu_ = nullptr;
    QMenu* PopupMenuTool = nullptr;
    QTimer* Timer_ = nullptr;
    QTimer* TimerPlay_ = nullptr;
    SqlQuery MSQueryData;
    QList<QIcon> ImageList16;
    QList<QIcon> ImageList24;

    // Layout (app/MainLayout.cpp, app/MainLayoutRight.cpp, app/MainMenus.cpp).
    void BuildLayout();
    QToolBar* BuildTripToolbar();
    QWidget* BuildPassengerArea();
    QWidget* BuildRightPanel();
    QWidget* BuildQuickDial();
    QWidget* BuildMonitorAndPad();
    void BuildStatusBar();
    void BuildMenus();
    void ConnectHandlers();
    void PlaceProcessPanel();

    // A trip key (app/TripKeyCommands.cpp): loads its dial string under the pressed key's caption
    // and, with "按键即拨", dials it.
    void LoadTripKey(QObject* sender, QToolButton* key, const QString& digits);
    // A known area code that the typed text names and no row of the area-code table holds: offered to
    // be added and taken. True when the user took it.
    bool TakeKnownAreaCode(class AreaCodeRow& row, const struct KnownAreaCode& known);

    // The voice box (app/VoiceBoxCommands.cpp): the open sequence with its debug lines and boxes,
    // the open-on-demand question, the looks of the connect and record buttons.
    void ConnectVoiceBoxEvents();
    void OpenVoiceBox();
    void AskToOpenVoiceBox();
    // The line is gone for good (the SIP line's stack ended): besides, the box is closed as the close
    // command would close it, and a box says why.
    void BoxLineClosed(const QString& reason);
    void SetConnectLook(bool open);
    void SetRecordVoiceLook(bool recording);
    // The line's call ended (the far end hung up, or the box closes): a running recording ends with it.
    void LineEndedRecording();

    // The practice line (app/PracticeCommands.cpp): what the window shows while the simulated box
    // is open, the far end's events in the monitor, and the confirmation after a practice call, which
    // changes no passenger. ConfirmPracticeOrder is false when the call to confirm was no practice.
    void ShowPracticeBox(bool open, const QString& silentBecause = {});
    void FollowPracticeCalls();
    bool ConfirmPracticeOrder(const QString& orderId);

    // Dialing (app/DialingCommands.cpp).
    friend class QuickDialWindowHost;
    // Loads a dial string into the quick-dial window under a title, in the given alignment and size.
    void LoadDialString(const QString& title, const QString& text, Qt::Alignment alignment, int pointSize);
    void EndQuickDialRun();
    // Waits, the window live, until the given send has sounded on the line, the window closes or ms
    // have passed.
    void WaitForKeysOnLine(std::uint64_t send, int ms);
    // Event 28: the oldest send still sounding has ended (app/BatchDialingCommands.cpp).
    void KeysSounded();
    // Batch dialing (app/BatchDialingCommands.cpp). PassengerFinished: what a successful send of a
    // passenger's closing key leads to. The batch lock keeps the list's rows where they are while it runs.
    // AwaitBatchKeys: the next step's ticks start once the send has sounded; StopBatch ends a batch
    // and says why in the row and the monitor; a failed send says so in a box too.
    void PassengerFinished(std::uint64_t send, const QString& digits);
    // Whether passengers are booked under the order number.
    bool OrderStored(const QString& orderId);
    void SetBatchRowText(const QString& text);
    void StartBatchTimer();
    void AwaitBatchKeys(std::uint64_t send, const QString& digits);
    void EndBatch();
    void StopBatch(const QString& reason);
    void BatchSendFailed(int result);
    // The line is gone (the box closed, the device or the SIP line lost): a running batch stops at once
    // with batchText in its row and the monitor, a quick-dial run dials nothing more, and no wait
    // holds on for keys that will never sound.
    void LineWentAway(const QString& batchText);
    void BatchLineEvent(int eventCode);
    // The line ended its call under a quick-dial run (app/VoiceBoxCommands.cpp).
    void LineEndedQuickDial();
    void SetBatchLock(bool running);
    // One step's keys are due: the row and the monitor say so, and they go.
    void SendBatchStep(const BatchTick& step);

    // Listening to the line (app/ListeningCommands.cpp): the far end's audio of the open box is
    // heard while it is open, the mark beside the monitor follows it, keys given while the line rings or
    // speaks are told in the monitor, and a listening batch sends a due step once the line is quiet.
    void FollowLineHearing();
    void HearLine(bool open);
    void LineHeard();
    void ShowLineActivity();
    // The line is speaking, or has not been quiet for Line/QuietMs yet.
    bool LineSpeaksNow() const;
    bool LineQuietSinceKeys() const;
    // What CallNumber tells of keys that went out: held for the answer, or sent while the line spoke.
    void TellKeysSent(const QString& digits);
    // Keys have sounded: waits that follow the line count from here.
    void KeysEndedOnLine();
    void BatchListensFromHere();
    LineHearing* m_hearing = nullptr;
    LineSoundPlayer* m_lineSound = nullptr;  // plays the open box's line while it sounds
    bool m_lineOpen = false;                 // the box is open: the line is heard, or it cannot be
    std::int64_t m_keysEndMs = 0;            // the line's time when the keys sent last had sounded
    int m_quietMs = 0;
    QString m_heldKeys;               // given while the number called rang, sent when it answers
    bool m_batchListens = false;      // the running batch follows the line
    bool m_batchAwaitsQuiet = false;  // its step is due once the line is quiet
    int m_batchCeilingTicks = 0;

    // The confirmed call's recording (app/RecordingCommands.cpp): stops it and names it after the
    // order number; the rows of that order and a box tell what went wrong with it.
    void KeepConfirmedCall(const QList<int>& rows, const QString& orderId);
    // Playback (app/RecordingCommands.cpp).
    RecordingPlayer* Player();
    void SetPlayLook(bool playing, const QString& caption);
    // Plays the recording of a checked row, or tells why it cannot: the row is then unchecked and its
    // monitor text says so. False when the row had no recording.
    bool PlayRowRecording(int row);
    void MediaPlayerError(const QString& errorText);
    bool m_playing = false;  // the play button shows the stop icon

    bool m_shown = false;
    // Set when the window closes: runs and waits in progress end without touching it further.
    bool m_ending = false;
    VoiceBoxLink* m_voiceBox = nullptr;
    // The open box reaches only the practice line; a call on it was answered or a batch ran on it
    // since the last confirmation, which therefore books nobody.
    bool m_practiceBox = false;
    bool m_practiceCall = false;
    // Why the batch's recording, which the line's hang-up ended, was incomplete: told at the
    // confirmation that names it.
    QString m_callRecordingFault;
    // The user gave up the open under way.
    bool m_openCancelled = false;
    // Asks a running quick-dial run to stop before its next segment.
    bool StopPlaying = false;
    // The line refused a run's keys or ended its call: the run dials nothing more and skips its wait.
    bool m_lineStoppedRun = false;
    // Batch dialing: what the next timer run leads to, and the current passenger's row (-1 for none).
    int BatchStep = 0;
    int BatchRowIndex = -1;
    bool m_batchRunning = false;
    // The sends still to sound on the line; the batch's send whose end starts its next ticks (0: none),
    // and how long it may take.
    KeysOnLine m_keysOnLine;
    std::uint64_t m_batchAwaitedSend = 0;
    QTimer* m_keysDeadline = nullptr;
};

// The main window of the running program, null until it is created.
extern TfrmMain* frmMain;
