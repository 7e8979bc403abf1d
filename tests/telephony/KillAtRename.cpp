// Preloaded into a second process of the program: the process is killed (SIGKILL) at the moment it
// renames a temporary recording, just before the rename or just after it (VELMORA_KILL_AT_RENAME is
// "before" or "after"). Every other rename goes through untouched.
#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

namespace {
bool IsTemporaryRecording(const char* path)
{
    static const char tail[] = "RecordWav.~tmp";
    const std::size_t n = path ? std::strlen(path) : 0;
    return n >= sizeof tail - 1 && std::strcmp(path + n - (sizeof tail - 1), tail) == 0;
}

template <typename F, typename... Args>
int KillAround(const char* name, const char* from, Args... args)
{
    const auto real = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (!IsTemporaryRecording(from))
        return real(args...);
    const char* when = std::getenv("VELMORA_KILL_AT_RENAME");
    if (!when || std::strcmp(when, "after") != 0)
        raise(SIGKILL);
    const int result = real(args...);
    raise(SIGKILL);
    return result;
}
}

extern "C" {
int rename(const char* from, const char* to) noexcept
{
    return KillAround<int (*)(const char*, const char*)>("rename", from, from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    return KillAround<int (*)(int, const char*, int, const char*)>("renameat", from, fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    return KillAround<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2", from, fromDir, from,
                                                                                 toDir, to, flags);
}

int link(const char* from, const char* to) noexcept
{
    return KillAround<int (*)(const char*, const char*)>("link", from, from, to);
}
}
