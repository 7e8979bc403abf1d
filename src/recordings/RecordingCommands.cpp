// Manual recording and playback of recordings. Playback is filled in with its own work; until then
// those commands do nothing.
#include "app/pMain.h"
#include "app/pPublic.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "telephony/UboxU.h"

#include <QToolButton>

void TfrmMain::RecordVoiceClick_(QObject*)
{
    if (Tag(RecordVoice_) == 1) {
        ubox_stop_record(UboxHandle);
        SetRecordVoiceLook(false);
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

void TfrmMain::PlaySoundClick_(QObject*) {}
void TfrmMain::MediaPlayerNotify_(QObject*) {}
void TfrmMain::TimerPlayTimer_(QObject*) {}
void TfrmMain::PlaySingle_(const QString&) {}

int TfrmMain::GetCheckItemIndex()
{
    const int row = RzListView_->model()->firstCheckedRow();
    if (row >= 0)
        RzListView_->setSelected(row, true);
    return row;
}
