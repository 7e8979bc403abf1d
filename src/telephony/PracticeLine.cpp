/*
 * Simulates the booking line at the far end of the simulated box. dialed() recognises the booking
 * number, loads a script, opens a transcript and schedules the answer after the rings. The line
 * then calls process() block by block: it answers when due, passes heard keys and the passing time
 * to the PracticeMenu, and turns the menu's actions into speech clips and notes. mix() adds the
 * ring tone and any due clips into the block. Notes wait in time order until the audio reaches
 * them, then go to the transcript and the subtitles. A call ends through the menu's HangUp, which
 * also calls the hang-up handler, or through endCall; both return to Idle.
 */
#include "telephony/PracticeLine.h"

#include "platform/AppFolder.h"
#include "platform/Settings.h"
#include "telephony/SimulatedLine.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr std::int64_t SamplesPerMs = SimulatedLine::SamplesPerMs;
// The ring-back tone of Chinese exchanges: 450 Hz, at about a fifth of full scale.
constexpr double RingHz = 450.0;
constexpr double RingAmplitude = 6000.0;
// Without a synthesizer a prompt still takes about this long per spoken character.
constexpr std::int64_t FallbackMsPerChar = 200;

QString Subtitle(const QString& text)
{
    return QStringLiteral("线路: ") + text;
}

// Minutes are not wrapped at an hour: 83456 ms gives 01:23.456, and 3600000 ms gives 60:00.000.
QString Stamp(std::int64_t ms)
{
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

}

PracticeLineSubtitles& PracticeLineSubtitles::instance()
{
    static PracticeLineSubtitles subtitles;
    return subtitles;
}

PracticeLine::PracticeLine() = default;

PracticeLine::~PracticeLine() = default;

bool PracticeLine::IsBookingNumber(const QString& keys, const QString& bookingNumber)
{
    // An empty number would match every key string, since anything ends with it.
    if (bookingNumber.isEmpty())
        return false;
    static const QRegularExpression areaCode(QStringLiteral("^(0[0-9]{2,3})?$"));
    // Whatever precedes the number must be empty or 0 and two or three digits: with 95105105,
    // "01095105105" matches and "195105105" does not.
    return keys.endsWith(bookingNumber) && areaCode.match(keys.left(keys.size() - bookingNumber.size())).hasMatch();
}

QString PracticeLine::MakeOrderNumber()
{
    QRandomGenerator* random = QRandomGenerator::global();
    // bounded(26) yields 0 to 25, so the first character is A to Z.
    QString number(QChar(u'A' + random->bounded(26)));
    for (int i = 0; i < 9; ++i)
        number += QChar(u'0' + random->bounded(10));
    return number;
}

QString PracticeLine::TranscriptFolder()
{
    return ApplicationFolder() + QStringLiteral("PracticeLine/");
}

void PracticeLine::dialed(const std::string& text, std::int64_t quietAt)
{
    // While a call runs, further sends are not treated as dialing.
    if (m_state != State::Idle)
        return;
    QString keys;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#')
            keys += QLatin1Char(c);
    }
    // The settings are read only for a call to the booking line: every other send passes by quickly.
    const PracticeScripts standard = LoadPracticeScripts(QStringLiteral("default"));
    if (!IsBookingNumber(keys, standard.bookingNumber))
        return;
    const QString scriptName =
        Settings::Value(QStringLiteral("PracticeLine/Script"), QStringLiteral("default")).toString();
    PracticeScripts scripts = scriptName == QStringLiteral("default") ? standard : LoadPracticeScripts(scriptName);
    // An unknown script name falls back to the default line rather than leaving the call unanswered.
    if (!scripts.script)
        scripts = standard;
    if (!scripts.script)
        return;

    m_script = *scripts.script;
    m_state = State::Ringing;
    m_callStart = quietAt;
    const PracticeScript& s = m_script;
    // Rings and the gaps between them, e.g. 2 rings of 1000 ms with 4000 ms off give 6000 ms after
    // quietAt, counted in samples.
    m_answerAt = quietAt + std::int64_t(s.rings * s.ringOnMs + (s.rings - 1) * s.ringOffMs) * SamplesPerMs;
    // The menu keeps time in whole milliseconds.
    m_answerAt -= m_answerAt % SamplesPerMs;
    m_clips.clear();
    m_menu.reset();

    QDir().mkpath(TranscriptFolder());
    // One file per call, named by when it was made; two calls in the same millisecond get a suffix.
    const QString stem =
        TranscriptFolder() + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = stem + QStringLiteral(".txt");
    for (int n = 2; QFile::exists(name); ++n)
        name = stem + QStringLiteral("-%1.txt").arg(n);
    m_transcript.setFileName(name);
    // If the open fails the call still runs: flushNotes writes only to an open file, and subtitles
    // still go out.
    m_transcript.open(QIODevice::WriteOnly | QIODevice::Text);
    note(quietAt, QStringLiteral("拨号 %1, 脚本 %2").arg(keys, s.name), false);
}

