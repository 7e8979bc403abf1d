#include "telephony/simulated/SimulatedUbox.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// How often the box's thread brings a wall-clock line up to date while it records or sounds tones; more
// often while the program listens to the far end, which waits for the line's pauses.
constexpr std::chrono::milliseconds RunningUpdateInterval{100};
constexpr std::chrono::milliseconds ListenedUpdateInterval{20};

std::size_t Index(UboxOperation operation)
{
    return std::size_t(operation);
}

}

SimulatedUbox& SimulatedUbox::instance()
{
    static SimulatedUbox box;
    return box;
}

SimulatedUbox::SimulatedUbox()
{
    m_line.setFarEnd(&m_practice);
    // The practice line hangs up while the line's audio is produced, always under the lock; the line
    // has ended the call's recording there.
    m_practice.setHangUpHandler([this] {
        m_offHook = false;
        QueuedEvent onHook;
        onHook.code = UBOX_EVENT_ON_HOOK;
        m_events.push_back(std::move(onHook));
        m_wake.notify_all();
    });
    // What the practice line does reaches the program as the far end's events, in order with the
    // box's own; under the lock too. A box that is closing passes on nothing more.
    m_practice.setEventHandler([this](int code, const QString& text1, const QString& text2) {
        if (!m_open)
            return;
        if (code == UBOX_EVENT_FAR_END_ANSWERED)
            m_answered = true;
        QueuedEvent event;
        event.code = code;
        event.hasTexts = true;
        event.text1 = text1.toStdString();
        event.text2 = text2.toStdString();
        m_events.push_back(std::move(event));
        m_wake.notify_all();
    });
}

SimulatedUbox::~SimulatedUbox()
{
    // At the end of the run nobody is left to hear events; a recording still running is closed.
    shutDown(false);
    if (m_thread.joinable())
        m_thread.detach();
}

int SimulatedUbox::open(UboxEventFunction eventFunction, int /*reserved*/)
{
    std::thread previous;
    {
        std::lock_guard lock(m_mutex);
        ++m_calls[Index(UboxOperation::Open)];
        if (const int code = m_failures[Index(UboxOperation::Open)])
            return code;
        if (!eventFunction)
            return UBOX_ERR_INVALID_ARGUMENT;
        if (m_open)
            return UBOX_SUCCESS;
        if (m_thread.joinable()) {
            // The thread of an earlier open that was closed from its own event function: it may still
            // be passing on that open's last events, which go before any of this one.
            if (m_thread.get_id() == std::this_thread::get_id())
                return UBOX_ERR_DEVICE_BUSY;
            previous = std::move(m_thread);
        }
    }
    if (previous.joinable())
        previous.join();

    std::lock_guard lock(m_mutex);
    if (m_open)
        return UBOX_SUCCESS;
    if (m_thread.joinable())
        return UBOX_ERR_DEVICE_BUSY;
    m_events.clear();
    QueuedEvent found;
    found.code = UBOX_EVENT_DEVICE_FOUND;
    m_events.push_back(std::move(found));
    m_eventFunction = eventFunction;
    // The practice line's voice is checked at each open, so that a user learns at once when the line
    // will be silent, and why.
    m_openNotice = m_practiceAnswers ? m_practice.startVoice().toUtf8() : QByteArray();
    m_thread = std::thread([this] { runEvents(); });
    m_open = true;
    return UBOX_SUCCESS;
}

int SimulatedUbox::close()
{
    int code = UBOX_SUCCESS;
    {
        std::lock_guard lock(m_mutex);
        ++m_calls[Index(UboxOperation::Close)];
        code = m_failures[Index(UboxOperation::Close)];
    }
    // Closes even when told to fail: the caller reads no result and takes the box as closed.
    shutDown(true);
    return code;
}

void SimulatedUbox::shutDown(bool passOnEvents)
{
    std::thread finished;
    {
        std::lock_guard lock(m_mutex);
        if (!passOnEvents)
            m_events.clear();
        if (m_open) {
            m_open = false;
            m_offHook = false;
            m_line.stopRecording();
            m_line.silence();
            m_heldSends.clear();
            m_practice.endCall(m_line.now());
            m_practice.stopVoice();
            m_wake.notify_all();
        }
        // Called from the event function, the thread cannot wait for itself; it ends on its own once
        // the function returns, and the next open waits for it.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            finished = std::move(m_thread);
    }
    if (finished.joinable())
        finished.join();
}

