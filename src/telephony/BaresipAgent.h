#pragma once

#include "telephony/Netstring.h"
#include "telephony/SipSettings.h"
#include "telephony/UboxU.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>

class QProcess;
class QTcpSocket;
class QTemporaryDir;
class WavRecording;

// The SIP stack (baresip) as a child process, driven over its control connection on the loopback
// interface: netstring-framed JSON commands, answers and events. Lives on a thread of its own, whose
// event loop reads the stack's events and runs the timers of the keys; the voice box events it reports
// are passed to the event function on that thread.
//
// Its folder (mode 0700, removed when it stops) holds the stack's configuration, the silence and tones
// the call sends, and the stack's recordings of the call. The password goes to the stack over the
// control connection only.
class BaresipAgent : public QObject
{
    Q_OBJECT

public:
    // The line's states, as ubox_get_line_state answers them.
    enum Line { OnHook = 0, OffHook = 1, Calling = 2, Talking = 3 };

    BaresipAgent(UboxEventFunction eventFunction, UBOX_HANDLE handle);
    ~BaresipAgent() override;

    // Starts the stack with the settings and sets up the line (registering, or ready to call the peer).
    // A voice box result code.
    int start(const SipSettings& settings);
    // Hangs up, ends a recording, ends the stack and removes its folder. No event follows.
    void stop();

    // 0 while the line can be used, UBOX_ERR_DEVICE_NOT_FOUND while it is not registered or the stack
    // has gone.
    int availability() const;
    int lineState() const { return m_line; }
    void hookOff();
    // The first keys after the line went off hook are the number called; later ones are sent into the
    // call, after those still sounding and keeping the waits between them.
    int sendKeys(const QString& keys);
    int startRecording(const QString& path);
    void stopRecording();

private:
    struct Segment
    {
        QString keys;
        qint64 sentAtMs = 0;
    };

    bool writeConfiguration(quint16 controlPort);
    bool connectControl(quint16 controlPort);
    // Sends a command and waits for its answer; false when it failed or did not come.
    bool command(const QString& name, const QString& params, int timeoutMs = 5000);
    // Sends a command whose answer nobody waits for.
    void post(const QString& name, const QString& params);
    void readControl();
    void handleEvent(const QJsonObject& event);
    void report(int code, std::intptr_t param1 = 0);
    void stackGone();

    void callEstablished();
    void callEnded(bool wasTalking);
    void scheduleKeys();
    void playNextSegment();
    void sendNextRfcKey();
    void tickSource();
    void useSilence();

    QString dumpFile(const char* direction) const;
    void flushRecording();

    qint64 now() const { return m_clock.elapsed(); }

    UboxEventFunction m_eventFunction;
    UBOX_HANDLE m_handle;
    SipSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess* m_process = nullptr;
    QTcpSocket* m_socket = nullptr;
    NetstringReader m_reader;
    QHash<QByteArray, bool> m_answers;  // answered commands by token: whether they succeeded
    int m_nextToken = 0;
    bool m_stopping = false;
    bool m_gone = false;
    bool m_registered = false;
    bool m_removalReported = false;

    Line m_line = OnHook;
    QElapsedTimer m_clock;

    // Keys waiting to go into the call, each string with the time it was given.
    std::deque<Segment> m_pending;
    qint64 m_shiftMs = 0;     // how much later than given the keys go, when the call was answered late
    qint64 m_keysEndMs = 0;   // when the keys sent so far have sounded
    qint64 m_endedAtMs = -1;  // when the last call ended, or the keys after it were turned away
    QString m_rfcKeys;        // telephone-event keys still to send, one per tone period
    // Children, so that they move to the agent's thread with it.
    QTimer* m_segmentTimer;
    QTimer* m_rfcTimer;
    QTimer* m_sourceTimer;
    bool m_sourceIsTones = false;
    qint64 m_sourceSinceMs = 0;
    int m_toneFiles = 0;

    std::unique_ptr<WavRecording> m_recording;
    std::int64_t m_sentFrom = 0;
    std::int64_t m_receivedFrom = 0;
};
