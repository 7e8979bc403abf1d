#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

// How the program hands work to the desktop: starting another program, opening a document, web page or
// mail address with the desktop's own handler, and asking the application to end. The program uses the
// desktop's own; tests install a RecordingShell, so that nothing is really started.
class Shell
{
public:
    virtual ~Shell() = default;

    // Starts program, a full path or a plain name found on the system path, with arguments: detached,
    // never waited for, never through a command interpreter. False when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Hands url to the desktop's handler of its kind (browser, mail program, viewer).
    virtual bool openUrl(const QUrl& url) = 0;
    // Asks the application to end once the running handler returns.
    virtual void quit() = 0;
};

// The installed shell; the desktop's own until another is installed. Installing replaces (and destroys)
// the previous one; null goes back to the desktop's own.
Shell& AppShell();
void InstallShell(std::unique_ptr<Shell> shell);

// A shell that starts and opens nothing: it records each request, in order, as one line:
// "start <program> <arguments…>", "open <url>" or "quit".
class RecordingShell : public Shell
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
    void quit() override;

    const QStringList& requests() const { return m_requests; }
    // What openUrl answers from now on, as a desktop without a handler for the kind answers false.
    void setOpens(bool opens) { m_opens = opens; }

private:
    QStringList m_requests;
    bool m_opens = true;
};