int SimulatedUbox::check(UboxOperation operation)
{
    ++m_calls[Index(operation)];
    if (const int code = m_failures[Index(operation)])
        return code;
    if (!m_open)
        return UBOX_ERR_DEVICE_NOT_OPEN;
    return UBOX_SUCCESS;
}

int SimulatedUbox::check(UboxOperation operation, UBOX_HANDLE handle)
{
    if (const int code = check(operation))
        return code;
    if (handle != DeviceHandle)
        return UBOX_ERR_INVALID_HANDLE;
    return UBOX_SUCCESS;
}

int SimulatedUbox::getWorkMode()
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::GetWorkMode))
        return code;
    return m_workMode;
}

int SimulatedUbox::getLineState(UBOX_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::GetLineState, handle))
        return code;
    if (m_lineState)
        return *m_lineState;
    // As the SIP line answers: 0 on hook, 1 off hook, 2 calling (the far end rings), 3 in a call.
    if (!m_offHook)
        return 0;
    switch (m_practice.callState()) {
    case PracticeLine::CallState::Ringing: return 2;
    case PracticeLine::CallState::Answered: return 3;
    case PracticeLine::CallState::Idle: break;
    }
    return 1;
}

int SimulatedUbox::lineKind()
{
    std::lock_guard lock(m_mutex);
    return m_practiceAnswers ? UBOX_LINE_PRACTICE : UBOX_LINE_TELEPHONE;
}

QByteArray SimulatedUbox::openNotice()
{
    std::lock_guard lock(m_mutex);
    return m_openNotice;
}

int SimulatedUbox::softHookOff(UBOX_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::SoftHookOff, handle))
        return code;
    m_offHook = true;
    return UBOX_SUCCESS;
}

int SimulatedUbox::getProductId(UBOX_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::GetProductId, handle))
        return code;
    return m_productId;
}

int SimulatedUbox::sendDtmf(UBOX_HANDLE handle, const char* digits)
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::SendDtmf, handle))
        return code;
    if (!digits)
        return UBOX_ERR_INVALID_ARGUMENT;
    m_line.catchUp();
    reportSoundedSends();
    // A line that has not answered hears nothing: keys given meanwhile go when it does.
    if (m_practiceAnswers && m_practice.callState() == PracticeLine::CallState::Ringing) {
        m_heldSends.emplace_back(digits);
        return UBOX_SUCCESS;
    }
    m_line.send(digits);
    if (m_practiceAnswers)
        m_practice.dialed(digits, m_line.quietAt());
    reportSoundedSends();
    m_wake.notify_all();
    return UBOX_SUCCESS;
}

int SimulatedUbox::recordFile(UBOX_HANDLE handle, const char* path, int /*reserved*/)
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::RecordFile, handle))
        return code;
    if (!path || !*path)
        return UBOX_ERR_INVALID_ARGUMENT;
    if (m_line.isRecording())
        return UBOX_ERR_DEVICE_BUSY;
    if (const int code = m_line.startRecording(QString::fromUtf8(path), m_recordingDevice))
        return code;
    m_practice.recordingStarted(QString::fromUtf8(path), m_line.producedTo());
    m_wake.notify_all();
    // Callers take 1 or more as started.
    return 1;
}

int SimulatedUbox::stopRecord(UBOX_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (const int code = check(UboxOperation::StopRecord, handle))
        return code;
    const bool recording = m_line.isRecording();
    m_recordFault = m_line.stopRecording().toStdString();
    if (recording)
        m_practice.recordingStopped(m_line.producedTo());
    return m_recordFault.empty() ? UBOX_SUCCESS : UBOX_ERR_RECORDING_INCOMPLETE;
}

std::string SimulatedUbox::recordFault(UBOX_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (handle != DeviceHandle)
        return {};
    return m_recordFault;
}

void SimulatedUbox::setRecordingDevice(SimulatedLine::RecordingDevice device)
{
    std::lock_guard lock(m_mutex);
    m_recordingDevice = std::move(device);
}

