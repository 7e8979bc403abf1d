// Manual recording and playback of recordings. Filled in with the recording work; until then the
// commands do nothing.
#include "app/pMain.h"

void TfrmMain::RecordVoiceClick_(QObject*) {}
void TfrmMain::PlaySoundClick_(QObject*) {}
void TfrmMain::MediaPlayerNotify_(QObject*) {}
void TfrmMain::TimerPlayTimer_(QObject*) {}
int TfrmMain::GetCheckItemIndex(int) const { return -1; }
void TfrmMain::PlaySingle_(int) {}
