#include "telephony/sip/SipSettings.h"

#include "platform/Settings.h"
#include "telephony/UboxU.h"
#include "telephony/sip/SipLineState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslCertificate>

namespace {

// The rules a value may break, as the user reads them after the key.
const QString HostRule =
    QStringLiteral("应为 主机[:端口]: 主机名、IPv4 地址或方括号中的 IPv6 地址,不带用户、参数或空格");
const QString AccountRule =
    QStringLiteral("应为 用户@主机[:端口]: 用户为 SIP 用户名,主机为主机名或 IP 地址,不带参数或空格");
const QString UserRule = QStringLiteral("应为 SIP 用户名: 只含字母、数字和 -_.!~*'()&=+$,% 这些符号");

// The longest value each text key may hold: a host name has at most 253 characters, and no real
// name, password or pattern comes near these. The stack never sees a longer one.
struct Limit
{
    const char* key;
    qsizetype longest;
};
constexpr Limit Limits[] = {{"Sip/Peer", 260},          {"Sip/Account", 390},     {"Sip/Listen", 260},
                            {"Sip/OutboundProxy", 260}, {"Sip/Stun", 260},        {"Sip/AuthUser", 128},
                            {"Sip/PeerUser", 128},      {"Sip/DisplayName", 128}, {"Sip/Password", 256},
                            {"Sip/Speaker", 100},       {"Sip/Callable", 1000},   {"Sip/TlsCaFile", 1024}};

QString Text(const char* key)
{
    return Settings::Value(QString::fromLatin1(key)).toString();
}

// Keeps the first refusal: the one the user is told about.
void Refuse(SipSettings& settings, const QString& key, const QString& reason)
{
    if (!settings.invalidKey.isEmpty())
        return;
    settings.invalidKey = key;
    settings.invalidReason = reason;
}

// A numeric key's value; an unset key keeps the default, a value out of [low, high] or not a number
// is refused naming the key and its range.
int Number(SipSettings& settings, const char* key, int fallback, int low, int high)
{
    const QString text = Text(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= low && value <= high)
        return value;
    Refuse(settings, QString::fromLatin1(key), QStringLiteral("应为 %1 到 %2 之间的整数").arg(low).arg(high));
    return fallback;
}

bool IsAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The user part of a SIP address without parameters or headers: letters, digits, the marks and the
// escapes that a user part may hold, and none of ";", "?", "@" or ":".
bool IsSipUser(const QString& user)
{
    if (user.isEmpty())
        return false;
    for (const QChar c : user) {
        if (!IsAsciiAlnum(c) && !QStringLiteral("-_.!~*'()&=+$,%").contains(c))
            return false;
    }
    return true;
}

// An ALSA device name such as default, pulse, hw:0,0 or plughw:CARD=PCH,DEV=0.
bool IsAlsaDevice(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!IsAsciiAlnum(c) && !QStringLiteral("_-.:,=").contains(c))
            return false;
    }
    return true;
}

// A host name, an IPv4 address or a bracketed IPv6 address, optionally followed by ":" and a port.
bool IsHostPort(const QString& text)
{
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 2)
            return false;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return false;
        port = rest.mid(1);
        if (!rest.isEmpty() && port.isEmpty())
            return false;
        for (const QChar c : host) {
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF:.").contains(c))
                return false;
        }
    } else {
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            host = text.left(colon);
            port = text.mid(colon + 1);
            if (port.isEmpty())
                return false;
        }
        if (host.isEmpty() || host.startsWith(QLatin1Char('-')) || host.startsWith(QLatin1Char('.')))
            return false;
        for (const QChar c : host) {
            if (!IsAsciiAlnum(c) && c != QLatin1Char('-') && c != QLatin1Char('.'))
                return false;
        }
    }
    if (port.isEmpty())
        return true;
    bool ok = false;
    const int number = port.toInt(&ok);
    // Port 0 lets the system choose where the line listens.
    return ok && number >= 0 && number <= 65535 && port.size() <= 5 && !port.startsWith(QLatin1Char('+'));
}

