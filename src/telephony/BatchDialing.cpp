/*
 * Holds the three steps every passenger goes through and the pure functions around them.
 * BatchTickFor turns a step and tick into what to show and send, using the step's rule from the
 * table. ListenStepFor uses the same rule's ticks as the earliest tick of a listening step. The
 * pacing and ceiling come from settings, falling back to defaults. The rest builds the stop texts
 * and the order statements.
 */
#include "telephony/BatchDialing.h"

#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <array>
#include <exception>

const BatchStepRule& BatchStepRuleFor(int step)
{
    static const std::array<BatchStepRule, BatchStepCount> rules{{
        {QStringLiteral("等待拨1(4s):"), 6, QStringLiteral("1"), QStringLiteral("正在拨 1 "), 1},
        {QStringLiteral("等待拨身份证号(1s):"), 3, QString(), QString(), 2},
        {QStringLiteral("等待拨1(1s)::"), 3, QStringLiteral("1"), QString(), PassengerFinishedStep},
    }};
    // The step is clamped to the table, so -2 (PassengerFinishedStep) reads step 0's rule and 5
    // reads step 2's.
    return rules[std::size_t(qBound(0, step, BatchStepCount - 1))];
}

BatchTick BatchTickFor(int step, int tick, const QString& card)
{
    const BatchStepRule& rule = BatchStepRuleFor(step);
    BatchTick result;
    result.text = rule.label + QString::number(tick);
    // A step becomes due once its tick reaches the rule's count: step 1 (3 ticks) only shows text
    // at ticks 0 to 2 and sends from tick 3.
    result.due = tick >= rule.ticks;
    if (!result.due)
        return result;
    result.next = rule.next;
    result.rowText = rule.rowText;
    result.digits = rule.keys;
    // Only step 1 has no keys of its own; it sends the card as the line takes it, so card "12x"
    // goes as "12*#", with a monitor line first.
    if (rule.keys.isEmpty()) {
        result.digits = CardDialString(card);
        result.monitorLine = QStringLiteral("拨身份证号:") + result.digits;
    }
    return result;
}

BatchPacing BatchPacingSetting()
{
    const QString pacing = Settings::Value(QStringLiteral("Batch/Pacing"), QStringLiteral("fixed")).toString();
    // Anything other than "listen", in any case and with surrounding spaces ignored, means fixed
    // pacing; a missing or misspelled setting included.
    return pacing.trimmed().compare(QStringLiteral("listen"), Qt::CaseInsensitive) == 0 ? BatchPacing::Listen
                                                                                        : BatchPacing::Fixed;
}

int BatchCeilingTicks()
{
    // Longer than the longest prompt of a booking line (an ID-card number read back), shorter than its
    // wait for an answer after it.
    constexpr int Default = 20;
    bool ok = false;
    const int seconds = Settings::Value(QStringLiteral("Batch/CeilingS"), Default).toInt(&ok);
    // A setting that is not a number, or is zero or negative, gives the default of 20.
    return ok && seconds > 0 ? seconds : Default;
}

ListenStep ListenStepFor(int step, int tick, bool lineQuiet, int ceilingTicks)
{
    const int floor = BatchStepRuleFor(step).ticks;
    if (tick < floor)
        return ListenStep::Wait;
    if (lineQuiet)
        return ListenStep::Send;
    // The ceiling is never below the step's own ticks: with ceiling 4 on step 0 (6 ticks), a noisy
    // line waits until tick 6, then sends unheard.
    return tick >= qMax(ceilingTicks, floor) ? ListenStep::SendUnheard : ListenStep::Wait;
}

QString ListenTickText(const QString& tickText)
{
    return tickText + QStringLiteral(" (听线路)");
}

QString ListenPacingLine()
{
    return QStringLiteral("批量拨号: 听线路,每步在线路静下来后拨号");
}

QString ListenFallbackLine()
{
    return QStringLiteral("批量拨号: 听不到线路,按固定时间拨号");
}

QString ListenUnheardLine(int ticks)
{
    return QStringLiteral("%1秒内未听到线路静下来,照常拨号").arg(ticks);
}

QString CardKeys(const QString& card)
{
    // Capitals first, so a lower-case "x" is turned into "*" too; all other characters pass
    // unchanged.
    return card.toUpper().replace(QLatin1Char('X'), QLatin1Char('*'));
}

QString CardDialString(const QString& card)
{
    return CardKeys(card) + QLatin1Char('#');
}

std::optional<QString> BatchStopText(int eventCode)
{
    switch (eventCode) {
    case UBOX_EVENT_BUSY_TONE: return QStringLiteral("对方忙音,批量拨号已停止");
    case UBOX_EVENT_ON_HOOK: return QStringLiteral("对方已挂机,批量拨号已停止");
    default: return std::nullopt;
    }
}

QString KeysNeverSoundedText()
{
    return QStringLiteral("拨号未完成,批量拨号已停止");
}

QString BoxClosedStopText()
{
    return QStringLiteral("语音盒已关闭,批量拨号已停止");
}

QString LineGoneStopText(const QString& reason)
{
    const QString text = QStringLiteral("语音盒线路已断开,批量拨号已停止");
    // The reason follows a colon only when the line gave one.
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

QString OrderStoredStatement(const QString& orderId)
{
    // Counts rows with status 2, the status ConfirmOrderStatement sets, under the escaped order
    // number.
    return QStringLiteral("select count(*) from _Customer where status=2 and OrderID='") + SqlEscape(orderId) +
           QLatin1Char('\'');
}

QString ConfirmOrderStatement(const QString& orderId, const QString& keys)
{
    // Sets status 2 and the escaped order number on each row whose uniqid is among the
    // comma-joined keys.
    return QStringLiteral("update _Customer set status=2,OrderID='") + SqlEscape(orderId) +
           QStringLiteral("' where uniqid in (") + keys + QStringLiteral(")");
}
