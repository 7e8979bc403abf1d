// Dial strings and manual dialing. Filled in with the dialing work; until then the commands do nothing.
#include "app/pMain.h"

void TfrmMain::CallNumber(const QString&, int) {}
void TfrmMain::PlayingClick_(QObject*) {}
void TfrmMain::RzToolButton1Click(QObject*) {}
void TfrmMain::RzToolButton3Click(QObject*) {}
void TfrmMain::Num1Click_(QObject*) {}
void TfrmMain::Dial_Single(int) {}
void TfrmMain::RzToolButton2Click(QObject*) {}
void TfrmMain::RzToolButton5Click(QObject*) {}
