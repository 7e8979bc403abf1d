// The main window's voice box commands: open and close, the open-on-demand step, result texts,
// status queries, and what the box's events do to the window.
#include "app/pMain.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "platform/pPublic.h"
#include "recordings/CallRecording.h"
#include "telephony/BatchDialing.h"
#include "telephony/LineSoundPlayer.h"
#include "telephony/VoiceBoxLink.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/sip/SipSettings.h"
#include "widgets/Icons.h"

#include <QLabel>
#include <QToolButton>

namespace {
const QString Prompt = QStringLiteral("提示");
// Line states of a call placed and of a call answered (ubox_get_line_state).
constexpr int LineCalling = 2;
constexpr int LineTalking = 3;
}

void TfrmMain::ConnectClick_(QObject*)
{
    // A click while the box is opening gives the open up.
    if (m_voiceBox->isOpening()) {
        m_openCancelled = true;
        m_voiceBox->cancelOpen();
        return;
    }
    if (!UboxOpened) {
        OpenVoiceBox();
        return;
    }
    LineEndedRecording();
    HearLine(false);
    m_voiceBox->close();
    UboxOpened = false;
    SetConnectLook(false);
    ShowPracticeBox(false);
    LineWentAway(BoxClosedStopText());
    ShowMessage(this, Prompt, QStringLiteral("成功关闭语音盒通讯."), MsgIcon::Information);
}

QString TfrmMain::ConvertToMsgText(int code) const
{
    return ResultText(code);
}

void TfrmMain::N30Click(QObject*)
{
    ShowMessage(this, Prompt, WorkModeMessage(ubox_get_work_mode()), MsgIcon::Information);
}

void TfrmMain::N31Click(QObject*)
{
    ShowMessage(this, Prompt, LineStateMessage(ubox_get_line_state(UboxHandle)), MsgIcon::Information);
}

void TfrmMain::OpenVoiceBox()
{
    if (m_voiceBox->isOpening())
        return;
    AppendDebug(QStringLiteral("打开硬件"));
    m_openCancelled = false;
    const int result = m_voiceBox->open();
    ProcessPanel_->hide();
    SetConnectLook(UboxOpened);
    if (m_ending)
        return;
    AppendDebug(ConvertToMsgText(result));
    // The user gave the open up: that needs no box.
    if (result != UBOX_SUCCESS && m_openCancelled)
        return;
    if (result != UBOX_SUCCESS) {
        // The line's own reason (a refused account, a stack that is not installed) says what to do.
        ShowMessage(this, Prompt, WithReason(ConvertToMsgText(result), m_voiceBox->lastReason()), MsgIcon::Warning);
        return;
    }
    UboxOpened = true;
    m_keysOnLine.dropAll();
    HearLine(true);
    SetConnectLook(true);
    if (!m_voiceBox->isPracticeLine()) {
        ShowPracticeBox(false);
        ShowMessage(this, Prompt, QStringLiteral("成功打开语音盒通讯."), MsgIcon::Information);
        return;
    }
    // A practice is plainly a practice, and a silent one says why.
    const QString silent = m_voiceBox->openNotice();
    ShowPracticeBox(true, silent);
    ShowMessage(this, Prompt, PracticeOpenMessage(silent), silent.isEmpty() ? MsgIcon::Information : MsgIcon::Warning);
}

void TfrmMain::AskToOpenVoiceBox()
{
    if (m_voiceBox->isOpening())
        return;
    if (AskYesNo(this, Prompt, QStringLiteral("尚未打开语音盒通讯,是否马上打开?")))
        OpenVoiceBox();
}

void TfrmMain::LineEndedQuickDial()
{
    // The call is over: a running quick-dial run dials nothing more into it.
    if (Tag(Playing_) == 1)
        m_lineStoppedRun = true;
}

void TfrmMain::BoxLineClosed(const QString& reason)
{
    if (!UboxOpened || m_ending)
        return;
    const QString why = reason.isEmpty() ? QStringLiteral("语音盒线路已断开") : reason;
    LineWentAway(LineGoneStopText(reason));
    // The box is closed as the close command would; what was recorded of the call stays in its file.
    SetRecordVoiceLook(false);
    m_voiceBox->close();
    UboxOpened = false;
    SetConnectLook(false);
    ShowPracticeBox(false);
    ShowMessage(this, Prompt, QStringLiteral("语音盒线路已断开:\r\n") + why, MsgIcon::Warning);
}

