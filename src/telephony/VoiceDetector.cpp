/*
 * Wraps WebRTC's audio processing module as a test of one 10 ms frame, and lets LineVoice turn
 * timed pieces of 8 kHz line audio into the speaking / quiet state. hear cuts pieces of any length
 * into 80-sample frames, carrying a partial frame in m_pending to the next call, and gives each
 * frame its end time; frame measures its level and applies the two-frame rule for speech.
 */
#include "telephony/VoiceDetector.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Keeps the WebRTC types out of the header.
struct VoiceDetector::Engine
{
    std::unique_ptr<webrtc::AudioProcessing> apm{webrtc::AudioProcessing::Create()};
    webrtc::AudioFrame frame;
};

VoiceDetector::VoiceDetector() : m_engine(std::make_unique<Engine>())
{
    if (!m_engine->apm)
        throw std::bad_alloc();
    // Only the detector runs: the module's other parts (echo, noise, gain) are off by default and would
    // change nothing we read.
    m_engine->apm->voice_detection()->Enable(true);
    m_engine->apm->voice_detection()->set_likelihood(webrtc::VoiceDetection::kModerateLikelihood);
    m_engine->apm->voice_detection()->set_frame_size_ms(FrameMs);
    webrtc::AudioFrame& f = m_engine->frame;
    // 8000 Hz mono for 10 ms is the 80 samples of FrameSamples.
    f.sample_rate_hz_ = 8000;
    f.num_channels_ = 1;
    f.samples_per_channel_ = FrameSamples;
}

VoiceDetector::~VoiceDetector() = default;

bool VoiceDetector::hasVoice(const std::int16_t* frame)
{
    webrtc::AudioFrame& f = m_engine->frame;
    // The module works on the frame in place; it is refilled every time.
    f.sample_rate_hz_ = 8000;
    f.num_channels_ = 1;
    f.samples_per_channel_ = FrameSamples;
    std::memcpy(f.data_, frame, FrameSamples * sizeof(std::int16_t));
    // A frame the module rejects counts as unvoiced, so it ends speech.
    if (m_engine->apm->ProcessStream(&f) != webrtc::AudioProcessing::kNoError)
        return false;
    return m_engine->apm->voice_detection()->stream_has_voice();
}

std::int64_t LineVoiceState::quietFor(std::int64_t fromMs) const
{
    if (speaking)
        return 0;
    // Counts from the later of fromMs and the end of speech: quiet since 1000, heard to 1500, from
    // 1200 gives 300; from 2000 gives 0, not a negative span.
    return std::max<std::int64_t>(heardToMs - std::max(fromMs, quietSinceMs), 0);
}

LineVoice::LineVoice()
{
    auto detector = std::make_shared<VoiceDetector>();
    // Shared, because the std::function must be copyable and VoiceDetector is not.
    m_test = [detector](const std::int16_t* frame) { return detector->hasVoice(frame); };
}

void LineVoice::reset()
{
    m_state = {};
    m_pendingCount = 0;
    m_voicedRun = 0;
    m_started = false;
}

void LineVoice::hear(std::int64_t endMs, const std::int16_t* samples, std::size_t count)
{
    // 8 samples per ms: 160 samples ending at 1000 start at 980.
    const std::int64_t startMs = endMs - std::int64_t(count) / 8;
    // A gap or a step back in time is another stretch of audio (a new call): what was made out of the
    // last one says nothing of it.
    if (!m_started || std::llabs(startMs - m_state.heardToMs) > VoiceDetector::FrameMs) {
        reset();
        m_started = true;
        m_state.quietSinceMs = startMs;
        m_state.heardToMs = startMs;
    }
    std::size_t used = 0;
    while (used < count) {
        const std::size_t take = std::min(count - used, VoiceDetector::FrameSamples - m_pendingCount);
        std::copy_n(samples + used, take, m_pending + m_pendingCount);
        m_pendingCount += take;
        used += take;
        if (m_pendingCount == VoiceDetector::FrameSamples) {
            // Samples of the piece not used yet come after this frame: with 110 left, the frame
            // ends 13 ms before endMs.
            const std::int64_t frameEnd = endMs - std::int64_t(count - used) / 8;
            frame(frameEnd, m_pending);
            m_pendingCount = 0;
        }
    }
}

void LineVoice::frame(std::int64_t endMs, const std::int16_t* samples)
{
    double energy = 0;
    for (std::size_t i = 0; i < VoiceDetector::FrameSamples; ++i)
        energy += double(samples[i]) * samples[i];
    const double rms = std::sqrt(energy / VoiceDetector::FrameSamples);
    m_state.levelDb = rms > 0 ? 20 * std::log10(rms / 32768.0) : -100;
    m_state.heardToMs = endMs;
    const bool voiced = m_test(samples);
    if (voiced) {
        ++m_voicedRun;
        if (m_voicedRun >= 2)
            m_state.speaking = m_state.spoke = true;
        return;
    }
    m_voicedRun = 0;
    if (m_state.speaking) {
        m_state.speaking = false;
        // Quiet starts at the start of this first unvoiced frame.
        m_state.quietSinceMs = endMs - VoiceDetector::FrameMs;
    }
}
