/*
 * Runs speech synthesis in a separate voice program and turns its answers into 8 kHz samples.
 * launch starts the program and waits for its first message; ask sends one netstring request and
 * receive waits for its one answer; render and phonemes are built on ask. start also checks a
 * fresh program by having it read CheckText. Every failure goes through fail, which sets
 * m_failure, empties the cache and kills the program. After that, ask refuses every request until
 * stop clears the failure.
 */
#include "telephony/simulated/SpeechSynth.h"

#include "platform/ChildProcess.h"
#include "telephony/Netstring.h"
#include "telephony/simulated/VoiceProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

// The line rate of 8000 samples per second is 8 samples per millisecond; start uses this to turn a
// sample count into a duration.
constexpr int SamplesPerMs = 8;
// Loading the voice takes a few hundred milliseconds at most; a prompt is said in a few milliseconds.
// A voice program that takes longer has hung on its data.
constexpr int StartTimeoutMs = 10000;
constexpr int AnswerTimeoutMs = 10000;
// What the check at the start says: Chinese characters, a letter and digits, as the order number's
// announcement has them. Even quick speech takes more than this per character; incomplete data says
// such a text in a few milliseconds.
const QString CheckText = QStringLiteral("订票成功,您的订单号是K123");
// CheckText has 14 letters and digits: 4 + 6 Chinese characters, K and 123. At 80 ms each, start
// needs at least 1120 ms, which is 8960 samples.
constexpr int MinMsPerCharacter = 80;

const QString ProgramName = QStringLiteral("velmora-voice");

// The last line of what the voice program complained of, for the user.
QString LastComplaint(const QByteArray& errors)
{
    // Trimming before the split keeps a trailing newline from making an empty last line. For
    // example, "warn\nbad data\n" gives " (bad data)", and empty errors give an empty string.
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    const QString last = QString::fromLocal8Bit(lines.isEmpty() ? QByteArray() : lines.last().trimmed());
    return last.isEmpty() ? QString() : QStringLiteral(" (") + last + QLatin1Char(')');
}

}

namespace SpeechSynth {

// Each character is mapped on its own and spaces are added around digits and keys. For example,
// "A1#" becomes "A 一  井号 ", and then "A 一 井号".
QString SpokenForm(const QString& text)
{
    static const QString Digits[] = {
        QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
    };
    QString spoken;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            spoken += QLatin1Char(' ') + Digits[c.unicode() - u'0'] + QLatin1Char(' ');
        else if (c == u'*')
            spoken += QStringLiteral(" X ");
        else if (c == u'#')
            spoken += QStringLiteral(" 井号 ");
        else
            spoken += c;
    }
    // Collapses the double spaces left between adjacent digits and trims both ends.
    return spoken.simplified();
}

QString VoiceProgram()
{
    const QString configured = qEnvironmentVariable("VELMORA_VOICE_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).filePath(ProgramName);
}

}

SpeechVoice::SpeechVoice() = default;

SpeechVoice::~SpeechVoice() = default;

QString SpeechVoice::start()
{
    // A running program with no failure has already passed the check, so it is not checked again.
    if (m_program && m_program->isRunning() && m_failure.isEmpty())
        return {};
    // Clears any earlier failure and the cache, so a voice that fell silent can be started again.
    stop();
    if (!launch())
        return m_failure;
    const QString phonemes = this->phonemes(CheckText);
    if (!m_failure.isEmpty())
        return m_failure;
    // A '(' in the phonemes means espeak-ng switched language for part of the sample text.
    if (phonemes.contains(QLatin1Char('(')))
        return fail(
            QStringLiteral("espeak-ng 的语音 %1 没有用普通话读中文").arg(QLatin1String(SpeechSynth::VoiceName)));
    const auto samples = render(CheckText);
    if (!m_failure.isEmpty())
        return m_failure;
    qsizetype characters = 0;
    for (const QChar c : CheckText)
        characters += c.isLetterOrNumber() ? 1 : 0;
    const qsizetype ms = qsizetype(samples->size()) / SamplesPerMs;
    if (ms < characters * MinMsPerCharacter) {
        return fail(QStringLiteral("espeak-ng 的普通话语音数据不完整: %1 个字只读了 %2 毫秒,请重新安装 espeak-ng-data")
                        .arg(characters)
                        .arg(ms) +
                    LastComplaint(m_program->errorOutput()));
    }
    return {};
}

void SpeechVoice::stop()
{
    if (m_program)
        m_program->stop(1000);
    m_program.reset();
    m_reader.reset();
    m_failure.clear();
    // The next start checks the voice as it is then, not as it was.
    m_cache.clear();
}

