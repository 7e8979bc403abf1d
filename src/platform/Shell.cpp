/*
 * Keeps one process-wide Shell in a function-local static unique_ptr. The first AppShell call with
 * nothing installed creates the desktop shell. InstallShell destroys the previous shell, so a
 * reference taken from AppShell must not be kept across an install. RecordingShell writes one text
 * line per request instead of acting.
 */
#include "platform/Shell.h"

#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>

namespace {
class DesktopShell : public Shell
{
public:
    // The desktop's programs keep their user's umask, not the program's private one.
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return WithStartingUmask([&] { return QProcess::startDetached(program, arguments); });
    }
    bool openUrl(const QUrl& url) override
    {
        return WithStartingUmask([&] { return QDesktopServices::openUrl(url); });
    }
    void quit() override { QCoreApplication::quit(); }
};

std::unique_ptr<Shell>& installed()
{
    static std::unique_ptr<Shell> shell;
    return shell;
}
}

Shell& AppShell()
{
    if (!installed())
        installed() = std::make_unique<DesktopShell>();
    return *installed();
}

void InstallShell(std::unique_ptr<Shell> shell)
{
    installed() = std::move(shell);
}

bool RecordingShell::startDetached(const QString& program, const QStringList& arguments)
{
    m_requests << (QStringList{QStringLiteral("start"), program} + arguments).join(QLatin1Char(' '));
    return true;
}

bool RecordingShell::openUrl(const QUrl& url)
{
    m_requests << QStringLiteral("open ") + url.toString();
    return m_opens;
}

void RecordingShell::quit()
{
    m_requests << QStringLiteral("quit");
}
