/*
 * Keeps a statement's text as lines and runs it through a Connection, one statement at a time, in
 * three modes. open keeps every row's values in the flat m_cells array, read through field and
 * next. openEach hands each row to a callback through SqlRowView without keeping it, and execute
 * steps through the statement without reading columns. Column names map to indexes without regard
 * to case. Text columns are decoded into a string's existing buffer when it has room.
 */
#include "data/SqlQuery.h"

#include "data/Connection.h"
#include "platform/Errors.h"

#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <memory>
#include <sqlite3.h>

QString SqlField::asString() const
{
    // A NULL value reads as a null QString, not an empty one.
    return m_value.isNull() ? QString() : m_value.toString();
}

qint64 SqlField::asInteger() const
{
    // A NULL value reads as 0.
    return m_value.isNull() ? 0 : m_value.toLongLong();
}

SqlQuery::SqlQuery(Connection& connection) : m_connection(connection) {}

void SqlQuery::clear()
{
    m_lines.clear();
}

void SqlQuery::add(const QString& line)
{
    m_lines.append(line);
}

void SqlQuery::setLines(const QStringList& lines)
{
    m_lines = lines;
}

QString SqlQuery::text() const
{
    // The lines are joined with CRLF into the text the engine prepares.
    return m_lines.join(QStringLiteral("\r\n"));
}

namespace {
struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Makes `into` hold size characters, in its own room when it has enough.
QChar* resizeInPlace(QString& into, qsizetype size)
{
    // The buffer is reused only when no other string shares it and it is large enough; otherwise a
    // fresh uninitialized one is made.
    if (into.isDetached() && into.capacity() >= size)
        into.resize(size);
    else
        into = QString(size, Qt::Uninitialized);
    return into.data();
}

void readColumnText(sqlite3_stmt* statement, int column, QString& into)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // Asking for the bytes after the text makes size the length of the UTF-8 form.
    const int size = sqlite3_column_bytes(statement, column);
    // A leading byte-order mark is part of the stored value: it is kept, not dropped. UTF-8 never
    // takes fewer bytes than characters, so size characters are room enough.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QChar* begin = resizeInPlace(into, size);
    // The string is cut to the decoded length, e.g. one Chinese character is 3 bytes, so 3 slots
    // are made and then truncated to 1.
    into.truncate(decoder.appendToBuffer(begin, QByteArrayView(text, size)) - begin);
}

QString columnText(sqlite3_stmt* statement, int column)
{
    QString text;
    readColumnText(statement, column, text);
    return text;
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: return QVariant(columnText(statement, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    // A NULL column becomes an invalid QVariant, which SqlField reads as null.
    default: return QVariant();
    }
}
}

QString SqlRowView::text(int column) const
{
    QString text;
    readText(column, text);
    return text;
}

void SqlRowView::readText(int column, QString& into) const
{
    // Text and keys, the common cases, without a QVariant in between.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_TEXT: readColumnText(m_statement, column, into); return;
    case SQLITE_INTEGER: {
        // 24 characters hold any 64-bit integer; the longest, the minimum, takes 20.
        char digits[24];
        const auto written = std::to_chars(digits, std::end(digits), sqlite3_column_int64(m_statement, column));
        std::transform(digits, written.ptr, resizeInPlace(into, written.ptr - digits),
                       [](char digit) { return QLatin1Char(digit); });
        return;
    }
    case SQLITE_NULL:
        // Null reads as a null string, as it always has; a string with room of its own keeps it.
        if (into.isDetached())
            into.resize(0);
        else
            into = QString();
        return;
    // Floats and blobs go through QVariant and SqlField's string conversion.
    default: into = SqlField(columnValue(m_statement, column)).asString(); return;
    }
}

qint64 SqlRowView::integer(int column) const
{
    if (sqlite3_column_type(m_statement, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_statement, column);
    return SqlField(columnValue(m_statement, column)).asInteger();
}

int SqlQuery::run(Rows rows, const std::function<void(const SqlRowView& row)>& visit)
{
    // Any previous result is dropped before the new statement runs.
    close();
    sqlite3* db = m_connection.handle();
    if (!db)
        m_connection.fail();
    // A NUL typed or pasted into a field would end the statement's text for the engine ("unrecognized
    // token"); it has no meaning in a value, so it goes.
    QString statementText = text();
    statementText.remove(QChar(0));
    const QByteArray sql = statementText.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, &tail) != SQLITE_OK)
        m_connection.fail();
    Statement statement(raw);
    // One statement at a time: whatever follows it must be blank or a comment.
    sqlite3_stmt* extra = nullptr;
    // The rest of the text is prepared only to see whether it holds a statement; a comment or
    // whitespace prepares to null.
    if (tail && *tail) {
        if (sqlite3_prepare_v2(db, tail, -1, &extra, nullptr) != SQLITE_OK)
            m_connection.fail();
        if (extra) {
            sqlite3_finalize(extra);
            throw DatabaseError(QStringLiteral("一次只能执行一条语句"));
        }
    }
    // A null statement means the text held nothing to run.
    if (!statement)
        return 0;  // blank text

    // execute needs no column names, so it builds no index.
    if (rows != Rows::Skip) {
        m_columns = sqlite3_column_count(raw);
        for (int c = 0; c < m_columns; ++c)
            m_columnIndex.insert(QString::fromUtf8(sqlite3_column_name(raw, c)).toLower(), c);
    }
    // Whatever visit throws, a visiting query ends holding no result.
    struct Forget
    {
        SqlQuery* query;
        ~Forget()
        {
            if (query)
                query->close();
        }
    } forget{rows == Rows::Visit ? this : nullptr};
    const SqlRowView view(raw);
    int count = 0;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // Rows already kept are dropped before the error is thrown.
            close();
            m_connection.fail();
        }
        ++count;
        if (rows == Rows::Keep)
            for (int c = 0; c < m_columns; ++c)
                m_cells.push_back(columnValue(raw, c));
        else if (rows == Rows::Visit)
            visit(view);
    }
    // The number of rows stepped, in every mode.
    return count;
}

void SqlQuery::open()
{
    run(Rows::Keep);
}

int SqlQuery::openEach(const std::function<void(const SqlRowView& row)>& visit)
{
    return run(Rows::Visit, visit);
}

void SqlQuery::execute()
{
    run(Rows::Skip);
}

void SqlQuery::next()
{
    if (!eof())
        ++m_row;
}

int SqlQuery::fieldIndex(const QString& name) const
{
    // Names are stored and looked up in lower case, so "Name" and "NAME" find the same column.
    const auto it = m_columnIndex.constFind(name.toLower());
    if (it == m_columnIndex.constEnd())
        throw DatabaseError(QStringLiteral("字段不存在: ") + name);
    return *it;
}

SqlField SqlQuery::fieldByName(const QString& name) const
{
    return field(fieldIndex(name));
}

SqlField SqlQuery::field(int index) const
{
    if (index < 0 || index >= m_columns)
        throw DatabaseError(QStringLiteral("字段序号超出范围: ") + QString::number(index));
    if (eof())
        throw DatabaseError(QStringLiteral("没有当前记录"));
    // The same row-major position that run used to store the cell.
    return SqlField(m_cells[size_t(m_row) * size_t(m_columns) + size_t(index)]);
}

void SqlQuery::close()
{
    m_columns = 0;
    m_columnIndex.clear();
    m_cells.clear();
    // After close, field throws for any index because no columns remain.
    m_row = 0;
}
