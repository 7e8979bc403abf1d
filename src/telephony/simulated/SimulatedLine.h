#pragma once

#include "telephony/LineListener.h"
#include "telephony/simulated/LineFarEnd.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct dtmf_tx_state_s;
class QIODevice;
class WavRecording;

// The telephone line of the simulated voice box: its audio at 8 kHz on a clock of its own. Dial
// strings become DTMF tones at the clock time they were sent, queued behind any still sounding; a
// recording receives the line's audio, silence included.
//
// The clock follows a monotonic wall clock, so that in the program the line keeps real time; tests
// switch it to manual and move it themselves. Audio is only produced while something needs it (a
// recording, or tones still to sound), so an idle line costs nothing however long it runs.
//
// Not thread-safe: its owner serialises every call.
class SimulatedLine
{
public:
    static constexpr int SamplesPerMs = 8;
    static constexpr int DefaultOnMs = 100;
    static constexpr int DefaultOffMs = 100;

    SimulatedLine();
    ~SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    // Back to a quiet line without recording, default tone timing, the clock where it was.
    void reset();

    // The clock, in samples since the line was made.
    std::int64_t now() const;
    // Switching keeps the clock where it is; from then on it either waits for advance() or runs.
    void setManualClock(bool manual);
    // How many times faster than the wall clock the running clock goes (tests: a practice call in a
    // fraction of its time); 1 by default. Keeps the clock where it is.
    void setClockRate(double rate);
    double clockRate() const { return m_clockRate; }
    // Moves the clock on (either mode) and produces the audio up to it.
    void advance(std::int64_t samples);
    // When the tones sent so far will have sounded, in clock samples (now() when the line is quiet).
    std::int64_t quietAt();

    // Tone and gap of each key, for the keys sent from now on.
    void setToneTiming(int onMs, int offMs);
    int keyPeriodMs() const { return m_onMs + m_offMs; }
    // Queues the keys of text; other characters are passed over. Returns how many keys were queued.
    // The send has sounded when the tone of its last key has ended (a send without keys: when the
    // keys before it have).
    int send(const std::string& text);
    // How many sends have sounded by the time the audio has been produced to, since last asked; they
    // sound in the order they were sent.
    int takeSoundedSends();
    // Where the next send still to sound ends, in clock samples; -1 when none.
    std::int64_t nextSendEnd() const { return m_sendEnds.empty() ? -1 : m_sendEnds.front(); }
    // Drops tones not yet sounded (the box was closed).
    void silence();

    // Where a recording is written instead of the file at its path (tests: a disk that fills); null
    // means the file.
    using RecordingDevice = std::function<std::unique_ptr<QIODevice>(const QString& path)>;

    // A result code of the voice box; on success the recording starts at the current clock time.
    int startRecording(const QString& path, const RecordingDevice& device = {});
    // Ends a recording at the current clock time and closes its file. Empty when the whole recording
    // was written, otherwise why a write failed (the file ends there). The far end's hang-up ends a
    // recording by itself, where the call ends; the next stopRecording then answers for that one, once.
    // Empty without a recording.
    QString stopRecording();
    bool isRecording() const { return m_recording != nullptr; }

    // From now on a copy of the line's audio is appended to heard as it is produced; null stops it.
    // Lets a test listen to a whole call, whatever the recordings do.
    void listen(std::vector<std::int16_t>* heard);

    // With the wall clock, the owner calls catchUp() every so often while this is true, so that
    // recordings grow as the call goes on.
    bool needsRunningUpdates() const;
    // Produces the audio up to the current clock time.
    void catchUp();
    // Where the audio has been produced to: a recording started or stopped now starts or ends here,
    // which on a running clock is a little before a later now().
    std::int64_t producedTo() const { return m_rendered; }

    // Who answers at the other end, or nobody (nullptr); not owned.
    void setFarEnd(LineFarEnd* farEnd) { m_farEnd = farEnd; }
    // From now on the far end's sound alone (without our tones) goes to sink as it is produced, with the
    // clock sample where each piece ends; an empty sink stops it.
    using FarEndSink = std::function<void(std::int64_t end, const std::int16_t* samples, int count)>;
    void setFarEndSink(FarEndSink sink) { m_farEndSink = std::move(sink); }
    // The line's sound, far end and keys, for whoever plays it live.
    LineListener& sound() { return m_sound; }

private:
    bool tonesPending() const { return m_toneActive || !m_keys.empty(); }
    bool farEndActive() const { return m_farEnd && m_farEnd->active(); }
    std::int64_t keyPeriod() const { return std::int64_t(m_onMs + m_offMs) * SamplesPerMs; }
    void renderTo(std::int64_t target);
    void fill(std::int16_t* samples, int count);

    bool m_manualClock = false;
    std::int64_t m_manualNow = 0;
    std::chrono::steady_clock::time_point m_wallBase;
    std::int64_t m_wallBaseSamples = 0;
    double m_clockRate = 1.0;

    dtmf_tx_state_s* m_tx = nullptr;
    int m_onMs = DefaultOnMs;
    int m_offMs = DefaultOffMs;
    std::string m_keys;                   // keys waiting for the generator, which takes one at a time
    bool m_toneActive = false;            // the generator is sounding a key (tone or its gap)
    std::int64_t m_toneEnd = 0;           // where the sounding key ends
    std::int64_t m_rendered = 0;          // the line's audio has been produced up to here
    std::deque<std::int64_t> m_sendEnds;  // where each send not yet reported as sounded ends

    std::unique_ptr<WavRecording> m_recording;
    std::optional<QString> m_hungUpRecordingFailure;  // of a recording the far end's hang-up ended
    std::vector<std::int16_t>* m_listening = nullptr;

    LineFarEnd* m_farEnd = nullptr;
    FarEndSink m_farEndSink;
    LineListener m_sound;
    std::vector<LineFarEnd::HeardKey> m_heard;  // keys started in the piece being produced
};
