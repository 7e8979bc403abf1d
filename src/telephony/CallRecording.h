#pragma once

#include "telephony/UboxU.h"

#include <QString>

// Ends the recording of the box. Empty when the file holds the whole recording (or none ran);
// otherwise the text for the user: the recording is incomplete, and why (IncompleteRecordingText), or
// the box refused to stop and may still be recording. A box that is closed already ended its
// recording as it closed.
QString StopRecording(UBOX_HANDLE handle);
