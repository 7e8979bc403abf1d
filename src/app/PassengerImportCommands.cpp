// Passenger import: every data line of a CSV file becomes one passenger of the selected group.
#include "app/pMain.h"
#include "passengers/PassengerImport.h"
#include "passengers/PassengerList.h"
#include "widgets/CsvImportCommand.h"

#include <QComboBox>
#include <QLineEdit>

// Stops with a warning when there is no current index, the combo is empty, or the chosen group's
// stored key is empty. The key is what the statement needs.
void TfrmMain::ImportDetailClick_(QObject*)
{
    if (Grouplist_->currentIndex() == -1 || Grouplist_->count() == 0 ||
        Grouplist_->currentData().toString().isEmpty()) {
        ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请选择分组."), MsgIcon::Warning);
        Grouplist_->setFocus();
        return;
    }
    const QString group = GroupKeyForStatement(Grouplist_->currentData().toString());

    OpenDialog_.filter = ImportFileFilter();
    OpenDialog_.title = QStringLiteral("导入格式(带标题):序号,姓名,身份证号");
    // The lambda captures group by reference. This holds because RunImportCommand uses the command
    // before this method returns.
    const auto statement = [&group](const QString& line) { return PassengerImportStatement(group, line); };
    const ImportCommand command{
        this, ProcessPanel_, lblCaption_, OpenDialog_, QStringLiteral("请确认是否要从文件导入乘客资料?"), statement};
    // The list reloads only when RunImportCommand reports true, keeping the keyword currently
    // typed.
    if (RunImportCommand(MSQueryTmp, command))
        RefreshData(Keyword_->text());
}
