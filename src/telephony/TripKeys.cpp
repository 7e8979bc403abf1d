#include "telephony/TripKeys.h"

#include "passengers/PassengerList.h"
#include "platform/ListModel.h"

QString TrainDigits(const QString& train)
{
    QString digits;
    for (const QChar c : train)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QList<int> FirstUnprocessedRows(const ListModel& passengers, int wanted)
{
    // The row's caption is its status text.
    const QString unprocessed = StatusText(0);
    QList<int> rows;
    for (int row = 0; row < passengers.count() && rows.size() < wanted; ++row)
        if (passengers.caption(row) == unprocessed)
            rows << row;
    return rows;
}
