/*
 * Turns the voice box's result codes, event codes, work modes and line states into the Chinese
 * texts that the window shows and logs. ResultText joins a code's number to its meaning.
 * EventDebugLine names the vendor's events itself and hands every other code to FarEndLine.
 * FarEndLine gives nothing for a code it does not know, so a caller can tell an event worth a line
 * from one to skip. The practice texts share one box name. The dial-failure texts give two texts
 * per result, with a fallback built from ResultText.
 */
#include "telephony/VoiceBoxTexts.h"

#include "telephony/UboxEventReceiver.h"
#include "telephony/UboxU.h"

namespace {

// Each meaning begins with a period so that ResultText can put it straight after the number; a
// code outside the list reads as unknown.
QString ResultMeaning(int code)
{
    switch (code) {
    case UBOX_SUCCESS: return QStringLiteral(".操作成功");
    case UBOX_ERR_SYSTEM: return QStringLiteral(".系统错误,调用操作系统(windows)的方法");
    case UBOX_ERR_DEVICE_NOT_FOUND: return QStringLiteral(".找不到设备,可能设备已被拔出,请重试");
    case UBOX_ERR_INVALID_HANDLE: return QStringLiteral(".不合法的UBOX_HANDLE");
    case UBOX_ERR_INVALID_ARGUMENT: return QStringLiteral(".不合法的输入参数");
    case UBOX_ERR_EXCEPTION: return QStringLiteral(".发生异常");
    case UBOX_ERR_WRONG_WORK_MODE: return QStringLiteral(".错误的工作模式");
    case UBOX_ERR_DEVICE_NOT_OPEN: return QStringLiteral(".ubox设备尚未打开");
    case UBOX_ERR_CANNOT_CREATE_DIRECTORY:
        return QStringLiteral(".未能创建目录,当指定录音时,如果文件名包含目录路径,则ubox将试图建立相应的目录树");
    case UBOX_ERR_CANNOT_CREATE_FILE: return QStringLiteral(".未能创建录音文件");
    case UBOX_ERR_UNSUPPORTED_CODING: return QStringLiteral(".不支持的语音编码");
    case UBOX_ERR_DEVICE_BUSY: return QStringLiteral(".设备忙.");
    case UBOX_ERR_RECORDING_INCOMPLETE: return QStringLiteral(".录音不完整,部分通话未能写入录音文件");
    default: return QStringLiteral(".未知错误");
    }
}

}

// For example, -13 gives "-13" followed at once by the busy meaning.
QString ResultText(int code)
{
    return QString::number(code) + ResultMeaning(code);
}

// For the caller-number event, parameters 1 and 2 are already 0 here; the number and time come
// from text1 and text2, which the receiver copied.
std::optional<QString> EventDebugLine(const UboxEvent& event)
{
    switch (event.code) {
    case UBOX_EVENT_DEVICE_FOUND: return QStringLiteral("设备找到");
    case UBOX_EVENT_DEVICE_REMOVED: return QStringLiteral("设备已拔出");
    case UBOX_EVENT_DEVICE_ERROR:
    case UBOX_EVENT_DEVICE_FAULT: return QStringLiteral("设备故障：故障代码：退出软件，重插拨硬件，再启动软件");
    case UBOX_EVENT_RESET: return QStringLiteral("复位");
    case UBOX_EVENT_RINGING: return QStringLiteral("振铃");
    case UBOX_EVENT_OFF_HOOK: return QStringLiteral("摘机");
    case UBOX_EVENT_LINE_FLOATING: return QStringLiteral("线路悬空");
    case UBOX_EVENT_RINGING_CANCELLED: return QStringLiteral("振铃取消");
    case UBOX_EVENT_RECORDING: return QStringLiteral("正在录音");
    case UBOX_EVENT_CALLER_NUMBER:
        return QStringLiteral("来电号码：") + QString::fromUtf8(event.text1) + QStringLiteral(" 来电时间：") +
               QString::fromUtf8(event.text2);
    // Only the low byte of parameter 1 is the key, read as Latin-1: a parameter of 0x123 shows the
    // character 0x23, "#".
    case UBOX_EVENT_DTMF_KEY:
        return QStringLiteral("拨了 ") + QChar(QLatin1Char(char(event.param1 & 0xFF))) + QStringLiteral("键,Count:0");
    case UBOX_EVENT_PLAYBACK_ENDED: return QStringLiteral("放音结束");
    case UBOX_EVENT_PLAYBACK_FILE_ERROR: return QStringLiteral("放音文件错误");
    case UBOX_EVENT_BUSY_TONE: return QStringLiteral("检测到忙音");
    case UBOX_EVENT_DIALING_COMPLETE: return QStringLiteral("拨号完成");
    case UBOX_EVENT_POLARITY_REVERSED: return QStringLiteral("线路反极");
    case UBOX_EVENT_ON_HOOK: return QStringLiteral("挂机");
    case UBOX_EVENT_RINGING_STOPPED: return QStringLiteral("停振");
    // Every other code, far-end or unknown, goes to FarEndLine; a code that neither switch lists
    // yields no line, and VoiceBoxLink then emits nothing for it.
    default: return FarEndLine(event.code, QString::fromUtf8(event.text1), QString::fromUtf8(event.text2));
    }
}

