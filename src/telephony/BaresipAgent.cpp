#include "telephony/BaresipAgent.h"

#include "telephony/LoopbackListener.h"
#include "telephony/SipCallAudio.h"
#include "telephony/WavRecording.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// The stack reads its audio from a WAV file and ends the call when the file runs out, so the line
// always sends a file with a long silence at its end and is given a fresh one well before that.
constexpr int SilencePadMs = 60000;
constexpr qint64 SourceRenewMs = 20000;
// The tones' file is replaced by silence this long after they sounded.
constexpr qint64 AfterTonesMs = 200;
constexpr int SourceTickMs = 1000;
constexpr int StartTimeoutMs = 10000;
// The stack sends each telephone event for at least twelve packets of 20 ms, whatever the tone's length.
constexpr int TelephoneEventMinPeriodMs = 260;
// Switching the call's source to the next tones takes the stack a moment: the tones sent before are given
// this long more to sound out.
constexpr int SourceSwitchMarginMs = 60;
// After a call has ended, keys place no new call until the line has been quiet this long: the program's
// next keys (a batch's next answer, say) are meant for the call that ended, not a number to dial.
constexpr qint64 EndedCallQuietMs = 10000;
// The stack cuts the paths of its recordings and sources at about a hundred characters.
constexpr qsizetype LongestTempFolder = 40;

QString SipFolderTemplate()
{
    QString base = QDir::tempPath();
#if defined(Q_OS_UNIX)
    if (base.size() > LongestTempFolder)
        base = QStringLiteral("/tmp");
#endif
    return QDir(base).filePath(QStringLiteral("velmora-sip-XXXXXX"));
}

QString SilencePath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("silence.wav"));
}

QString RecordingsPath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("calls"));
}

quint16 FreeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

}

BaresipAgent::BaresipAgent(UboxEventFunction eventFunction, UBOX_HANDLE handle)
    : m_eventFunction(eventFunction),
      m_handle(handle),
      m_segmentTimer(new QTimer(this)),
      m_rfcTimer(new QTimer(this)),
      m_sourceTimer(new QTimer(this))
{
    m_clock.start();
    m_segmentTimer->setSingleShot(true);
    connect(m_segmentTimer, &QTimer::timeout, this, &BaresipAgent::playNextSegment);
    connect(m_rfcTimer, &QTimer::timeout, this, &BaresipAgent::sendNextRfcKey);
    connect(m_sourceTimer, &QTimer::timeout, this, &BaresipAgent::tickSource);
}

BaresipAgent::~BaresipAgent()
{
    stop();
}

int BaresipAgent::start(const SipSettings& settings)
{
    m_settings = settings;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("baresip"));
    if (program.isEmpty())
        return UBOX_ERR_DEVICE_NOT_FOUND;

    // QTemporaryDir makes its folder readable by its owner only.
    m_folder = std::make_unique<QTemporaryDir>(SipFolderTemplate());
    const quint16 controlPort = FreeLoopbackPort();
    if (!m_folder->isValid() || controlPort == 0 || !writeConfiguration(controlPort)) {
        stop();
        return UBOX_ERR_SYSTEM;
    }

    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments({QStringLiteral("-f"), m_folder->path()});
    m_process->setWorkingDirectory(m_folder->path());
#if defined(Q_OS_LINUX)
    // The stack ends with the program, even when the program does not end well: it must not stay
    // registered, or keep a call up, on its own.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // The stack's own log stays out of the program's output.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadOnly);
    if (!m_process->waitForStarted(StartTimeoutMs) || !connectControl(controlPort) ||
        !command(QStringLiteral("uanew"), SipAccountLine(m_settings))) {
        stop();
        return UBOX_ERR_DEVICE_NOT_FOUND;
    }
    connect(m_process, &QProcess::finished, this, &BaresipAgent::stackGone);
    connect(m_socket, &QTcpSocket::disconnected, this, &BaresipAgent::stackGone);
    m_sourceTimer->start(SourceTickMs);

    // A peer needs no registration: the line is there at once.
    if (m_settings.isPeerToPeer()) {
        m_registered = true;
        report(UBOX_EVENT_DEVICE_FOUND);
    }
    return UBOX_SUCCESS;
}

