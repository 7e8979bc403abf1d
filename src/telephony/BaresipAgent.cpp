#include "telephony/BaresipAgent.h"

#include "telephony/BaresipControl.h"
#include "telephony/SipCallAudio.h"
#include "telephony/SipFolder.h"
#include "telephony/SipLog.h"
#include "telephony/WavRecording.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

// The stack reads its audio from a WAV file and ends the call when the file runs out, so the line
// always sends a file with a long silence at its end and is given a fresh one well before that.
constexpr int SilencePadMs = 60000;
constexpr int StartTimeoutMs = 10000;
// How long opening the line waits for the registrar's first answer. baresip itself gives up only after
// SIP's retransmissions (32 s over UDP); a user waits for the box to open.
constexpr int RegisterTimeoutMs = 10000;
constexpr int StopWaitMs = 1500;
// A recording holds what was heard up to this long ago, so a crash loses at most this much of it.
constexpr int RecordingFlushMs = 500;
const char SystemModules[] = "/usr/lib/baresip/modules";

QString SilencePath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("silence.wav"));
}

QString RecordingsPath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("calls"));
}

QString ModulesPath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("modules"));
}

}

BaresipAgent::BaresipAgent(UboxEventFunction eventFunction, UBOX_HANDLE handle)
    : m_eventFunction(eventFunction),
      m_handle(handle),
      m_control(new BaresipControl(this)),
      m_clockTimer(new QTimer(this)),
      m_recordingTimer(new QTimer(this))
{
    m_clock.start();
    m_recordingTimer->setInterval(RecordingFlushMs);
    connect(m_recordingTimer, &QTimer::timeout, this, [this] {
        if (m_recording)
            flushRecording();
    });
    m_clockTimer->setSingleShot(true);
    m_clockTimer->setTimerType(Qt::PreciseTimer);
    connect(m_clockTimer, &QTimer::timeout, this, &BaresipAgent::tick);
    connect(m_control, &BaresipControl::event, this, &BaresipAgent::handleEvent);
    connect(m_control, &BaresipControl::stackOutput, this, [this](const QByteArray& bytes) {
        if (m_log)
            m_log->stackOutput(bytes);
    });
    connect(m_control, &BaresipControl::gone, this, [this] {
        m_lineReason = QStringLiteral("SIP 线路的协议栈 (baresip) 意外退出,请重新打开语音盒通讯");
        apply(m_line.stackGone(now()));
    });
}

BaresipAgent::~BaresipAgent()
{
    stop();
}

void BaresipAgent::log(const QString& text)
{
    if (m_log)
        m_log->line(text);
}

void BaresipAgent::assertOwnThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "BaresipAgent", "called off the line's thread");
}

