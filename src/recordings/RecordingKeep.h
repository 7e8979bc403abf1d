#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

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

// The order number a temporary recording belongs to is written beside it (tmpFile + ".order") before
// the booking is stored, and removed once the recording has its name: a recording whose booking was
// stored but whose rename did not happen (the program was killed, the rename failed) is then named
// after its order later. False when the mark could not be written; the booking goes on without it.
bool MarkRecordingOrder(const QString& tmpFile, const QString& orderId);
// The order number the mark beside tmpFile names; empty when there is none.
QString MarkedOrder(const QString& tmpFile);
void UnmarkRecording(const QString& tmpFile);
// Names a marked temporary recording after its order, as the confirmation would have (beside an
// existing recording of the order under a free name), when isStored says the booking was stored; a
// mark whose booking never was is dropped and the recording left as it is. Nothing to do (an empty
// path) without a mark. message tells where the recording went, or why it could not.
KeptRecording RelinkMarkedRecording(const QString& tmpFile, const std::function<bool(const QString&)>& isStored);
// The same for the temporary recording of every group folder in the recording folder (trailing "/"), as
// the program starts: what became of each that was named, or could not be.
QList<KeptRecording> RelinkMarkedRecordings(const QString& recordingFolder,
                                            const std::function<bool(const QString&)>& isStored);

// A temporary recording found before a new one starts is a call that was never named (the program
// ended before the confirmation, or its rename failed): it is kept in its folder under a name that
// tells when it was last written (madeAt; the file's own time when invalid), and message says where,
// for the monitor. failed when it could not be moved, with message saying why.
KeptRecording KeepStaleRecording(const QString& tmpFile, const QDateTime& madeAt = {});

// The text of an incomplete recording, with the system's reason.
QString IncompleteRecordingText(const QString& reason);
