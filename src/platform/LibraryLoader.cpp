#include "platform/LibraryLoader.h"

#include <QLibrary>

void RegisterDll(const QString& path)
{
    QLibrary library(path);
    if (!library.load())
        return;
    using RegisterEntry = long (*)();
    if (auto entry = reinterpret_cast<RegisterEntry>(library.resolve("DllRegisterServer"))) {
        try {
            entry();  // the status it returns is not read
        } catch (...) {
            // a failing registration is not reported
        }
    }
    library.unload();
}
