// Export of the selected passenger rows to a CSV file.
#include "app/pMain.h"
#include "passengers/PassengerExport.h"

#include <QDateTime>

// Needs a current row: itemIndex below 0 means nothing is selected. The rows are exported in the
// order selectedRows gives them, together with the list's columns. An empty path means the save
// dialog was cancelled.
void TfrmMain::N20Click(QObject*)
{
    if (RzListView_->itemIndex() < 0) {
        ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请选择要另存为的项"), MsgIcon::Warning);
        return;
    }
    SaveDialog_.fileName = SuggestedExportName(QDateTime::currentDateTime());
    const QString path = AppDialogs().saveFileName(this, SaveDialog_);
    if (path.isEmpty())
        return;
    QList<ListItem> rows;
    for (int row : RzListView_->selectedRows())
        rows << RzListView_->item(row);
    SaveExportFile(path, PassengerExportLines(RzListView_->model()->columns(), rows));
    ShowMessage(this, QStringLiteral("提示"), QStringLiteral("完成选中项另存为,请确认."), MsgIcon::Information);
}
