#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ChildProcess;
class NetstringReader;

// Mandarin speech at the telephone line's 8 kHz, for the practice line.
namespace SpeechSynth {

using Samples = std::vector<std::int16_t>;

// espeak-ng's voice that reads Chinese characters and digits as Mandarin, with their tones. (Its voice
// "cmn" reads them as pinyin spelled in English on Debian 12: "nin two hao three".)
inline constexpr char VoiceName[] = "cmn-latn-pinyin";

// What a menu says for a text: every digit, "*" and "#" as a word of its own, so numbers are read key
// by key ("1213" as 一二一三, not a thousand and more); "*" is the letter X of an ID-card number.
QString SpokenForm(const QString& text);

// The voice program: VELMORA_VOICE_PROGRAM when that is set (the tests' build), else velmora-voice
// beside the program.
QString VoiceProgram();

}

// A voice that speaks through espeak-ng in a program of its own (velmora-voice), so that nothing the
// synthesizer does with missing or damaged data (it crashes on a cut phondata) can take the program
// down: the voice then falls silent and says why. Each text is rendered once and kept until the voice
// stops, since a menu says the same prompts again and again.
//
// Not thread-safe: one owner serialises every call. A call waits for the voice program, a few
// milliseconds for a prompt.
class SpeechVoice
{
public:
    using Samples = SpeechSynth::Samples;

    SpeechVoice();
    ~SpeechVoice();
    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    // Starts the voice program unless it runs, and checks that it speaks: that espeak-ng and its
    // Mandarin voice load, read a sample text as Mandarin and give it a plausible length. Empty when all
    // is well; otherwise why the line will be silent, in words for the user, and the voice stays silent
    // until the next start.
    QString start();
    // Ends the voice program; the next use starts it again.
    void stop();

    // The spoken text as samples at 8 kHz; empty when the voice is silent (failure() says why). Starts
    // the voice when it has not been.
    std::shared_ptr<const Samples> render(const QString& text);
    // espeak-ng's phonemes for a text, "(xx)" marking a switch to another language; empty when the
    // voice is silent.
    QString phonemes(const QString& text);

    // Why the voice is silent; empty while it speaks.
    QString failure() const { return m_failure; }

private:
    // The answer of the voice program to one request, or nothing when it failed (failure() says why).
    std::optional<QByteArray> ask(char kind, const QString& text);
    // Starts the voice program and waits until its voice is loaded; false when it failed.
    bool launch();
    // The voice program's next message, waiting up to ms; nothing when it did not come.
    std::optional<QByteArray> receive(int ms);
    // The voice falls silent: why, for the user; the voice program is ended. Returns why.
    QString fail(const QString& why);
    // Why the voice program stopped answering.
    QString programFailure(bool timedOut);

    std::unique_ptr<ChildProcess> m_program;
    std::unique_ptr<NetstringReader> m_reader;
    QHash<QString, std::shared_ptr<const Samples>> m_cache;
    QString m_failure;
};
