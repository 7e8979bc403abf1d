/*
 * Places each direction's frames on a sample grid counted from startNs and hands out their clipped
 * sum in order. add fills per-direction buffers that begin at m_written; take and finish call
 * mixTo, which advances m_written and drops what it mixed, so any part of a frame that lands
 * before m_written is lost.
 */
#include "telephony/sip/SipCallTimeline.h"

#include <algorithm>

namespace {

constexpr std::int64_t SamplesPerMs = SipCallTimeline::SampleRate / 1000;

}

SipCallTimeline::SipCallTimeline(std::int64_t startNs) : m_startNs(startNs) {}

std::int64_t SipCallTimeline::position(std::int64_t ns) const
{
    // Rounded down: a sample is where the time has reached it.
    const std::int64_t elapsed = ns - m_startNs;
    // Floors on both sides of the start, so 1 ns before it is sample -1, not 0.
    return elapsed >= 0 ? elapsed * SampleRate / 1000000000 : -((-elapsed * SampleRate + 999999999) / 1000000000);
}

void SipCallTimeline::add(Direction direction, std::int64_t endNs, const std::int16_t* samples, std::size_t count)
{
    Track& track = m_tracks[int(direction)];
    const std::int64_t start = position(endNs) - std::int64_t(count);
    // A 160-sample frame ending at 1 s starts at 7840; with the cursor at 7800, that is within
    // 7800+2000, so it goes at 7800.
    if (!track.started || start > track.cursor + GapMs * SamplesPerMs) {
        track.started = true;
        track.cursor = start;
    }
    // What falls before what was handed out already, or before the recording began, is gone.
    std::int64_t from = track.cursor;
    std::size_t skip = 0;
    if (from < m_written) {
        skip = std::size_t(std::min<std::int64_t>(m_written - from, std::int64_t(count)));
        from += std::int64_t(skip);
    }
    track.cursor += std::int64_t(count);
    if (skip == count)
        return;
    // from is never below m_written here; the resize zero-fills any gap before it.
    const std::size_t offset = std::size_t(from - m_written);
    if (track.samples.size() < offset + (count - skip))
        track.samples.resize(offset + (count - skip), 0);
    std::copy(samples + skip, samples + count, track.samples.begin() + std::ptrdiff_t(offset));
}

std::vector<std::int16_t> SipCallTimeline::mixTo(std::int64_t target)
{
    if (target <= m_written)
        return {};
    const std::size_t length = std::size_t(target - m_written);
    // Summed in int so that full-scale samples clip at the clamp instead of wrapping.
    std::vector<int> sum(length, 0);
    for (Track& track : m_tracks) {
        const std::size_t have = std::min(length, track.samples.size());
        for (std::size_t i = 0; i < have; ++i)
            sum[i] += track.samples[i];
        track.samples.erase(track.samples.begin(), track.samples.begin() + std::ptrdiff_t(have));
    }
    m_written = target;
    std::vector<std::int16_t> mixed(length);
    std::transform(sum.begin(), sum.end(), mixed.begin(),
                   [](int s) { return std::int16_t(std::clamp(s, -32768, 32767)); });
    return mixed;
}

std::vector<std::int16_t> SipCallTimeline::take(std::int64_t nowNs)
{
    const std::int64_t now = position(nowNs);
    std::int64_t arrived = now;
    for (const Track& track : m_tracks)
        arrived = std::min(arrived, track.started ? track.cursor : m_written);
    // With now at 16000 and the slower direction at 14000, the mix goes to 14000, never more than
    // 2400 samples behind now.
    return mixTo(std::min(now, std::max(arrived, now - HoldMs * SamplesPerMs)));
}

std::vector<std::int16_t> SipCallTimeline::finish(std::int64_t endNs)
{
    return mixTo(std::max<std::int64_t>(position(endNs), 0));
}
