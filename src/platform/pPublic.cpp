/*
 * Defines the application globals and small text helpers. Delay runs nested event loops, so any
 * pending handler may run while it waits. The string helpers depend only on their arguments.
 */
#include "platform/pPublic.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

QString AppTitle;
QString AppPath;
QString AppVersion;
QString RecordPath;
QString RecordTmpFile;
std::int32_t UboxHandle = 0;
bool UboxOpened = false;

void Delay(int ms)
{
    // A negative ms becomes 0, giving an already expired deadline, so only the single
    // processEvents pass runs.
    QDeadlineTimer deadline(qMax(ms, 0));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Wait for events instead of spinning: a timer wakes the loop when the time is up.
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        bool woken = false;
        QObject::connect(&wake, &QTimer::timeout, &loop, [&] {
            woken = true;
            loop.quit();
        });
        // Clamped to 0 so that a deadline passing between the loop check and here fires at once.
        wake.start(int(qMax<qint64>(deadline.remainingTime(), 0)));
        loop.exec();
        // Ended by something else than the wake-up: the program is ending, and every new loop would
        // return at once without handling events. Stop waiting.
        if (!woken)
            return;
    }
}

QString SqlEscape(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}

QString FormatFileVersion(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QStringLiteral("0");
    QStringList numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        if (!ok || n > 0xFFFF)
            return QStringLiteral("0");
        numbers << QString::number(n);
    }
    return numbers.join(QLatin1Char('.'));
}

QString GetFileVersionText()
{
    return FormatFileVersion(QStringLiteral(VELMORA_VERSION));
}

bool IsNumberText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    const qsizetype points = text.count(QLatin1Char('.'));
    if (points > 1 || text.front() == QLatin1Char('.') || text.back() == QLatin1Char('.'))
        return false;
    // For example, "0.5" passes while "00.5" is refused.
    if (points == 1 && text.left(text.indexOf(QLatin1Char('.'))).count(QLatin1Char('0')) > 1)
        return false;
    return true;
}

QStringList SplitText(const QString& text, const QString& delimiter, int max, const std::function<void()>& pump)
{
    QStringList list;
    QString rest = text;
    // An empty delimiter finds nothing, so the whole text comes back as one entry.
    qsizetype pos = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
    int n = 0;
    while (pos >= 0) {
        if (max > 0) {
            // With max 1, "a,b,c" cut at "," gives "a" and "b,c".
            if (n == max)
                break;
            ++n;
        }
        if (pump)
            pump();
        // Adjacent delimiters give empty entries, so "a,,b" gives "a", "" and "b".
        list << rest.left(pos);
        rest = rest.mid(pos + delimiter.size());
        pos = rest.indexOf(delimiter);
    }
    list << rest;
    return list;
}

QString TextBetween(const QString& source, const QString& start, const QString& stop)
{
    // 0-based positions here; the rules are those of 1-based text positions.
    qsizetype begin = 0;
    if (!start.isEmpty()) {
        const qsizetype s = source.indexOf(start);
        if (s < 0)
            return {};
        begin = s + start.size();
    }
    qsizetype end = source.size();
    if (!stop.isEmpty()) {
        // The search starts at begin, so a stop before the start marker is not matched. For
        // example, "[x]" with start "[" and stop "]" gives "x".
        end = source.indexOf(stop, begin);
        if (end < 0)
            return {};
    }
    if (end <= begin)
        return {};
    return source.mid(begin, end - begin);
}

QString FourDigitDate(const QString& stored)
{
    // "5" becomes "0005", and "20240" keeps its last four characters, "0240".
    return QString(QStringLiteral("0000") + stored).right(4);
}

QString SingleLineText(const QString& text)
{
    QString line = text;
    line.removeIf([](QChar c) { return c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n'); });
    return line;
}

QString TrimText(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Codes up to 32 cover space, tab, CR, LF and the other control characters. Non-breaking and
    // full-width spaces stay.
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}
