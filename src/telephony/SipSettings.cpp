#include "telephony/SipSettings.h"

#include "platform/Settings.h"
#include "telephony/SipLineState.h"
#include "telephony/UboxU.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString Text(const char* key)
{
    return Settings::Value(QString::fromLatin1(key)).toString();
}

// A numeric key's value; an unset key keeps the default, a value out of [low, high] or not a number
// names the key in invalidKey.
int Number(const char* key, int fallback, int low, int high, QString& invalidKey)
{
    const QString text = Text(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= low && value <= high)
        return value;
    if (invalidKey.isEmpty())
        invalidKey = QString::fromLatin1(key);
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

// Keeps the first refusal: the one the user is told about.
void Refuse(SipSettings& settings, const QString& key, const QString& reason = QString())
{
    if (!settings.invalidKey.isEmpty())
        return;
    settings.invalidKey = key;
    settings.invalidReason = reason;
}

}

SipSettings ReadSipSettings()
{
    SipSettings settings;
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
    settings.registerSeconds = Number("Sip/RegisterInterval", settings.registerSeconds, SipSettings::MinRegisterSeconds,
                                      SipSettings::MaxRegisterSeconds, settings.invalidKey);
    settings.codec = Text("Sip/Codec").trimmed().toLower();
    if (!settings.codec.isEmpty() && settings.codec != QLatin1String("pcma") && settings.codec != QLatin1String("pcmu"))
        Refuse(settings, QStringLiteral("Sip/Codec"));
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
            Refuse(settings, QStringLiteral("Sip/RtpPorts"));
        }
    }
    // A misspelt transport must not quietly become plain UDP.
    const QString transport = Text("Sip/Transport").trimmed().toLower();
    if (transport == QLatin1String("tcp") || transport == QLatin1String("tls"))
        settings.transport = transport;
    else if (!transport.isEmpty() && transport != QLatin1String("udp"))
        Refuse(settings, QStringLiteral("Sip/Transport"));
    const QString encryption = Text("Sip/MediaEncryption").trimmed().toLower();
    if (encryption == QLatin1String("srtp") || encryption == QLatin1String("srtp-mand"))
        settings.mediaEncryption = encryption;
    else if (!encryption.isEmpty() && encryption != QLatin1String("none"))
        Refuse(settings, QStringLiteral("Sip/MediaEncryption"));
    // The call's keys travel in the SDP: over plain SIP anyone on the way reads them.
    if (!settings.mediaEncryption.isEmpty() && !settings.usesTls())
        Refuse(settings, QStringLiteral("Sip/MediaEncryption"),
               QStringLiteral("需要 Sip/Transport=tls: 不加密的 SIP 会让通话的密钥被途中的人读到"));
    const QString caFile = Text("Sip/TlsCaFile").trimmed();
    if (!caFile.isEmpty()) {
        // A relative path is taken from the folder of Velmora.ini.
        const QFileInfo file(QFileInfo(Settings::FilePath()).dir(), caFile);
        if (file.isFile() && file.isReadable())
            settings.tlsCaFile = file.absoluteFilePath();
        else
            Refuse(settings, QStringLiteral("Sip/TlsCaFile"), QStringLiteral("所指的证书文件不存在或无法读取"));
    }
    settings.inbandDtmf = Text("Sip/Dtmf").compare(QLatin1String("inband"), Qt::CaseInsensitive) == 0;
    settings.toneOnMs =
        Number("Sip/ToneOnMs", settings.toneOnMs, SipSettings::MinToneMs, SipSettings::MaxToneMs, settings.invalidKey);
    settings.toneOffMs = Number("Sip/ToneOffMs", settings.toneOffMs, SipSettings::MinToneMs, SipSettings::MaxToneMs,
                                settings.invalidKey);
    const QString speaker = Text("Sip/Speaker").trimmed();
    if (!speaker.isEmpty())
        settings.speaker = speaker;
    settings.callable = Text("Sip/Callable");
    if (settings.callable.isEmpty())
        settings.callable = QString::fromLatin1(SipLineState::DefaultCallable);
    else if (!QRegularExpression(settings.callable).isValid())
        Refuse(settings, QStringLiteral("Sip/Callable"));
    return settings;
}

bool SipBackendChosen()
{
    return Text("VoiceBox/Backend").compare(QLatin1String("sip"), Qt::CaseInsensitive) == 0;
}

int CheckSipSettings(const SipSettings& settings)
{
    if (!settings.invalidKey.isEmpty())
        return UBOX_ERR_INVALID_ARGUMENT;
    if (!settings.mediaEncryption.isEmpty() && !settings.usesTls())
        return UBOX_ERR_INVALID_ARGUMENT;
    if (!settings.listen.isEmpty() && !IsHostPort(settings.listen))
        return UBOX_ERR_INVALID_ARGUMENT;
    if (!IsAlsaDevice(settings.speaker))
        return UBOX_ERR_INVALID_ARGUMENT;
    if ((!settings.authUser.isEmpty() && !IsSipUser(settings.authUser)) || !IsSipUser(settings.peerUser) ||
        !IsDisplayName(settings.displayName) ||
        (!settings.outboundProxy.isEmpty() && !IsHostPort(settings.outboundProxy)) ||
        (!settings.stun.isEmpty() && !IsHostPort(settings.stun)))
        return UBOX_ERR_INVALID_ARGUMENT;
    if (settings.isPeerToPeer())
        return IsHostPort(settings.peer) ? UBOX_SUCCESS : UBOX_ERR_INVALID_ARGUMENT;
    const qsizetype at = settings.account.indexOf(QLatin1Char('@'));
    if (at < 0 || !IsSipUser(settings.account.left(at)) || !IsHostPort(settings.account.mid(at + 1)))
        return UBOX_ERR_INVALID_ARGUMENT;
    return UBOX_SUCCESS;
}

QString SipDialUri(const SipSettings& settings, const QString& keys)
{
    QString user = keys;
    user.replace(QLatin1Char('#'), QLatin1String("%23"));
    const QString host = settings.isPeerToPeer() ? settings.peer : HostOf(settings.account);
    return QStringLiteral("sip:%1@%2%3").arg(user, host, TransportParameter(settings));
}

QString SipTlsHost(const SipSettings& settings)
{
    if (!settings.outboundProxy.isEmpty())
        return HostWithoutPort(settings.outboundProxy);
    return HostWithoutPort(settings.isPeerToPeer() ? settings.peer : HostOf(settings.account));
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
