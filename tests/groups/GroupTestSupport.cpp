/*
 * Shared helpers for the group tests: AddPassengers writes passenger rows through the test folder,
 * StoredGroups reads every _Group row back through the application's connection, and
 * ShowGroupAdmin shows the window that GroupAdminWindow returns without waiting on it.
 */
#include "GroupTestSupport.h"

#include "app/pMain.h"
#include "common/TestFolder.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "groups/pGroupAdmin.h"

void AddPassengers(TestFolder& folder, int group, int count)
{
    // Seq and CardID both take the running number, so AddPassengers(folder, 2, 3) adds passengers
    // 1, 2 and 3, with names ending in -2.
    for (int i = 1; i <= count; ++i)
        folder.exec(
            QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) Select '%1','乘客%1-%2','%1',%2")
                .arg(i)
                .arg(group));
}

QStringList StoredGroups()
{
    SqlQuery q(AppConnection());
    q.add(QStringLiteral("select * from _Group order by uniqid"));
    q.open();
    QStringList groups;
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (const char* name : {"GroupName", "TrainNumber", "nDate", "nFromStation", "nToStation"})
            fields << q.fieldByName(QLatin1String(name)).asString();
        groups << fields.join(QLatin1Char('|'));
    }
    return groups;
}

TfrmGroupAdmin* ShowGroupAdmin(TfrmMain* main)
{
    TfrmGroupAdmin* admin = GroupAdminWindow(main);
    admin->show();
    return admin;
}
