// Stands in for a driver library: its registration entry leaves a mark in the file that the
// environment variable REGISTER_MARK names, so a test can see that it ran.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    if (const char* mark = std::getenv("REGISTER_MARK")) {
        if (std::FILE* f = std::fopen(mark, "w")) {
            std::fputs("registered", f);
            std::fclose(f);
        }
    }
    return 0;
}
