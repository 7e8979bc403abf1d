#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The statements of group management. Text from the user or a file stands between single quotes after
// SqlEscape; keys and numbers that were checked first stand bare.

// Every group, newest first, as the group selector and the group window list them.
QStringList GroupListStatement();

// The fields of the group editor after its checks: name and train trimmed and not empty, the date four
// digits, the stations whole numbers.
struct GroupFields
{
    QString name;
    QString train;
    QString date;
    int from = 1;
    int to = 1;
};

// Counts the groups that carry the name, other than the group with the key (0 for a new group).
QStringList GroupNameCountStatement(const QString& name, int key);

// Stores the fields: a new group for the key 0, otherwise the group with the key.
QStringList SaveGroupStatement(const GroupFields& fields, int key);

// Deletes the groups with the keys (joined by ","), and then their passengers.
QStringList DeleteGroupsStatement(const QString& keys);
QStringList DeleteGroupPassengersStatement(const QString& keys);

// Runs both deletions in one transaction: a failure (a full disk, a kill) between them would otherwise
// leave passengers whose group is gone, which no command can reach again.
void DeleteGroups(Connection& connection, const QString& keys);

// Inserts the group of one data line of a group import file.
QStringList GroupImportStatement(const QString& line);
