#pragma once

#include <cstdint>
#include <deque>
#include <vector>

// A SIP call's recording on the call's own time line. The stack hands over each frame of both
// directions with the time it passed (what we send as it goes out, what the far end sent as it is
// decoded); each frame is placed where its time puts it, so the recording never stretches, never
// drifts between its two directions and is as long as the time it ran.
//
// Frames of a direction follow one another without a gap, as they came, while they keep up with
// their times: the jitter of the network and of the threads that hand them over moves nothing. A
// direction that fell silent (a far end that stopped sending, the time before it answered) is silence
// from where it stopped to where its next frame's time puts it. The mix of both directions is handed
// out as the time passes, a moment behind it so that late frames still find their place.
class SipCallTimeline
{
public:
    enum class Direction { Sent = 0, Received = 1 };

    static constexpr int SampleRate = 8000;
    // A direction whose next frame starts later than this after the end of its last one was silent
    // in between; earlier, it only came late.
    static constexpr std::int64_t GapMs = 250;
    // The mix is handed out this long after its time, for the frames still on their way.
    static constexpr std::int64_t HoldMs = 300;

    // Starts at startNs on the monotonic clock.
    explicit SipCallTimeline(std::int64_t startNs);

    // A frame of one direction whose last sample passed at endNs.
    void add(Direction direction, std::int64_t endNs, const std::int16_t* samples, std::size_t count);
    // The mix up to where both directions have arrived, or up to HoldMs before nowNs, whichever is
    // later; never beyond nowNs.
    std::vector<std::int16_t> take(std::int64_t nowNs);
    // The rest of the mix up to endNs, silence where a direction had nothing; the recording is then
    // exactly as long as from the start to endNs.
    std::vector<std::int16_t> finish(std::int64_t endNs);

    // How many samples have been handed out.
    std::int64_t written() const { return m_written; }

private:
    struct Track
    {
        bool started = false;
        std::int64_t cursor = 0;           // where its next sample goes, in samples from the start
        std::deque<std::int16_t> samples;  // from m_written on
    };

    std::int64_t position(std::int64_t ns) const;
    std::vector<std::int16_t> mixTo(std::int64_t target);

    std::int64_t m_startNs;
    std::int64_t m_written = 0;
    Track m_tracks[2];
};
