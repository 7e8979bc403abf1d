#pragma once

#include "telephony/simulated/LineFarEnd.h"
#include "telephony/simulated/PracticeMenu.h"
#include "telephony/simulated/SpeechSynth.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A simulated booking line at the far end of the simulated voice box: a call whose number is the
// booking line's (an area code in front or not) rings twice and is answered by the voice menu of the
// script the settings choose. It speaks through espeak-ng into the line's audio, hears our keys from
// the line's key timeline, reports what it does as the far end's events (ringing, each prompt's words
// and its end, the keys it takes or drops), keeps a transcript of the call in the data folder and hangs
// up after announcing the order number.
//
// Not thread-safe: the simulated box serialises every call, as it does for its line.
class PracticeLine final : public LineFarEnd
{
public:
    enum class CallState { Idle, Ringing, Answered };
    // One of the far end's events (UBOX_EVENT_FAR_END_… of UboxU.h) with its texts, as the line's
    // audio reaches it.
    using EventHandler = std::function<void(int code, const QString& text1, const QString& text2)>;

    PracticeLine();
    ~PracticeLine() override;

    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    // Called when the line hangs up by itself (not for endCall).
    void setHangUpHandler(std::function<void()> handler) { m_hangUpHandler = std::move(handler); }

    // Starts the line's voice and checks it: empty when it speaks, otherwise why the line will be
    // silent, for the user. The line works without its voice, silently.
    QString startVoice() { return m_voice.start(); }
    void stopVoice() { m_voice.stop(); }

    // Keys were sent on the line; quietAt is where their tones end, in line samples. With no call
    // running, the booking line's number starts one.
    void dialed(const std::string& text, std::int64_t quietAt);
    // A recording of the line starts or ends at a line sample: the transcript says where, so a recording
    // can be laid beside it.
    void recordingStarted(const QString& path, std::int64_t at);
    void recordingStopped(std::int64_t at);
    // The box went away (closed, reset) at a line sample: the call ends without a hang-up event.
    void endCall(std::int64_t at);
    CallState callState() const { return m_state; }
    static const char* name(CallState state);
    bool inCall() const { return m_state != CallState::Idle; }

    bool active() const override { return inCall(); }
    std::int64_t process(std::int64_t start, std::int16_t* samples, int count,
                         const std::vector<HeardKey>& keys) override;

    // The booking line's number with an optional area code (0 and two or three digits) in front.
    static bool IsBookingNumber(const QString& keys, const QString& bookingNumber);
    // The letters an order number may begin with: none that looks like a digit in the list's font or
    // sounds like one when the line reads it (no B D E G I O Q R S Z; W is read with a 六 in it).
    static const QString OrderLetters;
    // One of those letters and nine digits, new for each call.
    static QString MakeOrderNumber();
    // Where the transcripts of the calls are kept: a folder of the data folder.
    static QString TranscriptFolder();
    // The text with every ID-card number in it (a run of 15 or more digits, X or *) kept only by its
    // first 6 and last 4 characters, the rest as *: the transcript's form.
    static QString MaskCardNumbers(const QString& text);

private:
    struct Clip
    {
        std::int64_t start = 0;
        std::shared_ptr<const SpeechSynth::Samples> samples;
    };
    struct Note
    {
        std::int64_t sample = 0;
        int code = 0;  // a far end's event; 0 for a line of the transcript alone, text1 being it
        QString text1;
        QString text2;
    };
    // Keys dropped one after another, told as one line when they stop coming.
    struct DroppedKeys
    {
        std::int64_t last = -1;
        QString keys;
        QString why;
    };

    // Every change of the call's state goes through here, and the transcript names it.
    void enter(CallState next, std::int64_t sample);
    void answerIfDue(std::int64_t sample);
    void handle(const QList<PracticeAction>& actions);
    void say(std::int64_t at, const QString& text);
    void note(std::int64_t sample, int code, const QString& text1 = {}, const QString& text2 = {});
    void drop(std::int64_t sample, QChar key, const QString& why);
    void endDroppedKeys();
    void flushNotes(std::int64_t upTo);
    void mix(std::int64_t start, std::int16_t* samples, int count) const;
    void finish(std::int64_t sample, const QString& why);

    CallState m_state = CallState::Idle;
    PracticeScript m_script;
    std::optional<PracticeMenu> m_menu;
    SpeechVoice m_voice;
    bool m_silenceTold = false;  // this call has said why its voice is silent
    bool m_recording = false;
    std::int64_t m_callStart = 0;  // where the dialed number's last tone ends
    std::int64_t m_answerAt = 0;
    std::int64_t m_hungUpAt = -1;  // within the piece being produced
    std::vector<Clip> m_clips;
    std::vector<Note> m_notes;  // in time order, waiting for the line's audio to reach them
    DroppedKeys m_dropped;
    QFile m_transcript;
    EventHandler m_eventHandler;
    std::function<void()> m_hangUpHandler;
};
