#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;
struct sf_private_tag;

// One recording of a call: a WAV file, 16-bit PCM, mono, 8 kHz, written as the line's audio is produced
// and closed when the object goes.
//
// A write that fails (a full disk, a lost drive) is remembered with the system's reason, and nothing
// more is written after it: the file keeps the call up to that moment, and its header, written when
// the recording closes, gives the length of what is in the file.
class WavRecording
{
public:
    static constexpr int SampleRate = 8000;

    // Creates the file, and its missing folders first. On failure recording stays empty and the
    // result is the voice box's code for it (folder or file could not be created).
    static int create(const QString& path, std::unique_ptr<WavRecording>& recording);
    // Records into a device that is open for reading and writing (random access); null when the WAV
    // header cannot be written to it.
    static std::unique_ptr<WavRecording> create(std::unique_ptr<QIODevice> device);

    ~WavRecording();
    WavRecording(const WavRecording&) = delete;
    WavRecording& operator=(const WavRecording&) = delete;

    void write(const std::int16_t* samples, std::int64_t count);

    // Empty while every write went through; otherwise why the first one failed.
    QString failure() const { return m_failure; }

private:
    explicit WavRecording(std::unique_ptr<QIODevice> device);
    bool open();

    std::unique_ptr<QIODevice> m_device;
    sf_private_tag* m_file = nullptr;
    QString m_failure;

    friend struct WavDeviceIo;
};
