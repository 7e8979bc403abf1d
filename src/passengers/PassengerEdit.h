#pragma once

#include <QString>
#include <QStringList>

struct ListItem;

// The statements and questions of the list menu's passenger commands. Keys are joined by "," without
// blanks, as the list gives them.

// Stores one field of the passenger with the key: column = the value between single quotes.
QStringList PassengerFieldStatement(const QString& column, const QString& value, const QString& key);

// Status commands 0 to 2 store that status. Command 3 stores 0 ("unprocessed") and also empties the
// order number; the recording mark stays as it is.
int StoredStatus(int command);
bool StatusCommandClearsOrder(int command);
QString StatusQuestion(int command);
QStringList StatusStatement(int command, const QString& keys);

// Deleting passengers: the question names the one passenger (first) or counts the rows.
QString DeletePassengersQuestion(const ListItem& first, qsizetype count);
QStringList DeletePassengersStatement(const QString& keys);