// Every line it gives starts with the same line prefix; text2 is used only for dropped keys.
std::optional<QString> FarEndLine(int code, const QString& text1, const QString& text2)
{
    const QString line = QStringLiteral("线路: ");
    switch (code) {
    case UBOX_EVENT_FAR_END_RINGING: return line + QStringLiteral("对方振铃");
    case UBOX_EVENT_FAR_END_ANSWERED: return line + QStringLiteral("对方接听");
    case UBOX_EVENT_FAR_END_SPEAKS: return line + text1;
    case UBOX_EVENT_FAR_END_LISTENS: return line + QStringLiteral("等待按键");
    case UBOX_EVENT_FAR_END_TOOK_KEYS: return line + QStringLiteral("收到 ") + text1;
    // The two-argument arg fills %1 with the keys and %2 with when they came in one pass, so a
    // percent sign in the keys is not taken as a marker.
    case UBOX_EVENT_FAR_END_DROPPED_KEYS: return line + QStringLiteral("按键 %1 被忽略(%2)").arg(text1, text2);
    case UBOX_EVENT_FAR_END_NOTICE: return line + text1;
    default: return std::nullopt;
    }
}

QString PracticeBoxName()
{
    return QStringLiteral("模拟语音盒(练习线路)");
}

// An empty silentBecause means the practice line will have sound, so only the open text and the
// practice warning are given.
QString PracticeOpenMessage(const QString& silentBecause)
{
    QString text = QStringLiteral("成功打开语音盒通讯.\r\n") + PracticeBoxName() +
                   QStringLiteral(": 拨打订票热线由练习线路接听,不会打出真实电话;"
                                  "练习后确认的订单号不会改变任何乘客.");
    // Why the line is silent follows on a line of its own, joined with CR LF as in the message
    // above.
    if (!silentBecause.isEmpty())
        text += QStringLiteral("\r\n练习线路将没有声音: ") + silentBecause;
    return text;
}

// The same content as PracticeOpenMessage, kept to one line for the monitor, with the silence
// reason joined by a semicolon.
QString PracticeMonitorLine(const QString& silentBecause)
{
    QString line = QStringLiteral("已打开") + PracticeBoxName() + QStringLiteral(",这是练习,不会打出真实电话");
    if (!silentBecause.isEmpty())
        line += QStringLiteral("; 练习线路将没有声音: ") + silentBecause;
    return line;
}

QString WorkModeMessage(int workMode)
{
    QString mode;
    switch (workMode) {
    case UBOX_WORK_MODE_RECORD: mode = QStringLiteral("录音模式"); break;
    case UBOX_WORK_MODE_DIAGNOSE: mode = QStringLiteral("诊断模式"); break;
    case UBOX_WORK_MODE_CONFIGURE: mode = QStringLiteral("配置模式"); break;
    // A mode outside 0 to 2, a negative result code included, is shown as its number.
    default: mode = QString::number(workMode); break;
    }
    return QStringLiteral("语音盒当前工作模式为:") + mode;
}

QString LineStateMessage(int lineState)
{
    // The state is shown only as its number, a negative result code included.
    return QStringLiteral("语音盒当前线路状态为:") + QString::number(lineState);
}

// Only three results have texts of their own; any other gives nothing, so the caller can choose
// its own fallback.
std::optional<DialFailure> DialFailureFor(int result)
{
    switch (result) {
    case UBOX_ERR_UNSUPPORTED_CODING:
        return DialFailure{QStringLiteral("不支持的语音编码"), QStringLiteral("不支持的语音编码")};
    case UBOX_ERR_DEVICE_NOT_OPEN:
        return DialFailure{QStringLiteral("设备尚未打开通讯"), QStringLiteral("设备尚未打开通讯")};
    // Not found gets its own first text but shares its second text with not open.
    case UBOX_ERR_DEVICE_NOT_FOUND:
        return DialFailure{QStringLiteral("找不到设备，可能设备已经被拔出,请重试."),
                           QStringLiteral("设备尚未打开通讯")};
    default: return std::nullopt;
    }
}

DialFailure BatchDialFailure(int result)
{
    // Results without their own texts use ResultText for both texts: for example, -13 gives its
    // number and busy meaning twice.
    return DialFailureFor(result).value_or(DialFailure{ResultText(result), ResultText(result)});
}

QString WithReason(const QString& message, const QString& reason)
{
    // The box's reason, when it has one, comes first, on a line above the message; an empty reason
    // leaves the message as it is.
    return reason.isEmpty() ? message : reason + QStringLiteral("\r\n") + message;
}