// A caller's name as the far end shows it: any printable text that stays inside its quotes.
bool IsDisplayName(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QString HostOf(const QString& account)
{
    return account.mid(account.indexOf(QLatin1Char('@')) + 1);
}

// The host of a checked host[:port], an IPv6 address without its brackets.
QString HostWithoutPort(const QString& hostPort)
{
    if (hostPort.startsWith(QLatin1Char('[')))
        return hostPort.mid(1, hostPort.indexOf(QLatin1Char(']')) - 1);
    return hostPort.section(QLatin1Char(':'), 0, 0);
}

QString TransportParameter(const SipSettings& settings)
{
    return settings.transport == QLatin1String("udp") ? QString() : QStringLiteral(";transport=") + settings.transport;
}

// Whether a file holds at least one certificate in PEM form.
bool HoldsCertificate(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && !QSslCertificate::fromDevice(&file, QSsl::Pem).isEmpty();
}

}

SipSettings ReadSipSettings()
{
    SipSettings settings;
    for (const Limit& limit : Limits) {
        if (Text(limit.key).size() > limit.longest)
            Refuse(settings, QString::fromLatin1(limit.key), QStringLiteral("过长: 最多 %1 个字符").arg(limit.longest));
    }
    settings.peer = Text("Sip/Peer");
    settings.account = Text("Sip/Account");
    settings.password = Text("Sip/Password");
    settings.listen = Text("Sip/Listen");
    settings.authUser = Text("Sip/AuthUser");
    settings.outboundProxy = Text("Sip/OutboundProxy");
    const QString peerUser = Text("Sip/PeerUser");
    if (!peerUser.isEmpty())
        settings.peerUser = peerUser;
    settings.displayName = Text("Sip/DisplayName");
    settings.stun = Text("Sip/Stun");
    settings.registerSeconds = Number(settings, "Sip/RegisterInterval", settings.registerSeconds,
                                      SipSettings::MinRegisterSeconds, SipSettings::MaxRegisterSeconds);
    settings.codec = Text("Sip/Codec").trimmed().toLower();
    if (!settings.codec.isEmpty() && settings.codec != QLatin1String("pcma") && settings.codec != QLatin1String("pcmu"))
        Refuse(settings, QStringLiteral("Sip/Codec"), QStringLiteral("应为 pcma 或 pcmu"));
    // low-high: the stack takes an even port of it for RTP and the one above for RTCP.
    const QString ports = Text("Sip/RtpPorts").trimmed();
    if (!ports.isEmpty()) {
        const QStringList range = ports.split(QLatin1Char('-'));
        bool lowOk = false;
        bool highOk = false;
        const int low = range.value(0).trimmed().toInt(&lowOk);
        const int high = range.value(1).trimmed().toInt(&highOk);
        if (range.size() == 2 && lowOk && highOk && low >= 1024 && high <= 65535 && high - low >= 1) {
            settings.rtpPortLow = low;
            settings.rtpPortHigh = high;
        } else {
            Refuse(settings, QStringLiteral("Sip/RtpPorts"),
                   QStringLiteral("应为 低端口-高端口: 1024 到 65535 之间,至少两个端口"));
        }
    }
    // A misspelt transport must not quietly become plain UDP.
    const QString transport = Text("Sip/Transport").trimmed().toLower();
    if (transport == QLatin1String("tcp") || transport == QLatin1String("tls"))
        settings.transport = transport;
    else if (!transport.isEmpty() && transport != QLatin1String("udp"))
        Refuse(settings, QStringLiteral("Sip/Transport"), QStringLiteral("应为 udp、tcp 或 tls"));
    const QString encryption = Text("Sip/MediaEncryption").trimmed().toLower();
    if (encryption == QLatin1String("srtp") || encryption == QLatin1String("srtp-mand"))
        settings.mediaEncryption = encryption;
    else if (!encryption.isEmpty() && encryption != QLatin1String("none"))
        Refuse(settings, QStringLiteral("Sip/MediaEncryption"), QStringLiteral("应为 none、srtp 或 srtp-mand"));
    // The call's keys travel in the SDP: over plain SIP anyone on the way reads them.
    if (!settings.mediaEncryption.isEmpty() && !settings.usesTls())
        Refuse(settings, QStringLiteral("Sip/MediaEncryption"),
               QStringLiteral("需要 Sip/Transport=tls: 不加密的 SIP 会让通话的密钥被途中的人读到"));
    const QString caFile = Text("Sip/TlsCaFile").trimmed();
    if (!caFile.isEmpty()) {
        // A relative path is taken from the folder of Velmora.ini.
        const QFileInfo file(QFileInfo(Settings::FilePath()).dir(), caFile);
        if (!file.isFile() || !file.isReadable())
            Refuse(settings, QStringLiteral("Sip/TlsCaFile"), QStringLiteral("所指的证书文件不存在或无法读取"));
        else if (!HoldsCertificate(file.absoluteFilePath()))
            Refuse(settings, QStringLiteral("Sip/TlsCaFile"), QStringLiteral("所指的文件中没有 PEM 格式的证书"));
        else
            settings.tlsCaFile = file.absoluteFilePath();
    }
    const QString dtmf = Text("Sip/Dtmf").trimmed().toLower();
    settings.inbandDtmf = dtmf == QLatin1String("inband");
    if (!dtmf.isEmpty() && !settings.inbandDtmf && dtmf != QLatin1String("rfc4733"))
        Refuse(settings, QStringLiteral("Sip/Dtmf"), QStringLiteral("应为 rfc4733 或 inband"));
    settings.toneOnMs =
        Number(settings, "Sip/ToneOnMs", settings.toneOnMs, SipSettings::MinToneMs, SipSettings::MaxToneMs);
    settings.toneOffMs =
        Number(settings, "Sip/ToneOffMs", settings.toneOffMs, SipSettings::MinToneMs, SipSettings::MaxToneMs);
    const QString speaker = Text("Sip/Speaker").trimmed();
    if (!speaker.isEmpty())
        settings.speaker = speaker;
    settings.callable = Text("Sip/Callable");
    if (settings.callable.isEmpty()) {
        settings.callable = QString::fromLatin1(SipLineState::DefaultCallable);
    } else if (const QRegularExpression pattern(settings.callable); !pattern.isValid()) {
        Refuse(settings, QStringLiteral("Sip/Callable"),
               QStringLiteral("不是有效的正则表达式 (%1)").arg(pattern.errorString()));
    }
    return settings;
}