bool BaresipAgent::writeConfiguration(quint16 controlPort)
{
    const QString calls = RecordingsPath(*m_folder);
    if (!QDir().mkpath(calls) || !WriteToneFile(SilencePath(*m_folder), QString(), 0, 0, SilencePadMs))
        return false;
    // G.711 only: the call's audio stays at 8 kHz, as the recordings are. The player is a bridge end
    // that nothing reads, so no sound device is needed.
    QByteArray text;
    text += "poll_method\tepoll\n";
    // The line places one call at a time and takes none: others are turned away busy.
    text += "call_max_calls\t1\n";
    if (!m_settings.listen.isEmpty())
        text += "sip_listen\t" + m_settings.listen.toUtf8() + "\n";
    text += "ctrl_tcp_listen\t127.0.0.1:" + QByteArray::number(controlPort) + "\n";
    text += "audio_player\taubridge,velmora-player\n";
    text += "audio_alert\taubridge,velmora-alert\n";
    text += "audio_source\taufile," + QFile::encodeName(SilencePath(*m_folder)) + "\n";
    text += "snd_path\t" + QFile::encodeName(calls) + "\n";
    text += "module_path\t/usr/lib/baresip/modules\n";
    for (const char* module : {"g711.so", "aufile.so", "aubridge.so", "sndfile.so"})
        text += QByteArray("module\t") + module + "\n";
    text += "module_app\tmenu.so\nmodule_app\tctrl_tcp.so\n";

    for (const char* name : {"accounts", "contacts"}) {
        QFile empty(m_folder->filePath(QString::fromLatin1(name)));
        if (!empty.open(QIODevice::WriteOnly))
            return false;
    }
    QFile config(m_folder->filePath(QStringLiteral("config")));
    return config.open(QIODevice::WriteOnly) && config.write(text) == text.size();
}

bool BaresipAgent::connectControl(quint16 controlPort)
{
    m_socket = new QTcpSocket(this);
    const QDeadlineTimer deadline(StartTimeoutMs);
    // The stack opens its control port a moment after it starts.
    while (!deadline.hasExpired()) {
        m_socket->connectToHost(QHostAddress::LocalHost, controlPort);
        if (m_socket->waitForConnected(500))
            break;
        m_socket->abort();
        if (m_process->state() != QProcess::Running)
            return false;
        QThread::msleep(50);
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState || !ListensOn(m_process->processId(), controlPort))
        return false;
    connect(m_socket, &QTcpSocket::readyRead, this, &BaresipAgent::readControl);
    return true;
}

void BaresipAgent::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_segmentTimer->stop();
    m_rfcTimer->stop();
    m_sourceTimer->stop();
    if (m_recording) {
        flushRecording();
        m_recording.reset();
    }
    if (m_socket) {
        m_socket->disconnect(this);
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            post(QStringLiteral("hangup"), QString());
            post(QStringLiteral("quit"), QString());
            m_socket->waitForBytesWritten(1000);
        }
    }
    if (m_process) {
        m_process->disconnect(this);
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    delete m_socket;
    m_socket = nullptr;
    delete m_process;
    m_process = nullptr;
    m_folder.reset();
    m_line = OnHook;
}

int BaresipAgent::availability() const
{
    if (m_gone)
        return UBOX_ERR_DEVICE_NOT_FOUND;
    // A refresh of the registration that failed does not end the call that is up.
    if (!m_registered && m_line != Calling && m_line != Talking)
        return UBOX_ERR_DEVICE_NOT_FOUND;
    return UBOX_SUCCESS;
}

void BaresipAgent::hookOff()
{
    if (m_line == OnHook)
        m_line = OffHook;
}

int BaresipAgent::sendKeys(const QString& keys)
{
    if (m_line == Calling || m_line == Talking) {
        if (!keys.isEmpty()) {
            m_pending.push_back({keys, now()});
            scheduleKeys();
        }
        return UBOX_SUCCESS;
    }
    // Keys on a line still on hook have nowhere to go: only a line taken off hook places a call.
    if (keys.isEmpty() || m_line == OnHook)
        return UBOX_ERR_INVALID_ARGUMENT;
    if (m_endedAtMs >= 0 && now() - m_endedAtMs < EndedCallQuietMs) {
        m_endedAtMs = now();
        return UBOX_ERR_DEVICE_BUSY;
    }
    // A call starts with silence, whatever the last one sent.
    useSilence();
    // The call's first events may come before the answer to the command.
    m_pending.clear();
    m_line = Calling;
    if (!command(QStringLiteral("dial"), SipDialUri(m_settings, keys))) {
        if (m_line == Calling)
            m_line = OffHook;
        return m_gone ? UBOX_ERR_DEVICE_NOT_FOUND : UBOX_ERR_INVALID_ARGUMENT;
    }
    return UBOX_SUCCESS;
}

