#pragma once

#include "telephony/UboxU.h"

#include <QString>

#include <cstdint>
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

// The sends on the line that have still to sound. Every backend plays the sends of its one line in the
// order they were made and reports each one's end (event 28, dialing complete) in that order, so the
// n-th event 28 ends the n-th send.
class KeysOnLine
{
public:
    // A send was answered 0: its number, by which to ask whether it has sounded.
    std::uint64_t sent() { return ++m_sent; }
    // Event 28. One that no send is waiting for (reported twice, or after the line went away) is
    // passed over.
    void sounded()
    {
        if (m_sounded < m_sent)
            ++m_sounded;
    }
    // The line went away, or the box was opened or closed: nothing is to sound any more.
    void dropAll() { m_sounded = m_sent; }

    bool hasSounded(std::uint64_t send) const { return m_sounded >= send; }
    // The number of the latest send; 0 before the first.
    std::uint64_t lastSent() const { return m_sent; }
    bool allSounded() const { return m_sounded >= m_sent; }

private:
    std::uint64_t m_sent = 0;
    std::uint64_t m_sounded = 0;
};

// How long keys may take to sound before their event 28 is given up: the line's own period for each key
// (ubox_get_key_period: a simulated tone and gap, a SIP telephone event or in-band tone) with a slack
// for the timers' jitter, and a margin for keys queued before them.
inline constexpr int KeySoundSlackMs = 800;
inline constexpr int KeysSoundMarginMs = 3000;
int KeysSoundDeadlineMs(const QString& digits, int keyPeriodMs);
