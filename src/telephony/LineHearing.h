#pragma once

#include "telephony/VoiceDetector.h"

#include <QObject>

#include <atomic>
#include <mutex>

class FarEndAudio;

// The program listening to the far end of a call: the box's far-end audio, on whatever thread it comes,
// goes through the voice detector, and the user-interface thread reads what it made out. heard() tells
// that thread that more of the line was heard (at most one notice waits at a time).
class LineHearing : public QObject
{
    Q_OBJECT

public:
    explicit LineHearing(QObject* parent = nullptr);
    ~LineHearing() override;

    // Listens to audio (null: none; the line cannot be heard). Stops listening to the one before.
    void attach(FarEndAudio* audio);
    void detach() { attach(nullptr); }
    // Whether a box's far-end audio is being listened to.
    bool canHear() const { return m_audio != nullptr; }
    LineVoiceState state() const;

    // The setting Line/QuietMs: how long the line must be quiet for it to have finished speaking. The
    // default outlasts the longest pause inside the practice line's prompts (about 0.25 s with hiss) and
    // its pause before answering our keys (0.3 s), with room to spare.
    static constexpr int DefaultQuietMs = 600;
    static int QuietMs();

signals:
    void heard();

private:
    void hear(std::int64_t endMs, const std::int16_t* samples, std::size_t count);

    FarEndAudio* m_audio = nullptr;
    mutable std::mutex m_mutex;
    LineVoice m_voice;
    std::atomic<bool> m_noticePending{false};
};