void PracticeLine::recordingStarted(const QString& path, std::int64_t at)
{
    // Recordings outside a call leave no note.
    if (m_state != State::Idle)
        note(at, QStringLiteral("录音开始 ") + QFileInfo(path).fileName(), false);
}

void PracticeLine::recordingStopped(std::int64_t at)
{
    if (m_state != State::Idle)
        note(at, QStringLiteral("录音结束"), false);
}

void PracticeLine::endCall(std::int64_t at)
{
    if (m_state == State::Idle)
        return;
    // What the line meant to say later is never said.
    flushNotes(at);
    m_notes.clear();
    note(at, QStringLiteral("语音盒关闭,通话结束"), false);
    // The closing note sits at sample at, so this second flush writes it before the file closes.
    flushNotes(at);
    m_transcript.close();
    m_state = State::Idle;
    m_menu.reset();
    m_clips.clear();
}

void PracticeLine::answerIfDue(std::int64_t sample)
{
    // The answer is dated m_answerAt, not the sample that noticed it, so its time does not depend
    // on block boundaries.
    if (m_state != State::Ringing || sample < m_answerAt)
        return;
    m_state = State::Answered;
    note(m_answerAt, QStringLiteral("接通"), false);
    // Gives the menu each prompt's length in ms; with no synthesizer output, 10 spoken characters
    // count as 10 × FallbackMsPerChar ms.
    auto length = [](const QString& text) -> std::int64_t {
        const QString spoken = SpeechSynth::SpokenForm(text);
        const auto samples = SpeechSynth::Render(spoken);
        if (samples->empty())
            return std::int64_t(spoken.size()) * FallbackMsPerChar;
        return std::int64_t(samples->size()) / SamplesPerMs;
    };
    m_menu.emplace(m_script, length, MakeOrderNumber());
    m_menu->answer(m_answerAt / SamplesPerMs);
}

void PracticeLine::process(std::int64_t start, std::int16_t* samples, int count, const std::vector<HeardKey>& keys)
{
    if (m_state == State::Idle)
        return;
    // end is the first sample after this block.
    const std::int64_t end = start + count;
    for (const HeardKey& k : keys) {
        // The tones of the number itself, and the call's own earlier keys, are ours to pass over.
        if (k.at < m_callStart)
            continue;
        // Answering first lets a key heard after the answer sample reach the menu within the same
        // block.
        answerIfDue(k.at);
        if (m_state == State::Ringing) {
            note(k.at, QStringLiteral("接通前按键 %1 被忽略").arg(QLatin1Char(k.key)), true);
            continue;
        }
        m_menu->key(QLatin1Char(k.key), k.at / SamplesPerMs);
        handle(m_menu->takeActions());
        // A HangUp ends the call mid-block; the block's remaining keys are dropped.
        if (m_state == State::Idle)
            break;
    }
    // The menu then runs on to the block's end so timed prompts and the hang-up come due; m_menu
    // is empty after finish().
    answerIfDue(end);
    if (m_menu) {
        m_menu->advanceTo(end / SamplesPerMs);
        handle(m_menu->takeActions());
    }
    // Mixing comes before flushing so each note is released only with the block whose audio
    // reaches it.
    mix(start, samples, count);
    flushNotes(end);
    // Clips said in full are no longer needed.
    std::erase_if(m_clips,
                  [start](const Clip& clip) { return clip.start + std::int64_t(clip.samples->size()) < start; });
}

