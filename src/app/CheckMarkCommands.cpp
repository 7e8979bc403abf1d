// Check marks and selection of the passenger list. Check marks belong to the list rows only: they choose
// the passengers for batch dialing and playback, and every reload starts without any.
#include "app/pMain.h"

#include <QCheckBox>

namespace {
void CheckAll(ListView& list, bool checked)
{
    for (int row = 0; row < list.count(); ++row)
        list.model()->setChecked(row, checked);
}

// Selected rows only; without a selection nothing changes.
void CheckSelected(ListView& list, bool checked)
{
    for (int row : list.selectedRows())
        list.model()->setChecked(row, checked);
}
}

void TfrmMain::N13Click(QObject*)
{
    RzListView_->selectAllRows();
}

void TfrmMain::N14Click(QObject*)
{
    CheckAll(*RzListView_, true);
}

void TfrmMain::N15Click(QObject*)
{
    CheckAll(*RzListView_, false);
}

void TfrmMain::N17Click(QObject*)
{
    CheckSelected(*RzListView_, true);
}

void TfrmMain::N18Click(QObject*)
{
    CheckSelected(*RzListView_, false);
}

void TfrmMain::chkSelectClick(QObject*)
{
    // The click has already toggled the box; the menu commands never change it.
    CheckAll(*RzListView_, chkSelect->isChecked());
}
