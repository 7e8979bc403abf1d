#include "platform/PrivateFiles.h"

#include <QFile>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
#ifdef Q_OS_UNIX
// The umask the program was started with, once it has set its own.
std::optional<mode_t>& StartingUmask()
{
    static std::optional<mode_t> mask;
    return mask;
}
#endif
}

void KeepNewFilesPrivate()
{
#ifdef Q_OS_UNIX
    const mode_t before = umask(S_IRWXG | S_IRWXO);
    if (!StartingUmask())
        StartingUmask() = before;
#endif
}

bool WithStartingUmask(const std::function<bool()>& start)
{
#ifdef Q_OS_UNIX
    if (StartingUmask()) {
        // The child takes the umask of the moment it is made, which is within start.
        const mode_t own = umask(*StartingUmask());
        const bool started = start();
        umask(own);
        return started;
    }
#endif
    return start();
}

bool MakePrivate(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = file.permissions();
    return (now & others) == QFileDevice::Permissions() || file.setPermissions(now & ~others);
}
