#include "platform/LibraryLoader.h"

#include <QLibrary>

bool RegisterDll(const QString& path)
{
    QLibrary library(path);
    if (!library.load())
        return false;
    bool registered = false;
    using RegisterEntry = long (*)();
    if (auto entry = reinterpret_cast<RegisterEntry>(library.resolve("DllRegisterServer"))) {
        try {
            // A negative status is a failure, as the entry's convention has it.
            registered = entry() >= 0;
        } catch (...) {
            // a failing registration is not shown
        }
    }
    library.unload();
    return registered;
}
