#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class QSocketNotifier;

// The SIP call's audio as it passes through the stack, both directions apart: what we send as it goes
// out, what the far end sent as it is decoded, each frame with the monotonic time it passed. The stack's
// module (velmora_pipe.so) writes the frames into a pipe in the line's private folder; this end reads
// them on the thread it lives on, as they come. The recording is built from them, and whoever wants
// to listen to the far end (its voice, apart from our keys) connects to frame.
class SipAudioTap : public QObject
{
    Q_OBJECT

public:
    enum class Direction { Sent = 0, Received = 1 };

    explicit SipAudioTap(QObject* parent = nullptr);
    ~SipAudioTap() override;

    // Makes the pipe at path and opens its reading end, before the stack opens the other. False when
    // it cannot be made.
    bool open(const QString& path);
    void close();
    // Reads what the pipe holds now, at once (the recording wants everything that has passed).
    void drain();

    // The monotonic clock the frames are timed on, in ns.
    static std::int64_t nowNs();

signals:
    // One frame: its direction, the time its last sample passed, its samples (8 kHz, 16-bit). stream
    // changes with each call's audio; dropped counts frames before it that the pipe had no room for.
    void frame(SipAudioTap::Direction direction, std::int64_t endNs, const std::vector<std::int16_t>& samples,
               quint32 stream, quint32 dropped);

private:
    void read(bool woken);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<char> m_buffer;
};
