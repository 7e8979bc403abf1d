// The main window's voice box commands: open and close, result texts, status queries.
// Filled in with the voice box connection work; until then the commands do nothing.
#include "app/pMain.h"

void TfrmMain::ConnectClick_(QObject*) {}
QString TfrmMain::ConvertToMsgText(int) const
{
    return {};
}
void TfrmMain::N30Click(QObject*) {}
void TfrmMain::N31Click(QObject*) {}
