#pragma once

#include "telephony/LineFarEnd.h"
#include "telephony/PracticeMenu.h"
#include "telephony/SpeechSynth.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The practice line's words and the keys it takes or drops, one line each, for the debug memo. Emitted
// on whichever thread moves the line; receivers connect queued.
class PracticeLineSubtitles : public QObject
{
    Q_OBJECT

public:
    static PracticeLineSubtitles& instance();

signals:
    void subtitle(const QString& line);
};

// A simulated booking line at the far end of the simulated voice box: a call whose number is the
// booking line's (an area code in front or not) rings twice and is answered by the voice menu of the
// script the settings choose. It speaks through espeak-ng into the line's audio, hears our keys from
// the line's key timeline, subtitles what it says and hears, keeps a transcript of the call in the data
// folder and hangs up after announcing the order number.
//
// Not thread-safe: the simulated box serialises every call, as it does for its line.
class PracticeLine final : public LineFarEnd
{
public:
    PracticeLine();
    ~PracticeLine() override;

    // Called when the line hangs up by itself (not for endCall).
    void setHangUpHandler(std::function<void()> handler) { m_hangUpHandler = std::move(handler); }

    // Keys were sent on the line; quietAt is where their tones end, in line samples. With no call
    // running, the booking line's number starts one.
    void dialed(const std::string& text, std::int64_t quietAt);
    // A recording of the line starts or ends at a line sample: the transcript says where, so a recording
    // can be laid beside it.
    void recordingStarted(const QString& path, std::int64_t at);
    void recordingStopped(std::int64_t at);
    // The box went away (closed, reset) at a line sample: the call ends without a hang-up event.
    void endCall(std::int64_t at);
    bool inCall() const { return m_state != State::Idle; }

    bool active() const override { return inCall(); }
    void process(std::int64_t start, std::int16_t* samples, int count, const std::vector<HeardKey>& keys) override;

    // The booking line's number with an optional area code (0 and two or three digits) in front.
    static bool IsBookingNumber(const QString& keys, const QString& bookingNumber);
    // A letter and nine digits, new for each call.
    static QString MakeOrderNumber();
    // Where the transcripts of the calls are kept: a folder of the data folder.
    static QString TranscriptFolder();

private:
    enum class State { Idle, Ringing, Answered };
    struct Clip
    {
        std::int64_t start = 0;
        std::shared_ptr<const SpeechSynth::Samples> samples;
    };

    void answerIfDue(std::int64_t sample);
    void handle(const QList<PracticeAction>& actions);
    void note(std::int64_t sample, const QString& text, bool subtitle);
    void flushNotes(std::int64_t upTo);
    void mix(std::int64_t start, std::int16_t* samples, int count) const;
    void finish(std::int64_t sample, const QString& why);

    State m_state = State::Idle;
    PracticeScript m_script;
    std::optional<PracticeMenu> m_menu;
    std::int64_t m_callStart = 0;  // where the dialed number's last tone ends
    std::int64_t m_answerAt = 0;
    std::vector<Clip> m_clips;
    struct Note
    {
        std::int64_t sample = 0;
        QString text;
        bool subtitle = false;
    };
    std::vector<Note> m_notes;  // in time order, waiting for the line's audio to reach them
    QFile m_transcript;
    std::function<void()> m_hangUpHandler;
};
