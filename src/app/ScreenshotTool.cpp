// Renders the main window, or the group window over it, offscreen into a PNG, for the README and the
// user guide.
// Usage: velmora-screenshot [--group-admin] [--size WxH] <out.png>

#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "groups/pGroupAdmin.h"
#include "platform/AppFolder.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// A small trip with a few passengers, so the picture shows a list as the user sees it.
void addSampleData()
{
    SqlQuery q(AppConnection());
    const QStringList statements{
        QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                       "Select '春节返乡 北京-长沙','G81','0128','3','17'"),
        QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup,Status,OrderID,Remark) "
                       "Select '1','张伟','110105198001011234',1,2,'E731024518','靠窗'"),
        QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup,Status,OrderID,Remark) "
                       "Select '2','王芳','11010519820202432X',1,1,'',''"),
        QStringLiteral(
            "insert into _Customer(Seq,CustomerName,CardID,uGroup) Select '3','李娜','430102199003035678',1"),
        QStringLiteral(
            "insert into _Customer(Seq,CustomerName,CardID,uGroup) Select '4','刘洋','430103199104046789',1"),
    };
    for (const QString& sql : statements) {
        q.clear();
        q.add(sql);
        q.execute();
    }
}
}

int main(int argc, char* argv[])
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // The picture is made without a screen unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool groupAdmin = args.removeAll(QStringLiteral("--group-admin")) > 0;
    // The main window's size: a laptop's screen, or the room left on it by a task bar.
    QSize size(1366, 768);
    const qsizetype sizeAt = args.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 1 < args.size()) {
        const QStringList wh = args[sizeAt + 1].split(QLatin1Char('x'));
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        args.remove(sizeAt, 2);
    }
    if (args.size() != 1 || size.isEmpty()) {
        std::fprintf(stderr, "usage: velmora-screenshot [--group-admin] [--size WxH] <out.png>\n");
        return 2;
    }
    QTemporaryDir folder;
    SetApplicationFolderOverride(folder.path());
    InstallDialogs(std::make_unique<ScriptedDialogs>());
    if (CreateDeliveredDatabase(folder.path()) != CreationResult::Created || !StartUp())
        return 1;
    addSampleData();
    frmLoginShow->TimerTimer_();
    TfrmMain* main = frmLoginShow->mainWindow();
    if (!main)
        return 1;
    main->showNormal();
    main->resize(size);
    QApplication::processEvents();
    QWidget* window = main;
    if (groupAdmin) {
        window = GroupAdminWindow(main);
        window->show();
        QApplication::processEvents();
    }
    if (!window->grab().save(args[0])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    ShutDown();
    return 0;
}
