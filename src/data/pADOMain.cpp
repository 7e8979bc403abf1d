/*
 * Keeps the program's one data module and opens its connection at start-up, refusing to start
 * without a database password; AppConnection hands that connection to every query.
 */
#include "data/pADOMain.h"

#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "platform/Settings.h"

TADOMain* ADOMain = nullptr;

Connection& AppConnection()
{
    if (!ADOMain)
        throw DatabaseError(QStringLiteral("数据库尚未连接"));
    return ADOMain->ADOConn;
}

void TADOMain::DataModuleCreate()
{
    const QString database = DatabaseFilePath(ApplicationFolder());
    const QString password = Settings::DatabasePassword();
    // With no password the open is never tried, and the error names the settings file and its key.
    if (password.isEmpty())
        throw AppError(QStringLiteral("缺少数据库密码: 设置文件 %1 中没有 %2 项.")
                           .arg(Settings::FilePath(), QString::fromLatin1(Settings::DatabasePasswordKey)));
    ADOConn.open(database, password);
}
