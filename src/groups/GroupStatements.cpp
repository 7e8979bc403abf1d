/*
 * Builds the SQL of group management as lists of lines for SqlQuery, quoting user text through
 * SqlEscape and writing checked numbers bare. DeleteGroups runs the two deletions inside one
 * Transaction and commits only after both have run.
 */
#include "groups/GroupStatements.h"

#include "data/Connection.h"
#include "data/CsvImport.h"
#include "data/SqlQuery.h"
#include "platform/pPublic.h"

namespace {
QString Quoted(const QString& text)
{
    // Each quoted value is escaped first, so a quote typed inside a name goes through SqlEscape
    // and cannot end the literal early.
    return QLatin1Char('\'') + SqlEscape(text) + QLatin1Char('\'');
}
}

QStringList GroupListStatement()
{
    return {QStringLiteral("select * from _Group order by uniqid desc")};
}

QStringList GroupNameCountStatement(const QString& name, int key)
{
    // A key of 0 adds no condition, so a new group is compared with every group; key 7 adds " and
    // uniqid<>7", so a group's own name never counts as taken.
    return {QStringLiteral("select count(*) from _Group where GroupName=") + Quoted(name) +
            (key == 0 ? QString() : QStringLiteral(" and uniqid<>") + QString::number(key))};
}

QStringList SaveGroupStatement(const GroupFields& fields, int key)
{
    const QString N = Quoted(fields.name);
    const QString T = Quoted(fields.train);
    // The date stands unquoted, so it must already be digits, as the editor's checks and
    // KeepUntouchedValues leave it.
    const QString& D = fields.date;
    const QString F = QString::number(fields.from);
    const QString A = QString::number(fields.to);
    // Key 0 inserts through "insert ... select" with one value per line, each after the first led
    // by a comma; SqlQuery joins the lines with CR LF.
    if (key == 0)
        return {QStringLiteral("Insert Into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation)"),
                QStringLiteral("select"),
                N,
                QLatin1Char(',') + T,
                QLatin1Char(',') + D,
                QLatin1Char(',') + F,
                QLatin1Char(',') + A};
    return {QStringLiteral("update _Group set"),
            QStringLiteral("GroupName=") + N,
            QStringLiteral(",TrainNumber=") + T,
            QStringLiteral(",nDate=") + D,
            QStringLiteral(",nFromStation=") + F,
            QStringLiteral(",nToStation=") + A,
            QStringLiteral("where uniqid=") + QString::number(key)};
}

QStringList DeleteGroupsStatement(const QString& keys)
{
    // keys is pasted as it stands and must be numbers joined by ",", e.g. "3,5" gives "in (3,5)".
    return {QStringLiteral("Delete From _Group where Uniqid in (") + keys + QLatin1Char(')')};
}

QStringList DeleteGroupPassengersStatement(const QString& keys)
{
    return {QStringLiteral("Delete From _Customer where uGroup in (") + keys + QLatin1Char(')')};
}

void DeleteGroups(Connection& connection, const QString& keys)
{
    Transaction transaction(connection);
    SqlQuery query(connection);
    query.setLines(DeleteGroupsStatement(keys));
    // The commit below is reached only when both execute calls return; a throw from either leaves
    // before it.
    query.execute();
    query.setLines(DeleteGroupPassengersStatement(keys));
    query.execute();
    transaction.commit();
}

QStringList GroupImportStatement(const QString& line)
{
    return {QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation)"),
            QStringLiteral("Select ") + ImportValues(line)};
}
