#pragma once

#include "telephony/UboxU.h"

#include <QString>

#include <functional>

// Ends the recording of the box. Empty when the file holds the whole recording (or none ran);
// otherwise the text for the user: the recording is incomplete, and why (IncompleteRecordingText), or
// the box refused to stop and may still be recording. A box that is closed already ended its
// recording as it closed.
QString StopRecording(UBOX_HANDLE handle);

// What starting the call's recording at the end of a batch leaves in the finished row.
struct BatchRecordingStart
{
    QString rowText;
    bool failed = false;  // an error was raised: rowText is its message, shown to the user too
    QString note;         // for the monitor: where an earlier temporary recording was kept
};

// Starts recording the line into the temporary recording. One left there from before is first named
// after its order when its booking was stored (orderStored, see RelinkMarkedRecording), else kept
// under a name of its own (a call never named); when it cannot be moved, nothing is recorded over it.
BatchRecordingStart StartBatchRecording(UBOX_HANDLE handle, const QString& tmpFile,
                                        const std::function<bool(const QString&)>& orderStored);
