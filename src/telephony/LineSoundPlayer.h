#pragma once

#include <QObject>
#include <QTimer>

class LineListener;
class QAudioSink;
class QIODevice;

// Plays a line's sound (the far end's voice and the tones of our keys) on the desktop's sound output
// while a call runs, unless the setting VoiceBox/LiveSound is false. Without an output device, or one
// that cannot take the line's 8 kHz, the line goes on silently.
class LineSoundPlayer : public QObject
{
    Q_OBJECT

public:
    explicit LineSoundPlayer(QObject* parent = nullptr);
    ~LineSoundPlayer() override;

    static bool Enabled();

    // Plays this line's sound from now on, or nothing (nullptr); the line outlives the player's use.
    void attach(LineListener* line);

private:
    void pump();

    LineListener* m_line = nullptr;
    QTimer m_timer;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_device = nullptr;
};
