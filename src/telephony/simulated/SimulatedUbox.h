#pragma once

#include "telephony/FarEndAudio.h"
#include "telephony/UboxBackend.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/SimulatedLine.h"

#include <QByteArray>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The operations of the voice box, each of which a test can make fail.
enum class UboxOperation {
    Open,
    Close,
    GetWorkMode,
    GetLineState,
    SoftHookOff,
    GetProductId,
    SendDtmf,
    RecordFile,
    StopRecord,
};
inline constexpr int UboxOperationCount = int(UboxOperation::StopRecord) + 1;

// The built-in voice box: a device that is always plugged in, on a simulated line whose calls reach
// only the practice line.
//
// After a successful open it reports event 1 (device found) from a thread of its own, as the vendor's
// library may, and every later event from that thread in the order reported. When the last key of a
// send has sounded on the line's clock it reports event 28 (dialing complete), once per send; what the
// practice line does comes as the far end's events, its hang-up as event 30, which also ends a
// recording of the call. Keys sent while the practice line rings are held and sent when it answers,
// each send still reported on its own. The practice line's voice, apart from our keys, is the box's
// far-end audio. Closing passes on the events reported before it, then stops the thread. The program's
// calls and the test controls may come from any thread; one mutex guards the state, and the event
// function is called without holding it.
class SimulatedUbox final : public UboxBackend, public FarEndAudio
{
public:
    // The handle event 1 carries; any other handle is refused.
    static constexpr UBOX_HANDLE DeviceHandle = 0x2A01;
    static constexpr int DefaultProductId = 2;

    static SimulatedUbox& instance();
    ~SimulatedUbox() override;

    int open(UboxEventFunction eventFunction, int reserved) override;
    int close() override;
    int getWorkMode() override;
    int getLineState(UBOX_HANDLE handle) override;
    int softHookOff(UBOX_HANDLE handle) override;
    int getProductId(UBOX_HANDLE handle) override;
    int sendDtmf(UBOX_HANDLE handle, const char* digits) override;
    int recordFile(UBOX_HANDLE handle, const char* path, int reserved) override;
    int stopRecord(UBOX_HANDLE handle) override;
    std::string recordFault(UBOX_HANDLE handle) override;
    int keyPeriodMs() override;
    // Its calls reach only the practice line; without it (a test's stand-in for a telephone line on
    // which nobody answers) the box is taken for one on a telephone line.
    int lineKind() override;
    // Why the practice line will be silent, when its voice failed the check at the last open.
    QByteArray openNotice() override;
    // Itself, unless a test took the line's audio away.
    FarEndAudio* farEndAudio() override;
    LineListener* lineSound() override { return &m_line.sound(); }
    void setListener(Listener listener) override;

    // Test controls.

    // Closes the box and restores every default: no failures, product DefaultProductId, work mode 0,
    // the line state following the call, tone timing 100 ms on and 100 ms off, a manual line clock, no
    // call counts, and a line on which nobody answers (no practice line), so a test hears only what the
    // program sends; the far end's audio is offered.
    // The program itself never resets the box: its booking-line calls are answered.
    void reset();
    // From now on the operation does nothing and answers code; 0 makes it work again.
    void failOperation(UboxOperation operation, int code);
    // Reports an event through the event function, after those already reported. False when the box
    // is not open: nothing is reported then.
    bool reportEvent(int code, std::intptr_t param1 = 0, std::intptr_t param2 = 0, std::intptr_t param3 = 0,
                     std::intptr_t param4 = 0);
    // The same with parameters 1 and 2 pointing to texts, as the caller-number event carries them.
    bool reportTextEvent(int code, const QByteArray& text1, const QByteArray& text2, std::intptr_t param3 = 0,
                         std::intptr_t param4 = 0);
    void setProductId(int productId);
    void setWorkMode(int workMode);
    // From now on the line state is answered as given, whatever the call does.
    void setLineState(int lineState);
    void setToneTiming(int onMs, int offMs);
    // Recordings from now on are written to the device this makes of their path (a disk that fills).
    void setRecordingDevice(SimulatedLine::RecordingDevice device);
    // Whether the practice line answers the booking line's number (see PracticeLine).
    void setPracticeLine(bool answers);
    // Whether the box offers the far end's audio (a box that cannot hear the line offers none).
    void setOffersFarEndAudio(bool offers);

    // The line clock: the wall clock by default, manual after reset(); a running clock may go faster
    // than the wall clock (reset() brings it back to its pace).
    void setManualClock(bool manual);
    void setClockRate(double rate);
    void advanceLineClock(std::int64_t ms);
    // Moves the clock to where every tone sent so far has sounded.
    void advanceLineClockPastTones();
    // Moves the clock to where the last key of the oldest send still sounding ends (its event 28).
    void advanceLineClockToSendEnd();
    std::int64_t lineClockMs() const;

    bool isOpen() const;
    bool isOffHook() const;
    bool isRecording() const;
    // True while keys sent are still to sound on the line.
    bool isSounding() const;
    // Listens to the line from now on, recordings or not; stopListening returns what it carried since.
    void startListening();
    std::vector<std::int16_t> stopListening();
    // How often an operation was called since reset, failed calls included.
    int callCount(UboxOperation operation) const;

private:
    struct QueuedEvent
    {
        int code = 0;
        std::intptr_t params[4] = {};
        bool hasTexts = false;
        std::string text1;
        std::string text2;
    };

    SimulatedUbox();

    // The first checks of an operation on the device, in the library's order: a failure a test set,
    // the box not open, a wrong handle. 0 when the operation may go on.
    int check(UboxOperation operation, UBOX_HANDLE handle);
    int check(UboxOperation operation);
    bool queueEvent(QueuedEvent event);
    // Sends the keys held for the answer once the practice line has answered, then queues event 28 for
    // every send that has sounded by now; the lock is held.
    void reportSoundedSends();
    void runEvents();
    // Closes and, unless called on the box's own thread, waits for that thread to end.
    void shutDown(bool passOnEvents);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;

    bool m_open = false;
    bool m_offHook = false;
    UboxEventFunction m_eventFunction = nullptr;
    std::deque<QueuedEvent> m_events;

    std::array<int, UboxOperationCount> m_failures{};
    std::array<int, UboxOperationCount> m_calls{};
    int m_productId = DefaultProductId;
    int m_workMode = UBOX_WORK_MODE_RECORD;
    std::optional<int> m_lineState;  // a test's answer in place of the call's
    QByteArray m_openNotice;

    SimulatedLine m_line;
    std::vector<std::int16_t> m_heard;
    SimulatedLine::RecordingDevice m_recordingDevice;
    std::string m_recordFault;  // of the recording ended last
    // Answers the booking line's number on the line; it speaks into it and hangs up by itself.
    PracticeLine m_practice;
    bool m_practiceAnswers = true;
    std::vector<std::string> m_heldSends;  // sent while the practice line rang, in order
    bool m_answered = false;               // the practice line answered: held keys may go
    bool m_offersFarEndAudio = true;
    bool m_farEndListened = false;
};

// For test fixtures: the simulated box closed and back to its defaults (see SimulatedUbox::reset).
void ResetSimulatedUbox();
