// The main window's group command.
#include "app/pMain.h"
#include "groups/pGroupAdmin.h"

void TfrmMain::AccountAdminClick_(QObject*)
{
    GroupAdminWindow(this)->exec();
    // Whatever was done there, the selector shows the newest group again, and the recording folder
    // and the passenger list follow it.
    GetGroupList();
    FollowSelectedGroup();
}
