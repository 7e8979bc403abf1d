#pragma once

#include <QString>

// What the trip keys put on the line, worked out without the window.

// A train number as the booking line takes it: its digits in their order (K1234 gives 1234).
QString TrainDigits(const QString& train);
