#include "areacodes/AreaCodeFill.h"

#include "areacodes/AreaCodeLibrary.h"
#include "areacodes/AreaCodes.h"
#include "data/Connection.h"
#include "data/SqlQuery.h"
#include "platform/pPublic.h"

namespace {
// The database's data revision from which its area codes have been filled.
constexpr int AreaCodesFilled = 1;

qint64 Number(Connection& connection, const QString& sql)
{
    SqlQuery query(connection);
    query.add(sql);
    query.open();
    return query.eof() ? 0 : query.field(0).asInteger();
}
}

int FillAreaCodesOnce(Connection& connection)
{
    if (Number(connection, QStringLiteral("PRAGMA user_version")) >= AreaCodesFilled)
        return 0;
    // Another copy of the program starting at the same moment waits here, then finds the mark.
    Transaction transaction(connection, Connection::Begin::Immediate);
    if (Number(connection, QStringLiteral("PRAGMA user_version")) >= AreaCodesFilled)
        return 0;
    int added = 0;
    if (Number(connection, QStringLiteral("select count(*) from _AreaNumber")) == 0) {
        SqlQuery insert(connection);
        for (const KnownAreaCode& known : KnownAreaCodes()) {
            insert.setLines(SaveAreaCodeStatement(SqlEscape(known.code), SqlEscape(known.city), 0));
            insert.execute();
            ++added;
        }
    }
    connection.executeScript(QStringLiteral("PRAGMA user_version = %1").arg(AreaCodesFilled));
    transaction.commit();
    return added;
}
