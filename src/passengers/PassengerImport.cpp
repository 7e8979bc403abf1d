/*
 * Builds the insert for one line of a passenger import, with the group key after the line's
 * values.
 */
#include "passengers/PassengerImport.h"

#include "data/CsvImport.h"

QStringList PassengerImportStatement(const QString& group, const QString& line)
{
    return {QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup)"),
            QStringLiteral("Select ") + ImportValues(line) + QLatin1Char(',') + group};
}
