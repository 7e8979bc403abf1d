/*
 * Builds the SQL statements, as lists of lines, and the confirmation questions for the passenger
 * list's edit commands: setting one field, setting the status of the selected rows, and deleting
 * them. Status command 3 is stored as status 0 and also empties OrderID, so its question and
 * statement differ from those of the other commands.
 */
#include "passengers/PassengerEdit.h"

#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
#include "platform/ListModel.h"
#include "platform/pPublic.h"

QStringList PassengerFieldStatement(const QString& column, const QString& value, const QString& key)
{
    // The value goes through SqlEscape and between single quotes, while column and key are put in
    // as given; column "Remark", value "ab" and key "12" give "update _Customer set Remark='ab'"
    // and "where uniqid=12".
    return {QStringLiteral("update _Customer set ") + column + QStringLiteral("='") + SqlEscape(value) +
                QLatin1Char('\''),
            QStringLiteral("where uniqid=") + key};
}

int StoredStatus(int command)
{
    // Only 3 is remapped, to 0; every other number, in range or not, is stored as it is.
    return StatusCommandClearsOrder(command) ? 0 : command;
}

bool StatusCommandClearsOrder(int command)
{
    return command == 3;
}

QString StatusQuestion(int command)
{
    // For command 3 the question names the 未处理 status, because StoredStatus gives 0, and then
    // appends the order-clearing clause.
    const QString addition = StatusCommandClearsOrder(command) ? QStringLiteral(",并清空订单号") : QString();
    return QStringLiteral("是否要将选中项设为 ") + StatusText(StoredStatus(command)) + addition +
           QStringLiteral(" 状态?");
}

QStringList StatusStatement(int command, const QString& keys)
{
    return {StatusCommandClearsOrder(command)
                ? QStringLiteral("Update _Customer Set Status=0,OrderID=''")
                : QStringLiteral("Update _Customer Set Status=") + QString::number(command),
            QStringLiteral(" where Uniqid in (") + keys + QLatin1Char(')')};
}

QString DeletePassengersQuestion(const ListItem& first, qsizetype count)
{
    // A count of 1 names the first row by name and ID card; any other count, 0 included, shows the
    // number.
    if (count == 1)
        return QStringLiteral("是否要删除: ") + first.subItem(PassengerRow::Name) + QStringLiteral(" (") +
               first.subItem(PassengerRow::Card) + QLatin1Char(')');
    return QStringLiteral("是否要删除选中的 ") + QString::number(count) + QStringLiteral(" 个项?");
}

QStringList DeletePassengersStatement(const QString& keys)
{
    return {QStringLiteral("Delete From _Customer where Uniqid in (") + keys + QLatin1Char(')')};
}
