#pragma once

#include <QString>

#include <cstdint>
#include <memory>

struct sf_private_tag;

// One recording of the simulated line: a WAV file, 16-bit PCM, mono, 8 kHz, written as the line's
// audio is produced and closed when the object goes.
class WavRecording
{
public:
    static constexpr int SampleRate = 8000;

    // Creates the file, and its missing folders first. On failure recording stays empty and the
    // result is the voice box's code for it (folder or file could not be created).
    static int create(const QString& path, std::unique_ptr<WavRecording>& recording);

    ~WavRecording();
    WavRecording(const WavRecording&) = delete;
    WavRecording& operator=(const WavRecording&) = delete;

    void write(const std::int16_t* samples, std::int64_t count);

private:
    explicit WavRecording(sf_private_tag* file) : m_file(file) {}

    sf_private_tag* m_file;
};
