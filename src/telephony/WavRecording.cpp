#include "telephony/WavRecording.h"

#include "telephony/UboxU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

int WavRecording::create(const QString& path, std::unique_ptr<WavRecording>& recording)
{
    recording.reset();
    // The box makes the folders of a recording path itself, as the vendor's library does.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return UBOX_ERR_CANNOT_CREATE_DIRECTORY;

    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
#if defined(_WIN32)
    // A narrow path would lose every character outside the ANSI code page.
    SNDFILE* file = sf_wchar_open(reinterpret_cast<const wchar_t*>(path.utf16()), SFM_WRITE, &info);
#else
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
#endif
    if (!file)
        return UBOX_ERR_CANNOT_CREATE_FILE;
    // The header follows every write, so a program that ends abruptly leaves a file that plays to
    // its last write.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    recording.reset(new WavRecording(file));
    return UBOX_SUCCESS;
}

WavRecording::~WavRecording()
{
    sf_close(m_file);
}

void WavRecording::write(const std::int16_t* samples, std::int64_t count)
{
    // A full disk ends the file early; the line goes on regardless, as a real box's would.
    sf_write_short(m_file, samples, count);
}
