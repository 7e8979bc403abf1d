#pragma once

#include <QString>

#include <optional>

struct UboxEvent;

// The words the program has for what the voice box answers and reports.

// A result code as the user reads it: the code, then its meaning (".未知错误" for codes without one).
QString ResultText(int code);

// The debug-memo line of an event; none for codes the program does not watch.
std::optional<QString> EventDebugLine(const UboxEvent& event);
// The line of one of the far end's events (IsFarEndEvent), for the debug memo, the monitor and the
// practice line's transcript; none for other codes.
std::optional<QString> FarEndLine(int code, const QString& text1, const QString& text2);

// The simulated box, as the window names it wherever it shows that the box is open.
QString PracticeBoxName();
// What the window says when the simulated box has opened: the open box's text and the monitor's line,
// with why its practice line will be silent when it will.
QString PracticeOpenMessage(const QString& silentBecause);
QString PracticeMonitorLine(const QString& silentBecause);

// The answers of the two status queries of the tool menu.
QString WorkModeMessage(int workMode);
QString LineStateMessage(int lineState);

// What a failed send tells the user: the message box text and the text of the passenger row that was
// being dialed. Failures without a report give none.
struct DialFailure
{
    QString message;
    QString rowText;
};
std::optional<DialFailure> DialFailureFor(int result);
// The same for a failed key of a batch, which always tells: the code's words where no text is given.
DialFailure BatchDialFailure(int result);

// The line's reason for a message first (when it gave one), the message on a line of its own after it:
// the reason says what to change, the message only what the box answered.
QString WithReason(const QString& message, const QString& reason);
