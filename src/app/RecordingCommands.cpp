// Manual recording and playback of recordings: the recordings of the checked rows play one after
// another, each row unchecked once its recording has played to its end.
#include "app/pMain.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "recordings/CallRecording.h"
#include "recordings/RecordingKeep.h"
#include "recordings/RecordingPaths.h"
#include "recordings/RecordingPlayer.h"
#include "telephony/UboxU.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Icons.h"

#include <QFile>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {
const QString Prompt = QStringLiteral("提示");
const QString MissingRecording = QStringLiteral("未找到任何录音文件,可能被移走或删除.");
// The player's short waits hold the window, as the player needs them undisturbed.
constexpr unsigned long PlayerWaitMs = 200;
}

void TfrmMain::RecordVoiceClick_(QObject*)
{
    if (Tag(RecordVoice_) == 1) {
        const QString incomplete = StopRecording(UboxHandle);
        SetRecordVoiceLook(false);
        if (!incomplete.isEmpty())
            ShowMessage(this, Prompt, incomplete, MsgIcon::Warning);
        return;
    }
    FileDialogOptions options = SaveDialogVoice_;
    options.fileName = QStringLiteral("电话录音文件");
    const QString path = AppDialogs().saveFileName(this, options);
    if (path.isEmpty())
        return;
    // Whether the box is open is the box's to answer.
    if (ubox_record_file(UboxHandle, path.toUtf8().constData(), 0) < 0) {
        ShowMessage(this, QStringLiteral("提示"), QStringLiteral("无法启动录音,请检查通讯是否启动"), MsgIcon::Error);
        return;
    }
    SetRecordVoiceLook(true);
}

void TfrmMain::KeepConfirmedCall(const QList<int>& rows, const QString& orderId)
{
    // The box records one call at a time: the confirmation's stop ends a manual recording as well, and
    // what went wrong with that one is no part of this order.
    const bool manual = Tag(RecordVoice_) == 1;
    QString incomplete = StopRecording(UboxHandle);
    // The line's hang-up may have ended the recording already.
    if (incomplete.isEmpty())
        incomplete = std::exchange(m_callRecordingFault, {});
    SetRecordVoiceLook(false);
    const KeptRecording kept = KeepConfirmedRecording(RecordTmpFile, RecordPath, orderId);
    QStringList report;
    if (!incomplete.isEmpty()) {
        report << incomplete;
        if (!manual)
            for (int row : rows)
                RzListView_->model()->setSubItem(row, PassengerRow::Monitor, incomplete);
    }
    if (!kept.message.isEmpty())
        report << kept.message;
    if (!report.isEmpty())
        ShowMessage(this, Prompt, report.join(QStringLiteral("\r\n")), MsgIcon::Warning);
}

void TfrmMain::PlaySoundClick_(QObject*)
{
    RzListView_->clearSelectionOfRows();
    const int row = GetCheckItemIndex();
    QThread::msleep(PlayerWaitMs);
    if (row < 0) {
        ShowMessage(this, Prompt, QStringLiteral("请勾选要播放的项"), MsgIcon::Warning);
        return;
    }
    // A click while a recording plays reaches PlaySingle_ through its still checked row, which stops it.
    if (PlayRowRecording(row))
        return;
    ShowMessage(this, Prompt, MissingRecording, MsgIcon::Error);
    RzListView_->model()->setSubItem(row, PassengerRow::Monitor, MissingRecording);
    RzListView_->model()->setChecked(row, false);
}

void TfrmMain::PlaySingle_(const QString& fileName)
{
    RecordingPlayer* player = Player();
    if (!m_playing) {
        SetPlayLook(true, QStringLiteral("停止播放"));
        player->requestNotify();
        player->setFileName(fileName);
        player->open();
        QThread::msleep(PlayerWaitMs);
        player->play();
        return;
    }
    SetPlayLook(false, QStringLiteral("播放录音"));
    SetTag(player, -1);
    player->stop();
    player->close();
}

void TfrmMain::MediaPlayerNotify_(QObject*)
{
    const PlayerMode mode = Player()->mode();
    AppendDebug(PlayerModeName(mode));
    if (mode != PlayerMode::Stopped)
        return;
    SetPlayLook(false, QStringLiteral("开始播放"));
    // The next recording starts from the timer, never from inside the notification.
    TimerPlay_->start();
}

void TfrmMain::TimerPlayTimer_(QObject*)
{
    TimerPlay_->stop();
    const int played = Tag(Player());
    if (played < 0)
        return;
    if (played < RzListView_->count())
        RzListView_->model()->setChecked(played, false);
    RzListView_->clearSelectionOfRows();
    const int row = GetCheckItemIndex();
    if (row < 0) {
        Player()->close();
        return;
    }
    if (PlayRowRecording(row))
        return;
    // The sequence ends here; the checked rows after this one stay checked.
    RzListView_->model()->setSubItem(row, PassengerRow::Monitor, MissingRecording);
    RzListView_->model()->setChecked(row, false);
    ShowMessage(this, Prompt, MissingRecording, MsgIcon::Error);
}

bool TfrmMain::PlayRowRecording(int row)
{
    const QString orderId = RzListView_->model()->subItem(row, PassengerRow::Order);
    if (!HasRecording(RecordPath, orderId))
        return false;
    SetTag(Player(), row);
    PlaySingle_(RecordingFile(RecordPath, orderId));
    return true;
}

void TfrmMain::MediaPlayerError(const QString& errorText)
{
    SetPlayLook(false, QStringLiteral("开始播放"));
    ShowMessage(this, Prompt, PlaybackFailureText(Player()->fileName(), errorText), MsgIcon::Error);
}

RecordingPlayer* TfrmMain::Player()
{
    if (!MediaPlayer_) {
        MediaPlayer_ = new RecordingPlayer(this);
        MediaPlayer_->setObjectName(QStringLiteral("_MediaPlayer"));
        SetTag(MediaPlayer_, -1);
        connect(MediaPlayer_, &RecordingPlayer::notify, this,
                GuardedSlot(this, [this] { MediaPlayerNotify_(MediaPlayer_); }));
        connect(MediaPlayer_, &RecordingPlayer::failed, this,
                GuardedSlot(this, [this](const QString& text) { MediaPlayerError(text); }));
    }
    return MediaPlayer_;
}

void TfrmMain::SetPlayLook(bool playing, const QString& caption)
{
    m_playing = playing;
    PlaySound_->setIcon(ImageList16.value(playing ? Img16::Stop : Img16::Play));
    PlaySound_->setText(caption);
}

int TfrmMain::GetCheckItemIndex()
{
    const int row = RzListView_->model()->firstCheckedRow();
    if (row >= 0)
        RzListView_->setSelected(row, true);
    return row;
}
