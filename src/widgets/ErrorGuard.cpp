#include "widgets/ErrorGuard.h"

#include "platform/Dialogs.h"
#include "platform/pPublic.h"

#include <QString>

void ReportError(QWidget* owner, const std::exception& error)
{
    try {
        ShowMessage(owner, AppTitle, QString::fromUtf8(error.what()), MsgIcon::Error);
    } catch (...) {
        // Nothing sensible is left to do when the report itself fails.
    }
}
