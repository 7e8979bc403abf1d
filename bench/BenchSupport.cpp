/*
 * Prepares the process to run the real program without a display, then readies a program folder
 * with scripted dialogs and a new database, reporting whether the database was made.
 */
#include "BenchSupport.h"

#include "data/DatabaseCreation.h"
#include "platform/AppFolder.h"
#include "platform/ScriptedDialogs.h"

#include <memory>

void PrepareHeadlessEnvironment()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool MakeProgramFolder(const QString& folder)
{
    SetApplicationFolderOverride(folder);
    InstallDialogs(std::make_unique<ScriptedDialogs>());
    return CreateDeliveredDatabase(folder) == CreationResult::Created;
}
