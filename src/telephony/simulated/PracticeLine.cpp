#include "telephony/simulated/PracticeLine.h"

#include "platform/AppFolder.h"
#include "platform/Settings.h"
#include "telephony/UboxU.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/simulated/SimulatedLine.h"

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
// Without its voice a prompt still takes about this long per spoken character.
constexpr std::int64_t FallbackMsPerChar = 200;
// Dropped keys that follow each other closer than this are told as one line.
constexpr std::int64_t DroppedKeysGap = 1000 * SamplesPerMs;

const QString BeforeAnswer = QStringLiteral("对方接听前按下");
const QString DuringPrompt = QStringLiteral("提示音期间按下");

QString Stamp(std::int64_t ms)
{
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

}

const QString PracticeLine::OrderLetters = QStringLiteral("ACFHJKLMNPTUVXY");

PracticeLine::PracticeLine() = default;

PracticeLine::~PracticeLine() = default;

bool PracticeLine::IsBookingNumber(const QString& keys, const QString& bookingNumber)
{
    if (bookingNumber.isEmpty())
        return false;
    static const QRegularExpression areaCode(QStringLiteral("^(0[0-9]{2,3})?$"));
    return keys.endsWith(bookingNumber) && areaCode.match(keys.left(keys.size() - bookingNumber.size())).hasMatch();
}

QString PracticeLine::MakeOrderNumber()
{
    QRandomGenerator* random = QRandomGenerator::global();
    QString number(OrderLetters.at(random->bounded(int(OrderLetters.size()))));
    for (int i = 0; i < 9; ++i)
        number += QChar(u'0' + random->bounded(10));
    return number;
}

QString PracticeLine::TranscriptFolder()
{
    return ApplicationFolder() + QStringLiteral("PracticeLine/");
}

QString PracticeLine::MaskCardNumbers(const QString& text)
{
    static const QRegularExpression card(QStringLiteral("[0-9Xx*]{15,}"));
    QString masked = text;
    QRegularExpressionMatchIterator it = card.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        masked.replace(match.capturedStart() + 6, match.capturedLength() - 10,
                       QString(match.capturedLength() - 10, QLatin1Char('*')));
    }
    return masked;
}

void PracticeLine::dialed(const std::string& text, std::int64_t quietAt)
{
    if (m_state != CallState::Idle)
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
    m_callStart = quietAt;
    const PracticeScript& s = m_script;
    m_answerAt = quietAt + std::int64_t(s.rings * s.ringOnMs + (s.rings - 1) * s.ringOffMs) * SamplesPerMs;
    // The menu keeps time in whole milliseconds.
    m_answerAt -= m_answerAt % SamplesPerMs;
    m_clips.clear();
    m_menu.reset();
    m_silenceTold = false;

    QDir().mkpath(TranscriptFolder());
    // One file per call, named by when it was made; two calls in the same millisecond get a suffix.
    const QString stem =
        TranscriptFolder() + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = stem + QStringLiteral(".txt");
    for (int n = 2; QFile::exists(name); ++n)
        name = stem + QStringLiteral("-%1.txt").arg(n);
    m_transcript.setFileName(name);
    m_transcript.open(QIODevice::WriteOnly | QIODevice::Text);
    note(quietAt, 0, QStringLiteral("拨号 %1, 脚本 %2").arg(keys, s.name));
    enter(CallState::Ringing, quietAt);
    note(quietAt, UBOX_EVENT_FAR_END_RINGING);
}

void PracticeLine::recordingStarted(const QString& path, std::int64_t at)
{
    // A recording started before the call ends with it too.
    m_recording = true;
    if (m_state != CallState::Idle)
        note(at, 0, QStringLiteral("录音开始 ") + QFileInfo(path).fileName());
}

void PracticeLine::recordingStopped(std::int64_t at)
{
    const bool wasRecording = std::exchange(m_recording, false);
    if (m_state != CallState::Idle && wasRecording)
        note(at, 0, QStringLiteral("录音结束"));
}

