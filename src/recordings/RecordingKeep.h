#pragma once

#include <QDateTime>
#include <QString>

// What happens to a call's recording when it is named or put aside: a recording is never replaced or
// deleted without the user being told where it went. Every name is made by the path routine.

// Gives a recording a new name. Empty when done; otherwise the text that tells the user which file
// kept its name and why. An existing file of the new name is never replaced: it is another booking's
// recording.
QString RenameRecording(const QString& from, const QString& to);

// The recording file of base in the group's folder (folder with a trailing "/"), or, when that exists,
// the first of base + " (2)", " (3)", ... that does not.
QString FreeRecordingFile(const QString& groupFolder, const QString& base);

// Where a recording went and what the user is told about it.
struct KeptRecording
{
    QString path;         // where the recording now lies; empty when there was none
    QString message;      // for a box, when the user must know (another name, a failure); else empty
    bool failed = false;  // the recording could not be moved: it is still at its old name
};

// Names the temporary recording after the confirmed order number in the group's folder, which is made
// if missing. When the order number has a recording already, the new one goes beside it under a free
// name; when the rename fails, the temporary recording stays where it is. Nothing to do without a
// temporary recording.
KeptRecording KeepConfirmedRecording(const QString& tmpFile, const QString& groupFolder, const QString& orderId);

// A temporary recording found before a new one starts is a call that was never named (the program
// ended before the confirmation, or its rename failed): it is kept in its folder under a name that
// tells when it was last written (madeAt; the file's own time when invalid), and message says where,
// for the monitor. failed when it could not be moved, with message saying why.
KeptRecording KeepStaleRecording(const QString& tmpFile, const QDateTime& madeAt = {});

// The text of an incomplete recording, with the system's reason.
QString IncompleteRecordingText(const QString& reason);
