// Check marks, selection and export. Filled in with that work; until then the commands do nothing.
#include "app/pMain.h"

void TfrmMain::N13Click(QObject*) {}
void TfrmMain::N14Click(QObject*) {}
void TfrmMain::N15Click(QObject*) {}
void TfrmMain::N17Click(QObject*) {}
void TfrmMain::N18Click(QObject*) {}
void TfrmMain::chkSelectClick(QObject*) {}
void TfrmMain::N20Click(QObject*) {}
