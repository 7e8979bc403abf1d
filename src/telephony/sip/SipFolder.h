#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The SIP line's private folder: the stack's configuration, the sounds the call sends and the stack's
// recordings of the call. Readable by its owner only, removed when the line closes; a folder that a
// killed program left behind is removed by the next copy that opens the line.

// Makes a new folder, marked with the process that owns it. Null when it cannot be made.
std::unique_ptr<QTemporaryDir> MakeSipFolder();

// Removes the folders of this program under the same parent that belong to this user and to no running
// process. Returns how many were removed.
int RemoveStaleSipFolders();

// When the process pid started, in the system's ticks since boot; 0 when there is no such process or
// the system does not say.
quint64 ProcessStartTime(qint64 pid);
