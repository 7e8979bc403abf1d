#pragma once

#include "telephony/FarEndAudio.h"
#include "telephony/UboxBackend.h"
#include "telephony/sip/SipLineState.h"

#include <atomic>
#include <mutex>
#include <string>

class BaresipAgent;
class QThread;

// The voice box as a SIP line: a SIP user agent (baresip, a child process) places the call, sends the
// keys and records the call, behind the same operations as the box.
//
// ubox_open starts the agent and reports event 1 once the line is there (at once for a peer, when
// registered for an account); ubox_soft_hook_off and the first ubox_send_dtmf call the dialed number;
// later ubox_send_dtmf calls send their keys into the call as telephone events (RFC 4733) or in-band
// tones, queued behind those still sounding with the waits between them kept. The far end's audio, as
// the stack decodes it, is the box's far-end audio. The call's answer is
// event 12, a call that does not get through event 27, every end of a call event 30; a lost
// registration or a stack that went away event 2, after which the operations answer -2.
//
// The program calls from its user-interface thread (or opens from a thread of its own, to stay live
// meanwhile); the agent lives on a thread of its own, which also calls the event function. Operations
// wait for the agent.
class SipUbox final : public UboxBackend
{
public:
    // The handle event 1 carries; any other handle is refused.
    static constexpr UBOX_HANDLE DeviceHandle = 0x5101;
    // A model that needs no second off-hook call or pause before its keys.
    static constexpr int ProductId = 2;

    static SipUbox& instance();
    ~SipUbox() override;

    int open(UboxEventFunction eventFunction, int reserved) override;
    int close() override;
    int getWorkMode() override;
    int getLineState(UBOX_HANDLE handle) override;
    int softHookOff(UBOX_HANDLE handle) override;
    int getProductId(UBOX_HANDLE handle) override;
    int sendDtmf(UBOX_HANDLE handle, const char* digits) override;
    int recordFile(UBOX_HANDLE handle, const char* path, int reserved) override;
    int stopRecord(UBOX_HANDLE handle) override;
    QByteArray lastReason() override;
    int keyPeriodMs() override;
    std::string recordFault(UBOX_HANDLE handle) override;
    void cancelOpen() override;
    FarEndAudio* farEndAudio() override { return &m_farEnd; }

private:
    SipUbox() = default;

    // Runs operation on the agent's thread and returns its result; the checks of every operation on
    // the line first (open, handle, line there).
    template <typename F>
    int onLine(UBOX_HANDLE handle, bool needsLine, F&& operation);
    void shutDown();

    std::mutex m_mutex;
    QThread* m_thread = nullptr;
    BaresipAgent* m_agent = nullptr;
    QByteArray m_lastReason;    // of the last operation that failed, kept after the agent has gone
    std::string m_recordFault;  // of the recording ended last
    int m_keyPeriodMs = SipLineState::keyPeriodMs({});  // under the settings of the last open
    // Set, without the lock, to make an open that waits for its registrar give up.
    std::atomic<bool> m_cancelOpen{false};
    FarEndAudioRelay m_farEnd;  // fed by the agent's thread
};
