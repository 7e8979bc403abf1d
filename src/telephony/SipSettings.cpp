#include "telephony/SipSettings.h"

#include "platform/Settings.h"
#include "telephony/UboxU.h"

namespace {

constexpr int RegisterIntervalSeconds = 600;

QString Text(const char* key)
{
    return Settings::Value(QString::fromLatin1(key)).toString();
}

int Number(const char* key, int fallback)
{
    bool ok = false;
    const int value = Settings::Value(QString::fromLatin1(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// Text the stack's account and configuration syntax would not read as one plain value.
bool IsPlainValue(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() <= 32 || c.unicode() == 127)
            return false;
        if (c == QLatin1Char(';') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
            c == QLatin1Char('\\') || c == QLatin1Char(','))
            return false;
    }
    return true;
}

QString HostOf(const QString& account)
{
    return account.mid(account.lastIndexOf(QLatin1Char('@')) + 1);
}

QString TransportParameter(const SipSettings& settings)
{
    return settings.tcp ? QStringLiteral(";transport=tcp") : QString();
}

}

SipSettings ReadSipSettings()
{
    SipSettings settings;
    settings.peer = Text("Sip/Peer");
    settings.account = Text("Sip/Account");
    settings.password = Text("Sip/Password");
    settings.listen = Text("Sip/Listen");
    settings.tcp = Text("Sip/Transport").compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0;
    settings.inbandDtmf = Text("Sip/Dtmf").compare(QLatin1String("inband"), Qt::CaseInsensitive) == 0;
    settings.toneOnMs = Number("Sip/ToneOnMs", settings.toneOnMs);
    settings.toneOffMs = Number("Sip/ToneOffMs", settings.toneOffMs);
    return settings;
}

bool SipBackendChosen()
{
    return Text("VoiceBox/Backend").compare(QLatin1String("sip"), Qt::CaseInsensitive) == 0;
}

int CheckSipSettings(const SipSettings& settings)
{
    if (!IsPlainValue(settings.peer) || !IsPlainValue(settings.account) || !IsPlainValue(settings.password) ||
        !IsPlainValue(settings.listen))
        return UBOX_ERR_INVALID_ARGUMENT;
    if (settings.isPeerToPeer())
        return UBOX_SUCCESS;
    const qsizetype at = settings.account.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == settings.account.size() - 1)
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

QString SipAccountLine(const SipSettings& settings)
{
    if (settings.isPeerToPeer())
        return QStringLiteral("<sip:velmora@127.0.0.1%1>;regint=0").arg(TransportParameter(settings));
    QString line = QStringLiteral("<sip:%1%2>;regint=%3")
                       .arg(settings.account, TransportParameter(settings))
                       .arg(RegisterIntervalSeconds);
    if (!settings.password.isEmpty())
        line += QStringLiteral(";auth_pass=") + settings.password;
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
