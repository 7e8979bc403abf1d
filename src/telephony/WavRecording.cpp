#include "telephony/WavRecording.h"

#include "telephony/UboxU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <cerrno>
#include <cstring>

// libsndfile writes through the recording's device, so that a failed write is seen with its reason.
struct WavDeviceIo
{
    static WavRecording& recording(void* self) { return *static_cast<WavRecording*>(self); }

    static sf_count_t length(void* self) { return recording(self).m_device->size(); }

    static sf_count_t seek(sf_count_t offset, int whence, void* self)
    {
        QIODevice& device = *recording(self).m_device;
        const qint64 base = whence == SEEK_CUR ? device.pos() : whence == SEEK_END ? device.size() : 0;
        if (!device.seek(base + offset))
            return -1;
        return device.pos();
    }

    static sf_count_t read(void* data, sf_count_t count, void* self)
    {
        const qint64 done = recording(self).m_device->read(static_cast<char*>(data), count);
        return done < 0 ? 0 : done;
    }

    static sf_count_t write(const void* data, sf_count_t count, void* self)
    {
        WavRecording& wav = recording(self);
        errno = 0;
        const qint64 done = wav.m_device->write(static_cast<const char*>(data), count);
        const int error = errno;
        if (done < count && wav.m_failure.isEmpty()) {
            // A file that took part of the block keeps no error of its own ("Unknown error"): the
            // system's word is the one its next write met.
            const auto* file = qobject_cast<const QFileDevice*>(wav.m_device.get());
            wav.m_failure = file && file->error() == QFileDevice::NoError && error != 0
                                ? QString::fromLocal8Bit(std::strerror(error))
                                : wav.m_device->errorString();
            if (wav.m_failure.isEmpty())
                wav.m_failure = QStringLiteral("写入失败");
        }
        return done < 0 ? 0 : done;
    }

    static sf_count_t tell(void* self) { return recording(self).m_device->pos(); }
};

int WavRecording::create(const QString& path, std::unique_ptr<WavRecording>& recording)
{
    recording.reset();
    // The box makes the folders of a recording path itself, as the vendor's library does.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return UBOX_ERR_CANNOT_CREATE_DIRECTORY;
    // Unbuffered: every block of the call reaches the system as it is made, so a failing write is seen
    // at once and a crash loses nothing that was handed over.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return UBOX_ERR_CANNOT_CREATE_FILE;
    recording = create(std::move(file));
    return recording ? UBOX_SUCCESS : UBOX_ERR_CANNOT_CREATE_FILE;
}

std::unique_ptr<WavRecording> WavRecording::create(std::unique_ptr<QIODevice> device)
{
    std::unique_ptr<WavRecording> recording(new WavRecording(std::move(device)));
    if (!recording->open())
        return nullptr;
    return recording;
}

WavRecording::WavRecording(std::unique_ptr<QIODevice> device) : m_device(std::move(device)) {}

bool WavRecording::open()
{
    static SF_VIRTUAL_IO io{&WavDeviceIo::length, &WavDeviceIo::seek, &WavDeviceIo::read, &WavDeviceIo::write,
                            &WavDeviceIo::tell};
    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open_virtual(&io, SFM_WRITE, &info, this);
    if (!m_file)
        return false;
    // The header follows every block: after a crash, or a write that failed, it gives the length of
    // what the file holds.
    sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return m_failure.isEmpty();
}

WavRecording::~WavRecording()
{
    if (m_file)
        sf_close(m_file);
}

void WavRecording::write(const std::int16_t* samples, std::int64_t count)
{
    // After a failed write the file ends there: audio written later would follow a gap unseen. The
    // line goes on regardless, as a real box's would.
    if (m_failure.isEmpty())
        sf_write_short(m_file, samples, count);
}
