#include "platform/Dialogs.h"

#include "platform/QtDialogs.h"

namespace {
std::unique_ptr<Dialogs>& installed()
{
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
}

Dialogs& AppDialogs()
{
    if (!installed())
        installed() = std::make_unique<QtDialogs>();
    return *installed();
}

void InstallDialogs(std::unique_ptr<Dialogs> dialogs)
{
    installed() = std::move(dialogs);
}

MsgAnswer ShowMessage(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                      MsgButtons buttons)
{
    return AppDialogs().message(owner, caption, text, icon, buttons);
}

bool AskYesNo(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon)
{
    return AppDialogs().message(owner, caption, text, icon, MsgButtons::YesNo) == MsgAnswer::Yes;
}
