#include "telephony/QuickDial.h"

#include "platform/pPublic.h"

#include <QTime>

#include <limits>

namespace {

const QString WaitOpen = QStringLiteral("{");
const QString WaitClose = QStringLiteral("}");
const QString ListenMark = QStringLiteral("?");

// Splits at most this often; what follows the last cut stays one segment.
constexpr int MaxSegments = 9999;

}

DialSegment ParseDialSegment(const QString& segment)
{
    DialSegment result;
    QString waitText = QStringLiteral("0");
    result.digits = segment;
    if (const qsizetype open = segment.indexOf(WaitOpen); open >= 0) {
        result.digits = segment.left(open);
        waitText = TextBetween(segment, WaitOpen, QString());
        if (waitText.startsWith(ListenMark)) {
            result.listen = true;
            waitText.remove(0, ListenMark.size());
        }
    }
    double seconds = 0;
    if (IsNumberText(waitText))
        seconds = waitText.toDouble();
    // A wait longer than the timers can hold is as good as for ever; keep it within them.
    const double ms = qMin(seconds * 1000.0, double(std::numeric_limits<int>::max()));
    result.waitMs = int(qRound64(ms));
    result.waitText = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    return result;
}

bool HasWaits(const QString& text)
{
    return text.contains(WaitClose);
}

bool RunQuickDial(const QString& text, QuickDialHost& host)
{
    // The window's handlers run only through the host, the cutting included.
    const QStringList segments = SplitText(text, WaitClose, MaxSegments, [&host] { host.processEvents(); });
    for (const QString& part : segments) {
        host.processEvents();
        if (host.isEnding())
            return false;
        if (host.takeStopRequest()) {
            host.monitor(QStringLiteral("停止"));
            break;
        }
        const DialSegment segment = ParseDialSegment(part);
        host.monitor(QStringLiteral("拨号:") + segment.digits);
        if (!segment.digits.isEmpty()) {
            host.dial(segment.digits);
            host.waitForKeys(segment.digits);
        }
        if (host.isEnding())
            return false;
        // Keys the line refused, or a call that ended, end the run: nothing after them is dialed.
        if (host.stopRequested())
            continue;
        if (segment.listen && host.canHearLine()) {
            host.monitor(QStringLiteral("等待线路静音:最多") + segment.waitText + QStringLiteral("s"));
            const QuietWaitEnd end = host.waitForQuiet(segment.waitMs);
            if (end == QuietWaitEnd::Quiet)
                host.monitor(QStringLiteral("线路已静音"));
            else if (end == QuietWaitEnd::Ceiling)
                host.monitor(QStringLiteral("未听到线路静音,已等") + segment.waitText + QStringLiteral("s"));
        } else {
            // A line that cannot be heard gets the wait as written.
            host.monitor((segment.listen ? QStringLiteral("听不到线路,等待:") : QStringLiteral("等待:")) +
                         segment.waitText + QStringLiteral("s"));
            host.wait(segment.waitMs);
        }
        if (host.isEnding())
            return false;
    }
    return true;
}

QString MonitorLine(const QTime& time, const QString& message)
{
    return QStringLiteral("[") + time.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("] ") + message;
}
