/*
 * Runs a helper program on Unix with posix_spawn. Its standard input and output share one end of a
 * socket pair, and its standard error goes to a pipe. A caller starts the child, exchanges data
 * with write and read, then ends it with stop or kill; both reap the child and close the two
 * descriptors. The error pipe is drained whenever poll reports data on it and once more at reap,
 * keeping only the last 4096 bytes. On other systems start fails and the other calls do nothing.
 */
#include "platform/ChildProcess.h"

#include <QFile>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;
#endif

namespace {
// Enough of the child's complaints to say why it failed; a child that floods its error output cannot
// fill our memory.
constexpr qsizetype MaxErrorBytes = 4096;
}

ChildProcess::~ChildProcess()
{
    // A child still running when the object goes is killed and waited for, so neither it nor its
    // descriptors outlive the object.
    kill();
}

#if defined(Q_OS_UNIX)

bool ChildProcess::start(const QString& program, const QStringList& arguments)
{
    // Any previous child is killed first, and the state of the last run is reset.
    kill();
    m_description.clear();
    m_errors.clear();
    m_closed = false;
    m_crashed = false;
    int channel[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // All four ends are close-on-exec, so the parent's ends are not inherited by the child;
    // otherwise the child would hold the socket open and never see end of input.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
        m_description = QString::fromLocal8Bit(std::strerror(errno));
        // Whichever ends were created are closed, and those still at -1 are skipped.
        for (const int fd : {channel[0], channel[1], errors[0], errors[1]})
            if (fd >= 0)
                ::close(fd);
        return false;
    }
    // The child's ends become its standard input, output and error; dup2 clears their close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    // argv points into the buffers of texts, so texts must stay alive until posix_spawn returns.
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence strerror(failed) below;
    // the child gets this program's environment.
    const int failed = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    ::close(errors[1]);
    // The child's ends are closed in the parent whether or not the spawn worked, so end of file
    // arrives once the child exits.
    if (failed != 0) {
        ::close(channel[0]);
        ::close(errors[0]);
        m_description = QString::fromLocal8Bit(std::strerror(failed));
        return false;
    }
    m_pid = pid;
    m_socket = channel[0];
    m_errorPipe = errors[0];
    // A non-blocking error pipe lets readErrors read until it is empty without blocking.
    fcntl(m_errorPipe, F_SETFL, fcntl(m_errorPipe, F_GETFL) | O_NONBLOCK);
    return true;
}

bool ChildProcess::write(const QByteArray& data)
{
    qsizetype done = 0;
    // A short send resumes at done, and EINTR retries; the loop ends early only when there is no
    // socket.
    while (m_socket >= 0 && done < data.size()) {
        // MSG_NOSIGNAL: a child that has gone makes this fail with EPIPE, not end the program.
        const ssize_t n = ::send(m_socket, data.constData() + done, std::size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return m_socket >= 0;
}

QByteArray ChildProcess::read(QDeadlineTimer deadline)
{
    while (m_socket >= 0 && !m_closed) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_errorPipe, POLLIN, 0}};
        const qint64 left = deadline.remainingTime();
        // An endless deadline reports a negative remaining time and polls with no timeout;
        // otherwise each poll waits at most 60 seconds and the loop checks again. The error pipe
        // is polled only while it is open.
        const int ready = ::poll(fds, m_errorPipe >= 0 ? 2 : 1, left < 0 ? -1 : int(qMin<qint64>(left, 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        // Standard error is drained first, so a full error pipe cannot block a child that we are
        // waiting on.
        if (fds[1].revents != 0)
            readErrors();
        if (fds[0].revents != 0) {
            char buffer[16384];
            // One recv returns whatever has arrived, up to 16384 bytes, so a message may come over
            // several reads.
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n > 0)
                return QByteArray(buffer, n);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file or an error marks the output closed, and every later read returns empty
            // at once.
            m_closed = true;
            break;
        }
        // The loop gives up only after a poll that timed out once the deadline has passed; a
        // wake-up for standard error alone loops back.
        if (ready == 0 && deadline.hasExpired())
            break;
    }
    return {};
}

void ChildProcess::readErrors()
{
    char buffer[4096];
    for (;;) {
        // When the pipe is empty, read fails with EAGAIN and the pipe stays open; end of file (0)
        // closes it.
        const ssize_t n = ::read(m_errorPipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0) {
                ::close(m_errorPipe);
                m_errorPipe = -1;
            }
            return;
        }
        m_errors.append(buffer, n);
        // Only the newest MaxErrorBytes are kept: with 5000 bytes held, the first 904 are dropped.
        if (m_errors.size() > MaxErrorBytes)
            m_errors.remove(0, m_errors.size() - MaxErrorBytes);
    }
}

bool ChildProcess::reap(bool wait)
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    pid_t ended = 0;
    do
        ended = ::waitpid(pid_t(m_pid), &status, wait ? 0 : WNOHANG);
    while (ended < 0 && errno == EINTR);
    if (ended == 0)
        return false;
    // A waitpid failure other than EINTR leaves the description unchanged, yet the child still
    // counts as collected.
    if (ended > 0 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        m_crashed = true;
        m_description = QStringLiteral("信号 %1: %2").arg(signal).arg(QString::fromLocal8Bit(strsignal(signal)));
    } else if (ended > 0) {
        m_description = QStringLiteral("退出码 %1").arg(WEXITSTATUS(status));
    }
    m_pid = 0;
    // What it wrote before it ended is still in the pipe.
    if (m_errorPipe >= 0)
        readErrors();
    closeFiles();
    return true;
}

void ChildProcess::stop(int graceMs)
{
    if (m_pid <= 0)
        return;
    // Without input the child ends by itself; one that does not is killed.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_WR);
    const QDeadlineTimer grace(graceMs);
    // reap is polled every 5 ms until the child ends or the grace period runs out.
    while (!reap(false)) {
        if (grace.hasExpired()) {
            kill();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::kill()
{
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        reap(true);
    }
    // The descriptors are closed even when no child is running.
    closeFiles();
}

void ChildProcess::closeFiles()
{
    for (int* fd : {&m_socket, &m_errorPipe}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

#else

// Other systems have no helper programs yet: nothing starts.
bool ChildProcess::start(const QString&, const QStringList&)
{
    m_description = QStringLiteral("本系统上不能启动辅助程序");
    return false;
}
bool ChildProcess::write(const QByteArray&)
{
    return false;
}
QByteArray ChildProcess::read(QDeadlineTimer)
{
    return {};
}
void ChildProcess::readErrors() {}
bool ChildProcess::reap(bool)
{
    return true;
}
void ChildProcess::stop(int) {}
void ChildProcess::kill() {}
void ChildProcess::closeFiles() {}

#endif
