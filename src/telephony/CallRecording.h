#pragma once

#include "telephony/UboxU.h"

#include <QString>

// Ends the recording of the box. Empty when the file holds the whole recording; otherwise the text
// that tells the user it is incomplete, and why (IncompleteRecordingText).
QString StopRecording(UBOX_HANDLE handle);
