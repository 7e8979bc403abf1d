#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Mandarin speech at the telephone line's 8 kHz, synthesized by espeak-ng's library (voice "cmn") and
// resampled by libsamplerate. Each text is rendered once and kept, since a menu says the same prompts
// again and again. Thread-safe: one lock serialises the synthesizer, which keeps global state.
namespace SpeechSynth {

using Samples = std::vector<std::int16_t>;

// The spoken text, as 16-bit samples at 8 kHz. Empty when the synthesizer is not available.
std::shared_ptr<const Samples> Render(const QString& text);

// False when espeak-ng or its Mandarin voice could not be loaded; Render then gives nothing.
bool Available();

// What a menu says for a text: every digit, "*" and "#" as a word of its own, so numbers are read
// key by key ("1213" as 一二一三, not a thousand and more).
QString SpokenForm(const QString& text);

}
