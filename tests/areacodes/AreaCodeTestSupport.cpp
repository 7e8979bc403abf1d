/*
 * Helpers shared by the area-code tests. They provide a trace that records the SQL run on the
 * program's connection, and functions that add, replace and read back _AreaNumber rows through the
 * test folder or the program's connection. Rows pass in and out as "code|city" strings.
 */
#include "AreaCodeTestSupport.h"

#include "common/TestFolder.h"
#include "data/Connection.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/pPublic.h"

#include <sqlite3.h>

// Attached to the connection open at construction, so a trace must be made after start-up.
StatementTrace::StatementTrace() : m_db(AppConnection().handle())
{
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::collect, this);
}

StatementTrace::~StatementTrace()
{
    // A zero mask removes the callback, so the connection no longer calls into this object.
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

// For statement events, the fourth argument is the statement's SQL text as UTF-8, and self is the
// object given at registration.
int StatementTrace::collect(unsigned, void* self, void*, void* text)
{
    static_cast<StatementTrace*>(self)->m_statements << QString::fromUtf8(static_cast<const char*>(text));
    return 0;
}

// Plain substring match, so any statement that mentions the table anywhere in its text is
// returned.
QStringList StatementTrace::on(const QString& table) const
{
    QStringList found;
    for (const QString& statement : m_statements)
        if (statement.contains(table, Qt::CaseInsensitive))
            found << statement;
    return found;
}

void AddAreaCodes(TestFolder& folder, const QStringList& rows)
{
    for (const QString& row : rows) {
        // A row without '|' gives an empty city, because value() returns an empty string past the
        // end.
        const QStringList fields = row.split(QLatin1Char('|'));
        folder.exec(QStringLiteral("insert into _AreaNumber(CodeID,Tagname) Select '%1','%2'")
                        .arg(SqlEscape(fields.value(0)), SqlEscape(fields.value(1))));
    }
}

void KeepOnlyAreaCodes(TestFolder& folder, const QStringList& rows)
{
    folder.exec(QStringLiteral("delete from _AreaNumber"));
    // Clearing the table's autoincrement counter makes the next Uniqid start again at 1.
    folder.exec(QStringLiteral("delete from sqlite_sequence where name='_AreaNumber'"));
    AddAreaCodes(folder, rows);
}

QStringList StoredAreaCodes()
{
    SqlQuery q(AppConnection());
    q.add(QStringLiteral("select CodeID,Tagname from _AreaNumber order by Uniqid"));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.field(0).asString() + QLatin1Char('|') + q.field(1).asString();
    return rows;
}
