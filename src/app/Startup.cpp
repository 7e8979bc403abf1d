#include "app/Startup.h"

#include "app/pLoginShow.h"
#include "app/pPublic.h"
#include "data/pADOMain.h"

#include <memory>

namespace {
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
    started().splash = std::make_unique<TfrmLoginShow>();
    frmLoginShow = started().splash.get();
    started().dataModule = std::make_unique<TADOMain>();
    ADOMain = started().dataModule.get();
    if (!ADOMain->DataModuleCreate()) {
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
