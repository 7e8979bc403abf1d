/*
 * Keeps only the ASCII digits of a train number, in their order.
 */
#include "telephony/TripKeys.h"

QString TrainDigits(const QString& train)
{
    QString digits;
    for (const QChar c : train)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}
