#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

// A helper program run as a child and spoken to over its standard input and output, which are one
// local socket; what it writes to its standard error is kept, since it often says why it failed.
//
// Usable from any thread, also one that Qt does not run and while a lock is held: it uses no event
// loop and starts the child with posix_spawn, which is safe in a program that runs threads. A write to
// a child that has gone fails instead of raising SIGPIPE. Not thread-safe: one owner at a time.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program could not be started; description() then says why.
    bool start(const QString& program, const QStringList& arguments);
    bool isRunning() const { return m_pid > 0; }

    // Writes all of data; false when the child does not take it (it has gone).
    bool write(const QByteArray& data);
    // What the child wrote since, waiting until something comes or the deadline passes. Empty when
    // nothing came: the deadline passed, or the child closed its output (closed() then).
    QByteArray read(QDeadlineTimer deadline);
    bool closed() const { return m_closed; }

    // Closes the child's input, gives it graceMs to end by itself, then kills it; waits for it.
    void stop(int graceMs);
    // Kills the child at once and waits for it.
    void kill();

    // How the child ended (its exit code or the signal that ended it), or why it did not start; empty
    // while it runs.
    QString description() const { return m_description; }
    bool crashed() const { return m_crashed; }
    // The end of what the child wrote to its standard error (the last few kilobytes).
    QByteArray errorOutput() const { return m_errors; }

private:
    void readErrors();
    // Collects the child's end; with a wait, blocks until it has ended.
    bool reap(bool wait);
    void closeFiles();

    long m_pid = 0;
    int m_socket = -1;  // our end of the child's standard input and output
    int m_errorPipe = -1;
    bool m_closed = false;
    bool m_crashed = false;
    QString m_description;
    QByteArray m_errors;
};
