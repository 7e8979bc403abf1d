// The passenger list's statement and the texts and images of its rows.
#include "passengers/PassengerList.h"

#include "passengers/PassengerRow.h"
#include "platform/Errors.h"
#include "platform/ListModel.h"
#include "platform/pPublic.h"

QString GroupKeyForStatement(const QString& value)
{
    bool isKey = false;
    // Printing the parsed number again means only its digits reach the statement: "42" stays "42",
    // and "4a" throws.
    const qint64 key = value.toLongLong(&isKey);
    if (!isKey)
        throw DatabaseError(QStringLiteral("分组编号无效: ") + value);
    return QString::number(key);
}

QStringList PassengerListStatement(const QString& group, const QString& status, const QString& keyword)
{
    QStringList lines{QStringLiteral("select * from _Customer where uGroup=") + group};
    // The value "-1" stands for all statuses, so no Status condition is added.
    if (status != QLatin1String("-1"))
        lines << QStringLiteral("and Status=") + status;
    if (!keyword.isEmpty()) {
        // The keyword is escaped once and used in all four LIKE patterns, with % on both sides so
        // it matches anywhere; the brackets keep the ORs inside the uGroup and Status conditions.
        const QString k = SqlEscape(keyword);
        lines << QStringLiteral("and (Seq like '%") + k + QStringLiteral("%'")
              << QStringLiteral("or  CustomerName like '%") + k + QStringLiteral("%'")
              << QStringLiteral("or  CardID like '%") + k + QStringLiteral("%'")
              << QStringLiteral("or  OrderID like '%") + k + QStringLiteral("%'") << QStringLiteral(")");
    }
    return lines;
}

QString StatusText(qint64 status)
{
    switch (status) {
    case 0: return QStringLiteral("未处理");
    case 1: return QStringLiteral("挂起");
    case 2: return QStringLiteral("已订票");
    default: return {};
    }
}

int StatusImage(qint64 status)
{
    // Codes outside 0 to 2 get image 0, the unprocessed image, while their status text stays
    // empty.
    return status >= 0 && status <= 2 ? int(status) : 0;
}

int NextPendingRow(const ListModel& passengers)
{
    // The scan starts from the top on each call; a checked row stops being pending once its
    // Monitor sub-item holds text.
    for (int row = 0; row < passengers.count(); ++row)
        if (passengers.isChecked(row) && passengers.subItem(row, PassengerRow::Monitor).isEmpty())
            return row;
    return -1;
}

QList<int> FirstUnprocessedRows(const ListModel& passengers, int wanted)
{
    // The row's caption is its status text.
    const QString unprocessed = StatusText(0);
    QList<int> rows;
    // The loop stops as soon as wanted rows are found, and a wanted of 0 or less gives an empty
    // list.
    for (int row = 0; row < passengers.count() && rows.size() < wanted; ++row)
        if (passengers.caption(row) == unprocessed)
            rows << row;
    return rows;
}
