#include "telephony/sip/BaresipAgent.h"

#include "telephony/FarEndAudio.h"
#include "telephony/WavRecording.h"
#include "telephony/sip/BaresipControl.h"
#include "telephony/sip/SipAudioTap.h"
#include "telephony/sip/SipCallAudio.h"
#include "telephony/sip/SipCallTimeline.h"
#include "telephony/sip/SipFolder.h"
#include "telephony/sip/SipLog.h"
#include "telephony/sip/SipStackConfig.h"
#include "telephony/sip/SipStunProbe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int StartTimeoutMs = 10000;
// How long opening the line waits for the registrar's first answer. baresip itself gives up only after
// SIP's retransmissions (32 s over UDP); a user waits for the box to open.
constexpr int RegisterTimeoutMs = 10000;
// How long a STUN server of the settings has to answer when the line opens.
constexpr int StunTimeoutMs = 3000;
// A recording holds what was heard up to about this long ago (and the time line's hold), so a crash
// loses at most a second of it.
constexpr int RecordingFlushMs = 500;
const char SystemModules[] = "/usr/lib/baresip/modules";

QString AudioPipePath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("audio.pipe"));
}

QString ModulesPath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("modules"));
}

// The folder of the system's baresip modules (another for tests that need one missing).
QString SystemModuleFolder()
{
    const QString other = qEnvironmentVariable("VELMORA_BARESIP_SYSTEM_MODULES");
    return other.isEmpty() ? QString::fromLatin1(SystemModules) : other;
}

// The stack's command for what the line asks: baresip's own, or our module's (velmora_…).
QString StackCommand(SipLineState::Command::Action action)
{
    switch (action) {
    case SipLineState::Command::Action::Dial: return QStringLiteral("dial");
    case SipLineState::Command::Action::HangUp: return QStringLiteral("hangup");
    case SipLineState::Command::Action::Unregister: return QStringLiteral("velmora_unregister");
    case SipLineState::Command::Action::SendKey: return QStringLiteral("sndcode");
    }
    return {};
}

// The first server of the line's requests, as a host and the service that finds it by DNS.
struct NamedHost
{
    QString key;
    QString hostPort;
    QString service;
    int fallbackPort;
};

}