bool SipBackendChosen()
{
    return Text("VoiceBox/Backend").compare(QLatin1String("sip"), Qt::CaseInsensitive) == 0;
}

int CheckSipSettings(const SipSettings& settings, QString* key, QString* rule)
{
    const auto refuse = [&](const QString& refusedKey, const QString& broken) {
        if (key)
            *key = refusedKey;
        if (rule)
            *rule = broken;
        return UBOX_ERR_INVALID_ARGUMENT;
    };
    if (!settings.invalidKey.isEmpty())
        return refuse(settings.invalidKey, settings.invalidReason);
    if (!settings.mediaEncryption.isEmpty() && !settings.usesTls())
        return refuse(QStringLiteral("Sip/MediaEncryption"), QStringLiteral("需要 Sip/Transport=tls"));
    if (settings.isPeerToPeer() && !IsHostPort(settings.peer))
        return refuse(QStringLiteral("Sip/Peer"), HostRule);
    if (!settings.isPeerToPeer()) {
        const qsizetype at = settings.account.indexOf(QLatin1Char('@'));
        if (settings.account.isEmpty())
            return refuse(QStringLiteral("Sip/Account"),
                          QStringLiteral("未设置: SIP 线路需要 Sip/Account 或 Sip/Peer"));
        if (at < 0 || !IsSipUser(settings.account.left(at)) || !IsHostPort(settings.account.mid(at + 1)))
            return refuse(QStringLiteral("Sip/Account"), AccountRule);
    }
    const std::pair<const char*, const QString*> hosts[] = {
        {"Sip/Listen", &settings.listen}, {"Sip/OutboundProxy", &settings.outboundProxy}, {"Sip/Stun", &settings.stun}};
    for (const auto& [name, value] : hosts) {
        if (!value->isEmpty() && !IsHostPort(*value))
            return refuse(QString::fromLatin1(name), HostRule);
    }
    if (!settings.authUser.isEmpty() && !IsSipUser(settings.authUser))
        return refuse(QStringLiteral("Sip/AuthUser"), UserRule);
    if (!IsSipUser(settings.peerUser))
        return refuse(QStringLiteral("Sip/PeerUser"), UserRule);
    if (!IsDisplayName(settings.displayName))
        return refuse(QStringLiteral("Sip/DisplayName"), QStringLiteral("不能含有双引号、反斜杠或控制字符"));
    if (!IsAlsaDevice(settings.speaker))
        return refuse(QStringLiteral("Sip/Speaker"),
                      QStringLiteral("应为 default、none 或 ALSA 设备名 (如 pulse、hw:0,0)"));
    return UBOX_SUCCESS;
}