bool SpeechVoice::launch()
{
    const QString program = SpeechSynth::VoiceProgram();
    if (!QFileInfo(program).isExecutable()) {
        fail(QStringLiteral("找不到语音程序 %1,请重新安装本程序").arg(QDir::toNativeSeparators(program)));
        return false;
    }
    m_program = std::make_unique<ChildProcess>();
    m_reader = std::make_unique<NetstringReader>();
    if (!m_program->start(program, {QLatin1String(SpeechSynth::VoiceName)})) {
        fail(QStringLiteral("语音程序 %1 不能启动: %2").arg(ProgramName, m_program->description()));
        return false;
    }
    // The program's first message must be Ready or Failed. Anything else, or nothing before the
    // timeout, ends the launch.
    const std::optional<QByteArray> ready = receive(StartTimeoutMs);
    if (!ready) {
        fail(programFailure(!m_program->closed()));
        return false;
    }
    if (ready->startsWith(VoiceProtocol::Failed)) {
        const QByteArray why = ready->mid(1);
        if (why == VoiceProtocol::NoVoice)
            fail(QStringLiteral("espeak-ng 的数据中没有普通话语音 %1,请安装 espeak-ng-data")
                     .arg(QLatin1String(SpeechSynth::VoiceName)));
        else
            fail(QStringLiteral("找不到 espeak-ng 的语音数据,或数据不完整,请安装 espeak-ng-data") +
                 LastComplaint(m_program->errorOutput()));
        return false;
    }
    if (!ready->startsWith(VoiceProtocol::Ready)) {
        fail(QStringLiteral("语音程序 %1 的回答有误").arg(ProgramName));
        return false;
    }
    return true;
}

std::shared_ptr<const SpeechVoice::Samples> SpeechVoice::render(const QString& text)
{
    // Only successful renders are cached. Empty text and failed requests return fresh empty
    // samples that are not stored.
    if (const auto found = m_cache.constFind(text); found != m_cache.constEnd())
        return *found;
    auto samples = std::make_shared<Samples>();
    if (text.isEmpty())
        return samples;
    const std::optional<QByteArray> audio = ask(VoiceProtocol::Speak, text);
    if (!audio)
        return samples;
    // The byte count is halved, so an odd trailing byte is dropped: 16001 bytes become 8000
    // samples.
    samples->resize(std::size_t(audio->size()) / sizeof(std::int16_t));
    std::memcpy(samples->data(), audio->constData(), samples->size() * sizeof(std::int16_t));
    m_cache.insert(text, samples);
    return samples;
}

QString SpeechVoice::phonemes(const QString& text)
{
    return QString::fromUtf8(ask(VoiceProtocol::Phonemes, text).value_or(QByteArray()));
}

std::optional<QByteArray> SpeechVoice::ask(char kind, const QString& text)
{
    if (!m_failure.isEmpty())
        return std::nullopt;
    // A program that has ended is relaunched here without the check that start runs.
    if ((!m_program || !m_program->isRunning()) && !launch())
        return std::nullopt;
    if (!m_program->write(NetstringEncode(kind + text.toUtf8()))) {
        fail(programFailure(false));
        return std::nullopt;
    }
    std::optional<QByteArray> answer = receive(AnswerTimeoutMs);
    if (!answer) {
        fail(programFailure(!m_program->closed()));
        return std::nullopt;
    }
    // A Speak request is answered by Audio, and a Phonemes request by Phonemes. Any other kind
    // letter is treated as a broken answer.
    const char expected = kind == VoiceProtocol::Speak ? VoiceProtocol::Audio : VoiceProtocol::Phonemes;
    if (!answer->startsWith(expected)) {
        fail(QStringLiteral("语音程序 %1 的回答有误").arg(ProgramName));
        return std::nullopt;
    }
    // Strips the kind letter so only the payload is returned.
    answer->remove(0, 1);
    return answer;
}

std::optional<QByteArray> SpeechVoice::receive(int ms)
{
    // One deadline covers all reads for the message, so arriving chunks do not extend the wait.
    const QDeadlineTimer deadline(ms);
    QByteArray message;
    // A complete message may already be buffered from an earlier read, so the reader is tried
    // before reading more.
    while (!m_reader->next(message)) {
        if (m_reader->failed())
            return std::nullopt;
        const QByteArray bytes = m_program->read(deadline);
        // An empty read means a timeout or closed output; callers tell which apart with closed().
        if (bytes.isEmpty())
            return std::nullopt;
        m_reader->append(bytes);
    }
    return message;
}

QString SpeechVoice::programFailure(bool timedOut)
{
    // A malformed stream is reported first, whatever the timeout flag says.
    if (m_reader->failed()) {
        m_program->kill();
        return QStringLiteral("语音程序 %1 的回答有误").arg(ProgramName);
    }
    if (timedOut) {
        m_program->kill();
        return QStringLiteral("语音程序 %1 %2 秒没有回应").arg(ProgramName).arg(AnswerTimeoutMs / 1000);
    }
    // It closed its output: it has ended, or is about to.
    m_program->stop(1000);
    const QString complaint = LastComplaint(m_program->errorOutput());
    if (m_program->crashed())
        return QStringLiteral("语音程序 %1 异常终止(%2),espeak-ng 的语音数据可能已损坏,请重新安装 espeak-ng-data")
                   .arg(ProgramName, m_program->description()) +
               complaint;
    return QStringLiteral("语音程序 %1 意外结束(%2)").arg(ProgramName, m_program->description()) + complaint;
}

// m_program is killed but kept, so its exit state and error output can still be read.
QString SpeechVoice::fail(const QString& why)
{
    m_failure = why;
    m_cache.clear();
    if (m_program)
        m_program->kill();
    return why;
}