BaresipAgent::BaresipAgent(UboxEventFunction eventFunction, UBOX_HANDLE handle, const std::atomic<bool>* cancel)
    : m_eventFunction(eventFunction),
      m_handle(handle),
      m_cancel(cancel),
      m_control(new BaresipControl(this)),
      m_tap(new SipAudioTap(this)),
      m_clockTimer(new QTimer(this)),
      m_recordingTimer(new QTimer(this))
{
    m_clock.start();
    m_recordingTimer->setInterval(RecordingFlushMs);
    connect(m_recordingTimer, &QTimer::timeout, this, &BaresipAgent::flushRecording);
    m_clockTimer->setSingleShot(true);
    m_clockTimer->setTimerType(Qt::PreciseTimer);
    connect(m_clockTimer, &QTimer::timeout, this, &BaresipAgent::tick);
    connect(m_control, &BaresipControl::event, this, &BaresipAgent::handleEvent);
    connect(m_control, &BaresipControl::stackOutput, this, [this](const QByteArray& bytes) {
        if (m_log)
            m_log->stackOutput(bytes);
    });
    connect(m_control, &BaresipControl::gone, this, [this] {
        m_lineReason = QStringLiteral("SIP 线路的协议栈 (baresip) 意外退出,线路已关闭,请重新打开语音盒通讯");
        m_reason = m_lineReason;
        apply(m_line.stackGone(now()));
    });
    connect(m_tap, &SipAudioTap::frame, this,
            [this](SipAudioTap::Direction direction, std::int64_t endNs, const std::vector<std::int16_t>& samples,
                   quint32, quint32 dropped) {
                if (dropped > 0)
                    log(QStringLiteral("call audio: %1 frames lost before this one").arg(dropped));
                if (m_timeline)
                    m_timeline->add(SipCallTimeline::Direction(int(direction)), endNs, samples.data(), samples.size());
                // The far end's frames are its voice alone: whoever listens to the line hears them.
                if (m_farEnd && direction == SipAudioTap::Direction::Received)
                    m_farEnd->deliver(endNs / 1000000, samples.data(), samples.size());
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
    const SipServer server = SipFirstServer(settings);
    m_line = SipLineState({settings.inbandDtmf, settings.toneOnMs, settings.toneOffMs, settings.callable,
                           server.hostPort, server.key, !settings.stun.isEmpty()});
    const auto refuse = [this](const QString& reason, int code) {
        m_reason = reason;
        log(QStringLiteral("not opened: ") + m_reason);
        stop();
        return code;
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("baresip"));
    if (program.isEmpty())
        return refuse(QStringLiteral("找不到 SIP 协议栈 baresip,请安装 Debian 软件包 baresip-core"),
                      UBOX_ERR_DEVICE_NOT_FOUND);
    for (const QString& helper : {BaresipControl::modulePath(), BaresipControl::authGuardPath(),
                                  m_settings.usesTls() ? BaresipControl::tlsGuardPath() : QStringLiteral("-")}) {
        if (helper.isEmpty())
            return refuse(QStringLiteral("程序目录中缺少 SIP 线路的组件 (velmora_pipe.so、velmora_authguard.so 或 "
                                         "velmora_tlsguard.so),请重新安装本程序"),
                          UBOX_ERR_DEVICE_NOT_FOUND);
    }

    // A folder that a killed copy of the program left behind goes first.
    RemoveStaleSipFolders();
    m_folder = MakeSipFolder();
    if (!m_folder || !m_tap->open(AudioPipePath(*m_folder)) || !writeConfiguration())
        return refuse(QStringLiteral("SIP 线路的私有文件夹未能建立"), UBOX_ERR_SYSTEM);
    if (!m_control->start(program, m_folder->path(), stackEnvironment(), StartTimeoutMs))
        return refuse(QStringLiteral("SIP 协议栈 baresip 未能启动 (原因见 sip.log)"), UBOX_ERR_DEVICE_NOT_FOUND);
    if (const QString problem = namesProblem(); !problem.isEmpty())
        return refuse(problem, UBOX_ERR_DEVICE_NOT_FOUND);
    // The password travels only over the channel, apart from the account's address, never into a file.
    if (const QString problem = addAccount(); !problem.isEmpty())
        return refuse(problem, UBOX_ERR_DEVICE_NOT_FOUND);
    apply(m_line.opened(m_settings.isPeerToPeer(), now()));
    // With an account, the line is open only once the registrar has taken it; the user may give up
    // waiting.
    const QDeadlineTimer deadline(RegisterTimeoutMs);
    while (m_line.state() == SipLineState::State::Starting && m_control->running() && !deadline.hasExpired() &&
           !(m_cancel && *m_cancel))
        m_control->waitForActivity(int(std::min<qint64>(deadline.remainingTime(), 100)));
    if (m_cancel && *m_cancel && m_line.state() == SipLineState::State::Starting)
        return refuse(QStringLiteral("已取消打开语音盒通讯"), UBOX_ERR_DEVICE_NOT_FOUND);
    if (m_line.state() == SipLineState::State::Starting)
        apply(m_line.registrationUnanswered(RegisterTimeoutMs, now()));
    if (m_line.state() != SipLineState::State::Idle)
        return refuse(m_lineReason, UBOX_ERR_DEVICE_NOT_FOUND);
    log(QStringLiteral("opened"));
    return UBOX_SUCCESS;
}

QString BaresipAgent::namesProblem()
{
    const SipServer server = SipFirstServer(m_settings);
    QList<NamedHost> hosts{{server.key, server.hostPort,
                            m_settings.usesTls()                           ? QStringLiteral("_sips._tcp")
                            : m_settings.transport == QLatin1String("tcp") ? QStringLiteral("_sip._tcp")
                                                                           : QStringLiteral("_sip._udp"),
                            m_settings.usesTls() ? 5061 : 5060}};
    if (!m_settings.listen.isEmpty())
        hosts.append({QStringLiteral("Sip/Listen"), m_settings.listen, QString(), 0});
    if (!m_settings.stun.isEmpty())
        hosts.append({QStringLiteral("Sip/Stun"), m_settings.stun, QStringLiteral("_stun._udp"), 3478});
    for (const NamedHost& named : hosts) {
        const auto [host, port] = SipHostAndPort(named.hostPort);
        // The stack's own resolver, as it will look the name up for its requests.
        const BaresipControl::Answer found = m_control->ask(QStringLiteral("velmora_resolve"), host,
                                                            {{QStringLiteral("service"), named.service},
                                                             {QStringLiteral("port"), port},
                                                             {QStringLiteral("fallback"), named.fallbackPort}},
                                                            8000);
        log(QStringLiteral("%1: %2 -> %3").arg(named.key, named.hostPort, found.data));
        if (!found.ok)
            return QStringLiteral("Velmora.ini 中的设置 %1 的主机 %2 无法解析 (%3),线路未打开")
                .arg(named.key, host, found.data.isEmpty() ? QStringLiteral("no answer") : found.data);
        if (named.key == QLatin1String("Sip/Stun")) {
            // "address:port", an IPv6 address in brackets.
            QString address = found.data.section(QLatin1Char(':'), 0, -2);
            if (address.startsWith(QLatin1Char('[')))
                address = address.mid(1, address.size() - 2);
            const QString why = ProbeStun(QHostAddress(address),
                                          quint16(found.data.section(QLatin1Char(':'), -1).toUInt()), StunTimeoutMs);
            if (!why.isEmpty())
                return QStringLiteral("Velmora.ini 中的设置 Sip/Stun 的 STUN 服务器 %1 (%2) 没有回答 (%3),"
                                      "线路未打开:没有它,呼叫无法建立")
                    .arg(named.hostPort, found.data, why);
        }
    }
    return {};
}

QString BaresipAgent::addAccount()
{
    const BaresipControl::Answer added = m_control->ask(QStringLiteral("velmora_ua"), SipAccountLine(m_settings),
                                                        {{QStringLiteral("password"), m_settings.password},
                                                         {QStringLiteral("register"), !m_settings.isPeerToPeer()},
                                                         {QStringLiteral("tls"), m_settings.usesTls()},
                                                         {QStringLiteral("mediaenc"), m_settings.mediaEncryption}});
    if (added.ok)
        return {};
    // Our module refuses an account whose promises the stack cannot keep.
    if (added.data == QLatin1String("tlsguard"))
        return QStringLiteral("SIP 协议栈未能启用服务器证书的检查,线路未打开 (原因见 sip.log)");
    if (added.data == QLatin1String("authguard"))
        return QStringLiteral("SIP 协议栈未能加载 velmora_authguard.so,线路未打开 (原因见 sip.log)");
    if (added.data == QLatin1String("mediaenc"))
        return QStringLiteral("Velmora.ini 中的设置 Sip/MediaEncryption=%1 要求加密通话的声音,但 SIP 协议栈"
                              "未能加载 SRTP 模块 (srtp.so),线路未打开 (原因见 sip.log)")
            .arg(m_settings.mediaEncryption);
    return QStringLiteral("SIP 协议栈没有接受线路的账号 (%1)")
        .arg(added.data.isEmpty() ? QStringLiteral("no answer") : added.data);
}

QProcessEnvironment BaresipAgent::stackEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Our libraries go first: the one that answers a registrar's challenge once always, and over TLS
    // the one that makes the stack check the server's certificate against the trusted ones and the
    // host the line talks to (see the files).
    QStringList preload{BaresipControl::authGuardPath()};
    if (m_settings.usesTls()) {
        preload.append(BaresipControl::tlsGuardPath());
        environment.insert(QStringLiteral("VELMORA_TLS_HOST"), SipTlsHost(m_settings));
        environment.insert(QStringLiteral("VELMORA_TLS_CA_FILE"), m_settings.tlsCaFile);
    }
    const QString before = environment.value(QStringLiteral("LD_PRELOAD"));
    if (!before.isEmpty())
        preload.append(before);
    environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
    return environment;
}

bool BaresipAgent::writeConfiguration()
{
    const QDir modules(ModulesPath(*m_folder));
    const SipStackConfig config =
        MakeSipStackConfig(m_settings, {modules.path(), AudioPipePath(*m_folder), qgetenv("VELMORA_SIP_DNS_SERVER")});
    if (!QDir().mkpath(modules.path()))
        return false;
    for (const QString& module : config.systemModules) {
        if (!QFile::link(QDir(SystemModuleFolder()).filePath(module), modules.filePath(module)))
            return false;
    }
    if (!QFile::link(BaresipControl::modulePath(), modules.filePath(QStringLiteral("velmora_pipe.so"))))
        return false;
    for (const char* name : {"accounts", "contacts"}) {
        QFile empty(m_folder->filePath(QString::fromLatin1(name)));
        if (!empty.open(QIODevice::WriteOnly))
            return false;
    }
    QFile file(m_folder->filePath(QStringLiteral("config")));
    return file.open(QIODevice::WriteOnly) && file.write(config.text) == config.text.size();
}

void BaresipAgent::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_clockTimer->stop();
    stopRecording();
    // No event of the stack's goodbye reaches the line; its last words still reach the log.
    disconnect(m_control, &BaresipControl::event, this, nullptr);
    disconnect(m_control, &BaresipControl::gone, this, nullptr);
    // The stack hangs up, ends the registration (answering the registrar's challenge) and ends.
    m_control->stop();
    m_tap->close();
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
    const auto dial = std::find_if(actions.commands.cbegin(), actions.commands.cend(), [](const auto& command) {
        return command.action == SipLineState::Command::Action::Dial;
    });
    if (dial != actions.commands.cend())
        return placeCall(actions, dial->params);
    // Which keys go into a call is nobody's business but the far end's: the log counts them.
    if (!keys.isEmpty() && actions.result == UBOX_SUCCESS)
        log(QStringLiteral("keys: %1 given").arg(keys.size()));
    return apply(actions);
}

