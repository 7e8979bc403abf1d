// Renders the main window, or a window or box over it, offscreen into a PNG, for the README and the
// user guide. It works the window as the tests do, finding its controls by name.
// Usage: velmora-screenshot [--group-admin | --sip-busy | --sip-refused | --practice-call] [--size WxH] <out.png>
//   --group-admin    the group window
//   --sip-busy       the right-hand panel after a SIP call that got a busy answer: the monitor says why
//   --sip-refused    the warning box of a SIP account the registrar refused at open
//   --practice-call  the main window during a call on the practice line, the debug memo shown: the
//                    monitor follows the line's prompts and waits

#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "groups/pGroupAdmin.h"
#include "platform/AppFolder.h"
#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"
#include "telephony/SipTexts.h"
#include "telephony/UboxU.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <utility>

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

enum class Picture { MainWindow, GroupAdmin, SipBusy, SipRefused, PracticeCall };

// Moves the simulated line's clock on by ms, letting the window take the box's events as they come.
void runLine(int ms)
{
    for (int step = 0; step < ms; step += 100) {
        SimulatedUbox::instance().advanceLineClock(100);
        for (int i = 0; i < 5; ++i) {
            QThread::msleep(1);
            QApplication::processEvents();
        }
    }
}

// A practice call as a user makes it: the box opened, the booking line called, the greeting answered
// and the passenger count sent when the line waits for it; the debug memo shown beside the monitor.
// The line's clock is moved by hand, so the picture is the same each time.
QWidget* showPracticeCall(TfrmMain* main)
{
    SimulatedUbox::instance().setManualClock(true);
    main->findChild<QPlainTextEdit*>(QStringLiteral("_Debug"))->setVisible(true);
    main->findChild<QToolButton*>(QStringLiteral("_Connect"))->click();
    runLine(500);
    main->CALLNUMBER_->click();
    runLine(7600 + 9000);
    main->DialKeys.at(0)->click();
    runLine(4000);
    main->findChild<QCheckBox*>(QStringLiteral("chkKeyPlaying"))->setChecked(true);
    main->findChild<QSpinBox*>(QStringLiteral("_CustomerCountTxt"))->setValue(2);
    main->findChild<QToolButton*>(QStringLiteral("_TB0"))->click();
    runLine(2500);
    return main;
}

// The line open and a call to the booking line answered busy: the window writes the line's reason
// to the monitor, as it does on the busy tone.
QWidget* showSipBusy(TfrmMain* main)
{
    // The simulated box stands in for a line on which nobody answers, not for the practice line.
    SimulatedUbox::instance().setPracticeLine(false);
    main->findChild<QToolButton*>(QStringLiteral("_Connect"))->click();
    main->MonitorMessage(SipCallFailure(QStringLiteral("486 Busy Here")));
    return main->findChild<QWidget*>(QStringLiteral("_PanelRight"));
}

// The warning the window shows when the registrar refuses the account, in the Qt box the program
// shows; it is grabbed without running its loop, so it is owned here.
std::unique_ptr<QMessageBox> sipRefusedBox(TfrmMain* main)
{
    const QString reason = SipRegistrationFailure(QStringLiteral("403 Forbidden"));
    auto box = QtDialogs::messageBox(main, QStringLiteral("提示"),
                                     WithReason(main->ConvertToMsgText(UBOX_ERR_DEVICE_NOT_FOUND), reason),
                                     MsgIcon::Warning, MsgButtons::Ok);
    box->show();
    return box;
}
}

int main(int argc, char* argv[])
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // The picture is made without a screen unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The boxes' buttons in Chinese, as the program has them.
    QtDialogs::installChineseQtTexts();
    QStringList args = QApplication::arguments().mid(1);
    Picture picture = Picture::MainWindow;
    const std::pair<QString, Picture> modes[] = {{QStringLiteral("--group-admin"), Picture::GroupAdmin},
                                                 {QStringLiteral("--sip-busy"), Picture::SipBusy},
                                                 {QStringLiteral("--sip-refused"), Picture::SipRefused},
                                                 {QStringLiteral("--practice-call"), Picture::PracticeCall}};
    int modeCount = 0;
    for (const auto& [flag, mode] : modes) {
        if (args.removeAll(flag) > 0) {
            picture = mode;
            ++modeCount;
        }
    }
    // The main window's size: a laptop's screen, or the room left on it by a task bar.
    QSize size(1366, 768);
    const qsizetype sizeAt = args.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 1 < args.size()) {
        const QStringList wh = args[sizeAt + 1].split(QLatin1Char('x'));
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        args.remove(sizeAt, 2);
    }
    if (args.size() != 1 || size.isEmpty() || modeCount > 1) {
        std::fprintf(stderr, "usage: velmora-screenshot [--group-admin | --sip-busy | --sip-refused | --practice-call] "
                             "[--size WxH] <out.png>\n");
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
    QWidget* shown = main;
    std::unique_ptr<QMessageBox> box;
    switch (picture) {
    case Picture::MainWindow: break;
    case Picture::GroupAdmin:
        shown = GroupAdminWindow(main);
        shown->show();
        break;
    case Picture::SipBusy: shown = showSipBusy(main); break;
    case Picture::PracticeCall: shown = showPracticeCall(main); break;
    case Picture::SipRefused:
        box = sipRefusedBox(main);
        shown = box.get();
        break;
    }
    QApplication::processEvents();
    // Without an alpha channel, as a screen shows it; a panel's grab would carry one.
    const bool saved = shown->grab().toImage().convertToFormat(QImage::Format_RGB32).save(args[0]);
    box.reset();
    // The line the busy and practice pictures opened closes, as the window's close would close it.
    ubox_close();
    ShutDown();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
