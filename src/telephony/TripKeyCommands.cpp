// The booking-line call and the trip keys. Filled in with that work; until then the commands do nothing.
#include "app/pMain.h"

void TfrmMain::CALLNUMBERClick_(QObject*) {}
void TfrmMain::CodeIDButtonClick_(QObject*) {}
void TfrmMain::CodeIDDblClick_(QObject*) {}
void TfrmMain::CodeIDExit_(QObject*) {}
void TfrmMain::TB0Click_(QObject*) {}
void TfrmMain::TB1Click_(QObject*) {}
void TfrmMain::TB2Click_(QObject*) {}
void TfrmMain::RzToolButton29Click(QObject*) {}
void TfrmMain::RzToolButton30Click(QObject*) {}
void TfrmMain::RzListViewDblClick_(QObject*) {}