int BaresipAgent::placeCall(const SipLineState::Actions& actions, const QString& uri)
{
    logTransitions(actions);
    if (actions.silence)
        m_control->post(QStringLiteral("velmora_silence"), QString());
    // The call's first events may come before the answer to the command.
    log(QStringLiteral("dial ") + uri);
    const BaresipControl::Answer taken = m_control->ask(QStringLiteral("dial"), uri);
    const int code = apply(m_line.dialed(taken.ok, !m_control->running(), now()));
    // The stack's own word for a dial it refused.
    if (!taken.ok && m_control->running()) {
        m_reason = QStringLiteral("SIP 协议栈没有拨出这个号码 (%1)")
                       .arg(taken.data.isEmpty() ? QStringLiteral("no answer") : taken.data);
        log(QStringLiteral("reason: ") + m_reason);
    }
    return code;
}

void BaresipAgent::logTransitions(const SipLineState::Actions& actions)
{
    for (const SipLineState::Transition& change : actions.transitions)
        log(QStringLiteral("state %1 -> %2")
                .arg(QLatin1String(SipLineState::name(change.from)), QLatin1String(SipLineState::name(change.to))));
}

int BaresipAgent::apply(const SipLineState::Actions& actions)
{
    logTransitions(actions);
    if (!actions.reason.isEmpty()) {
        log(QStringLiteral("reason: ") + actions.reason);
        m_reason = actions.reason;
        // A registration that failed takes the line with it until it is opened again.
        if (m_line.availability() != UBOX_SUCCESS)
            m_lineReason = actions.reason;
    }
    for (const SipLineState::Command& command : actions.commands)
        m_control->post(StackCommand(command.action), command.params);
    if (!actions.tones.isEmpty() && m_folder) {
        // A file per send: the stack reads it when the command reaches it.
        const QString path = m_folder->filePath(QStringLiteral("tones-%1.wav").arg(++m_toneFiles));
        if (WriteToneFile(path, actions.tones, m_settings.toneOnMs, m_settings.toneOffMs, 0))
            m_control->post(QStringLiteral("velmora_tones"), path);
    } else if (actions.silence) {
        m_control->post(QStringLiteral("velmora_silence"), QString());
    }
    // The recording ends with its call: the next one starts a file of its own.
    if (actions.callEnded)
        stopRecording();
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

void BaresipAgent::handleEvent(const QJsonObject& event)
{
    assertOwnThread();
    const QString type = event.value(QStringLiteral("type")).toString();
    const QString param = event.value(QStringLiteral("param")).toString();
    const bool ours = event.value(QStringLiteral("direction")).toString() == QLatin1String("outgoing");
    const qint64 at = now();
    // The stack's events as they come (a SIP status in their parameter), without the call's details.
    log(QStringLiteral("%1 %2").arg(type, param).trimmed());
    if (type == QLatin1String("REGISTER_OK")) {
        apply(m_line.registered(at));
    } else if (type == QLatin1String("REGISTER_FAIL")) {
        apply(m_line.registrationFailed(param, at));
    } else if (type == QLatin1String("VELMORA_INVITE_SENT")) {
        apply(m_line.requestSent(at));
    } else if (type == QLatin1String("VELMORA_INVITE_ANSWERED")) {
        apply(m_line.requestAnswered(at));
    } else if (type == QLatin1String("VELMORA_SPEAKER")) {
        apply(m_line.speakerFailed(param, at));
    } else if (!ours && type == QLatin1String("CALL_INCOMING")) {
        apply(m_line.callIncoming(at));
    } else if (ours && type == QLatin1String("CALL_ESTABLISHED")) {
        apply(m_line.callEstablished(at));
    } else if (ours && type == QLatin1String("CALL_CLOSED")) {
        apply(m_line.callClosed(param, at));
    } else if (ours && type == QLatin1String("CALL_DTMF_START")) {
        if (param.size() == 1)
            apply(m_line.farEndKey(param.at(0).toLatin1(), at));
    }
}

void BaresipAgent::report(const SipLineState::Event& event)
{
    if (m_stopping || !m_eventFunction)
        return;
    log(QStringLiteral("event %1 (%2)").arg(event.code).arg(event.param));
    // A text goes as a pointer that lives while the event function runs.
    const QByteArray text = event.text.toUtf8();
    try {
        m_eventFunction(m_handle, event.code, event.text.isEmpty() ? event.param : std::intptr_t(text.constData()), 0,
                        0, 0);
    } catch (...) {
        // The event function must not throw; the line goes on regardless.
    }
}

int BaresipAgent::startRecording(const QString& path)
{
    assertOwnThread();
    if (m_recording)
        return UBOX_ERR_DEVICE_BUSY;
    if (const int code = WavRecording::create(path, m_recording))
        return code;
    m_timeline = std::make_unique<SipCallTimeline>(SipAudioTap::nowNs());
    m_recordFault.clear();
    m_recordFaultUntold = false;
    m_recordingTimer->start();
    // Callers take 1 or more as started.
    return 1;
}

int BaresipAgent::stopRecord()
{
    assertOwnThread();
    stopRecording();
    if (!m_recordFaultUntold)
        return UBOX_SUCCESS;
    m_recordFaultUntold = false;
    return UBOX_ERR_RECORDING_INCOMPLETE;
}

void BaresipAgent::stopRecording()
{
    m_recordingTimer->stop();
    if (!m_recording)
        return;
    // Everything that passed up to now, and nothing after.
    const std::int64_t end = SipAudioTap::nowNs();
    m_tap->drain();
    const std::vector<std::int16_t> rest = m_timeline->finish(end);
    m_recording->write(rest.data(), std::int64_t(rest.size()));
    m_recordFault = m_recording->failure();
    m_recordFaultUntold = !m_recordFault.isEmpty();
    if (m_recordFaultUntold)
        log(QStringLiteral("recording incomplete: ") + m_recordFault);
    m_recording.reset();
    m_timeline.reset();
}

void BaresipAgent::flushRecording()
{
    if (!m_recording)
        return;
    m_tap->drain();
    const std::vector<std::int16_t> mixed = m_timeline->take(SipAudioTap::nowNs());
    m_recording->write(mixed.data(), std::int64_t(mixed.size()));
}
