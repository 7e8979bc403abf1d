#pragma once

#include "telephony/UboxU.h"

#include <QString>

#include <functional>

// Holds everything for ms milliseconds. The program blocks for real; tests move the line's clock.
using DialPause = std::function<void(int ms)>;

// The one road of a dial string to the line: off hook, the product model (models 1 and 4 need the
// off-hook call twice and DialPauseMs of quiet before they take keys), then the keys. Returns the
// result of the send: 0 when the keys went out, otherwise a result code.
int SendDialString(UBOX_HANDLE handle, const QString& digits, const DialPause& pause);

inline constexpr int DialPauseMs = 2000;

// True for the models that need the second off-hook call and the pause.
bool NeedsOffHookPause(int productId);
