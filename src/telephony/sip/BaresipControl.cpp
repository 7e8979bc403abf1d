/*
 * Runs the SIP stack as a child process and talks to it over its standard input and output. start
 * launches it and blocks, pumping the output, until the module's ready marker shows past the
 * stack's start-up lines. After that, readChannel splits the output into netstring frames of JSON:
 * answers to the command now waited for are stored for ask to take, and events are re-emitted. ask
 * tags each command with a fresh token and blocks until its answer arrives, the channel is lost or
 * the deadline passes. stop asks for a goodbye, then closes the stack's input and finally kills
 * it.
 */
#include "telephony/sip/BaresipControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace {

// The module writes this once it is ready; the stack's own start-up lines come before it.
const QByteArray ReadyMarker = QByteArrayLiteral("\nvelmora-pipe-ready\n");
// Bound on output without the marker: once more than 1 << 20 bytes (1 MiB) gather before the ready
// marker, the channel counts as lost.
constexpr qsizetype LongestPreamble = 1 << 20;
const char ModuleFile[] = "velmora_pipe.so";
const char TlsGuardFile[] = "velmora_tlsguard.so";
const char AuthGuardFile[] = "velmora_authguard.so";

}

BaresipControl::BaresipControl(QObject* parent) : QObject(parent) {}

BaresipControl::~BaresipControl()
{
    stop();
}

QString BaresipControl::modulePath()
{
    return helperPath(ModuleFile);
}

QString BaresipControl::tlsGuardPath()
{
    return helperPath(TlsGuardFile);
}

QString BaresipControl::authGuardPath()
{
    return helperPath(AuthGuardFile);
}

QString BaresipControl::helperPath(const char* file)
{
    // Installed, it lies in a folder of its own beside the program; in a build, beside the program.
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The list is the search order; an unset variable gives an empty string, which the loop skips.
    const QStringList folders{QDir(programFolder).filePath(QStringLiteral("baresip")), programFolder,
                              qEnvironmentVariable("VELMORA_BARESIP_MODULE_DIR")};
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QFileInfo module(QDir(folder).filePath(QString::fromLatin1(file)));
        if (module.isFile())
            return module.absoluteFilePath();
    }
    return {};
}

bool BaresipControl::start(const QString& program, const QString& folder, const QProcessEnvironment& environment,
                           int timeoutMs)
{
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setProcessEnvironment(environment);
    m_process->setArguments({QStringLiteral("-f"), folder});
    m_process->setWorkingDirectory(folder);
    // The stack's log stays out of the program's output; it goes to the line's own log.
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { emit stackOutput(m_process->readAllStandardError()); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &BaresipControl::readChannel);
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted(timeoutMs))
        return false;
    // The deadline starts only after the process has started, so start as a whole can take up to
    // about twice timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_ready && !m_lost && !deadline.hasExpired()) {
        // Waiting runs readChannel through the connected signal, and that is what sets m_ready or
        // m_lost; false here means time ran out or the process is gone.
        if (!m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    if (!m_ready || m_lost)
        return false;
    // Connected only once ready, so an exit during start shows as a false return rather than a
    // gone signal.
    connect(m_process, &QProcess::finished, this, &BaresipControl::lose);
    return true;
}

void BaresipControl::stop()
{
    if (!m_process)
        return;
    // The handlers come off first, so that the stack ending during stop neither signals gone nor
    // feeds readChannel.
    disconnect(m_process, &QProcess::finished, this, nullptr);
    disconnect(m_process, &QProcess::readyReadStandardOutput, this, nullptr);
    // The stack hangs up and ends the registration, answering the registrar's challenge, and ends
    // itself once the far ends have answered or at the bound.
    constexpr int Margin = 500;
    // The goodbye goes only over a channel that is ready and not lost, since only then is the
    // module reading it.
    if (m_process->state() == QProcess::Running && !m_lost && m_ready) {
        // With GoodbyeMs 2000 and Margin 500, the module is given 2000 ms as its own bound and is
        // waited for up to 2500 ms.
        write(QStringLiteral("velmora_quit"), QString(), QByteArray(), {{QStringLiteral("bound"), GoodbyeMs}});
        m_process->waitForBytesWritten(Margin);
        m_process->waitForFinished(GoodbyeMs + Margin);
    }
    // Closing its input ends the stack at once.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(Margin)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    // Its last words (why it ended) belong in the log too.
    const QByteArray rest = m_process->readAllStandardError();
    if (!rest.isEmpty())
        emit stackOutput(rest);
    delete m_process;
    m_process = nullptr;
    m_ready = false;
}

