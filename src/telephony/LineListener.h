#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// A line's sound for whoever plays it live: the line hands over each piece of audio it produces, the
// player takes what has come. At most a few seconds are kept, the oldest going first, so
// a player that stalls never holds up the line. Nothing is kept until someone listens. Thread-safe.
class LineListener
{
public:
    static constexpr std::size_t MaxSamples = 8000 * 3;

    void setListening(bool listening);
    void put(const std::int16_t* samples, std::size_t count);
    std::size_t available() const;
    // Up to max samples, oldest first.
    std::vector<std::int16_t> take(std::size_t max);

private:
    mutable std::mutex m_mutex;
    bool m_listening = false;
    std::deque<std::int16_t> m_samples;
};

// The sound of the box opened last, for playing it live; null when that box gives none (UboxLibrary.cpp).
LineListener* OpenedBoxLineSound();