int BaresipAgent::start(const SipSettings& settings)
{
    assertOwnThread();
    m_settings = settings;
    m_log = std::make_unique<SipLog>(SipLog::defaultPath(), QStringList{settings.password});
    log(QStringLiteral("opening: %1 %2, %3, DTMF %4, %5")
            .arg(settings.isPeerToPeer() ? QStringLiteral("peer") : QStringLiteral("account"),
                 settings.isPeerToPeer() ? settings.peer : settings.account, settings.transport,
                 settings.inbandDtmf ? QStringLiteral("inband") : QStringLiteral("rfc4733"), SipAccountLine(settings)));
    m_line = SipLineState({settings.inbandDtmf, settings.toneOnMs, settings.toneOffMs, settings.callable});
    const QString program = QStandardPaths::findExecutable(QStringLiteral("baresip"));
    if (program.isEmpty()) {
        m_reason = QStringLiteral("找不到 SIP 协议栈 baresip,请安装 Debian 软件包 baresip-core");
        log(QStringLiteral("not opened: ") + m_reason);
        return UBOX_ERR_DEVICE_NOT_FOUND;
    }
    if (BaresipControl::modulePath().isEmpty()) {
        m_reason = QStringLiteral("程序目录中缺少 velmora_pipe.so,请重新安装本程序");
        log(QStringLiteral("not opened: ") + m_reason);
        return UBOX_ERR_DEVICE_NOT_FOUND;
    }

    if (m_settings.usesTls() && BaresipControl::tlsGuardPath().isEmpty()) {
        m_reason = QStringLiteral("程序目录中缺少 velmora_tlsguard.so,请重新安装本程序");
        log(QStringLiteral("not opened: ") + m_reason);
        return UBOX_ERR_DEVICE_NOT_FOUND;
    }

    // A folder that a killed copy of the program left behind goes first.
    RemoveStaleSipFolders();
    m_folder = MakeSipFolder();
    if (!m_folder || !writeConfiguration()) {
        log(QStringLiteral("not opened: the private folder could not be made"));
        stop();
        return UBOX_ERR_SYSTEM;
    }
    // The password travels only over the channel, apart from the account's address, never into a file.
    const bool started = m_control->start(program, m_folder->path(), stackEnvironment(), StartTimeoutMs);
    if (!started || !m_control->command(QStringLiteral("velmora_ua"), SipAccountLine(m_settings),
                                        {{QStringLiteral("password"), m_settings.password},
                                         {QStringLiteral("register"), !m_settings.isPeerToPeer()},
                                         {QStringLiteral("tls"), m_settings.usesTls()}})) {
        // Over TLS our module refuses the account when the certificate check is not on in the stack.
        m_reason = started && m_settings.usesTls()
                       ? QStringLiteral("SIP 协议栈未能启用服务器证书的检查,线路未打开 (原因见 sip.log)")
                       : QStringLiteral("SIP 协议栈 baresip 未能启动");
        log(QStringLiteral("not opened: ") + m_reason);
        stop();
        return UBOX_ERR_DEVICE_NOT_FOUND;
    }
    apply(m_line.opened(m_settings.isPeerToPeer(), now()));
    // With an account, the line is open only once the registrar has taken it.
    const QDeadlineTimer deadline(RegisterTimeoutMs);
    while (m_line.state() == SipLineState::State::Starting && m_control->running() && !deadline.hasExpired())
        m_control->waitForActivity(int(deadline.remainingTime()));
    if (m_line.state() == SipLineState::State::Starting)
        apply(m_line.registrationUnanswered(RegisterTimeoutMs, now()));
    if (m_line.state() != SipLineState::State::Idle) {
        m_reason = m_lineReason;
        log(QStringLiteral("not opened: ") + m_reason);
        stop();
        return UBOX_ERR_DEVICE_NOT_FOUND;
    }
    log(QStringLiteral("opened"));
    return UBOX_SUCCESS;
}

QProcessEnvironment BaresipAgent::stackEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!m_settings.usesTls())
        return environment;
    // The stack would take any certificate a TLS server shows; our library, loaded first, makes it check
    // the server's against the trusted certificates and the host the line talks to (see TlsGuard.c).
    const QString preload = environment.value(QStringLiteral("LD_PRELOAD"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       BaresipControl::tlsGuardPath() + (preload.isEmpty() ? QString() : QLatin1Char(':') + preload));
    environment.insert(QStringLiteral("VELMORA_TLS_HOST"), SipTlsHost(m_settings));
    environment.insert(QStringLiteral("VELMORA_TLS_CA_FILE"), m_settings.tlsCaFile);
    return environment;
}

