#pragma once

#include "telephony/UboxU.h"

#include <QString>

#include <functional>
#include <optional>

class ListModel;

// Batch dialing answers the booking line for every checked passenger: on the batch timer's ticks it
// waits, sends "1", waits, sends the ID-card number closed by "#", waits, sends "1".

// One step of a passenger, a row of the batch's table: what its ticks show, on which tick it sends,
// what it sends, what the row says as it sends, and the step that follows a successful send (-2: the
// passenger is finished). The labels are the line's own wording (step 0 waits six ticks although its
// label says 4s).
struct BatchStepRule
{
    QString label;
    int ticks = 0;
    QString keys;     // empty: the passenger's ID-card number as the line takes it
    QString rowText;  // empty: the row keeps its last wait text
    int next = 0;
};

inline constexpr int BatchStepCount = 3;
inline constexpr int PassengerFinishedStep = -2;

// The row of step 0, 1 or 2.
const BatchStepRule& BatchStepRuleFor(int step);

// What tick n of a step does: the text the monitor and the row show, and when the step is due, what
// it sends and what the row or the monitor say first.
struct BatchTick
{
    QString text;
    bool due = false;
    QString digits;
    int next = 0;
    QString rowText;      // the row's monitor text before the send; empty: left as it is
    QString monitorLine;  // a monitor line before the send; empty: none
};
BatchTick BatchTickFor(int step, int tick, const QString& card);

// How the batch times its keys (setting Batch/Pacing): the fixed ticks of each step, or listening to
// the line, where a step's keys go once the line has fallen quiet after its prompt, no sooner than its
// ticks and no later than the ceiling (setting Batch/CeilingS, in ticks of a second).
enum class BatchPacing { Fixed, Listen };
BatchPacing BatchPacingSetting();
int BatchCeilingTicks();
// What a listening step does on a tick or when the line was heard: wait, send (the line fell quiet
// after the step's ticks), or send anyway (the ceiling came without the line falling quiet).
enum class ListenStep { Wait, Send, SendUnheard };
ListenStep ListenStepFor(int step, int tick, bool lineQuiet, int ceilingTicks);
// The texts of listening: a tick's text, the monitor's line when a batch starts, when it cannot listen,
// and when a step went without hearing the line fall quiet.
QString ListenTickText(const QString& tickText);
QString ListenPacingLine();
QString ListenFallbackLine();
QString ListenUnheardLine(int ticks);

// An ID-card number as the line takes it: capitals, every "X" as "*" (the key the line reads for it).
QString CardKeys(const QString& card);
// The same keys closed by "#", as the batch sends them.
QString CardDialString(const QString& card);

// Why a batch stopped on its own, as the row and the monitor say it; none for an event that does not
// stop a batch. The far end's busy tone and its hanging up stop it; so do keys that never sound.
std::optional<QString> BatchStopText(int eventCode);
QString KeysNeverSoundedText();
// The box was closed under a running batch.
QString BoxClosedStopText();
// The line went away under it (the device removed, the SIP line lost), with the line's reason when it
// gave one.
QString LineGoneStopText(const QString& reason);

// The statement that books the passengers with the keys (joined by ",") under an order number.
QString ConfirmOrderStatement(const QString& orderId, const QString& keys);
// The statement that counts the passengers booked under an order number.
QString OrderStoredStatement(const QString& orderId);
