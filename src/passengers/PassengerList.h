#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ListModel;

// The statement that loads a group's passengers: the group's key, the status filter's value ("-1" for
// all) and the keyword as typed, matched with LIKE against sequence number, name, ID card and order.
QStringList PassengerListStatement(const QString& group, const QString& status, const QString& keyword);

// A group key for a statement, where it stands bare: the value as a whole number, or a DatabaseError.
QString GroupKeyForStatement(const QString& value);

// The status text of a passenger row ("未处理", "挂起", "已订票"), empty for an unknown code.
QString StatusText(qint64 status);
// The status image of a passenger row: the code itself for 0 to 2, otherwise 0.
int StatusImage(qint64 status);

// The row of the next pending passenger: the first checked row whose monitor text is empty; -1 for none.
int NextPendingRow(const ListModel& passengers);
// The passengers the count key books: the first rows, from the top, whose status is unprocessed, at
// most wanted of them.
QList<int> FirstUnprocessedRows(const ListModel& passengers, int wanted);
