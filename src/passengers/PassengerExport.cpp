// The lines of an export of passenger rows and their CSV file.
#include "passengers/PassengerExport.h"

#include "platform/Errors.h"

#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

QString SuggestedExportName(const QDateTime& now)
{
    return QStringLiteral("Order") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString ExportValue(const QString& value)
{
    const bool needsQuotes = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                             value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {
FileError WriteError(const QString& fileName, const QString& reason)
{
    return FileError(QStringLiteral("无法写入文件: %1 (%2)").arg(fileName, reason));
}

QString ExportLine(const QStringList& values)
{
    QStringList written;
    written.reserve(values.size());
    for (const QString& value : values)
        written << ExportValue(value);
    return written.join(QLatin1Char(','));
}
}

QStringList PassengerExportLines(const QList<ListColumn>& columns, const QList<ListItem>& rows)
{
    QStringList lines;
    lines.reserve(rows.size() + 1);
    QStringList header;
    for (const ListColumn& column : columns)
        header << column.caption;
    lines << ExportLine(header);
    for (const ListItem& row : rows) {
        QStringList values{row.caption};
        for (int i = 0; i + 1 < columns.size(); ++i)
            values << row.subItem(i);
        lines << ExportLine(values);
    }
    return lines;
}

void WriteExportLines(QIODevice& device, const QStringList& lines, const QString& fileName)
{
    // GB18030 is the Chinese code page that also holds every character GBK lacks, so nothing turns into "?".
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        throw WriteError(fileName, QStringLiteral("系统不支持 GB18030 编码"));
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    // A short write is retried: the retry fails at once and carries the system's reason (a full disk),
    // which the short write does not.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            throw WriteError(fileName, device.errorString());
        written += n;
    }
}

void SaveExportFile(const QString& path, const QStringList& lines)
{
    // Written beside the old file and renamed over it only when complete, so a full disk or a kill
    // never leaves the user with half a file where a whole one was.
    QSaveFile file(path);
    // Unbuffered, so that a failing write reports the system's reason; a failing flush only says
    // "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw WriteError(path, file.errorString());
    WriteExportLines(file, lines, path);
    if (!file.commit())
        throw WriteError(path, file.errorString());
}
