#include "telephony/SipCallAudio.h"

#include "telephony/WavRecording.h"

#include <QFile>

#include <algorithm>
#include <memory>

// As in the simulated line: only the tone generator's headers, in this order.
// clang-format off
#include <spandsp/telephony.h>
#include <spandsp/logging.h>
#include <spandsp/super_tone_rx.h>
#include <spandsp/dtmf.h>
// clang-format on

namespace {

constexpr int SamplesPerMs = WavRecording::SampleRate / 1000;

struct DataChunk
{
    qint64 offset = -1;  // where the samples start
    qint64 bytes = 0;    // what the file holds of them so far
};

// The data chunk of a RIFF WAV file, found by walking its chunks; its recorded length is not trusted,
// since the stack writes it only at the end.
DataChunk FindData(QFile& file)
{
    DataChunk data;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return data;
    qint64 at = 12;
    for (;;) {
        if (!file.seek(at))
            return data;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return data;
        const auto* size = reinterpret_cast<const unsigned char*>(chunk.constData() + 4);
        const qint64 length = qint64(size[0]) | qint64(size[1]) << 8 | qint64(size[2]) << 16 | qint64(size[3]) << 24;
        if (chunk.startsWith("data")) {
            data.offset = at + 8;
            data.bytes = file.size() - data.offset;
            return data;
        }
        at += 8 + length + (length & 1);
    }
}

}

bool WriteToneFile(const QString& path, const QString& keys, int onMs, int offMs, int padMs)
{
    std::unique_ptr<WavRecording> file;
    if (WavRecording::create(path, file) != 0)
        return false;
    std::unique_ptr<dtmf_tx_state_t, decltype(&dtmf_tx_free)> tx(dtmf_tx_init(nullptr), &dtmf_tx_free);
    if (!tx)
        return false;
    const QByteArray text = keys.toLatin1();
    if (!text.isEmpty()) {
        dtmf_tx_set_timing(tx.get(), onMs, offMs);
        dtmf_tx_put(tx.get(), text.constData(), int(text.size()));
    }
    std::int16_t block[160];
    // One tone and gap per key; the generator reports how much it made of each block.
    for (;;) {
        const int made = dtmf_tx(tx.get(), block, int(std::size(block)));
        if (made <= 0)
            break;
        file->write(block, made);
    }
    const std::vector<std::int16_t> pad(std::size_t(padMs) * SamplesPerMs, 0);
    file->write(pad.data(), std::int64_t(pad.size()));
    return true;
}

std::vector<std::int16_t> ReadGrowingWav(const QString& path, std::int64_t from)
{
    std::vector<std::int16_t> samples;
    // No path: the stack has not started the file yet.
    if (path.isEmpty())
        return samples;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const DataChunk data = FindData(file);
    if (data.offset < 0 || !file.seek(data.offset + from * 2))
        return samples;
    const qint64 count = std::max<qint64>(0, data.bytes / 2 - from);
    samples.resize(std::size_t(count));
    const qint64 read = file.read(reinterpret_cast<char*>(samples.data()), count * 2);
    samples.resize(std::size_t(std::max<qint64>(0, read / 2)));
    return samples;
}

std::int64_t GrowingWavSamples(const QString& path)
{
    if (path.isEmpty())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const DataChunk data = FindData(file);
    return data.offset < 0 ? 0 : data.bytes / 2;
}

std::vector<std::int16_t> MixCallAudio(const std::vector<std::int16_t>& sent, const std::vector<std::int16_t>& received)
{
    std::vector<std::int16_t> mixed(std::max(sent.size(), received.size()), 0);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        const int sum = (i < sent.size() ? sent[i] : 0) + (i < received.size() ? received[i] : 0);
        mixed[i] = std::int16_t(std::clamp(sum, -32768, 32767));
    }
    return mixed;
}
