#include "app/Startup.h"

#include "app/pPublic.h"
#include "data/pADOMain.h"

#include <memory>

namespace {
std::unique_ptr<TADOMain>& dataModule()
{
    static std::unique_ptr<TADOMain> module;
    return module;
}
}

bool StartUp()
{
    AppTitle = QStringLiteral("Velmora");
    dataModule() = std::make_unique<TADOMain>();
    ADOMain = dataModule().get();
    if (!ADOMain->DataModuleCreate()) {
        ShutDown();
        return false;
    }
    return true;
}

void ShutDown()
{
    ADOMain = nullptr;
    dataModule().reset();
}
