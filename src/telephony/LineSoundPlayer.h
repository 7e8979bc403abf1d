#pragma once

#include <QObject>
#include <QTimer>

class QAudioSink;
class QIODevice;

// Plays the simulated line's sound (the far end's voice and the tones of our keys) on the desktop's
// sound output while a call runs, unless the setting VoiceBox/LiveSound is false. Without an output
// device, or one that cannot take the line's 8 kHz, the line goes on silently.
class LineSoundPlayer : public QObject
{
    Q_OBJECT

public:
    explicit LineSoundPlayer(QObject* parent = nullptr);
    ~LineSoundPlayer() override;

    static bool Enabled();

private:
    void pump();

    QTimer m_timer;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_device = nullptr;
};
