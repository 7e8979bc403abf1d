/*
 * Reads a recording of the line into 16-bit samples and measures it for tests: the DTMF keys it
 * carries, where its tones lie, its silence and its loudness. Every tone time comes from
 * ToneSpans, which groups sounding samples into spans parted by at least 50 ms of quiet. Sample
 * positions and milliseconds convert at LineSamplesPerMs, 8 samples per ms.
 */
#include "common/LineAudio.h"

#include <QFile>
#include <QPair>

#include <sndfile.h>
// spandsp's headers in the order they need each other.
// clang-format off
#include <spandsp/telephony.h>
#include <spandsp/logging.h>
#include <spandsp/super_tone_rx.h>
#include <spandsp/dtmf.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdlib>

Wav ReadWav(const QString& path)
{
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return wav;
    wav.sampleRate = info.samplerate;
    wav.channels = info.channels;
    wav.format = info.format;
    // Room for every frame of every channel, interleaved; the second resize trims to what
    // sf_read_short actually read.
    wav.samples.resize(std::size_t(info.frames * info.channels));
    wav.samples.resize(std::size_t(sf_read_short(file, wav.samples.data(), sf_count_t(wav.samples.size()))));
    sf_close(file);
    return wav;
}

QByteArray DecodeDtmf(const std::vector<std::int16_t>& samples)
{
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    dtmf_rx(rx, samples.data(), int(samples.size()));
    // One byte is kept back from the receiver, so at most 255 keys come out and the buffer stays
    // zero-terminated.
    char digits[256] = {};
    const std::size_t count = dtmf_rx_get(rx, digits, int(sizeof digits) - 1);
    dtmf_rx_free(rx);
    return QByteArray(digits, qsizetype(count));
}

namespace {

// Each tone as its first and one past its last sounding sample; tones are apart by 50 ms of silence.
QList<QPair<std::int64_t, std::int64_t>> ToneSpans(const std::vector<std::int16_t>& samples, int quietLevel)
{
    constexpr std::int64_t quietBetween = 50 * LineSamplesPerMs;
    QList<QPair<std::int64_t, std::int64_t>> spans;
    for (std::int64_t i = 0; i < std::int64_t(samples.size()); ++i) {
        if (std::abs(samples[std::size_t(i)]) <= quietLevel)
            continue;
        // A new span starts when more than 400 samples (50 ms) lie since the last sounding one:
        // with the last sound at sample 1000, sample 1401 opens a new tone while sample 1400 still
        // extends the old one.
        if (spans.isEmpty() || i - (spans.last().second - 1) > quietBetween)
            spans.append({i, i + 1});
        else
            spans.last().second = i + 1;
    }
    return spans;
}

}

QList<std::int64_t> ToneOnsetsMs(const std::vector<std::int16_t>& samples, int quietLevel)
{
    QList<std::int64_t> onsets;
    for (const auto& span : ToneSpans(samples, quietLevel))
        onsets << span.first / LineSamplesPerMs;
    return onsets;
}

QList<std::int64_t> ToneEndsMs(const std::vector<std::int16_t>& samples, int quietLevel)
{
    QList<std::int64_t> ends;
    for (const auto& span : ToneSpans(samples, quietLevel))
        ends << span.second / LineSamplesPerMs;
    return ends;
}

bool AllSilent(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to)
{
    // Only exact zeros count as silence here, with no quiet level; from and to are sample indexes,
    // not ms, and must lie within the samples because they are not clamped.
    return std::all_of(samples.begin() + from, samples.begin() + to, [](std::int16_t s) { return s == 0; });
}

bool AnySound(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to)
{
    return !AllSilent(samples, from, to);
}

double RmsLevel(const std::vector<std::int16_t>& samples, std::int64_t fromMs, std::int64_t toMs)
{
    // Both bounds are clamped to the samples: fromMs 10 and toMs 20 cover samples 80 to 159, and a
    // negative or reversed span gives 0.
    const auto from = std::size_t(std::max<std::int64_t>(fromMs * LineSamplesPerMs, 0));
    const auto to = std::min(samples.size(), std::size_t(std::max<std::int64_t>(toMs * LineSamplesPerMs, 0)));
    if (from >= to)
        return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}
