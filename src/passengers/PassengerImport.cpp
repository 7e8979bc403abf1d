// Passenger import. Filled in with the import work; until then the command does nothing.
#include "app/pMain.h"

void TfrmMain::ImportDetailClick_(QObject*) {}
