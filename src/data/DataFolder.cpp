#include "data/DataFolder.h"

#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"

#include <QDir>

QString PrepareDataFolder(const QString& programFolder, const QString& userFolder)
{
    const QString folder = ChooseDataFolder(programFolder, userFolder);
    // The program's own folder is used as it is: a database missing there is reported at start-up,
    // never replaced by an empty one.
    if (QDir(folder) == QDir(programFolder))
        return folder;
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("无法创建数据文件夹 %1").arg(folder));
    // Makes only what is missing; an existing database and password stay as they are.
    CreateDeliveredDatabase(folder);
    return folder;
}
