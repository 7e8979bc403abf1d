/*
 * Buffers line samples under a mutex, only while listening is on. It keeps the newest MaxSamples
 * at most, for a reader that polls available() and drains with take().
 */
#include "telephony/LineListener.h"

#include <algorithm>

void LineListener::setListening(bool listening)
{
    std::lock_guard lock(m_mutex);
    m_listening = listening;
    // Turning listening off drops what was buffered, so the next start hears nothing old.
    if (!listening)
        m_samples.clear();
}

void LineListener::put(const std::int16_t* samples, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (!m_listening)
        return;
    m_samples.insert(m_samples.end(), samples, samples + count);
    if (m_samples.size() > MaxSamples)
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(m_samples.size() - MaxSamples));
}

std::size_t LineListener::available() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

std::vector<std::int16_t> LineListener::take(std::size_t max)
{
    std::lock_guard lock(m_mutex);
    // Returns fewer than max when less is buffered, and an empty vector when none is.
    const auto count = std::min(max, m_samples.size());
    std::vector<std::int16_t> taken(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(count));
    m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(count));
    return taken;
}
