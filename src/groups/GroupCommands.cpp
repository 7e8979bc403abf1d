// The main window's group command. Filled in with the group management work; until then it does nothing.
#include "app/pMain.h"

void TfrmMain::AccountAdminClick_(QObject*) {}
