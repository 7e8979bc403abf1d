#include "telephony/sip/SipLineState.h"

#include "telephony/SipTexts.h"

#include <algorithm>
#include <limits>
#include <utility>

SipLineState::SipLineState(Rules rules) : m_rules(std::move(rules)), m_callable(m_rules.callable) {}

const QStringList& SipLineState::emergencyNumbers()
{
    static const QStringList numbers{QStringLiteral("110"), QStringLiteral("112"), QStringLiteral("119"),
                                     QStringLiteral("120"), QStringLiteral("122"), QStringLiteral("999"),
                                     QStringLiteral("911")};
    return numbers;
}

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
    if (next == m_state)
        return;
    m_transitions.append({m_state, next});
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

int SipLineState::keyPeriodMs(const Rules& rules)
{
    const int period = rules.toneOnMs + rules.toneOffMs;
    return rules.inbandDtmf ? period : std::max(period, TelephoneEventMinPeriodMs);
}

SipLineState::Actions SipLineState::opened(bool peerToPeer, qint64 now)
{
    Actions actions;
    // A peer needs no registration: the line is there at once.
    if (peerToPeer) {
        m_registered = true;
        enter(State::Idle);
        actions.events.append(Event{UBOX_EVENT_DEVICE_FOUND});
    }
    // With an account the line stays as the registrar left it: still waiting (Starting, as a line
    // begins), or taken or refused already, for a registrar close by may answer before the stack has
    // confirmed the account.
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
        Actions sent = tick(now);
        // Nothing is dialed into a call nobody has answered yet: the keys wait for the answer.
        if (m_state == State::Calling && !keys.isEmpty())
            sent.reason = SipKeysAwaitAnswer();
        return sent;
    }
    // Keys on a line still on hook have nowhere to go: only a line taken off hook places a call.
    if (keys.isEmpty() || m_state != State::OffHook) {
        actions.result = UBOX_ERR_INVALID_ARGUMENT;
        return finish(actions, now);
    }
    // Only meant calls: the keys that follow a call that ended (a batch's next answer, an ID-card
    // number) must never become a call, and through a gateway that dials digit by digit an ID card
    // issued in Beijing starts with the police's number.
    for (const QString& emergency : emergencyNumbers()) {
        if (keys.startsWith(emergency)) {
            actions.result = UBOX_ERR_INVALID_ARGUMENT;
            actions.reason = SipEmergencyRefused(emergency, keys);
            return finish(actions, now);
        }
    }
    if (!m_callable.isValid() || !m_callable.match(keys).hasMatch()) {
        actions.result = UBOX_ERR_INVALID_ARGUMENT;
        actions.reason = SipNotCallable(keys);
        return finish(actions, now);
    }
    // A call starts with silence, whatever the last one sent.
    m_pending.clear();
    m_endsAtMs.clear();
    m_eventKeys.clear();
    actions.silence = true;
    m_callingSinceMs = now;
    m_requestSent = false;
    m_requestAnswered = false;
    m_endedBecause.clear();
    enter(State::Calling);
    actions.commands.append({Command::Action::Dial, dialUri});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::dialed(bool taken, bool gone, qint64 now)
{
    Actions actions;
    if (taken) {
        // The number went out whole with the call's request: dialing is complete (unless the call has
        // already ended, which the stack may tell before its answer to the command).
        if (inCall())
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

bool SipLineState::isRefusal(const QString& detail)
{
    const int status = detail.section(QLatin1Char(' '), 0, 0).toInt();
    return status == 401 || status == 403 || status == 407;
}

SipLineState::Actions SipLineState::registrationUnanswered(int waitedMs, qint64 now)
{
    Actions actions = registrationFailed(QStringLiteral("no answer in %1 s").arg(waitedMs / 1000), now);
    actions.reason = SipRegistrationUnanswered(waitedMs / 1000);
    return actions;
}

SipLineState::Actions SipLineState::registrationFailed(const QString& detail, qint64 now)
{
    Actions actions;
    if (m_state == State::Gone)
        return finish(actions, now);
    actions.reason = SipRegistrationFailure(detail);
    // A refused password is not tried again behind the user's back: a provider may take repeated
    // refusals for someone guessing and block the office.
    if (isRefusal(detail))
        actions.commands.append({Command::Action::Unregister, QString()});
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
        actions.commands.append({Command::Action::HangUp, QString()});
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

void SipLineState::endCall(Actions& actions)
{
    m_pending.clear();
    m_endsAtMs.clear();
    m_eventKeys.clear();
    actions.callEnded = true;
}

SipLineState::Actions SipLineState::callClosed(const QString& detail, qint64 now)
{
    Actions actions;
    if (!inCall())
        return finish(actions, now);
    const bool wasTalking = m_state == State::Talking;
    if (!wasTalking) {
        actions.reason = !m_endedBecause.isEmpty() ? m_endedBecause
                         : m_requestAnswered       ? SipCallFailure(detail)
                                                   : SipUnreachedFailure(m_rules.server, m_rules.serverKey, detail);
        qsizetype waiting = 0;
        for (const Send& send : m_pending)
            waiting += send.keys.size();
        if (waiting > 0)
            actions.reason = SipWithKeysNeverSent(actions.reason, waiting);
    }
    endCall(actions);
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
    endCall(actions);
    enter(State::Gone);
    // The line's end first, so that a running batch stops for it rather than for the call's end.
    actions.events.append(Event{UBOX_EVENT_LINE_CLOSED});
    if (callWasUp)
        actions.events.append(Event{UBOX_EVENT_ON_HOOK});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::requestSent(qint64 now)
{
    if (m_state == State::Calling)
        m_requestSent = true;
    return finish({}, now);
}

SipLineState::Actions SipLineState::requestAnswered(qint64 now)
{
    if (m_state == State::Calling)
        m_requestAnswered = true;
    return finish({}, now);
}

SipLineState::Actions SipLineState::speakerFailed(const QString& detail, qint64 now)
{
    Actions actions;
    if (m_speakerTold)
        return finish(actions, now);
    m_speakerTold = true;
    actions.events.append(Event{UBOX_EVENT_NOTICE, 0, SipSpeakerFailure(detail)});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::giveUpUnanswered(qint64 now)
{
    Actions actions;
    m_endedBecause = SipRequestUnanswered(!m_requestSent && m_rules.stun, m_rules.server, m_rules.serverKey,
                                          ProviderAnswerMs / 1000);
    actions.commands.append({Command::Action::HangUp, QString()});
    return finish(actions, now);
}

SipLineState::Actions SipLineState::tick(qint64 now)
{
    Actions actions;
    if (m_state == State::Calling && !m_requestAnswered && m_endedBecause.isEmpty() &&
        now >= m_callingSinceMs + ProviderAnswerMs)
        return giveUpUnanswered(now);
    if (m_state != State::Talking)
        return finish(actions, now);
    const int period = keyPeriodMs(m_rules);
    // Each send goes out after those still sounding, at the time it was given.
    while (!m_pending.empty() && now >= std::max(m_keysEndMs, m_pending.front().givenAtMs)) {
        const QString keys = m_pending.front().keys;
        m_pending.pop_front();
        if (m_rules.inbandDtmf) {
            actions.tones = keys;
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
        actions.commands.append({Command::Action::SendKey, m_eventKeys.left(1)});
        m_eventKeys.remove(0, 1);
        m_nextEventKeyMs += period;
        if (m_nextEventKeyMs <= now)
            m_nextEventKeyMs = now + period;
    }
    while (!m_endsAtMs.empty() && now >= m_endsAtMs.front()) {
        m_endsAtMs.pop_front();
        actions.events.append(Event{UBOX_EVENT_DIALING_COMPLETE});
    }
    return finish(actions, now);
}

SipLineState::Actions SipLineState::finish(Actions actions, qint64 now)
{
    actions.transitions = std::exchange(m_transitions, {});
    constexpr qint64 Never = std::numeric_limits<qint64>::max();
    qint64 next = Never;
    if (m_state == State::Calling && !m_requestAnswered && m_endedBecause.isEmpty())
        next = m_callingSinceMs + ProviderAnswerMs;
    if (m_state == State::Talking) {
        if (!m_pending.empty())
            next = std::min(next, std::max(m_keysEndMs, m_pending.front().givenAtMs));
        if (!m_eventKeys.isEmpty())
            next = std::min(next, m_nextEventKeyMs);
        if (!m_endsAtMs.empty())
            next = std::min(next, m_endsAtMs.front());
    }
    actions.nextTickAtMs = next == Never ? -1 : std::max(next, now);
    return actions;
}
