#include "data/pADOMain.h"

#include "app/pPublic.h"
#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/LibraryLoader.h"
#include "platform/Settings.h"

TADOMain* ADOMain = nullptr;

Connection& AppConnection()
{
    if (!ADOMain)
        throw DatabaseError(QStringLiteral("数据库尚未连接"));
    return ADOMain->ADOConn;
}

bool TADOMain::DataModuleCreate()
{
    try {
        AppPath = ApplicationFolder();
        const QString database = DatabaseFilePath(AppPath);
        const QString password = Settings::DatabasePassword();
        if (password.isEmpty())
            throw AppError(QStringLiteral("缺少数据库密码: 设置文件 %1 中没有 %2 项.")
                               .arg(Settings::FilePath(), QString::fromLatin1(Settings::DatabasePasswordKey)));
        ADOConn.open(database, password);
        return true;
    } catch (const std::exception& e) {
        ReportOpenError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TADOMain::ReportOpenError(const QString& E)
{
    if (E.contains(QStringLiteral("OLE DB")) || E.contains(QStringLiteral("provider"))) {
        const QString question =
            QStringLiteral("无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\n") + E;
        if (AskYesNo(nullptr, QStringLiteral("提示"), question, MsgIcon::Warning)) {
            RegisterDll(AppPath + DriverLibraryName());
            ShowMessage(nullptr, QStringLiteral("提示"),
                        QStringLiteral("成功安装 SQL CE 驱动,请重新运行") + AppTitle + QStringLiteral("."),
                        MsgIcon::Information);
        }
    } else {
        ShowMessage(nullptr, QStringLiteral("错误"), E, MsgIcon::Error);
    }
}
