// Manual recording and playback of recordings. Filled in with the recording work; until then the
// commands do nothing.
#include "app/pMain.h"

void TfrmMain::RecordVoiceClick_(QObject*) {}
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
