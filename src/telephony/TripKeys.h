#pragma once

#include <QList>
#include <QString>

class ListModel;

// What the trip keys put on the line, worked out without the window.

// A train number as the booking line takes it: its digits in their order (K1234 gives 1234).
QString TrainDigits(const QString& train);

// The passengers the count key books: the first rows, from the top, whose status is unprocessed, at
// most wanted of them.
QList<int> FirstUnprocessedRows(const ListModel& passengers, int wanted);
