#pragma once

#include <QString>
#include <QStringList>

// Inserts the passenger of one data line of a passenger import file (sequence number, name, ID-card
// number) into the group with the key.
QStringList PassengerImportStatement(const QString& group, const QString& line);
