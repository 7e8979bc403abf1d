#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class Connection;
struct sqlite3_stmt;

// One value of the current row. A null reads as empty text or as 0.
class SqlField
{
public:
    explicit SqlField(const QVariant& value) : m_value(value) {}
    QString asString() const;
    qint64 asInteger() const;
    bool isNull() const { return m_value.isNull(); }

private:
    QVariant m_value;
};

// The row a statement stands on while it steps, read in place. Values read as SqlField reads them.
class SqlRowView
{
public:
    explicit SqlRowView(sqlite3_stmt* statement) : m_statement(statement) {}
    QString text(int column) const;
    // The same text, written into `into` in the room it already has: a caller that reads many rows
    // into the same strings makes no new string for each.
    void readText(int column, QString& into) const;
    qint64 integer(int column) const;

private:
    sqlite3_stmt* m_statement;
};

// A query on the shared connection, used the way the windows use theirs: the statement is a list of
// lines joined by CR LF; open() runs a SELECT and reads its rows, execute() runs anything else.
// Errors throw DatabaseError with the engine's text. NUL characters in the statement are removed before
// it runs; text values read back exactly as stored, a leading U+FEFF included.
class SqlQuery
{
public:
    explicit SqlQuery(Connection& connection);

    Connection& connection() const { return m_connection; }

    // Statement text.
    void clear();
    void add(const QString& line);
    // Replaces the statement with these lines.
    void setLines(const QStringList& lines);
    QString text() const;
    const QStringList& lines() const { return m_lines; }

    // Runs the statement and positions on its first row.
    void open();
    bool eof() const { return m_row >= rowCount(); }
    void next();
    // A column of the current row, by name in any case, or by 0-based position.
    SqlField fieldByName(const QString& name) const;
    // The position of a column by its name in any case, for loops that read many rows.
    int fieldIndex(const QString& name) const;
    SqlField field(int index) const;
    int recNo() const { return eof() ? rowCount() : m_row + 1; }
    int recordCount() const { return rowCount(); }
    bool isEmpty() const { return rowCount() == 0; }
    // Runs a SELECT and hands each row to visit as the engine steps to it, keeping none: for loads of
    // many rows that keep only what they make of them. fieldIndex() answers inside visit; afterwards
    // the query holds no result, as after close(). Returns the number of rows.
    int openEach(const std::function<void(const SqlRowView& row)>& visit);
    // Runs an INSERT, UPDATE or DELETE statement.
    void execute();
    // Releases the result.
    void close();

private:
    int rowCount() const { return m_columns == 0 ? 0 : int(m_cells.size() / size_t(m_columns)); }
    enum class Rows { Skip, Keep, Visit };
    int run(Rows rows, const std::function<void(const SqlRowView& row)>& visit = {});

    Connection& m_connection;
    QStringList m_lines;
    int m_columns = 0;
    QHash<QString, int> m_columnIndex;  // lower-case name -> position
    std::vector<QVariant> m_cells;      // row after row
    int m_row = 0;
};
