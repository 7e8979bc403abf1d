#pragma once

#include "platform/ListModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// The file name the save dialog suggests for an export: "Order" and the local time as yyyyMMddhhmmss.
QString SuggestedExportName(const QDateTime& now);

// One value of an export line: as the row shows it, or, when it holds a comma, a double quotation mark,
// CR or LF, between double quotation marks with its inner quotes doubled, so it stays one column.
QString ExportValue(const QString& value);

// The lines of an export: the column captions, then per row its caption and one sub-item for every
// further column (the key past the last column is not written), values joined by ",".
QStringList PassengerExportLines(const QList<ListColumn>& columns, const QList<ListItem>& rows);

// Writes the lines to an open device in GB18030, each followed by CR LF. A failing write throws
// FileError whose text names fileName.
void WriteExportLines(QIODevice& device, const QStringList& lines, const QString& fileName);

// Replaces the file at path with the lines; a file that cannot be written throws FileError naming it and
// the cause, and leaves any file that was there as it was.
void SaveExportFile(const QString& path, const QStringList& lines);
