// The main window's group command.
#include "app/pMain.h"
#include "app/pPublic.h"
#include "groups/pGroupAdmin.h"
#include "recordings/RecordingPaths.h"

#include <QComboBox>
#include <QLineEdit>

void TfrmMain::AccountAdminClick_(QObject*)
{
    GroupAdminWindow(this)->exec();
    // Whatever was done there, the selector shows the newest group again, and the recording folder
    // and the passenger list follow it.
    GetGroupList();
    RecordPath = GroupRecordFolder(Grouplist_->currentText());
    RecordTmpFile = RecordPath + QStringLiteral("RecordWav.~tmp");
    RefreshData(Keyword_->text());
}
