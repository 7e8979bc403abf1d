// The group import of the group management window: one group per data line of a CSV file.
#include "groups/GroupStatements.h"
#include "groups/pGroupAdmin.h"
#include "widgets/CsvImportCommand.h"

void TfrmGroupAdmin::ImportClick_(QObject*)
{
    if (RunImport(MSQueryTmp, QStringLiteral("导入格式(带标题):组名,车次,日期,乘车站编号,到达站编号"),
                  QStringLiteral("请确认是否要从文件导入分组数据?"), GroupImportStatement))
        RefreshData();
}
