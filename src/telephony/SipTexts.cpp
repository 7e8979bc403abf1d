/*
 * Turns what the SIP stack reports (a status line such as "486 Busy Here" or a system error text)
 * into messages for the user. Each failure text picks a cause from the leading SIP status number
 * or from words in the detail, names the setting to check, and ends with the stack's own detail in
 * brackets. The helpers in the anonymous namespace are shared by the public functions, and no
 * state is kept between calls.
 */
#include "telephony/SipTexts.h"

namespace {

int SipStatus(const QString& detail)
{
    // Only the first word counts: "403 Forbidden" gives 403, while a detail with no leading
    // number, such as "Connection refused", gives 0 because toInt fails, so it matches no status
    // branch and fails any test such as status >= 300.
    return detail.section(QLatin1Char(' '), 0, 0).toInt();
}

// The stack's word, as the user may quote it.
QString Detail(const QString& detail)
{
    // Keeps the brackets at the end of a message from ever being empty.
    return detail.isEmpty() ? QStringLiteral("?") : detail;
}

// libre reports a TLS handshake that failed, as when the server's certificate was refused, as a
// protocol error; nothing else on the way to a registrar or peer does.
bool IsTlsRefusal(const QString& detail)
{
    return detail.contains(QLatin1String("Protocol error"), Qt::CaseInsensitive);
}

QString TlsRefusalText()
{
    return QStringLiteral("加密连接未能建立,服务器的证书未通过检查 (sip.log 中有原因),请检查服务器地址和 "
                          "Sip/TlsCaFile");
}

// Keys as a reason may show them: a telephone number whole, anything longer (an ID-card number meant
// for a call that has ended) with its middle hidden.
QString ShownKeys(const QString& keys)
{
    constexpr qsizetype LongestNumber = 12;
    if (keys.size() <= LongestNumber)
        return keys;
    // The result is as long as the keys: 18 keys give the first 6, 8 stars and the last 4; the
    // shortest masked input, 13 keys, still hides 3.
    return keys.left(6) + QString(keys.size() - 10, QLatin1Char('*')) + keys.right(4);
}

}

QString SipRegistrationFailure(const QString& detail)
{
    const int status = SipStatus(detail);
    QString what;
    // Order matters: 408 is tested before the catch-all status >= 300, and the TLS test comes only
    // after every status test, so a detail with a status is never read as a TLS refusal.
    if (status == 401 || status == 403 || status == 407)
        what = QStringLiteral("注册服务器拒绝了账号或密码,请检查 Sip/Account 和 Sip/Password");
    else if (status == 404)
        what = QStringLiteral("注册服务器上没有这个账号,请检查 Sip/Account");
    else if (status == 408 || detail.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        what = QStringLiteral("注册服务器没有回答,请检查网络和 Sip/Account 中的服务器地址");
    else if (status >= 300)
        what = QStringLiteral("注册服务器拒绝了注册");
    else if (IsTlsRefusal(detail))
        what = TlsRefusalText();
    else
        what = QStringLiteral("无法连接注册服务器,请检查网络和 Sip/Account 中的服务器地址");
    return QStringLiteral("SIP 注册失败: %1 (%2)").arg(what, Detail(detail));
}

QString SipRegistrationUnanswered(int waitedSeconds)
{
    return QStringLiteral("SIP 注册失败: 注册服务器 %1 秒内没有回答,请检查网络和 Sip/Account 中的服务器地址")
        .arg(waitedSeconds);
}

QString SipCallFailure(const QString& detail)
{
    const int status = SipStatus(detail);
    QString what;
    // A status not listed here, such as 500, falls through to the word tests and then to the
    // generic text when none of the words appear.
    if (status == 486 || status == 600)
        what = QStringLiteral("对方忙");
    else if (status == 603 || status == 403)
        what = QStringLiteral("对方拒绝了呼叫");
    else if (status == 404 || status == 484 || status == 604)
        what = QStringLiteral("号码不存在");
    else if (status == 401 || status == 407)
        what = QStringLiteral("认证被拒绝");
    else if (status == 408 || status == 480 || status == 487)
        what = QStringLiteral("无人接听");
    else if (IsTlsRefusal(detail))
        what = TlsRefusalText();
    else if (status == 503 || detail.contains(QLatin1String("refused"), Qt::CaseInsensitive) ||
             detail.contains(QLatin1String("timed out"), Qt::CaseInsensitive) ||
             detail.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        what = QStringLiteral("无法连接对方");
    else
        what = QStringLiteral("呼叫未能接通");
    return QStringLiteral("呼叫失败: %1 (%2)").arg(what, Detail(detail));
}

QString SipUnreachedFailure(const QString& server, const QString& serverKey, const QString& detail)
{
    if (IsTlsRefusal(detail))
        return QStringLiteral("呼叫失败: %1 (%2)").arg(TlsRefusalText(), detail);
    return QStringLiteral("呼叫失败: 无法连接 SIP 服务器 %1,请检查网络和 %2 (%3)")
        .arg(server, serverKey, Detail(detail));
}

QString SipRequestUnanswered(bool stun, const QString& server, const QString& serverKey, int seconds)
{
    if (stun)
        return QStringLiteral("呼叫未能发出: STUN 服务器在 %1 秒内没有回答,请检查网络和 Sip/Stun").arg(seconds);
    // Each chained arg fills the lowest remaining marker, so server, seconds and serverKey land in
    // %1, %2 and %3 in that order.
    return QStringLiteral("呼叫失败: SIP 服务器 %1 在 %2 秒内没有回答,请检查网络和 %3")
        .arg(server)
        .arg(seconds)
        .arg(serverKey);
}

QString SipKeysAwaitAnswer()
{
    return QStringLiteral("对方尚未接听: 按键将在接听后发出");
}

QString SipWithKeysNeverSent(const QString& reason, qsizetype count)
{
    // The count is appended after the caller's reason, so the failure stays first in the message.
    return reason + QStringLiteral("; 等待接听的 %1 个按键未发出").arg(count);
}

QString SipEmergencyRefused(const QString& emergency, const QString& keys)
{
    return QStringLiteral("线路不拨打以紧急号码 %1 开头的号码 (%2)").arg(emergency, ShownKeys(keys));
}

QString SipNotCallable(const QString& keys)
{
    return QStringLiteral("号码 %1 不在设置 Sip/Callable 允许拨打的号码之内,线路未拨出。"
                          "如需拨打此号码,请在 Velmora.ini 的 [Sip] 中修改 Callable")
        .arg(ShownKeys(keys));
}

QString SipSpeakerFailure(const QString& detail)
{
    return QStringLiteral("本机无法播放线路的声音 (%1): 通话照常进行,录音不受影响。要在这台电脑上听到对方,"
                          "请在 Velmora.ini 的 [Sip] 中把 Speaker 设为能用的声音设备 (如 pulse 或 hw:0,0);"
                          "不需要听时设为 none")
        .arg(detail);
}
