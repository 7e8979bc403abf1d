#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;
class TestFolder;

// Every statement the engine runs on the program's connection while it lives.
class StatementTrace
{
public:
    StatementTrace();
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    // The statements that name the table, in any case.
    QStringList on(const QString& table) const;
    void clear() { m_statements.clear(); }

private:
    static int collect(unsigned type, void* self, void* statement, void* text);

    sqlite3* m_db;
    QStringList m_statements;
};

// Adds area codes as "code|city" rows, in this order.
void AddAreaCodes(TestFolder& folder, const QStringList& rows);
// The directory of a user who keeps only these codes, in this order (Uniqid 1, 2, ...): the codes a new
// database starts with are gone, as after the user deleted them all.
void KeepOnlyAreaCodes(TestFolder& folder, const QStringList& rows);

// Every stored area code as "code|city", by Uniqid.
QStringList StoredAreaCodes();
