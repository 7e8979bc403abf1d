#include "widgets/CsvImportCommand.h"

#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>

namespace {
// How often a long import lets the window repaint and answer the desktop (a desktop marks a window
// that stays silent for a few seconds as not responding). Often enough for a moving progress text,
// seldom enough to cost nothing next to the inserts.
constexpr qint64 EventsEveryMs = 100;

// Paints and answers the desktop, while clicks and keys wait until the import has ended: nothing the
// user does may start a command in the middle of it.
void HandleEventsButInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}

bool RunImportCommand(SqlQuery& query, const ImportCommand& command)
{
    const QString path = AppDialogs().openFileName(command.owner, command.dialog);
    if (path.isEmpty())
        return false;
    if (!AskYesNo(command.owner, QStringLiteral("提示"), command.question))
        return false;

    command.progressLabel->setText(QStringLiteral("正在加载导入文件..."));
    command.progressPanel->show();
    // Painted at once: reading a large file handles no events.
    command.progressPanel->repaint();
    HandleEventsButInput();

    ImportOutcome outcome;
    QElapsedTimer sinceEvents;
    try {
        const QStringList lines = ReadUserTextLines(path);
        sinceEvents.start();
        outcome = RunImportLines(query, lines, command.statement, [&](int i, int total) {
            // The first and the last line always show, whatever the machine's speed.
            if (i == 1 || i == total || sinceEvents.elapsed() >= EventsEveryMs) {
                command.progressLabel->setText(QStringLiteral("正在从文件导入...(%1/%2)").arg(i).arg(total));
                HandleEventsButInput();
                sinceEvents.restart();
            }
        });
    } catch (const std::exception& e) {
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
