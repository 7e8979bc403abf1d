// The group import of the group management window: one group per data line of a CSV file.
#include "groups/GroupStatements.h"
#include "groups/pGroupAdmin.h"
#include "widgets/CsvImportCommand.h"

#include <QFrame>
#include <QLabel>

void TfrmGroupAdmin::ImportClick_(QObject*)
{
    OpenDialog_.filter = ImportFileFilter();
    OpenDialog_.title = QStringLiteral("导入格式(带标题):组名,车次,日期,乘车站编号,到达站编号");
    const ImportCommand command{this,
                                ProcessPanel_,
                                lblCaption_,
                                OpenDialog_,
                                QStringLiteral("请确认是否要从文件导入分组数据?"),
                                GroupImportStatement};
    if (RunImportCommand(MSQueryTmp, command))
        RefreshData();
}
