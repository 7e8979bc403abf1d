#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class WavRecording;

// The audio files of a SIP call: the tones the line sends in band, and what the stack writes of the
// call (one WAV file per direction, 8 kHz 16-bit mono, growing while the call lasts).

// Writes keys as DTMF tones (spandsp), onMs on and offMs off each, followed by padMs of silence, to a
// WAV file of 8 kHz 16-bit mono. False when the file cannot be written.
bool WriteToneFile(const QString& path, const QString& keys, int onMs, int offMs, int padMs);

// The samples of a 16-bit PCM WAV file from sample from on, as far as it has been written so far:
// the stack fills in the file's lengths only when it closes it.
std::vector<std::int16_t> ReadGrowingWav(const QString& path, std::int64_t from);

// How many samples a growing WAV file holds so far; 0 when it cannot be read.
std::int64_t GrowingWavSamples(const QString& path);

// Both directions of a call as one: sample by sample, added and kept within 16 bits.
std::vector<std::int16_t> MixCallAudio(const std::vector<std::int16_t>& sent,
                                       const std::vector<std::int16_t>& received);
