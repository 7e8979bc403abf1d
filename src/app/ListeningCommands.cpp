// Listening to the line in the main window: while the box is open its far-end audio goes through the
// voice detector; the mark beside the monitor shows what the line does, the monitor tells keys held for
// the answer and keys that went out while the line spoke, and a listening batch sends a step that is due
// as soon as the line has been quiet long enough after its prompt.
#include "app/pMain.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "telephony/BatchDialing.h"
#include "telephony/LineHearing.h"
#include "telephony/LineSoundPlayer.h"
#include "telephony/VoiceBoxLink.h"

#include <QLabel>
#include <QTimer>

#include <utility>

void TfrmMain::FollowLineHearing()
{
    m_hearing = new LineHearing(this);
    connect(m_hearing, &LineHearing::heard, this, [this] { LineHeard(); });
    // Keys given while the number rang go out with the answer.
    connect(m_voiceBox, &VoiceBoxLink::farEndAnswered, this, [this] {
        if (!m_heldKeys.isEmpty())
            MonitorMessage(QStringLiteral("已接通,发出等待的按键:") + std::exchange(m_heldKeys, {}));
    });
    // A call that ended unanswered takes them with it.
    connect(m_voiceBox, &VoiceBoxLink::hungUp, this, [this] { m_heldKeys.clear(); });
    connect(m_voiceBox, &VoiceBoxLink::busyTone, this, [this] { m_heldKeys.clear(); });
    ShowLineActivity();
}

void TfrmMain::HearLine(bool open)
{
    m_heldKeys.clear();
    m_lineOpen = open;
    m_hearing->attach(open ? m_voiceBox->farEndAudio() : nullptr);
    if (m_lineSound)
        m_lineSound->attach(open ? m_voiceBox->lineSound() : nullptr);
    m_quietMs = LineHearing::QuietMs();
    ShowLineActivity();
}

void TfrmMain::KeysEndedOnLine()
{
    m_keysEndMs = m_hearing->state().heardToMs;
}

bool TfrmMain::LineQuietSinceKeys() const
{
    // The ring-back tone sounds like a voice to the detector, and its pauses are no prompt's end.
    return !m_voiceBox->farEndRinging() && m_hearing->state().quietEnough(m_keysEndMs, m_quietMs);
}

bool TfrmMain::LineSpeaksNow() const
{
    if (!m_hearing->canHear())
        return false;
    const LineVoiceState state = m_hearing->state();
    return state.speaking || (state.spoke && !state.quietEnough(state.quietSinceMs, m_quietMs));
}

void TfrmMain::TellKeysSent(const QString& digits)
{
    if (m_voiceBox->farEndRinging()) {
        m_heldKeys += digits;
        MonitorMessage(QStringLiteral("等待接通…"));
        return;
    }
    // A strict line drops what is pressed while it speaks: the user sees which keys it may not have heard.
    if (LineSpeaksNow())
        MonitorMessage(QStringLiteral("按键 ") + digits + QStringLiteral(" (提示音期间)"));
}

void TfrmMain::BatchListensFromHere()
{
    m_batchAwaitsQuiet = false;
    m_batchListens = false;
    if (BatchPacingSetting() != BatchPacing::Listen)
        return;
    if (!m_hearing->canHear()) {
        MonitorMessage(ListenFallbackLine());
        return;
    }
    m_batchListens = true;
    m_quietMs = LineHearing::QuietMs();
    m_batchCeilingTicks = BatchCeilingTicks();
    MonitorMessage(ListenPacingLine());
}

void TfrmMain::LineHeard()
{
    ShowLineActivity();
    if (!m_batchAwaitsQuiet || !m_batchRunning || m_ending || !Timer_->isActive())
        return;
    if (BatchRowIndex < 0 || BatchRowIndex >= RzListView_->count() || !LineQuietSinceKeys())
        return;
    SendBatchStep(
        BatchTickFor(BatchStep, Tag(Timer_), RzListView_->model()->subItem(BatchRowIndex, PassengerRow::Card)));
}

void TfrmMain::ShowLineActivity()
{
    // Short texts: the mark shares its row with the monitor's clear button and never widens the panel.
    QString text;
    QString color = QStringLiteral("#404040");
    QString level;
    if (!m_hearing->canHear()) {
        text = m_lineOpen ? QStringLiteral("线路: 听不到") : QStringLiteral("线路: —");
        color = QStringLiteral("gray");
    } else if (m_voiceBox->farEndRinging()) {
        text = QStringLiteral("线路: 振铃");
    } else if (LineSpeaksNow()) {
        text = QStringLiteral("线路: 说话");
        color = QStringLiteral("#008000");
        level = QStringLiteral("%1 dBFS").arg(qRound(m_hearing->state().levelDb));
    } else {
        text = QStringLiteral("线路: 安静");
    }
    LineActivity_->setToolTip(level);
    if (LineActivity_->text() == text)
        return;
    LineActivity_->setText(text);
    LineActivity_->setStyleSheet(QStringLiteral("color: ") + color);
}
