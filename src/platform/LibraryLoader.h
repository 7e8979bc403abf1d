#pragma once

#include <QString>

// Loads the library at path, calls its self-registration entry "DllRegisterServer" and releases it.
// Every failure on the way (no file, not a library, no entry) is swallowed: nothing is shown. True only
// when the entry ran and reported success.
bool RegisterDll(const QString& path);
