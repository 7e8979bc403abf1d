#include "telephony/sip/SipCallAudio.h"

#include "telephony/WavRecording.h"

#include <memory>
#include <vector>

// As in the simulated line: only the tone generator's headers, in this order.
// clang-format off
#include <spandsp/telephony.h>
#include <spandsp/logging.h>
#include <spandsp/super_tone_rx.h>
#include <spandsp/dtmf.h>
// clang-format on

namespace {

constexpr int SamplesPerMs = WavRecording::SampleRate / 1000;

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
