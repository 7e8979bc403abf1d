#include "app/Startup.h"

#include "app/pLoginShow.h"
#include "areacodes/AreaCodeFill.h"
#include "data/DataFolder.h"
#include "data/DatabaseCreation.h"
#include "data/pADOMain.h"
#include "platform/AppFolder.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/LibraryLoader.h"
#include "platform/Memory.h"
#include "platform/PrivateFiles.h"
#include "platform/QtDialogs.h"
#include "platform/pPublic.h"
#include "recordings/RecordingPaths.h"
#include "telephony/simulated/PracticeLine.h"

#include <QDirIterator>
#include <QFileInfo>

#include <memory>

namespace {
// The data folder and what in it holds the user's passengers, private as an older version may not
// have left them: the database with its journal files, and every folder of recordings and
// transcripts (a file in a private folder is out of others' reach, whatever its own mode).
void KeepDataPrivate(const QString& dataFolder)
{
    MakePrivate(dataFolder);
    const QString database = DatabaseFilePath(dataFolder);
    for (const QString& file :
         QStringList{database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")})
        MakePrivate(file);
    MakePrivate(QFileInfo(database).absolutePath());
    for (const QString& folder : {RecordingFolder(), PracticeLine::TranscriptFolder()}) {
        MakePrivate(folder);
        QDirIterator inside(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (inside.hasNext())
            MakePrivate(inside.next());
    }
}

struct Started
{
    std::unique_ptr<TfrmLoginShow> splash;
    std::unique_ptr<TADOMain> dataModule;
};

Started& started()
{
    static Started s;
    return s;
}
}

bool StartUp()
{
    AppTitle = QStringLiteral("Velmora");
    KeepFreedMemoryForReuse();
    KeepNewFilesPrivate();
    if (!InstalledDialogs())
        InstallDialogs(std::make_unique<QtDialogs>());
    started().splash = std::make_unique<TfrmLoginShow>();
    frmLoginShow = started().splash.get();
    started().dataModule = std::make_unique<TADOMain>();
    ADOMain = started().dataModule.get();
    try {
        // An installed program keeps its data in the user's own folder, made at its first start.
        if (!ApplicationFolderOverridden())
            SetDataFolder(PrepareDataFolder(ProgramFolder(), UserDataFolder()));
        // The application folder is fixed as the data module is made.
        AppPath = ApplicationFolder();
        ADOMain->DataModuleCreate();
        KeepDataPrivate(AppPath);
        // Every user needs the same public area codes: a new database starts with them.
        FillAreaCodesOnce(ADOMain->ADOConn);
    } catch (const std::exception& e) {
        // Only the engine's own words can tell of a missing driver; our texts carry paths, which may
        // hold any word at all.
        const auto* database = dynamic_cast<const DatabaseError*>(&e);
        ReportOpenError(QString::fromUtf8(e.what()), database && database->code() != 0);
        ShutDown();
        return false;
    }
    return true;
}

void ShutDown()
{
    // The windows go first: their queries use the data module's connection.
    started().splash.reset();
    ADOMain = nullptr;
    started().dataModule.reset();
}

void ReportOpenError(const QString& E, bool engineText)
{
    if (engineText && (E.contains(QStringLiteral("OLE DB")) || E.contains(QStringLiteral("provider")))) {
        const QString question = QStringLiteral("无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\n") + E;
        if (AskYesNo(nullptr, QStringLiteral("提示"), question, MsgIcon::Warning)) {
            RegisterDll(AppPath + TADOMain::DriverLibraryName());
            ShowMessage(nullptr, QStringLiteral("提示"),
                        QStringLiteral("成功安装 SQL CE 驱动,请重新运行") + AppTitle + QStringLiteral("."),
                        MsgIcon::Information);
        }
    } else {
        ShowMessage(nullptr, QStringLiteral("错误"), E, MsgIcon::Error);
    }
}