void SimulatedUbox::runEvents()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_events.empty()) {
            // Taken off the queue before the call, so its texts live until the function returns.
            QueuedEvent event = std::move(m_events.front());
            m_events.pop_front();
            const UboxEventFunction function = m_eventFunction;
            lock.unlock();
            if (event.hasTexts) {
                event.params[0] = reinterpret_cast<std::intptr_t>(event.text1.c_str());
                event.params[1] = reinterpret_cast<std::intptr_t>(event.text2.c_str());
            }
            try {
                function(DeviceHandle, event.code, event.params[0], event.params[1], event.params[2], event.params[3]);
            } catch (...) {
                // The event function must not throw; if it does, the box goes on with the next event.
            }
            lock.lock();
            continue;
        }
        if (!m_open)
            return;
        if (m_line.needsRunningUpdates()) {
            m_line.catchUp();
            reportSoundedSends();
            if (!m_events.empty())
                continue;
            // Woken when the next send ends, so that its event 28 follows its last tone closely.
            auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
                m_farEndListened && m_practice.inCall() ? ListenedUpdateInterval : RunningUpdateInterval);
            if (const std::int64_t end = m_line.nextSendEnd(); end >= 0) {
                const std::int64_t samples = std::max<std::int64_t>(end - m_line.now(), 0);
                const double micros = double(samples) * 1000 / SimulatedLine::SamplesPerMs / m_line.clockRate();
                wait = std::min(wait, std::chrono::microseconds(std::int64_t(micros) + 1));
            }
            m_wake.wait_for(lock, wait);
        } else {
            m_wake.wait(lock);
        }
    }
}

void SimulatedUbox::reportSoundedSends()
{
    if (m_answered && m_practice.callState() == PracticeLine::CallState::Answered) {
        for (const std::string& keys : std::exchange(m_heldSends, {}))
            m_line.send(keys);
    }
    m_answered = false;
    if (m_practice.callState() == PracticeLine::CallState::Idle)
        m_heldSends.clear();
    for (int sounded = m_line.takeSoundedSends(); sounded > 0 && m_open; --sounded) {
        QueuedEvent complete;
        complete.code = UBOX_EVENT_DIALING_COMPLETE;
        m_events.push_back(std::move(complete));
        m_wake.notify_all();
    }
}

bool SimulatedUbox::queueEvent(QueuedEvent event)
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return false;
    m_events.push_back(std::move(event));
    m_wake.notify_all();
    return true;
}

void SimulatedUbox::reset()
{
    shutDown(false);
    std::lock_guard lock(m_mutex);
    m_eventFunction = nullptr;
    m_failures.fill(0);
    m_calls.fill(0);
    m_productId = DefaultProductId;
    m_workMode = UBOX_WORK_MODE_RECORD;
    m_lineState.reset();
    m_openNotice.clear();
    m_practice.endCall(m_line.now());
    m_practice.stopVoice();
    m_practiceAnswers = false;
    m_heldSends.clear();
    m_answered = false;
    m_offersFarEndAudio = true;
    m_line.reset();
    m_heard.clear();
    m_line.setClockRate(1.0);
    m_line.setManualClock(true);
    m_recordingDevice = nullptr;
    m_recordFault.clear();
}

void SimulatedUbox::failOperation(UboxOperation operation, int code)
{
    std::lock_guard lock(m_mutex);
    m_failures[Index(operation)] = code;
}

bool SimulatedUbox::reportEvent(int code, std::intptr_t param1, std::intptr_t param2, std::intptr_t param3,
                                std::intptr_t param4)
{
    QueuedEvent event;
    event.code = code;
    event.params[0] = param1;
    event.params[1] = param2;
    event.params[2] = param3;
    event.params[3] = param4;
    return queueEvent(std::move(event));
}

bool SimulatedUbox::reportTextEvent(int code, const QByteArray& text1, const QByteArray& text2, std::intptr_t param3,
                                    std::intptr_t param4)
{
    QueuedEvent event;
    event.code = code;
    event.hasTexts = true;
    event.text1 = text1.toStdString();
    event.text2 = text2.toStdString();
    event.params[2] = param3;
    event.params[3] = param4;
    return queueEvent(std::move(event));
}