void PracticeLine::handle(const QList<PracticeAction>& actions)
{
    for (const PracticeAction& action : actions) {
        // The menu works in milliseconds; notes and clips are placed in line samples.
        const std::int64_t at = action.atMs * SamplesPerMs;
        switch (action.kind) {
        case PracticeAction::Say:
            m_clips.push_back({at, SpeechSynth::Render(SpeechSynth::SpokenForm(action.text))});
            note(at, action.text, true);
            break;
        case PracticeAction::Took: note(at, QStringLiteral("收到 ") + action.text, true); break;
        case PracticeAction::Dropped:
            note(at, QStringLiteral("提示音期间按键 %1 被忽略").arg(action.text), true);
            break;
        case PracticeAction::Order: note(at, QStringLiteral("订单号 ") + action.text, false); break;
        // Returns at once: actions after the hang-up are not handled.
        case PracticeAction::HangUp: finish(at, QStringLiteral("挂机")); return;
        }
    }
}

void PracticeLine::finish(std::int64_t sample, const QString& why)
{
    note(sample, why, false);
    // Every pending note is written, including prompts planned beyond this sample.
    flushNotes(std::numeric_limits<std::int64_t>::max());
    m_transcript.close();
    m_state = State::Idle;
    m_menu.reset();
    if (m_hangUpHandler)
        m_hangUpHandler();
}

void PracticeLine::note(std::int64_t sample, const QString& text, bool subtitle)
{
    // Prompts are planned ahead of their time: each line waits until the line's audio reaches it, so
    // subtitles come as the words are said and the transcript stays in time order.
    const auto at = std::upper_bound(m_notes.begin(), m_notes.end(), sample,
                                     [](std::int64_t value, const Note& n) { return value < n.sample; });
    // upper_bound places a note after those of equal sample, so notes at the same time keep their
    // order of arrival.
    m_notes.insert(at, {sample, subtitle ? Subtitle(text) : text, subtitle});
}

void PracticeLine::flushNotes(std::int64_t upTo)
{
    auto it = m_notes.begin();
    for (; it != m_notes.end() && it->sample <= upTo; ++it) {
        if (it->subtitle)
            emit PracticeLineSubtitles::instance().subtitle(it->text);
        if (m_transcript.isOpen()) {
            // Stamps count from the end of the dialed number; a note dated earlier shows
            // 00:00.000.
            const std::int64_t ms = std::max<std::int64_t>(it->sample - m_callStart, 0) / SamplesPerMs;
            m_transcript.write((Stamp(ms) + QLatin1Char(' ') + it->text + QLatin1Char('\n')).toUtf8());
        }
    }
    m_notes.erase(m_notes.begin(), it);
    // Flushed after every batch so the transcript on disk follows the call as it runs.
    m_transcript.flush();
}

void PracticeLine::mix(std::int64_t start, std::int16_t* samples, int count) const
{
    for (int i = 0; i < count; ++i) {
        const std::int64_t t = start + i;
        double value = samples[i];
        if (m_state == State::Ringing && t >= m_callStart && t < m_answerAt) {
            const std::int64_t period = std::int64_t(m_script.ringOnMs + m_script.ringOffMs) * SamplesPerMs;
            // With 1000 ms on and 4000 ms off the cycle repeats every 5000 ms' worth of samples,
            // and the tone sounds in its first 1000 ms.
            const std::int64_t phase = (t - m_callStart) % period;
            if (phase < std::int64_t(m_script.ringOnMs) * SamplesPerMs)
                value +=
                    RingAmplitude * std::sin(2.0 * std::numbers::pi * RingHz * double(phase) / (SamplesPerMs * 1000.0));
        }
        for (const Clip& clip : m_clips) {
            const std::int64_t offset = t - clip.start;
            // Clips that overlap are summed with the line's own audio.
            if (offset >= 0 && offset < std::int64_t(clip.samples->size()))
                value += (*clip.samples)[std::size_t(offset)];
        }
        // The sum can exceed the 16-bit range; clamping keeps it from wrapping around.
        samples[i] = std::int16_t(std::clamp(value, -32768.0, 32767.0));
    }
}
