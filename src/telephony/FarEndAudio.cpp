/*
 * The relay's one listener is guarded by a mutex, so setting it and delivering through it never
 * overlap.
 */
#include "telephony/FarEndAudio.h"

#include <utility>

void FarEndAudioRelay::setListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void FarEndAudioRelay::deliver(std::int64_t endMs, const std::int16_t* samples, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    // Calling while the lock is held is why a replaced listener never runs once setListener
    // returns.
    if (m_listener)
        m_listener(endMs, samples, count);
}
