#include "data/CsvImport.h"

#include "data/Connection.h"
#include "data/SqlQuery.h"
#include "platform/pPublic.h"

ImportOutcome RunImportLines(SqlQuery& query, const QStringList& lines, const ImportStatement& statement,
                             const ImportProgress& progress)
{
    ImportOutcome outcome;
    const int total = int(lines.size()) - 1;
    Transaction transaction(query.connection());
    try {
        for (int i = 1; i <= total; ++i) {
            const QString& line = lines[i];
            if (TrimText(line).isEmpty())
                continue;
            if (progress)
                progress(i, total);
            query.setLines(statement(line));
            query.execute();
            ++outcome.imported;
        }
    } catch (const std::exception& e) {
        outcome.failed = true;
        outcome.error = QString::fromUtf8(e.what());
    }
    // The rows before a failure stay. Should the engine have rolled the whole transaction back
    // (a full disk, say), none of them did.
    if (!transaction.active()) {
        if (outcome.failed)
            outcome.imported = 0;
        return outcome;
    }
    try {
        transaction.commit();
    } catch (const std::exception& e) {
        // The guard rolls back what is left as it goes.
        outcome.imported = 0;
        outcome.failed = true;
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

QString ImportValues(const QString& line)
{
    return QLatin1Char('\'') + SqlEscape(line).replace(QLatin1Char(','), QStringLiteral("','")) + QLatin1Char('\'');
}

QString ImportSuccessText(int imported)
{
    return QStringLiteral("导入成功,请确认. 共 ") + QString::number(imported) + QStringLiteral(" 项");
}

QString ImportFailureText(int imported, const QString& error)
{
    return QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 ") + QString::number(imported) +
           QStringLiteral(" 项已被导入.ERROR:") + error;
}

QString ImportFileFilter()
{
    return QStringLiteral("*.csv(csv格式)|*.csv;*.txt");
}
