#include "telephony/simulated/SimulatedLine.h"

#include "telephony/UboxU.h"
#include "telephony/WavRecording.h"

#include <QIODevice>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

// spandsp's umbrella header pulls in libtiff for its fax modules; the tone generator needs only these,
// in this order.
// clang-format off
#include <spandsp/telephony.h>
#include <spandsp/logging.h>
#include <spandsp/super_tone_rx.h>
#include <spandsp/dtmf.h>
// clang-format on

namespace {

// The keys spandsp's generator knows; anything else on a dial string is passed over.
constexpr std::string_view DtmfKeys = "0123456789*#ABCD";

// Audio is produced in pieces of this many samples, so a long stretch needs no large buffer.
constexpr int ChunkSamples = 1024;

}

SimulatedLine::SimulatedLine() : m_wallBase(std::chrono::steady_clock::now())
{
    m_tx = dtmf_tx_init(nullptr);
    if (!m_tx)
        throw std::bad_alloc();
    dtmf_tx_set_timing(m_tx, m_onMs, m_offMs);
}

SimulatedLine::~SimulatedLine()
{
    dtmf_tx_free(m_tx);
}

void SimulatedLine::reset()
{
    catchUp();
    m_recording.reset();
    m_hungUpRecordingFailure.reset();
    m_listening = nullptr;
    m_keys.clear();
    m_sendEnds.clear();
    m_toneActive = false;
    // Re-initialising drops a tone half sounded; it also restores the generator's own timing.
    dtmf_tx_init(m_tx);
    m_onMs = DefaultOnMs;
    m_offMs = DefaultOffMs;
    dtmf_tx_set_timing(m_tx, m_onMs, m_offMs);
}

std::int64_t SimulatedLine::now() const
{
    if (m_manualClock)
        return m_manualNow;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_wallBase);
    return m_wallBaseSamples + std::int64_t(double(elapsed.count()) * m_clockRate) * SamplesPerMs / 1000;
}

void SimulatedLine::setClockRate(double rate)
{
    // Rebased, so the time already gone stays as it was.
    const std::int64_t current = now();
    m_wallBase = std::chrono::steady_clock::now();
    m_wallBaseSamples = current;
    m_clockRate = rate > 0 ? rate : 1.0;
}

void SimulatedLine::setManualClock(bool manual)
{
    if (manual == m_manualClock)
        return;
    const std::int64_t current = now();
    if (manual) {
        m_manualNow = current;
    } else {
        m_wallBase = std::chrono::steady_clock::now();
        m_wallBaseSamples = current;
    }
    m_manualClock = manual;
}

void SimulatedLine::advance(std::int64_t samples)
{
    if (samples <= 0)
        return;
    if (m_manualClock)
        m_manualNow += samples;
    else
        m_wallBaseSamples += samples;
    catchUp();
}

std::int64_t SimulatedLine::quietAt()
{
    catchUp();
    // Keys still waiting follow the sounding one back to back.
    const std::int64_t start = m_toneActive ? std::max(m_toneEnd, m_rendered) : m_rendered;
    return start + std::int64_t(m_keys.size()) * keyPeriod();
}

void SimulatedLine::setToneTiming(int onMs, int offMs)
{
    m_onMs = std::max(onMs, 1);
    m_offMs = std::max(offMs, 0);
    // The generator reads the timing when it starts a key, so a key already sounding keeps its own.
    dtmf_tx_set_timing(m_tx, m_onMs, m_offMs);
}

int SimulatedLine::send(const std::string& text)
{
    // Everything before now is already past: the new keys start now, or after the ones still sounding.
    const std::int64_t start = quietAt();
    int queued = 0;
    for (const char c : text) {
        if (c != '\0' && DtmfKeys.find(c) != std::string_view::npos) {
            m_keys.push_back(c);
            ++queued;
        }
    }
    // The last key's tone ends before its gap; a send without keys has sounded with those before it.
    std::int64_t end = m_sendEnds.empty() ? m_rendered : m_sendEnds.back();
    if (queued > 0)
        end = std::max(end, start + (queued - 1) * keyPeriod() + std::int64_t(m_onMs) * SamplesPerMs);
    m_sendEnds.push_back(end);
    return queued;
}