void SimulatedUbox::setProductId(int productId)
{
    std::lock_guard lock(m_mutex);
    m_productId = productId;
}

void SimulatedUbox::setWorkMode(int workMode)
{
    std::lock_guard lock(m_mutex);
    m_workMode = workMode;
}

void SimulatedUbox::setLineState(int lineState)
{
    std::lock_guard lock(m_mutex);
    m_lineState = lineState;
}

int SimulatedUbox::keyPeriodMs()
{
    std::lock_guard lock(m_mutex);
    return m_line.keyPeriodMs();
}

void SimulatedUbox::setToneTiming(int onMs, int offMs)
{
    std::lock_guard lock(m_mutex);
    m_line.setToneTiming(onMs, offMs);
}

void SimulatedUbox::setPracticeLine(bool answers)
{
    std::lock_guard lock(m_mutex);
    m_practiceAnswers = answers;
    if (!answers)
        m_practice.endCall(m_line.now());
}

void SimulatedUbox::setOffersFarEndAudio(bool offers)
{
    std::lock_guard lock(m_mutex);
    m_offersFarEndAudio = offers;
}

FarEndAudio* SimulatedUbox::farEndAudio()
{
    std::lock_guard lock(m_mutex);
    return m_offersFarEndAudio ? this : nullptr;
}

void SimulatedUbox::setListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_farEndListened = bool(listener);
    if (!listener) {
        m_line.setFarEndSink({});
        return;
    }
    m_line.setFarEndSink([listener = std::move(listener)](std::int64_t end, const std::int16_t* samples, int count) {
        listener(end / SimulatedLine::SamplesPerMs, samples, std::size_t(count));
    });
    m_wake.notify_all();
}

void SimulatedUbox::setManualClock(bool manual)
{
    std::lock_guard lock(m_mutex);
    m_line.setManualClock(manual);
    m_wake.notify_all();
}

void SimulatedUbox::setClockRate(double rate)
{
    std::lock_guard lock(m_mutex);
    m_line.setClockRate(rate);
    m_wake.notify_all();
}

void SimulatedUbox::advanceLineClock(std::int64_t ms)
{
    std::lock_guard lock(m_mutex);
    // In steps, as the running clock goes, so that keys held for the answer go when it comes.
    constexpr std::int64_t StepMs = 20;
    for (std::int64_t done = 0; done < ms; done += StepMs) {
        m_line.advance(std::min(StepMs, ms - done) * SimulatedLine::SamplesPerMs);
        reportSoundedSends();
    }
}

void SimulatedUbox::advanceLineClockPastTones()
{
    std::lock_guard lock(m_mutex);
    m_line.advance(m_line.quietAt() - m_line.now());
    reportSoundedSends();
}

std::int64_t SimulatedUbox::lineClockMs() const
{
    std::lock_guard lock(m_mutex);
    return m_line.now() / SimulatedLine::SamplesPerMs;
}

bool SimulatedUbox::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool SimulatedUbox::isOffHook() const
{
    std::lock_guard lock(m_mutex);
    return m_offHook;
}

bool SimulatedUbox::isRecording() const
{
    std::lock_guard lock(m_mutex);
    return m_line.isRecording();
}

void SimulatedUbox::advanceLineClockToSendEnd()
{
    std::lock_guard lock(m_mutex);
    if (const std::int64_t end = m_line.nextSendEnd(); end >= 0)
        m_line.advance(end - m_line.now());
    reportSoundedSends();
}

void SimulatedUbox::startListening()
{
    std::lock_guard lock(m_mutex);
    m_heard.clear();
    m_line.listen(&m_heard);
    m_wake.notify_all();
}

std::vector<std::int16_t> SimulatedUbox::stopListening()
{
    std::lock_guard lock(m_mutex);
    m_line.listen(nullptr);
    return std::exchange(m_heard, {});
}

bool SimulatedUbox::isSounding() const
{
    std::lock_guard lock(m_mutex);
    return m_line.nextSendEnd() >= 0;
}

int SimulatedUbox::callCount(UboxOperation operation) const
{
    std::lock_guard lock(m_mutex);
    return m_calls[Index(operation)];
}

void ResetSimulatedUbox()
{
    SimulatedUbox::instance().reset();
}
