/*
 * Imports a user's text file into the database. RunImportLines turns each line after the first
 * into statements through the given ImportStatement and runs them all in one transaction.
 * RunImportCommand wraps that with the file dialog, a confirmation, a progress panel and a closing
 * message from ImportSuccessText or ImportFailureText. The count in ImportOutcome is kept equal to
 * the rows left committed, because that is the number the message reports.
 */
#include "app/CsvImport.h"

#include "app/pPublic.h"
#include "data/Connection.h"
#include "data/SqlQuery.h"
#include "platform/TextFile.h"

#include <QLabel>
#include <QWidget>

namespace {
// How often the progress text is painted during a long import: events are not handled meanwhile,
// so the label is repainted by hand.
constexpr int ProgressEvery = 256;
}

ImportOutcome RunImportLines(SqlQuery& query, const QStringList& lines, const ImportStatement& statement,
                             const ImportProgress& progress)
{
    ImportOutcome outcome;
    const int total = int(lines.size()) - 1;
    Connection& connection = query.connection();
    connection.begin();
    try {
        for (int i = 1; i <= total; ++i) {
            const QString& line = lines[i];
            // Blank lines are skipped before the progress call, so they are neither counted nor
            // reported.
            if (TrimText(line).isEmpty())
                continue;
            if (progress)
                progress(i, total);
            query.clear();
            for (const QString& part : statement(line))
                query.add(part);
            query.execute();
            ++outcome.imported;
        }
    } catch (const std::exception& e) {
        // The first failing line stops the loop, and the rows executed before it stay in the open
        // transaction.
        outcome.failed = true;
        outcome.error = QString::fromUtf8(e.what());
    }
    // The rows before a failure stay. Should the engine have rolled the whole transaction back
    // (a full disk, say), none of them did.
    if (connection.inTransaction()) {
        // If the commit itself fails, everything is rolled back, so no row counts as imported.
        try {
            connection.commit();
        } catch (const std::exception& e) {
            connection.rollback();
            outcome.imported = 0;
            outcome.failed = true;
            outcome.error = QString::fromUtf8(e.what());
        }
    } else if (outcome.failed) {
        // A failure that leaves no transaction open means the engine has already undone the whole
        // batch.
        outcome.imported = 0;
    }
    return outcome;
}

QString ImportValues(const QString& line)
{
    // Each comma becomes quote-comma-quote, so a,b gives 'a','b'. The escape runs first, so the
    // quotes added here are not escaped themselves.
    return QLatin1Char('\'') + SqlEscape(line).replace(QLatin1Char(','), QStringLiteral("','")) +
           QLatin1Char('\'');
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

bool RunImportCommand(SqlQuery& query, const ImportCommand& command)
{
    // An empty path means the dialog was cancelled. False, here or on a No, means nothing was
    // tried; true is returned after any run, whether it failed or not.
    const QString path = AppDialogs().openFileName(command.owner, command.dialog);
    if (path.isEmpty())
        return false;
    if (!AskYesNo(command.owner, QStringLiteral("提示"), command.question))
        return false;

    auto setProgress = [&](const QString& text, bool paint) {
        command.progressLabel->setText(text);
        if (paint)
            command.progressLabel->repaint();
    };
    setProgress(QStringLiteral("正在加载导入文件..."), false);
    command.progressPanel->show();
    command.progressPanel->repaint();

    ImportOutcome outcome;
    try {
        const QStringList lines = ReadUserTextLines(path);
        outcome = RunImportLines(query, lines, command.statement, [&](int i, int total) {
            // Repaints only on the first line, every 256th line and the last, e.g. at 1, 256, 512
            // and 600 of 600.
            if (i % ProgressEvery == 0 || i == total || i == 1)
                setProgress(QStringLiteral("正在从文件导入...(%1/%2)").arg(i).arg(total), true);
        });
    } catch (const std::exception& e) {
        // A file that cannot be read ends here with 0 imported.
        outcome.failed = true;
        outcome.error = QString::fromUtf8(e.what());
    }
    command.progressPanel->hide();
    if (outcome.failed)
        ShowMessage(command.owner, QStringLiteral("提示"), ImportFailureText(outcome.imported, outcome.error),
                    MsgIcon::Warning);
    else
        ShowMessage(command.owner, QStringLiteral("提示"), ImportSuccessText(outcome.imported), MsgIcon::Information);
    return true;
}
