#pragma once

#include "telephony/UboxU.h"
#include "telephony/sip/SipLineState.h"
#include "telephony/sip/SipSettings.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class BaresipControl;
class FarEndAudioRelay;
class QTemporaryDir;
class SipAudioTap;
class SipCallTimeline;
class SipLog;
class QTimer;
class WavRecording;

// The SIP line's machinery around its rules (SipLineState): the stack and its channel
// (BaresipControl), the private folder with the stack's configuration and the sounds the call sends,
// the clock that times the keys, and the recording of the call, made from the call's audio as the
// stack hands it over (SipAudioTap) on the call's time line (SipCallTimeline). Lives on a thread of its
// own, whose event loop reads the stack's events and audio and runs the line's clock; the voice box
// events it reports are passed to the event function on that thread. Every entry asserts that it runs
// there.
class BaresipAgent : public QObject
{
    Q_OBJECT

public:
    // cancel: set from any thread to make a start that still waits give up.
    BaresipAgent(UboxEventFunction eventFunction, UBOX_HANDLE handle, const std::atomic<bool>* cancel);
    ~BaresipAgent() override;

    // Starts the stack with the settings and sets up the line (registering, or ready to call the peer).
    // A voice box result code.
    int start(const SipSettings& settings);
    // Hangs up, ends the registration and a recording, ends the stack and removes its folder. No event
    // follows.
    void stop();

    // 0 while the line can be used, otherwise the result code of an operation that needs it (and the
    // reason is why the line is not there).
    int availability();
    int lineState() const;
    int hookOff();
    // The first keys after the line went off hook are the number called; later ones are sent into the
    // call, after those still sounding and keeping the waits between them.
    int sendKeys(const QString& keys);
    int startRecording(const QString& path);
    // The operation: ends the recording; UBOX_ERR_RECORDING_INCOMPLETE when it, or the one the end of
    // the call ended before, lost part of the call and that was not told yet.
    int stopRecord();
    // Why the recording ended last is incomplete, in the system's words; empty when it is whole.
    QString recordFault() const { return m_recordFault; }

    // Where the far end's audio goes as the stack decodes it (not owned; set before the agent moves
    // to its thread).
    void setFarEndAudio(FarEndAudioRelay* farEnd) { m_farEnd = farEnd; }

    // Why the last operation failed, or why the line is not there, in words for the user.
    QString lastReason() const { return m_reason; }
    void clearReason() { m_reason.clear(); }

private:
    // Puts the modules the line loads in its folder and writes the stack's configuration there.
    bool writeConfiguration();
    QProcessEnvironment stackEnvironment() const;
    // Why the line cannot open with the settings' host names (one that does not resolve, a STUN server
    // that does not answer), naming the setting; empty when every one is there.
    QString namesProblem();
    // Adds the account; why the stack refused it, or empty.
    QString addAccount();
    void handleEvent(const QJsonObject& event);
    // Carries out what the line asked for; returns the operation's result code.
    int apply(const SipLineState::Actions& actions);
    // The keys that place a call: the stack dials uri and tells whether it took the call.
    int placeCall(const SipLineState::Actions& actions, const QString& uri);
    // The line's log names each change of the line's state.
    void logTransitions(const SipLineState::Actions& actions);
    void report(const SipLineState::Event& event);
    void tick();
    void assertOwnThread() const;
    void log(const QString& text);

    void stopRecording();
    void flushRecording();

    qint64 now() const { return m_clock.elapsed(); }

    UboxEventFunction m_eventFunction;
    UBOX_HANDLE m_handle;
    const std::atomic<bool>* m_cancel;
    SipSettings m_settings;
    SipLineState m_line;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SipLog> m_log;
    BaresipControl* m_control;
    SipAudioTap* m_tap;
    FarEndAudioRelay* m_farEnd = nullptr;
    QTimer* m_clockTimer;      // children, so that they move to the agent's thread with it
    QTimer* m_recordingTimer;  // writes the call's audio into the recording as the call goes
    QElapsedTimer m_clock;
    bool m_stopping = false;
    QString m_reason;      // of the last operation
    QString m_lineReason;  // why the line went: a registration refused or lost, the stack gone
    int m_toneFiles = 0;

    std::unique_ptr<WavRecording> m_recording;
    std::unique_ptr<SipCallTimeline> m_timeline;
    QString m_recordFault;
    bool m_recordFaultUntold = false;
};
