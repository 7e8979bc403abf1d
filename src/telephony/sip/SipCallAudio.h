#pragma once

#include <QString>

// The sounds a SIP call sends in band: the tones of its keys.

// Writes keys as DTMF tones (spandsp), onMs on and offMs off each, followed by padMs of silence, to a
// WAV file of 8 kHz 16-bit mono. False when the file cannot be written.
bool WriteToneFile(const QString& path, const QString& keys, int onMs, int offMs, int padMs);
