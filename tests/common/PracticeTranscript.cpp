/*
 * Parses the practice line's newest transcript, the last .txt file by name, into timed lines.
 */
#include "common/PracticeTranscript.h"

#include "telephony/simulated/PracticeLine.h"

#include <QDir>
#include <QFile>

#include <cmath>

QList<TranscriptLine> PracticeTranscript()
{
    const QDir folder(PracticeLine::TranscriptFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    QList<TranscriptLine> lines;
    // No transcript yet, or one that cannot be opened, gives no lines.
    if (files.isEmpty())
        return lines;
    QFile file(folder.filePath(files.last()));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "mm:ss.zzz text"
        const QString stamp = text.section(QLatin1Char(' '), 0, 0);
        // "01:02.345" gives 60000 + 2345 = 62345 ms; a stamp that does not parse counts as 0.
        const qint64 ms = stamp.section(QLatin1Char(':'), 0, 0).toLongLong() * 60000 +
                          qint64(std::llround(stamp.section(QLatin1Char(':'), 1).toDouble() * 1000));
        lines.append({ms, text.section(QLatin1Char(' '), 1)});
    }
    return lines;
}

QStringList PracticeTranscriptTexts()
{
    QStringList texts;
    for (const TranscriptLine& line : PracticeTranscript())
        texts << line.text;
    return texts;
}