SipServer SipFirstServer(const SipSettings& settings)
{
    if (!settings.outboundProxy.isEmpty())
        return {QStringLiteral("Sip/OutboundProxy"), settings.outboundProxy};
    if (settings.isPeerToPeer())
        return {QStringLiteral("Sip/Peer"), settings.peer};
    return {QStringLiteral("Sip/Account"), HostOf(settings.account)};
}

std::pair<QString, int> SipHostAndPort(const QString& hostPort)
{
    const QString host = HostWithoutPort(hostPort);
    const qsizetype close = hostPort.startsWith(QLatin1Char('[')) ? hostPort.indexOf(QLatin1Char(']')) : -1;
    const qsizetype colon = hostPort.indexOf(QLatin1Char(':'), close < 0 ? 0 : close);
    return {host, colon < 0 ? 0 : hostPort.mid(colon + 1).toInt()};
}

QString SipDialUri(const SipSettings& settings, const QString& keys)
{
    QString user = keys;
    user.replace(QLatin1Char('#'), QLatin1String("%23"));
    // The stack adds the account's own parameters (the transport among them) to the address.
    const QString host = settings.isPeerToPeer() ? settings.peer : HostOf(settings.account);
    return QStringLiteral("sip:%1@%2").arg(user, host);
}

QString SipTlsHost(const SipSettings& settings)
{
    return HostWithoutPort(SipFirstServer(settings).hostPort);
}

QString SipAccountLine(const SipSettings& settings)
{
    // Every value here was checked to be a SIP user, a host[:port] or a name without quotes, so none
    // can close its part of the line or add a parameter of its own.
    QString line;
    if (!settings.displayName.isEmpty())
        line += QStringLiteral("\"%1\" ").arg(settings.displayName);
    if (settings.isPeerToPeer())
        line += QStringLiteral("<sip:%1@%2%3>;regint=0")
                    .arg(settings.peerUser, settings.peer, TransportParameter(settings));
    else
        line += QStringLiteral("<sip:%1%2>;regint=%3")
                    .arg(settings.account, TransportParameter(settings))
                    .arg(settings.registerSeconds);
    if (!settings.authUser.isEmpty())
        line += QStringLiteral(";auth_user=") + settings.authUser;
    if (!settings.outboundProxy.isEmpty())
        line += QStringLiteral(";outbound=\"sip:%1%2\"").arg(settings.outboundProxy, TransportParameter(settings));
    line += QStringLiteral(";audio_codecs=") +
            (settings.codec.isEmpty() ? QStringLiteral("PCMU,PCMA") : settings.codec.toUpper());
    if (!settings.stun.isEmpty())
        line += QStringLiteral(";medianat=stun;stunserver=\"stun:%1\"").arg(settings.stun);
    if (!settings.mediaEncryption.isEmpty())
        line += QStringLiteral(";mediaenc=") + settings.mediaEncryption;
    return line;
}

QString DtmfKeysOf(const char* digits)
{
    QString keys;
    for (const char* c = digits; c && *c; ++c) {
        if ((*c >= '0' && *c <= '9') || *c == '*' || *c == '#' || (*c >= 'A' && *c <= 'D'))
            keys += QLatin1Char(*c);
    }
    return keys;
}