bool BaresipAgent::writeConfiguration()
{
    const QString calls = RecordingsPath(*m_folder);
    const QDir modules(ModulesPath(*m_folder));
    if (!QDir().mkpath(calls) || !QDir().mkpath(modules.path()) ||
        !WriteToneFile(SilencePath(*m_folder), QString(), 0, 0, SilencePadMs))
        return false;
    // The stack loads modules from one folder: the system's that the line uses and the program's own
    // channel, and no others.
    QStringList loaded{QStringLiteral("g711.so"), QStringLiteral("aufile.so"), QStringLiteral("aubridge.so"),
                       QStringLiteral("sndfile.so"), QStringLiteral("alsa.so")};
    // The media's public address from a STUN server, only when the settings name one.
    if (!m_settings.stun.isEmpty())
        loaded.append(QStringLiteral("stun.so"));
    // SRTP for the call's audio, only when the settings ask for it (over TLS alone).
    if (!m_settings.mediaEncryption.isEmpty())
        loaded.append(QStringLiteral("srtp.so"));
    for (const QString& module : loaded + QStringList{QStringLiteral("menu.so")}) {
        if (!QFile::link(QDir(QString::fromLatin1(SystemModules)).filePath(module), modules.filePath(module)))
            return false;
    }
    if (!QFile::link(BaresipControl::modulePath(), modules.filePath(QStringLiteral("velmora_pipe.so"))))
        return false;

    // G.711 only: the call's audio stays at 8 kHz, as the recordings are. The far end is heard on the
    // desktop's sound output (ALSA's default device, which PipeWire and PulseAudio serve), or on the
    // device the settings name; with none, the player is a bridge end that nothing reads. A device that
    // cannot be opened costs the call nothing but its sound.
    QByteArray text;
    text += "poll_method\tepoll\n";
    // The line places one call at a time and takes none: others are turned away busy.
    text += "call_max_calls\t1\n";
    if (!m_settings.listen.isEmpty())
        text += "sip_listen\t" + m_settings.listen.toUtf8() + "\n";
    text += m_settings.hasSpeaker() ? "audio_player\talsa," + m_settings.speaker.toUtf8() + "\n"
                                    : QByteArray("audio_player\taubridge,velmora-player\n");
    text += "audio_alert\taubridge,velmora-alert\n";
    text += "audio_source\taufile," + QFile::encodeName(SilencePath(*m_folder)) + "\n";
    text += "snd_path\t" + QFile::encodeName(calls) + "\n";
    text += "module_path\t" + QFile::encodeName(modules.path()) + "\n";
    if (m_settings.rtpPortLow > 0)
        text += "rtp_ports\t" + QByteArray::number(m_settings.rtpPortLow) + '-' +
                QByteArray::number(m_settings.rtpPortHigh) + "\n";
    for (const QString& module : loaded)
        text += "module\t" + module.toUtf8() + "\n";
    text += "module_app\tmenu.so\nmodule_app\tvelmora_pipe.so\n";

    for (const char* name : {"accounts", "contacts"}) {
        QFile empty(m_folder->filePath(QString::fromLatin1(name)));
        if (!empty.open(QIODevice::WriteOnly))
            return false;
    }
    QFile config(m_folder->filePath(QStringLiteral("config")));
    return config.open(QIODevice::WriteOnly) && config.write(text) == text.size();
}

void BaresipAgent::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_clockTimer->stop();
    stopRecording();
    m_control->disconnect(this);
    if (m_control->running())
        m_control->post(QStringLiteral("hangup"), QString());
    m_control->stop(StopWaitMs);
    m_folder.reset();
    log(QStringLiteral("closed"));
    m_log.reset();
}

int BaresipAgent::availability()
{
    assertOwnThread();
    const int code = m_line.availability();
    if (code != UBOX_SUCCESS)
        m_reason = m_lineReason;
    return code;
}

int BaresipAgent::lineState() const
{
    assertOwnThread();
    return m_line.lineState();
}

int BaresipAgent::hookOff()
{
    assertOwnThread();
    return apply(m_line.hookOff(now()));
}

int BaresipAgent::sendKeys(const QString& keys)
{
    assertOwnThread();
    const SipLineState::Actions actions = m_line.keys(keys, SipDialUri(m_settings, keys), now());
    if (actions.commands.size() == 1 && actions.commands.first().name == QLatin1String("dial")) {
        if (actions.silence)
            useSource(SilencePath(*m_folder));
        // The call's first events may come before the answer to the command.
        log(QStringLiteral("dial ") + actions.commands.first().params);
        const bool taken = m_control->command(actions.commands.first().name, actions.commands.first().params);
        return apply(m_line.dialed(taken, !m_control->running(), now()));
    }
    return apply(actions);
}

