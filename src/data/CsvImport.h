#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class SqlQuery;

// The import of a CSV file into a table, as the group, passenger and area-code imports share it:
// line 1 is a header and always skipped, lines empty after trimming are skipped and not counted, and
// every other line becomes one insert statement. The lines run inside one transaction for speed; a
// failing line's statement is undone alone, the rows before it are committed before anything is
// reported, and the lines after it never run.

struct ImportOutcome
{
    int imported = 0;
    bool failed = false;
    QString error;  // the error's own text when failed
};

// The statement (as lines) that inserts one data line.
using ImportStatement = std::function<QStringList(const QString& line)>;
// Told before each data line runs: the line's index (from 1) and the number of lines after the header.
using ImportProgress = std::function<void(int index, int total)>;

ImportOutcome RunImportLines(SqlQuery& query, const QStringList& lines, const ImportStatement& statement,
                             const ImportProgress& progress);

// The values of one data line for "Select ...": every field between single quotes, quotes inside
// doubled, the fields exactly as they stand between the commas.
QString ImportValues(const QString& line);

QString ImportSuccessText(int imported);
QString ImportFailureText(int imported, const QString& error);

// The file filter every CSV import offers.
QString ImportFileFilter();
