/*
 * Turns text into 8 kHz 16-bit speech samples for the line with espeak-ng's Mandarin voice and
 * libsamplerate, caching the result per text. One process-wide Synth, guarded by its mutex, holds
 * espeak's state: the first call of Available or Render starts espeak, and during Render's
 * espeak_Synth, espeak calls Collect, which appends to the shared buffer before Render resamples
 * and scales it. SpokenForm rewrites digits and key marks as words so the voice reads them one by
 * one.
 */
#include "telephony/SpeechSynth.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <espeak-ng/speak_lib.h>
#include <samplerate.h>

namespace {

constexpr int LineRate = 8000;
// espeak-ng's voice sits near full scale; on a telephone line a voice is well below the keys' tones,
// which also keeps a recording's keys readable while the far end speaks.
constexpr double LineGain = 0.45;

struct Synth
{
    std::mutex mutex;
    // Start tries espeak only once; a failure stays a failure for the whole process.
    bool tried = false;
    int rate = 0;  // espeak-ng's own sample rate; 0 when it could not start
    std::vector<short> collected;
    // Failed or empty renders are cached too, as empty samples, so they are not attempted again.
    QHash<QString, std::shared_ptr<const SpeechSynth::Samples>> cache;
};

Synth& State()
{
    // Built on first use; Collect reaches it without the lock, which is sound because espeak calls
    // Collect only inside espeak_Synth, and Render holds the lock while that runs.
    static Synth synth;
    return synth;
}

int Collect(short* wav, int count, espeak_EVENT* /*events*/)
{
    if (wav && count > 0)
        State().collected.insert(State().collected.end(), wav, wav + count);
    // Returning 0 lets espeak go on synthesizing.
    return 0;
}

// Under the lock.
bool Start(Synth& synth)
{
    if (synth.tried)
        return synth.rate > 0;
    synth.tried = true;
    // espeak_Initialize gives its output sample rate, or a value of 0 or less on failure; the flag
    // keeps espeak from ending the process when it cannot start.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        return false;
    espeak_SetSynthCallback(Collect);
    // Without this voice, rate stays 0 and Available reports false even though espeak itself
    // started.
    if (espeak_SetVoiceByName("cmn") != EE_OK)
        return false;
    // A little slower than the voice's default, as telephone menus speak.
    espeak_SetParameter(espeakRATE, 150, 0);
    synth.rate = rate;
    return true;
}

SpeechSynth::Samples Resample(const std::vector<short>& input, int fromRate)
{
    std::vector<float> in(input.size());
    std::transform(input.begin(), input.end(), in.begin(), [](short s) { return float(s) / 32768.0f; });
    const double ratio = double(LineRate) / fromRate;
    // For a 22050 Hz voice the ratio is about 0.363, so 22050 input samples need about 8000 output
    // slots; the extra 16 give the resampler room to spare.
    std::vector<float> out(std::size_t(std::ceil(double(in.size()) * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.data_out = out.data();
    data.output_frames = long(out.size());
    data.src_ratio = ratio;
    if (in.empty() || src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        return {};
    SpeechSynth::Samples samples(std::size_t(data.output_frames_gen));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Full scale 1.0 becomes 1.0 × 0.45 × 32767 ≈ 14745; the clamp catches resampler overshoot
        // past ±1.
        const double v = std::clamp(double(out[i]) * LineGain * 32767.0, -32768.0, 32767.0);
        samples[i] = std::int16_t(std::lround(v));
    }
    return samples;
}

}

namespace SpeechSynth {

bool Available()
{
    Synth& synth = State();
    std::lock_guard lock(synth.mutex);
    return Start(synth);
}

std::shared_ptr<const Samples> Render(const QString& text)
{
    Synth& synth = State();
    std::lock_guard lock(synth.mutex);
    if (const auto found = synth.cache.constFind(text); found != synth.cache.constEnd())
        return *found;
    auto samples = std::make_shared<Samples>();
    if (Start(synth) && !text.isEmpty()) {
        synth.collected.clear();
        const QByteArray utf8 = text.toUtf8();
        // The length counts the terminating NUL, and synthesis starts at character 0.
        espeak_Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr);
        *samples = Resample(synth.collected, synth.rate);
        synth.collected.clear();
    }
    synth.cache.insert(text, samples);
    return samples;
}

QString SpokenForm(const QString& text)
{
    static const QString Digits[] = {
        QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
    };
    QString spoken;
    for (const QChar c : text) {
        // Each digit becomes its word padded with spaces, and simplified later collapses the
        // doubled spaces and trims the ends, so "12" reads as two words with one space between.
        if (c >= u'0' && c <= u'9')
            spoken += QLatin1Char(' ') + Digits[c.unicode() - u'0'] + QLatin1Char(' ');
        else if (c == u'*')
            spoken += QStringLiteral(" X ");
        else if (c == u'#')
            spoken += QStringLiteral(" 井号 ");
        else
            spoken += c;
    }
    return spoken.simplified();
}

}
