// The tools and help menus. Filled in with the tools and about work; until then the items do nothing.
#include "app/pMain.h"

void TfrmMain::C1Click(QObject*) {}
void TfrmMain::SQLCE1Click(QObject*) {}
void TfrmMain::N8Click(QObject*) {}
void TfrmMain::N4Click(QObject*) {}
void TfrmMain::K1Click(QObject*) {}
void TfrmMain::N5Click(QObject*) {}
void TfrmMain::U1Click(QObject*) {}
void TfrmMain::A1Click(QObject*) {}
