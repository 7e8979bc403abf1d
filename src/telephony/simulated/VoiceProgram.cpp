// velmora-voice: the practice line's voice. espeak-ng speaks in this program of its own, never inside
// Velmora: damaged or incomplete voice data makes the synthesizer crash or divide by zero, and such a
// fault must end this program only. Velmora starts it with the voice's name, sends it texts and reads
// back the speech at the telephone line's 8 kHz (VoiceProtocol.h). It ends when its input closes.
#include "telephony/Netstring.h"
#include "telephony/simulated/VoiceProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <espeak-ng/speak_lib.h>
#include <samplerate.h>
#include <unistd.h>

namespace {

constexpr int LineRate = 8000;
// espeak-ng's voice sits near full scale; on a telephone line a voice is well below the keys' tones,
// which also keeps a recording's keys readable while the far end speaks.
constexpr double LineGain = 0.45;
// A little slower than the voice's default, as telephone menus speak.
constexpr int WordsPerMinute = 150;

std::vector<short> Collected;

int Collect(short* wav, int count, espeak_EVENT* /*events*/)
{
    if (wav && count > 0)
        Collected.insert(Collected.end(), wav, wav + count);
    return 0;
}

bool Send(char kind, const QByteArray& text)
{
    const QByteArray message = NetstringEncode(kind + text);
    qsizetype done = 0;
    while (done < message.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, message.constData() + done, std::size_t(message.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray Resample(const std::vector<short>& input, int fromRate)
{
    if (input.empty())
        return {};
    std::vector<float> in(input.size());
    std::transform(input.begin(), input.end(), in.begin(), [](short s) { return float(s) / 32768.0f; });
    const double ratio = double(LineRate) / fromRate;
    std::vector<float> out(std::size_t(std::ceil(double(in.size()) * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.data_out = out.data();
    data.output_frames = long(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        return {};
    std::vector<std::int16_t> samples(std::size_t(data.output_frames_gen));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = std::clamp(double(out[i]) * LineGain * 32767.0, -32768.0, 32767.0);
        samples[i] = std::int16_t(std::lround(v));
    }
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(std::int16_t)));
}

QByteArray Speak(const QByteArray& text, int rate)
{
    Collected.clear();
    espeak_Synth(text.constData(), std::size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    return Resample(Collected, rate);
}

QByteArray Phonemes(const QByteArray& text)
{
    // The phonemes come a clause at a time.
    QByteArray phonemes;
    const void* rest = text.constData();
    while (rest) {
        const char* clause = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, 0);
        if (!phonemes.isEmpty())
            phonemes += ' ';
        phonemes += clause ? clause : "";
    }
    return phonemes;
}

}

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        Send(VoiceProtocol::Failed, VoiceProtocol::NoData);
        return 1;
    }
    if (espeak_SetVoiceByName(argv[1]) != EE_OK) {
        Send(VoiceProtocol::Failed, VoiceProtocol::NoVoice);
        return 1;
    }
    espeak_SetSynthCallback(Collect);
    espeak_SetParameter(espeakRATE, WordsPerMinute, 0);
    if (!Send(VoiceProtocol::Ready, {}))
        return 1;

    NetstringReader reader;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return 0;
        reader.append(QByteArray(buffer, n));
        QByteArray request;
        while (reader.next(request)) {
            const QByteArray text = request.mid(1);
            const char kind = request.isEmpty() ? '\0' : request.at(0);
            if (kind == VoiceProtocol::Speak && !Send(VoiceProtocol::Audio, Speak(text, rate)))
                return 1;
            if (kind == VoiceProtocol::Phonemes && !Send(VoiceProtocol::Phonemes, Phonemes(text)))
                return 1;
        }
        if (reader.failed())
            return 1;
    }
}