int BaresipAgent::apply(const SipLineState::Actions& actions)
{
    if (!actions.reason.isEmpty()) {
        log(QStringLiteral("reason: ") + actions.reason);
        m_reason = actions.reason;
        // A registration that failed takes the line with it until it is opened again.
        if (m_line.availability() != UBOX_SUCCESS)
            m_lineReason = actions.reason;
    }
    for (const SipLineState::Command& command : actions.commands)
        m_control->post(command.name, command.params);
    if (!actions.tones.isEmpty() && m_folder) {
        const QString path = m_folder->filePath(QStringLiteral("tones-%1.wav").arg(++m_toneFiles % 2));
        if (WriteToneFile(path, actions.tones, m_settings.toneOnMs, m_settings.toneOffMs, SilencePadMs))
            useSource(path);
    } else if (actions.silence && m_folder) {
        useSource(SilencePath(*m_folder));
    }
    if (actions.callEnded)
        closeCallFiles();
    if (actions.nextTickAtMs >= 0)
        m_clockTimer->start(int(std::max<qint64>(0, actions.nextTickAtMs - now())));
    else
        m_clockTimer->stop();
    for (const SipLineState::Event& event : actions.events)
        report(event);
    return actions.result;
}

void BaresipAgent::tick()
{
    apply(m_line.tick(now()));
}

void BaresipAgent::useSource(const QString& path)
{
    m_control->post(QStringLiteral("ausrc"), QStringLiteral("aufile,") + path);
}

void BaresipAgent::handleEvent(const QJsonObject& event)
{
    assertOwnThread();
    const QString type = event.value(QStringLiteral("type")).toString();
    const bool ours = event.value(QStringLiteral("direction")).toString() == QLatin1String("outgoing");
    const qint64 at = now();
    // The stack's events as they come (a SIP status in their parameter), without the call's details.
    log(QStringLiteral("%1 %2").arg(type, event.value(QStringLiteral("param")).toString()).trimmed());
    if (type == QLatin1String("REGISTER_OK")) {
        apply(m_line.registered(at));
    } else if (type == QLatin1String("REGISTER_FAIL")) {
        apply(m_line.registrationFailed(event.value(QStringLiteral("param")).toString(), at));
    } else if (!ours && type == QLatin1String("CALL_INCOMING")) {
        apply(m_line.callIncoming(at));
    } else if (ours && type == QLatin1String("CALL_ESTABLISHED")) {
        apply(m_line.callEstablished(at));
    } else if (ours && type == QLatin1String("CALL_CLOSED")) {
        apply(m_line.callClosed(event.value(QStringLiteral("param")).toString(), at));
    } else if (ours && type == QLatin1String("CALL_DTMF_START")) {
        const QString key = event.value(QStringLiteral("param")).toString();
        if (key.size() == 1)
            apply(m_line.farEndKey(key.at(0).toLatin1(), at));
    }
}

void BaresipAgent::report(const SipLineState::Event& event)
{
    if (m_stopping || !m_eventFunction)
        return;
    log(QStringLiteral("event %1 (%2)").arg(event.code).arg(event.param));
    try {
        m_eventFunction(m_handle, event.code, event.param, 0, 0, 0);
    } catch (...) {
        // The event function must not throw; the line goes on regardless.
    }
}

void BaresipAgent::closeCallFiles()
{
    // The recording ends with its call: the next one starts a file of its own.
    stopRecording();
    for (const char* direction : {"enc", "dec"}) {
        const QString file = dumpFile(direction);
        if (!file.isEmpty())
            QFile::remove(file);
    }
    m_sentFrom = 0;
    m_receivedFrom = 0;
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
    assertOwnThread();
    if (m_recording)
        return UBOX_ERR_DEVICE_BUSY;
    if (const int code = WavRecording::create(path, m_recording))
        return code;
    m_sentFrom = GrowingWavSamples(dumpFile("enc"));
    m_receivedFrom = GrowingWavSamples(dumpFile("dec"));
    m_recordingTimer->start();
    // Callers take 1 or more as started.
    return 1;
}

void BaresipAgent::stopRecording()
{
    assertOwnThread();
    m_recordingTimer->stop();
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