void PracticeLine::endCall(std::int64_t at)
{
    // The box ends its recording as it goes.
    m_recording = false;
    if (m_state == CallState::Idle)
        return;
    // What the line meant to say later is never said.
    flushNotes(at);
    m_notes.clear();
    endDroppedKeys();
    enter(CallState::Idle, at);
    note(at, 0, QStringLiteral("语音盒关闭,通话结束"));
    flushNotes(at);
    m_transcript.close();
    m_menu.reset();
    m_clips.clear();
}

const char* PracticeLine::name(CallState state)
{
    switch (state) {
    case CallState::Idle: return "Idle";
    case CallState::Ringing: return "Ringing";
    case CallState::Answered: return "Answered";
    }
    return "?";
}

void PracticeLine::enter(CallState next, std::int64_t sample)
{
    if (next == m_state)
        return;
    note(sample, 0, QStringLiteral("状态 %1 -> %2").arg(QLatin1String(name(m_state)), QLatin1String(name(next))));
    m_state = next;
}

void PracticeLine::answerIfDue(std::int64_t sample)
{
    if (m_state != CallState::Ringing || sample < m_answerAt)
        return;
    enter(CallState::Answered, m_answerAt);
    note(m_answerAt, UBOX_EVENT_FAR_END_ANSWERED);
    auto length = [this](const QString& text) -> std::int64_t {
        const QString spoken = SpeechSynth::SpokenForm(text);
        const auto samples = m_voice.render(spoken);
        if (samples->empty())
            return std::int64_t(spoken.size()) * FallbackMsPerChar;
        return std::int64_t(samples->size()) / SamplesPerMs;
    };
    m_menu.emplace(m_script, length, MakeOrderNumber());
    m_menu->answer(m_answerAt / SamplesPerMs);
}

std::int64_t PracticeLine::process(std::int64_t start, std::int16_t* samples, int count,
                                   const std::vector<HeardKey>& keys)
{
    m_hungUpAt = -1;
    if (m_state == CallState::Idle)
        return -1;
    const std::int64_t end = start + count;
    for (const HeardKey& k : keys) {
        // The tones of the number itself, and the call's own earlier keys, are ours to pass over.
        if (k.at < m_callStart)
            continue;
        answerIfDue(k.at);
        if (m_state == CallState::Ringing) {
            drop(k.at, QLatin1Char(k.key), BeforeAnswer);
            continue;
        }
        m_menu->key(QLatin1Char(k.key), k.at / SamplesPerMs);
        handle(m_menu->takeActions());
        if (m_state == CallState::Idle)
            break;
    }
    answerIfDue(end);
    if (m_menu) {
        m_menu->advanceTo(end / SamplesPerMs);
        handle(m_menu->takeActions());
    }
    if (m_dropped.last >= 0 && end - m_dropped.last > DroppedKeysGap)
        endDroppedKeys();
    mix(start, samples, count);
    flushNotes(end);
    // Clips said in full are no longer needed.
    std::erase_if(m_clips,
                  [start](const Clip& clip) { return clip.start + std::int64_t(clip.samples->size()) < start; });
    return m_hungUpAt;
}

void PracticeLine::handle(const QList<PracticeAction>& actions)
{
    for (const PracticeAction& action : actions) {
        const std::int64_t at = action.atMs * SamplesPerMs;
        switch (action.kind) {
        case PracticeAction::Say: say(at, action.text); break;
        case PracticeAction::Took: note(at, UBOX_EVENT_FAR_END_TOOK_KEYS, action.text); break;
        case PracticeAction::Dropped:
            if (!action.text.isEmpty())
                drop(at, action.text.at(0), DuringPrompt);
            break;
        case PracticeAction::Listen: note(at, UBOX_EVENT_FAR_END_LISTENS); break;
        case PracticeAction::Order: note(at, 0, QStringLiteral("订单号 ") + action.text); break;
        case PracticeAction::HangUp: finish(at, QStringLiteral("挂机")); return;
        }
    }
}