int SimulatedLine::takeSoundedSends()
{
    int sounded = 0;
    while (!m_sendEnds.empty() && m_sendEnds.front() <= m_rendered) {
        m_sendEnds.pop_front();
        ++sounded;
    }
    return sounded;
}

void SimulatedLine::silence()
{
    catchUp();
    m_keys.clear();
    m_sendEnds.clear();
    m_toneActive = false;
    dtmf_tx_init(m_tx);
    dtmf_tx_set_timing(m_tx, m_onMs, m_offMs);
}

int SimulatedLine::startRecording(const QString& path, const RecordingDevice& device)
{
    catchUp();
    m_hungUpRecordingFailure.reset();
    if (!device)
        return WavRecording::create(path, m_recording);
    std::unique_ptr<QIODevice> target = device(path);
    m_recording = target ? WavRecording::create(std::move(target)) : nullptr;
    return m_recording ? UBOX_SUCCESS : UBOX_ERR_CANNOT_CREATE_FILE;
}

QString SimulatedLine::stopRecording()
{
    catchUp();
    if (!m_recording)
        return std::exchange(m_hungUpRecordingFailure, {}).value_or(QString());
    QString failure = m_recording->failure();
    m_recording.reset();
    m_hungUpRecordingFailure.reset();
    return failure;
}

void SimulatedLine::listen(std::vector<std::int16_t>* heard)
{
    catchUp();
    m_listening = heard;
}

bool SimulatedLine::needsRunningUpdates() const
{
    return !m_manualClock && (m_recording || m_listening || tonesPending() || farEndActive());
}

void SimulatedLine::catchUp()
{
    renderTo(now());
}

void SimulatedLine::renderTo(std::int64_t target)
{
    std::int16_t buffer[ChunkSamples];
    while (m_rendered < target) {
        // Nobody listens to a quiet line that is not recorded: skip straight to the target.
        if (!m_recording && !m_listening && !tonesPending() && !farEndActive()) {
            m_rendered = target;
            return;
        }
        const int count = int(std::min<std::int64_t>(ChunkSamples, target - m_rendered));
        fill(buffer, count);
        std::int64_t hungUp = -1;
        if (m_farEnd) {
            // The far end speaks into a line of its own, so that its sound can be heard apart from our
            // keys; the line carries both.
            std::int16_t farEnd[ChunkSamples] = {};
            const bool inCall = farEndActive();
            hungUp = m_farEnd->process(m_rendered, farEnd, count, m_heard);
            m_heard.clear();
            for (int i = 0; i < count; ++i)
                buffer[i] = std::int16_t(std::clamp(int(buffer[i]) + int(farEnd[i]), -32768, 32767));
            if (m_farEndSink && inCall)
                m_farEndSink(m_rendered + count, farEnd, count);
        }
        if (m_recording) {
            // The call's recording ends with the call: it holds the line up to the far end's hang-up.
            const int kept = hungUp < 0 ? count : int(std::clamp<std::int64_t>(hungUp - m_rendered, 0, count));
            m_recording->write(buffer, kept);
            if (hungUp >= 0) {
                m_hungUpRecordingFailure = m_recording->failure();
                m_recording.reset();
            }
        }
        if (m_listening)
            m_listening->insert(m_listening->end(), buffer, buffer + count);
        m_sound.put(buffer, std::size_t(count));
        m_rendered += count;
    }
}

void SimulatedLine::fill(std::int16_t* samples, int count)
{
    int done = 0;
    while (done < count) {
        if (m_toneActive) {
            // Fewer samples than asked means the key, gap included, is over.
            done += dtmf_tx(m_tx, samples + done, count - done);
            if (done < count)
                m_toneActive = false;
        } else if (!m_keys.empty()) {
            // One key at a time: the generator's own queue is short, and this way we know where
            // each key ends.
            m_heard.push_back({m_keys.front(), m_rendered + done});
            dtmf_tx_put(m_tx, m_keys.data(), 1);
            m_keys.erase(0, 1);
            m_toneActive = true;
            m_toneEnd = m_rendered + done + keyPeriod();
        } else {
            break;
        }
    }
    std::fill(samples + done, samples + count, std::int16_t(0));
}