bool BaresipAgent::command(const QString& name, const QString& params, int timeoutMs)
{
    if (!m_socket || m_gone)
        return false;
    const QByteArray token = QByteArray::number(++m_nextToken);
    QJsonObject message{{QStringLiteral("command"), name}, {QStringLiteral("token"), QString::fromLatin1(token)}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    m_socket->write(NetstringEncode(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    const QDeadlineTimer deadline(timeoutMs);
    // Events that arrive meanwhile are handled as they come.
    while (!m_answers.contains(token)) {
        if (m_gone || deadline.hasExpired() || !m_socket->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return m_answers.take(token);
}

void BaresipAgent::post(const QString& name, const QString& params)
{
    if (!m_socket || m_gone)
        return;
    QJsonObject message{{QStringLiteral("command"), name}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    m_socket->write(NetstringEncode(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void BaresipAgent::readControl()
{
    m_reader.append(m_socket->readAll());
    QByteArray text;
    while (m_reader.next(text)) {
        const QJsonObject message = QJsonDocument::fromJson(text).object();
        if (message.value(QStringLiteral("response")).toBool()) {
            const QString token = message.value(QStringLiteral("token")).toString();
            if (!token.isEmpty())
                m_answers.insert(token.toLatin1(), message.value(QStringLiteral("ok")).toBool());
        } else if (message.value(QStringLiteral("event")).toBool()) {
            handleEvent(message);
        }
    }
    if (m_reader.failed())
        stackGone();
}

void BaresipAgent::handleEvent(const QJsonObject& event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    const bool ours = event.value(QStringLiteral("direction")).toString() == QLatin1String("outgoing");
    if (type == QLatin1String("REGISTER_OK")) {
        m_removalReported = false;
        if (!m_registered) {
            m_registered = true;
            report(UBOX_EVENT_DEVICE_FOUND);
        }
    } else if (type == QLatin1String("REGISTER_FAIL")) {
        // Told once, whether the registration was lost or never made.
        m_registered = false;
        if (!m_removalReported) {
            m_removalReported = true;
            report(UBOX_EVENT_DEVICE_REMOVED);
        }
    } else if (!ours && type == QLatin1String("CALL_INCOMING")) {
        // A call that rings in while the line has none of its own is turned away too.
        if (m_line != Calling && m_line != Talking)
            post(QStringLiteral("hangup"), QString());
    } else if (ours && type == QLatin1String("CALL_ESTABLISHED")) {
        callEstablished();
    } else if (ours && type == QLatin1String("CALL_CLOSED")) {
        callEnded(m_line == Talking);
    } else if (ours && type == QLatin1String("CALL_DTMF_START")) {
        const QString key = event.value(QStringLiteral("param")).toString();
        if (key.size() == 1)
            report(UBOX_EVENT_DTMF_KEY, std::intptr_t(key.at(0).toLatin1()));
    }
}

void BaresipAgent::report(int code, std::intptr_t param1)
{
    if (m_stopping || !m_eventFunction)
        return;
    try {
        m_eventFunction(m_handle, code, param1, 0, 0, 0);
    } catch (...) {
        // The event function must not throw; the line goes on regardless.
    }
}

void BaresipAgent::stackGone()
{
    if (m_gone || m_stopping)
        return;
    m_gone = true;
    m_segmentTimer->stop();
    m_rfcTimer->stop();
    m_sourceTimer->stop();
    if (m_recording)
        flushRecording();
    const bool callWasUp = m_line == Calling || m_line == Talking;
    m_line = OnHook;
    if (callWasUp)
        report(UBOX_EVENT_ON_HOOK);
    report(UBOX_EVENT_DEVICE_REMOVED);
}

void BaresipAgent::callEstablished()
{
    if (m_line != Calling)
        return;
    m_line = Talking;
    // Keys given before the answer go out now, later ones keep their distance from them.
    m_shiftMs = m_pending.empty() ? 0 : std::max<qint64>(0, now() - m_pending.front().sentAtMs);
    m_keysEndMs = now();
    report(UBOX_EVENT_OFF_HOOK);
    scheduleKeys();
}

void BaresipAgent::callEnded(bool wasTalking)
{
    if (m_line != Calling && m_line != Talking)
        return;
    m_segmentTimer->stop();
    m_rfcTimer->stop();
    m_pending.clear();
    m_rfcKeys.clear();
    if (m_recording)
        flushRecording();
    for (const char* direction : {"enc", "dec"}) {
        const QString file = dumpFile(direction);
        if (!file.isEmpty())
            QFile::remove(file);
    }
    m_sentFrom = 0;
    m_receivedFrom = 0;
    m_line = OnHook;
    m_endedAtMs = now();
    // A call that never got through sounds busy, as a line does; then the line is back on hook.
    if (!wasTalking)
        report(UBOX_EVENT_BUSY_TONE);
    report(UBOX_EVENT_ON_HOOK);
}

void BaresipAgent::scheduleKeys()
{
    if (m_line != Talking || m_pending.empty() || m_segmentTimer->isActive())
        return;
    const qint64 due = std::max(m_keysEndMs, m_pending.front().sentAtMs + m_shiftMs);
    m_segmentTimer->start(int(std::max<qint64>(0, due - now())));
}

void BaresipAgent::playNextSegment()
{
    if (m_line != Talking || m_pending.empty())
        return;
    const QString keys = m_pending.front().keys;
    m_pending.pop_front();
    const int tonePeriodMs = m_settings.toneOnMs + m_settings.toneOffMs;
    const int periodMs = m_settings.inbandDtmf ? tonePeriodMs : std::max(tonePeriodMs, TelephoneEventMinPeriodMs);
    if (m_settings.inbandDtmf) {
        const QString path = m_folder->filePath(QStringLiteral("tones-%1.wav").arg(++m_toneFiles % 2));
        if (WriteToneFile(path, keys, m_settings.toneOnMs, m_settings.toneOffMs, SilencePadMs)) {
            post(QStringLiteral("ausrc"), QStringLiteral("aufile,") + path);
            m_sourceIsTones = true;
            m_sourceSinceMs = now();
        }
    } else {
        m_rfcKeys += keys;
        if (!m_rfcTimer->isActive()) {
            sendNextRfcKey();
            m_rfcTimer->start(periodMs);
        }
    }
    m_keysEndMs = now() + qint64(keys.size()) * periodMs + (m_settings.inbandDtmf ? SourceSwitchMarginMs : 0);
    scheduleKeys();
}

void BaresipAgent::sendNextRfcKey()
{
    if (m_rfcKeys.isEmpty() || m_line != Talking) {
        m_rfcTimer->stop();
        return;
    }
    post(QStringLiteral("sndcode"), m_rfcKeys.left(1));
    m_rfcKeys.remove(0, 1);
}

void BaresipAgent::tickSource()
{
    if (m_line == Talking && now() >= m_keysEndMs + AfterTonesMs &&
        (m_sourceIsTones || now() - m_sourceSinceMs >= SourceRenewMs))
        useSilence();
}

void BaresipAgent::useSilence()
{
    post(QStringLiteral("ausrc"), QStringLiteral("aufile,") + SilencePath(*m_folder));
    m_sourceIsTones = false;
    m_sourceSinceMs = now();
}

QString BaresipAgent::dumpFile(const char* direction) const
{
    if (!m_folder)
        return {};
    // One call at a time, and each call's files are removed when it ends: the newest is the call's.
    const QDir calls(RecordingsPath(*m_folder));
    const QStringList files =
        calls.entryList({QStringLiteral("dump-*-%1.wav").arg(QLatin1String(direction))}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : calls.filePath(files.last());
}

int BaresipAgent::startRecording(const QString& path)
{
    if (m_recording)
        return UBOX_ERR_DEVICE_BUSY;
    if (const int code = WavRecording::create(path, m_recording))
        return code;
    m_sentFrom = GrowingWavSamples(dumpFile("enc"));
    m_receivedFrom = GrowingWavSamples(dumpFile("dec"));
    // Callers take 1 or more as started.
    return 1;
}

void BaresipAgent::stopRecording()
{
    if (!m_recording)
        return;
    flushRecording();
    m_recording.reset();
}

void BaresipAgent::flushRecording()
{
    const std::vector<std::int16_t> sent = ReadGrowingWav(dumpFile("enc"), m_sentFrom);
    const std::vector<std::int16_t> received = ReadGrowingWav(dumpFile("dec"), m_receivedFrom);
    m_sentFrom += std::int64_t(sent.size());
    m_receivedFrom += std::int64_t(received.size());
    const std::vector<std::int16_t> mixed = MixCallAudio(sent, received);
    m_recording->write(mixed.data(), std::int64_t(mixed.size()));
}
