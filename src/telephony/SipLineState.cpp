#include "telephony/SipLineState.h"

#include <algorithm>

const char* SipLineState::name(State state)
{
    switch (state) {
    case State::Starting: return "Starting";
    case State::Idle: return "Idle";
    case State::OffHook: return "OffHook";
    case State::Calling: return "Calling";
    case State::Talking: return "Talking";
    case State::Unavailable: return "Unavailable";
    case State::Gone: return "Gone";
    }
    return "?";
}

void SipLineState::enter(State next)
{
    m_state = next;
}

int SipLineState::lineState() const
{
    switch (m_state) {
    case State::OffHook: return 1;
    case State::Calling: return 2;
    case State::Talking: return 3;
    default: return 0;
    }
}

int SipLineState::availability() const
{
    switch (m_state) {
    case State::Starting:
    case State::Unavailable:
    case State::Gone: return UBOX_ERR_DEVICE_NOT_FOUND;
    default: return UBOX_SUCCESS;
    }
}

int SipLineState::keyPeriodMs() const
{
    const int period = m_timing.toneOnMs + m_timing.toneOffMs;
    return m_timing.inbandDtmf ? period : std::max(period, TelephoneEventMinPeriodMs);
}

SipLineState::Actions SipLineState::opened(bool peerToPeer, qint64 now)
{
    Actions actions;
    // A peer needs no registration: the line is there at once.
    if (peerToPeer) {
        m_registered = true;
        enter(State::Idle);
        actions.events.append(Event{UBOX_EVENT_DEVICE_FOUND});
    } else {
        enter(State::Starting);
    }
    return finish(actions, now);
}

SipLineState::Actions SipLineState::hookOff(qint64 now)
{
    Actions actions;
    actions.result = availability();
    if (actions.result == UBOX_SUCCESS && m_state == State::Idle)
        enter(State::OffHook);
    return finish(actions, now);
}

