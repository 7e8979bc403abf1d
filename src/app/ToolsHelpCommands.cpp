// The tools and help menus. Outside programs are started only from the program's folder or by plain
// name on the system path, through the installed shell, so that tests see what would be started.
#include "app/ToolsHelp.h"
#include "app/pAbout.h"
#include "app/pMain.h"
#include "data/pADOMain.h"
#include "platform/AppFolder.h"
#include "platform/LibraryLoader.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/pPublic.h"

#include <QFileInfo>

namespace {
const QString Caption = QStringLiteral("提示");

// Hands the url to the desktop; a page that is not there, or a desktop with nothing to open it, is
// told with where it is.
void OpenOrTell(QWidget* owner, const QUrl& url)
{
    const bool missing = url.isLocalFile() && !QFileInfo::exists(url.toLocalFile());
    if (!missing && AppShell().openUrl(url))
        return;
    ShowMessage(owner, Caption, CannotOpenText(url, missing), MsgIcon::Warning);
}
}

void TfrmMain::C1Click(QObject*)
{
    const QString calculator = FindCalculator();
    if (calculator.isEmpty()) {
        ShowMessage(this, Caption, NoCalculatorText(), MsgIcon::Warning);
        return;
    }
    AppShell().startDetached(calculator, {});
}

void TfrmMain::SQLCE1Click(QObject*)
{
    if (!AskYesNo(this, Caption, QStringLiteral("是否要安装 SQL CE 驱动?")))
        return;
    // Success is claimed only for a driver that was registered; here there is usually none, and the
    // database engine built into the program needs none.
    if (!RegisterDll(ProgramFolder() + TADOMain::DriverLibraryName())) {
        ShowMessage(this, Caption, NoDriverNeededText(), MsgIcon::Information);
        return;
    }
    ShowMessage(this, Caption, QStringLiteral("成功安装 SQL CE 驱动,请重新运行") + AppTitle + QStringLiteral("."),
                MsgIcon::Information);
}

void TfrmMain::N8Click(QObject*)
{
    if (!AskYesNo(this, Caption, QStringLiteral("是否要安装语音盒动态库?")))
        return;
    if (!VoiceBoxLibraryNeeded()) {
        ShowMessage(this, Caption, NoVoiceBoxLibraryNeededText(), MsgIcon::Information);
        return;
    }
    // A missing installer is not reported.
    AppShell().startDetached(VoiceBoxInstallerFile(ProgramFolder()), {});
}

void TfrmMain::N4Click(QObject*)
{
    OpenOrTell(this, GuidePage(ProgramFolder(), QStringLiteral("index.html")));
}

void TfrmMain::K1Click(QObject*)
{
    OpenOrTell(this, HomePageUrl(ContactValue(ContactKeys::HomePage), ProgramFolder()));
}

void TfrmMain::N5Click(QObject*)
{
    const QString address = ContactValue(ContactKeys::FeedbackMail);
    if (address.isEmpty()) {
        ShowMessage(this, Caption, NoFeedbackAddressText(Settings::FilePath()), MsgIcon::Warning);
        return;
    }
    OpenOrTell(this, FeedbackUrl(address));
}

void TfrmMain::U1Click(QObject*)
{
    if (!AskYesNo(this, QStringLiteral("在线升级"), QStringLiteral("是否要执行在线升级?")))
        return;
    // Without the updater the program would end for nothing: it says so and keeps running.
    const QString updater = UpdaterFile(ProgramFolder());
    if (!QFileInfo(updater).isFile()) {
        ShowMessage(this, Caption, NoUpdaterText(), MsgIcon::Warning);
        return;
    }
    // The program ends as soon as this handler returns; the updater may then replace its files.
    AppShell().quit();
    AppShell().startDetached(updater, {});
}

void TfrmMain::A1Click(QObject*)
{
    if (!frmAbout)
        frmAbout = new TfrmAbout(this);
    frmAbout->exec();
}
