// The main window's voice box commands: open and close, the open-on-demand step, result texts,
// status queries, and what the box's events do to the window.
#include "app/Icons.h"
#include "app/pMain.h"
#include "app/pPublic.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "telephony/LineSoundPlayer.h"
#include "telephony/VoiceBoxLink.h"
#include "telephony/VoiceBoxTexts.h"

#include <QToolButton>

namespace {
const QString Prompt = QStringLiteral("提示");
}

void TfrmMain::ConnectClick_(QObject*)
{
    if (!UboxOpened) {
        OpenVoiceBox();
        return;
    }
    m_voiceBox->close();
    UboxOpened = false;
    SetConnectLook(false);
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
    AppendDebug(QStringLiteral("打开硬件"));
    const int result = m_voiceBox->open();
    AppendDebug(ConvertToMsgText(result));
    if (result != UBOX_SUCCESS) {
        ShowMessage(this, Prompt, ConvertToMsgText(result), MsgIcon::Warning);
        return;
    }
    UboxOpened = true;
    SetConnectLook(true);
    ShowMessage(this, Prompt, QStringLiteral("成功打开语音盒通讯."), MsgIcon::Information);
}

void TfrmMain::AskToOpenVoiceBox()
{
    if (AskYesNo(this, Prompt, QStringLiteral("尚未打开语音盒通讯,是否马上打开?")))
        OpenVoiceBox();
}

void TfrmMain::SetConnectLook(bool open)
{
    Connect_->setIcon(ImageList24.value(open ? Img24::Disconnect : Img24::Connect));
    Connect_->setText(open ? QStringLiteral("关闭语音盒通讯") : QStringLiteral("打开语音盒通讯"));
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
    // The line went on hook: a manual recording has ended with it.
    connect(m_voiceBox, &VoiceBoxLink::hungUp, this, [this] { SetRecordVoiceLook(false); });
    // The simulated line is heard on the desktop's sound output while it sounds.
    new LineSoundPlayer(this);
}