void PracticeLine::say(std::int64_t at, const QString& text)
{
    m_clips.push_back({at, m_voice.render(SpeechSynth::SpokenForm(text))});
    note(at, UBOX_EVENT_FAR_END_SPEAKS, text);
    // A line without its voice says so once a call, where the user follows the call.
    if (!m_silenceTold && !m_voice.failure().isEmpty()) {
        m_silenceTold = true;
        note(at, UBOX_EVENT_FAR_END_NOTICE, QStringLiteral("练习线路没有声音: ") + m_voice.failure());
    }
}

void PracticeLine::finish(std::int64_t sample, const QString& why)
{
    endDroppedKeys();
    // The box ends its recording with the call, at this very sample.
    if (m_recording)
        note(sample, 0, QStringLiteral("录音结束"));
    m_recording = false;
    enter(CallState::Idle, sample);
    note(sample, 0, why);
    flushNotes(std::numeric_limits<std::int64_t>::max());
    m_transcript.close();
    m_menu.reset();
    m_hungUpAt = sample;
    if (m_hangUpHandler)
        m_hangUpHandler();
}

void PracticeLine::drop(std::int64_t sample, QChar key, const QString& why)
{
    if (m_dropped.last >= 0 && (why != m_dropped.why || sample - m_dropped.last > DroppedKeysGap))
        endDroppedKeys();
    m_dropped.last = sample;
    m_dropped.keys += key;
    m_dropped.why = why;
}

void PracticeLine::endDroppedKeys()
{
    if (m_dropped.last < 0)
        return;
    const DroppedKeys dropped = std::exchange(m_dropped, {});
    note(dropped.last, UBOX_EVENT_FAR_END_DROPPED_KEYS, dropped.keys, dropped.why);
}

void PracticeLine::note(std::int64_t sample, int code, const QString& text1, const QString& text2)
{
    // Prompts are planned ahead of their time: each line waits until the line's audio reaches it, so
    // events come as the words are said and the transcript stays in time order.
    const auto at = std::upper_bound(m_notes.begin(), m_notes.end(), sample,
                                     [](std::int64_t value, const Note& n) { return value < n.sample; });
    m_notes.insert(at, {sample, code, text1, text2});
}

void PracticeLine::flushNotes(std::int64_t upTo)
{
    while (!m_notes.empty() && m_notes.front().sample <= upTo) {
        // Keys dropped before what comes next are told before it.
        if (m_dropped.last >= 0 && m_dropped.last < m_notes.front().sample) {
            endDroppedKeys();
            continue;
        }
        const Note next = m_notes.front();
        m_notes.erase(m_notes.begin());
        if (next.code != 0 && m_eventHandler)
            m_eventHandler(next.code, next.text1, next.text2);
        if (m_transcript.isOpen()) {
            const std::int64_t ms = std::max<std::int64_t>(next.sample - m_callStart, 0) / SamplesPerMs;
            const QString line =
                next.code == 0 ? next.text1 : FarEndLine(next.code, next.text1, next.text2).value_or(QString());
            // The transcript stays on the disk: it keeps no whole ID-card number.
            m_transcript.write((Stamp(ms) + QLatin1Char(' ') + MaskCardNumbers(line) + QLatin1Char('\n')).toUtf8());
        }
    }
    m_transcript.flush();
}

void PracticeLine::mix(std::int64_t start, std::int16_t* samples, int count) const
{
    for (int i = 0; i < count; ++i) {
        const std::int64_t t = start + i;
        double value = samples[i];
        if (m_state == CallState::Ringing && t >= m_callStart && t < m_answerAt) {
            const std::int64_t period = std::int64_t(m_script.ringOnMs + m_script.ringOffMs) * SamplesPerMs;
            const std::int64_t phase = (t - m_callStart) % period;
            if (phase < std::int64_t(m_script.ringOnMs) * SamplesPerMs)
                value +=
                    RingAmplitude * std::sin(2.0 * std::numbers::pi * RingHz * double(phase) / (SamplesPerMs * 1000.0));
        }
        for (const Clip& clip : m_clips) {
            const std::int64_t offset = t - clip.start;
            if (offset >= 0 && offset < std::int64_t(clip.samples->size()))
                value += (*clip.samples)[std::size_t(offset)];
        }
        samples[i] = std::int16_t(std::clamp(value, -32768.0, 32767.0));
    }
}
