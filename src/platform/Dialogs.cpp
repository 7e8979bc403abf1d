#include "platform/Dialogs.h"

#include <stdexcept>

namespace {
std::unique_ptr<Dialogs>& installed()
{
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
}

Dialogs& AppDialogs()
{
    // A box asked for before start-up or a test installed the dialogs is the caller's mistake; showing
    // a real one then could block a test that runs unattended.
    if (!installed())
        throw std::logic_error("no dialogs installed");
    return *installed();
}

Dialogs* InstalledDialogs()
{
    return installed().get();
}

void InstallDialogs(std::unique_ptr<Dialogs> dialogs)
{
    installed() = std::move(dialogs);
}

MsgAnswer ShowMessage(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons)
{
    return AppDialogs().message(owner, caption, text, icon, buttons);
}

bool AskYesNo(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon)
{
    return AppDialogs().message(owner, caption, text, icon, MsgButtons::YesNo) == MsgAnswer::Yes;
}