SipLineState::Actions SipLineState::keys(const QString& keys, const QString& dialUri, qint64 now)
{
    Actions actions;
    actions.result = availability();
    if (actions.result != UBOX_SUCCESS)
        return finish(actions, now);
    if (inCall()) {
        if (!keys.isEmpty())
            m_pending.push_back({keys, now});
        return tick(now);
    }
    // Keys on a line still on hook have nowhere to go: only a line taken off hook places a call.
    if (keys.isEmpty() || m_state != State::OffHook) {
        actions.result = UBOX_ERR_INVALID_ARGUMENT;
        return finish(actions, now);
    }
    if (m_endedAtMs >= 0 && now - m_endedAtMs < EndedCallQuietMs) {
        m_endedAtMs = now;
        actions.result = UBOX_ERR_DEVICE_BUSY;
        return finish(actions, now);
    }
    // A call starts with silence, whatever the last one sent.
    m_pending.clear();
    m_endsAtMs.clear();
    m_eventKeys.clear();
    actions.silence = true;
    m_sourceIsTones = false;
    m_sourceSinceMs = now;
    enter(State::Calling);
    actions.commands.append({QStringLiteral("dial"), dialUri});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::dialed(bool taken, bool gone, qint64 now)
{
    Actions actions;
    if (taken) {
        // The number went out whole with the call's request: dialing is complete.
        actions.events.append(Event{UBOX_EVENT_DIALING_COMPLETE});
    } else {
        if (m_state == State::Calling)
            enter(State::OffHook);
        actions.result = gone ? UBOX_ERR_DEVICE_NOT_FOUND : UBOX_ERR_INVALID_ARGUMENT;
    }
    return finish(actions, now);
}

SipLineState::Actions SipLineState::registered(qint64 now)
{
    Actions actions;
    m_removalReported = false;
    if (!m_registered && m_state != State::Gone) {
        m_registered = true;
        if (m_state == State::Starting || m_state == State::Unavailable)
            enter(State::Idle);
        actions.events.append(Event{UBOX_EVENT_DEVICE_FOUND});
    }
    return finish(actions, now);
}

SipLineState::Actions SipLineState::registrationFailed(qint64 now)
{
    Actions actions;
    if (m_state == State::Gone)
        return finish(actions, now);
    m_registered = false;
    // Told once, whether the registration was lost or never made.
    if (!m_removalReported) {
        m_removalReported = true;
        actions.events.append(Event{UBOX_EVENT_DEVICE_REMOVED});
    }
    // A refresh that failed does not end the call that is up; the line goes when the call does.
    if (!inCall())
        enter(State::Unavailable);
    return finish(actions, now);
}

SipLineState::Actions SipLineState::callIncoming(qint64 now)
{
    Actions actions;
    // The line places calls and takes none.
    if (!inCall())
        actions.commands.append({QStringLiteral("hangup"), QString()});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::callEstablished(qint64 now)
{
    if (m_state != State::Calling)
        return finish({}, now);
    enter(State::Talking);
    // Keys given before the answer go out now. Each send's end is reported (event 28), and the program
    // times its next keys from there, so a send given later goes when given.
    m_keysEndMs = now;
    Actions actions = tick(now);
    actions.events.prepend(Event{UBOX_EVENT_OFF_HOOK});
    return actions;
}

void SipLineState::endCall(Actions& actions, qint64 now)
{
    m_pending.clear();
    m_endsAtMs.clear();
    m_eventKeys.clear();
    m_sourceIsTones = false;
    m_endedAtMs = now;
    actions.callEnded = true;
}

SipLineState::Actions SipLineState::callClosed(qint64 now)
{
    Actions actions;
    if (!inCall())
        return finish(actions, now);
    const bool wasTalking = m_state == State::Talking;
    endCall(actions, now);
    enter(m_registered ? State::Idle : State::Unavailable);
    // A call that never got through sounds busy, as a line does; then the line is back on hook.
    if (!wasTalking)
        actions.events.append(Event{UBOX_EVENT_BUSY_TONE});
    actions.events.append(Event{UBOX_EVENT_ON_HOOK});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::farEndKey(char key, qint64 now)
{
    Actions actions;
    if (inCall())
        actions.events.append(Event{UBOX_EVENT_DTMF_KEY, std::intptr_t(key)});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::stackGone(qint64 now)
{
    Actions actions;
    if (m_state == State::Gone)
        return finish(actions, now);
    const bool callWasUp = inCall();
    endCall(actions, now);
    enter(State::Gone);
    if (callWasUp)
        actions.events.append(Event{UBOX_EVENT_ON_HOOK});
    actions.events.append(Event{UBOX_EVENT_DEVICE_REMOVED});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::tick(qint64 now)
{
    Actions actions;
    if (m_state != State::Talking)
        return finish(actions, now);
    const int period = keyPeriodMs();
    // Each send goes out after those still sounding, at the time it was given.
    while (!m_pending.empty() && now >= std::max(m_keysEndMs, m_pending.front().givenAtMs)) {
        const QString keys = m_pending.front().keys;
        m_pending.pop_front();
        if (m_timing.inbandDtmf) {
            actions.tones = keys;
            m_sourceIsTones = true;
            m_sourceSinceMs = now;
            m_keysEndMs = now + qint64(keys.size()) * period + SourceSwitchMarginMs;
        } else {
            if (m_eventKeys.isEmpty())
                m_nextEventKeyMs = now;
            m_eventKeys += keys;
            m_keysEndMs = now + qint64(keys.size()) * period;
        }
        m_endsAtMs.push_back(m_keysEndMs);
    }
    // Telephone events keep their period from the first key of a send, whatever the timer's jitter;
    // one that comes late starts a full period after the key before it.
    if (!m_eventKeys.isEmpty() && now >= m_nextEventKeyMs) {
        actions.commands.append({QStringLiteral("sndcode"), m_eventKeys.left(1)});
        m_eventKeys.remove(0, 1);
        m_nextEventKeyMs += period;
        if (m_nextEventKeyMs <= now)
            m_nextEventKeyMs = now + period;
    }
    while (!m_endsAtMs.empty() && now >= m_endsAtMs.front()) {
        m_endsAtMs.pop_front();
        actions.events.append(Event{UBOX_EVENT_DIALING_COMPLETE});
    }
    if (now >= m_keysEndMs + AfterTonesMs && (m_sourceIsTones || now - m_sourceSinceMs >= SourceRenewMs)) {
        actions.silence = true;
        m_sourceIsTones = false;
        m_sourceSinceMs = now;
    }
    return finish(actions, now);
}

SipLineState::Actions SipLineState::finish(Actions actions, qint64 now) const
{
    if (m_state != State::Talking) {
        actions.nextTickAtMs = -1;
        return actions;
    }
    qint64 next = now + SourceCheckMs;
    if (!m_pending.empty())
        next = std::min(next, std::max(m_keysEndMs, m_pending.front().givenAtMs));
    if (!m_eventKeys.isEmpty())
        next = std::min(next, m_nextEventKeyMs);
    if (!m_endsAtMs.empty())
        next = std::min(next, m_endsAtMs.front());
    if (m_sourceIsTones)
        next = std::min(next, m_keysEndMs + AfterTonesMs);
    actions.nextTickAtMs = std::max(next, now);
    return actions;
}
