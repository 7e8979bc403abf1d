#include "data/CsvImport.h"

#include "data/Connection.h"
#include "data/SqlQuery.h"
#include "platform/pPublic.h"

namespace {
// Lines run in batches: one statement inserts up to this many lines. The engine prepares every
// statement afresh (the values stand in its text), and preparing one also compiles the table's
// checking triggers into it; a batch pays that once. The engine allows 500 parts in a compound select.
constexpr int BatchLines = 64;

// Statements that differ only in a last "Select ..." line insert the same way and can run as one.
bool Joinable(const QStringList& statement, const QStringList& first)
{
    if (statement.size() < 2 || statement.size() != first.size() ||
        !statement.last().startsWith(QLatin1String("Select "), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i + 1 < statement.size(); ++i)
        if (statement[i] != first[i])
            return false;
    return true;
}

class ImportBatch
{
public:
    ImportBatch(SqlQuery& query, int& imported) : m_query(query), m_imported(imported) {}

    // Runs what is pending first when the statement cannot join it, or when the batch is full.
    void add(QStringList statement)
    {
        if (!m_pending.isEmpty() && !Joinable(statement, m_pending.first()))
            run();
        m_pending.append(std::move(statement));
        if (m_pending.size() == BatchLines)
            run();
    }

    // Runs the pending lines as one statement. Should it fail, the engine has undone it alone, and the
    // lines run again one by one: those before the failing one are inserted, its own statement throws
    // its own error, and the lines after it never run.
    void run()
    {
        if (m_pending.isEmpty())
            return;
        QList<QStringList> pending;
        pending.swap(m_pending);
        if (pending.size() > 1) {
            QStringList joined = pending.first();
            for (qsizetype i = 1; i < pending.size(); ++i)
                joined.append(QStringLiteral("union all ") + pending[i].last());
            m_query.setLines(joined);
            try {
                m_query.execute();
                m_imported += int(pending.size());
                return;
            } catch (const std::exception&) {
                if (!m_query.connection().inTransaction())
                    throw;
            }
        }
        for (const QStringList& statement : std::as_const(pending)) {
            m_query.setLines(statement);
            m_query.execute();
            ++m_imported;
        }
    }

private:
    SqlQuery& m_query;
    int& m_imported;
    QList<QStringList> m_pending;
};
}

ImportOutcome RunImportLines(SqlQuery& query, const QStringList& lines, const ImportStatement& statement,
                             const ImportProgress& progress)
{
    ImportOutcome outcome;
    const int total = int(lines.size()) - 1;
    Transaction transaction(query.connection());
    try {
        ImportBatch batch(query, outcome.imported);
        for (int i = 1; i <= total; ++i) {
            const QString& line = lines[i];
            if (TrimText(line).isEmpty())
                continue;
            if (progress)
                progress(i, total);
            batch.add(statement(line));
        }
        batch.run();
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