void TfrmMain::SetConnectLook(bool open)
{
    Connect_->setIcon(ImageList24.value(open ? Img24::Disconnect : Img24::Connect));
    Connect_->setText(open ? QStringLiteral("关闭语音盒通讯") : QStringLiteral("打开语音盒通讯"));
}

void TfrmMain::LineEndedRecording()
{
    // A recording holds the call it was made of and no more; the box is free for the next one. What a
    // manual recording lost is told now, what the batch's lost at the confirmation that names it.
    const bool manual = Tag(RecordVoice_) == 1;
    const QString incomplete = StopRecording(UboxHandle);
    SetRecordVoiceLook(false);
    if (incomplete.isEmpty())
        return;
    if (manual)
        ShowMessage(this, Prompt, incomplete, MsgIcon::Warning);
    else
        m_callRecordingFault = incomplete;
}

void TfrmMain::SetRecordVoiceLook(bool recording)
{
    RecordVoice_->setText(recording ? QStringLiteral("停止") : QStringLiteral("录音"));
    SetTag(RecordVoice_, recording ? 1 : 0);
    RecordVoice_->setIcon(ImageList24.value(recording ? Img24::Recording : Img24::Record));
}

void TfrmMain::ConnectVoiceBoxEvents()
{
    m_voiceBox = new VoiceBoxLink(this);
    connect(m_voiceBox, &VoiceBoxLink::debugLine, this, &TfrmMain::AppendDebug);
    // The line went on hook: the call's recording, manual or the batch's, ends with it.
    connect(m_voiceBox, &VoiceBoxLink::hungUp, this, [this] {
        LineEndedRecording();
        LineEndedQuickDial();
        BatchLineEvent(UBOX_EVENT_ON_HOOK);
    });
    // A busy tone or a hang-up ends a running batch and a quick-dial run; the end of a send's keys starts
    // its next ticks. A call that did not get through says why, where the user looks.
    connect(m_voiceBox, &VoiceBoxLink::busyTone, this, [this] {
        const QString reason = m_voiceBox->lastReason();
        if (!reason.isEmpty())
            MonitorMessage(reason);
        LineEndedQuickDial();
        BatchLineEvent(UBOX_EVENT_BUSY_TONE);
    });
    // A line that went away while open (a registration lost) is told, when the line says why. A call
    // that is still up (a registration refresh lost in a call) keeps going, and its batch with it.
    connect(m_voiceBox, &VoiceBoxLink::deviceRemoved, this, [this] {
        const QString reason = m_voiceBox->lastReason();
        const int lineState = ubox_get_line_state(UboxHandle);
        if (lineState != LineCalling && lineState != LineTalking)
            LineWentAway(LineGoneStopText(reason));
        if (UboxOpened && !reason.isEmpty())
            ShowMessage(this, Prompt, QStringLiteral("语音盒线路已断开:\r\n") + reason, MsgIcon::Warning);
    });
    // A line gone for good (the SIP line's stack ended) is closed as the close command would.
    connect(m_voiceBox, &VoiceBoxLink::lineClosed, this, [this] { BoxLineClosed(m_voiceBox->lastReason()); });
    // What the line says that is no failure (a speaker that cannot be heard) goes where calls are
    // followed.
    connect(m_voiceBox, &VoiceBoxLink::notice, this, [this](const QString& text) { MonitorMessage(text); });
    // An open that waits (for a SIP registrar) shows that it does, and the button cancels it.
    connect(m_voiceBox, &VoiceBoxLink::openingSlowly, this, [this] {
        // The practice line's voice check may take a moment too; only the SIP line waits for a server.
        lblCaption_->setText(SipBackendChosen()
                                 ? QStringLiteral("正在打开语音盒通讯,等待 SIP 服务器的回答...\n按「取消打开」可放弃")
                                 : QStringLiteral("正在打开语音盒通讯,请稍候...\n按「取消打开」可放弃"));
        ProcessPanel_->show();
        Connect_->setText(QStringLiteral("取消打开"));
    });
    connect(m_voiceBox, &VoiceBoxLink::dialingComplete, this, [this] { KeysSounded(); });
    FollowPracticeCalls();
    FollowLineHearing();
    // The line is heard on the desktop's sound output while it sounds, when the box hands its sound over.
    m_lineSound = new LineSoundPlayer(this);
}
