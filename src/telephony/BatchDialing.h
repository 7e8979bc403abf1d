#pragma once

#include "telephony/UboxU.h"

#include <QString>

class ListModel;

// Batch dialing answers the booking line for every checked passenger: on the batch timer's ticks it
// waits, sends "1", waits, sends the ID-card number closed by "#", waits, sends "1".

// One step of a passenger: the label its ticks show, and on which tick it sends.
struct BatchStepRule
{
    QString label;
    int ticks = 0;
};

inline constexpr int BatchStepCount = 3;

// The rule of step 0, 1 or 2; the labels are the line's own wording (step 0 waits six ticks although
// its label says 4s).
const BatchStepRule& BatchStepRuleFor(int step);

// An ID-card number as the line takes it: capitals, every "X" as "*", closed by "#".
QString CardDialString(const QString& card);

// The row of the next pending passenger: the first checked row whose monitor text is empty; -1 for none.
int NextPendingRow(const ListModel& passengers);

// What starting the call's recording at the end of a batch leaves in the finished row.
struct BatchRecordingStart
{
    QString rowText;
    bool failed = false;  // an error was raised: rowText is its message, shown to the user too
    QString note;         // for the monitor: where an earlier temporary recording was kept
};

// Starts recording the line into the temporary recording. One left there from before (a call never
// named) is first kept under a name of its own; when it cannot be moved, nothing is recorded over it.
BatchRecordingStart StartBatchRecording(UBOX_HANDLE handle, const QString& tmpFile);

// The statement that books the passengers with the keys (joined by ",") under an order number.
QString ConfirmOrderStatement(const QString& orderId, const QString& keys);
