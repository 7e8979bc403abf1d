#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// A voice activity detector for the telephone line's 8 kHz audio: WebRTC's, from its audio processing
// module, which tells speech from steady noise (hiss, hum) where a level threshold cannot.
class VoiceDetector
{
public:
    static constexpr int FrameMs = 10;
    static constexpr std::size_t FrameSamples = 80;

    VoiceDetector();
    ~VoiceDetector();
    VoiceDetector(const VoiceDetector&) = delete;
    VoiceDetector& operator=(const VoiceDetector&) = delete;

    // Whether one frame of FrameSamples samples holds speech.
    bool hasVoice(const std::int16_t* frame);

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

// What the line is doing, as a listener made it out up to heardToMs.
struct LineVoiceState
{
    bool speaking = false;
    bool spoke = false;             // speech was heard since this stretch of audio began
    std::int64_t quietSinceMs = 0;  // where the last speech ended (meaningful while not speaking)
    std::int64_t heardToMs = 0;     // the line has been heard up to here
    double levelDb = -100;          // the last frame's level, dBFS

    // How long the line has been quiet when counting only from fromMs (the end of our keys): 0 while
    // it speaks.
    std::int64_t quietFor(std::int64_t fromMs) const;
    // Whether it has been quiet for quietMs, counting from fromMs.
    bool quietEnough(std::int64_t fromMs, int quietMs) const { return quietFor(fromMs) >= quietMs; }
};

// Turns the line's audio into "speaking" / "quiet since t": frames go through the detector; speech
// starts with two voiced frames running (a single one is taken for a click) and ends with the first
// frame without voice. Not thread-safe.
class LineVoice
{
public:
    // Whether a frame of VoiceDetector::FrameSamples samples holds voice.
    using FrameTest = std::function<bool(const std::int16_t* frame)>;

    // With WebRTC's detector, or another test of frames (the benchmark compares them).
    LineVoice();
    explicit LineVoice(FrameTest test) : m_test(std::move(test)) {}

    // Pieces in order, each ending at endMs; a piece whose time jumps (a new call) starts afresh.
    void hear(std::int64_t endMs, const std::int16_t* samples, std::size_t count);
    const LineVoiceState& state() const { return m_state; }
    void reset();

private:
    void frame(std::int64_t endMs, const std::int16_t* samples);

    FrameTest m_test;
    LineVoiceState m_state;
    std::int16_t m_pending[VoiceDetector::FrameSamples] = {};
    std::size_t m_pendingCount = 0;
    int m_voicedRun = 0;
    bool m_started = false;
};