bool BaresipControl::running() const
{
    return m_process && m_process->state() == QProcess::Running && !m_lost;
}

qint64 BaresipControl::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void BaresipControl::write(const QString& name, const QString& params, const QByteArray& token, const QJsonObject& more)
{
    QJsonObject message = more;
    message.insert(QStringLiteral("command"), name);
    // Empty params and token are left out; command, params and token overwrite same-named fields
    // of more.
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    if (!token.isEmpty())
        message.insert(QStringLiteral("token"), QString::fromLatin1(token));
    m_process->write(NetstringEncode(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

bool BaresipControl::command(const QString& name, const QString& params, int timeoutMs)
{
    return command(name, params, {}, timeoutMs);
}

bool BaresipControl::command(const QString& name, const QString& params, const QJsonObject& more, int timeoutMs)
{
    return ask(name, params, more, timeoutMs).ok;
}

BaresipControl::Answer BaresipControl::ask(const QString& name, const QString& params, const QJsonObject& more,
                                           int timeoutMs)
{
    if (!running() || !m_ready)
        return {};
    // Pre-increment keeps m_nextToken equal to the latest command's token: the third command sends
    // "3", and readChannel keeps only an answer carrying "3".
    const QByteArray token = QByteArray::number(++m_nextToken);
    write(name, params, token, more);
    // On timeout or loss, take finds nothing and yields a default Answer, with ok false and empty
    // data.
    const QDeadlineTimer deadline(timeoutMs);
    // Events arriving meanwhile are emitted from readChannel, so their handlers run inside this
    // call.
    while (!m_answers.contains(token)) {
        if (m_lost || deadline.hasExpired() || !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    // An answer that comes after the wait is dropped when it comes.
    return m_answers.take(token);
}

void BaresipControl::waitForActivity(int timeoutMs)
{
    if (running())
        m_process->waitForReadyRead(timeoutMs);
}

void BaresipControl::post(const QString& name, const QString& params)
{
    // Sent without a token, so any answer to it fails readChannel's token check and is dropped.
    if (running() && m_ready)
        write(name, params, QByteArray());
}

void BaresipControl::readChannel()
{
    if (!m_process)
        return;
    QByteArray bytes = m_process->readAllStandardOutput();
    // Bytes after the marker in the same read are the channel's first bytes and go on to the
    // reader.
    if (!m_ready) {
        m_preamble += bytes;
        const qsizetype at = m_preamble.indexOf(ReadyMarker);
        if (at < 0) {
            if (m_preamble.size() > LongestPreamble)
                lose();
            return;
        }
        bytes = m_preamble.mid(at + ReadyMarker.size());
        m_preamble.clear();
        m_ready = true;
    }
    m_reader.append(bytes);
    QByteArray text;
    while (m_reader.next(text)) {
        // A frame that is not a JSON object gives an empty object and matches neither branch.
        const QJsonObject message = QJsonDocument::fromJson(text).object();
        if (message.value(QStringLiteral("response")).toBool()) {
            const QByteArray token = message.value(QStringLiteral("token")).toString().toLatin1();
            // Only the command waited for now: a late answer to one that gave up is dropped.
            if (token == QByteArray::number(m_nextToken))
                m_answers.insert(token, {message.value(QStringLiteral("ok")).toBool(),
                                         message.value(QStringLiteral("data")).toString()});
        } else if (message.value(QStringLiteral("event")).toBool()) {
            emit event(message);
        }
    }
    // A framing error counts as losing the channel.
    if (m_reader.failed())
        lose();
}

void BaresipControl::lose()
{
    // lose can be reached from finished and from readChannel; the flag makes gone fire once.
    if (m_lost)
        return;
    m_lost = true;
    emit gone();
}
