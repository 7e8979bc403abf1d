#pragma once

#include "telephony/UboxU.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <utility>

// The rules of the SIP line, apart from the process, the pipes and the files that carry them out: given
// the time and what happened (an operation of the program, an event of the stack, a tick of the
// clock), the line moves to its next state and says what is to be done: the voice box events to report,
// the commands for the stack, the result code of the operation, and when it wants its next tick.
//
// Every change of state goes through one place (enter), which records it; each step's actions carry
// the changes it made, so that the line's log shows them by name.
class SipLineState
{
public:
    enum class State {
        Starting,     // waiting for the registrar's first answer
        Idle,         // the line is there, on hook
        OffHook,      // taken off hook; its first keys are the number called
        Calling,      // the call is placed and not yet answered
        Talking,      // the call was answered; keys go into it
        Unavailable,  // registration refused or lost: operations answer -2 until the line is opened again
        Gone,         // the stack has gone
    };

    struct Rules
    {
        bool inbandDtmf = false;
        int toneOnMs = 100;
        int toneOffMs = 100;
        // The numbers a new call may be placed to, as a pattern over the dialed digits.
        QString callable = QString::fromLatin1(DefaultCallable);
        // The server a call's request goes to first (the outbound proxy, the account's host or the
        // peer) and the setting that names it, for the reasons of a call that could not leave.
        QString server;
        QString serverKey;
        // The call's media asks a STUN server for its public address before the request goes out.
        bool stun = false;
    };

    // The booking line, with an area code in front or without.
    static constexpr char DefaultCallable[] = "^(0[0-9]{2,3})?95105105$";
    // Whatever the pattern allows, no new call goes to digits that begin with one of these.
    static const QStringList& emergencyNumbers();

    struct Event
    {
        Event() = default;
        Event(int eventCode, std::intptr_t eventParam = 0, QString notice = {})
            : code(eventCode), param(eventParam), text(std::move(notice))
        {}
        int code = 0;
        std::intptr_t param = 0;
        QString text;  // for a notice: what the user is told
        bool operator==(const Event& other) const = default;
    };

    // What the line asks of the stack.
    struct Command
    {
        enum class Action {
            Dial,        // place the call to params, the address the number is dialed at
            HangUp,      // end the call, or turn away one that rings in
            Unregister,  // end the registration and try it no more
            SendKey,     // send params, one key, as a telephone event
        };
        Action action;
        QString params;
        bool operator==(const Command& other) const = default;
    };

    struct Transition
    {
        State from;
        State to;
        bool operator==(const Transition& other) const = default;
    };

    // What the line asks for after a step.
    struct Actions
    {
        int result = UBOX_SUCCESS;      // the operation's result code
        QString reason;                 // why the operation was refused, for the user; empty when it was not
        QList<Event> events;            // to report, in order
        QList<Command> commands;        // for the stack, in order
        QString tones;                  // in band: keys whose tones become the call's source now
        bool silence = false;           // the call's source goes back to silence
        bool callEnded = false;         // the call's files and recording are to be closed
        qint64 nextTickAtMs = -1;       // when (on the clock of now) to call tick() next; -1 when nothing waits
        QList<Transition> transitions;  // the changes of state the step made, in order
    };

    // The stack sends each telephone event for at least twelve packets of 20 ms, whatever the tone's
    // length: one key takes at least this long.
    static constexpr int TelephoneEventMinPeriodMs = 260;
    // New tones start with the call's next frame of audio, a moment after they are queued.
    static constexpr int SourceSwitchMarginMs = 60;
    // A provider answers a call's request at once (100 Trying); a call with no answer at all by then
    // is ended and said to be the provider's.
    static constexpr qint64 ProviderAnswerMs = 6000;

    // How long one key takes on the line under the rules: tone and gap, and for a telephone event at
    // least TelephoneEventMinPeriodMs.
    static int keyPeriodMs(const Rules& rules);

    SipLineState() : SipLineState(Rules{}) {}
    explicit SipLineState(Rules rules);

    State state() const { return m_state; }
    static const char* name(State state);
    // ubox_get_line_state's answer: 0 on hook, 1 off hook, 2 calling, 3 talking.
    int lineState() const;

    // The program's operations.
    Actions opened(bool peerToPeer, qint64 now);
    Actions hookOff(qint64 now);
    // keys: the DTMF keys of a send (other characters already passed over); dialUri: where the first
    // keys of a call are dialed.
    Actions keys(const QString& keys, const QString& dialUri, qint64 now);
    // Whether the stack took the dial command that keys() asked for; gone tells whether it has gone.
    Actions dialed(bool taken, bool gone, qint64 now);
    // 0 while operations that need the line may go on, otherwise their result code.
    int availability() const;

    // The stack's events.
    Actions registered(qint64 now);
    // detail: the stack's word for it, a SIP status ("403 Forbidden") or a system error.
    Actions registrationFailed(const QString& detail, qint64 now);
    // The registrar gave no answer in time to the line's first registration.
    Actions registrationUnanswered(int waitedMs, qint64 now);
    Actions callIncoming(qint64 now);
    Actions callEstablished(qint64 now);
    // detail: the stack's word for why ("486 Busy Here", "Connection refused").
    Actions callClosed(const QString& detail, qint64 now);
    Actions farEndKey(char key, qint64 now);
    Actions stackGone(qint64 now);
    // The call's request has gone out; the first answer to it came back, whatever it said.
    Actions requestSent(qint64 now);
    Actions requestAnswered(qint64 now);
    // The speaker could not be opened (detail: the device and the system's word); told once.
    Actions speakerFailed(const QString& detail, qint64 now);

    // A refused registration that must not be tried again until the line is opened again.
    static bool isRefusal(const QString& detail);

    // The clock: keys that are due go out, sends that have sounded are reported, the source is kept.
    Actions tick(qint64 now);

private:
    struct Send
    {
        QString keys;
        qint64 givenAtMs = 0;
    };

    void enter(State next);
    bool inCall() const { return m_state == State::Calling || m_state == State::Talking; }
    void endCall(Actions& actions);
    Actions finish(Actions actions, qint64 now);
    Actions giveUpUnanswered(qint64 now);

    Rules m_rules;
    QRegularExpression m_callable;
    State m_state = State::Starting;
    QList<Transition> m_transitions;  // made by the step under way, handed out with its actions
    bool m_registered = false;
    bool m_removalReported = false;

    std::deque<Send> m_pending;     // sends given and not yet begun
    std::deque<qint64> m_endsAtMs;  // when each begun send's last key will have sounded
    QString m_eventKeys;            // telephone-event keys still to go, one per period
    qint64 m_nextEventKeyMs = 0;
    qint64 m_keysEndMs = 0;

    // The call being placed: when, whether its request went out and was answered, and why the line
    // ended it itself.
    qint64 m_callingSinceMs = 0;
    bool m_requestSent = false;
    bool m_requestAnswered = false;
    QString m_endedBecause;
    bool m_speakerTold = false;
};
