#pragma once

#include <QString>

#include <optional>

struct UboxEvent;

// The words the program has for what the voice box answers and reports.

// A result code as the user reads it: the code, then its meaning (".未知错误" for codes without one).
QString ResultText(int code);

// The debug-memo line of an event; none for codes the program does not watch.
std::optional<QString> EventDebugLine(const UboxEvent& event);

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

// The line's reason for a message first (when it gave one), the message on a line of its own after it:
// the reason says what to change, the message only what the box answered.
QString WithReason(const QString& message, const QString& reason);
