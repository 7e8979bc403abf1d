#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// Listening to what the simulated voice box put on the line, as a telephone switch would.

inline constexpr int LineSamplesPerMs = 8;

struct Wav
{
    int sampleRate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's major format and encoding
    std::vector<std::int16_t> samples;
};

// The samples of a WAV file; empty when it cannot be read.
Wav ReadWav(const QString& path);

// The keys decoded from the samples (spandsp's DTMF receiver).
QByteArray DecodeDtmf(const std::vector<std::int16_t>& samples);

// Where each key starts, in ms from the start of the samples: the first sound after at least
// 50 ms of silence (or at the very start). Samples up to quietLevel count as silence: a line that went
// through a codec is rarely exactly 0 between its tones.
QList<std::int64_t> ToneOnsetsMs(const std::vector<std::int16_t>& samples, int quietLevel = 0);
// Where each of those keys ends: in ms, one past its last sounding sample.
QList<std::int64_t> ToneEndsMs(const std::vector<std::int16_t>& samples, int quietLevel = 0);

// The root mean square of the samples in [fromMs, toMs); 0 for an empty span.
double RmsLevel(const std::vector<std::int16_t>& samples, std::int64_t fromMs, std::int64_t toMs);

bool AllSilent(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to);
bool AnySound(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to);
