// Passenger editing, status and deletion. Filled in with the editing work; until then the commands do nothing.
#include "app/pMain.h"

void TfrmMain::N23Click(QObject*) {}
void TfrmMain::N24Click(QObject*) {}
void TfrmMain::N25Click(QObject*) {}
void TfrmMain::N26Click(QObject*) {}
void TfrmMain::NSetStatus0Click(QObject*) {}
void TfrmMain::SetStatus(int) {}
void TfrmMain::N2Click(QObject*) {}
