/*
 * Asks for a file and a confirmation, then imports it through RunImportLines behind a progress
 * panel and tells the user the outcome. It returns false only when the user backed out before
 * anything ran.
 */
#include "app/CsvImportCommand.h"

#include "platform/TextFile.h"

#include <QLabel>
#include <QWidget>

namespace {
// How often the progress text is painted during a long import: events are not handled meanwhile,
// so the label is repainted by hand.
constexpr int ProgressEvery = 256;
}

bool RunImportCommand(SqlQuery& query, const ImportCommand& command)
{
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
    // This first text is not repainted by itself; the panel's repaint just after shows it.
    setProgress(QStringLiteral("正在加载导入文件..."), false);
    command.progressPanel->show();
    command.progressPanel->repaint();

    ImportOutcome outcome;
    try {
        const QStringList lines = ReadUserTextLines(path);
        outcome = RunImportLines(query, lines, command.statement, [&](int i, int total) {
            // With 600 lines the label is painted at 1, 256, 512 and 600.
            if (i % ProgressEvery == 0 || i == total || i == 1)
                setProgress(QStringLiteral("正在从文件导入...(%1/%2)").arg(i).arg(total), true);
        });
    } catch (const std::exception& e) {
        // A read failure reaches the user as a failed import with nothing imported.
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
