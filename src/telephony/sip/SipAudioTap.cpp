#include "telephony/sip/SipAudioTap.h"

#include <QFile>
#include <QSocketNotifier>

#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the module writes it (CallAudio.c): this head, then the samples.
struct FrameHead
{
    std::uint32_t magic;
    std::uint16_t direction;
    std::uint16_t samples;
    std::uint32_t stream;
    std::uint32_t dropped;
    std::uint64_t timeNs;
};
static_assert(sizeof(FrameHead) == 24);

constexpr std::uint32_t FrameMagic = 0x564c4d41;

}

SipAudioTap::SipAudioTap(QObject* parent) : QObject(parent) {}

SipAudioTap::~SipAudioTap()
{
    close();
}

std::int64_t SipAudioTap::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool SipAudioTap::open(const QString& path)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        return false;
    // Without waiting for the writer, which comes when the stack starts.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { read(true); });
    return true;
}

void SipAudioTap::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

void SipAudioTap::drain()
{
    read(false);
}

void SipAudioTap::read(bool woken)
{
    if (m_fd < 0)
        return;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        // Woken with nothing to read: the stack has closed its end, and the pipe would stay readable,
        // empty, for ever. (Before the stack opens it, a read finds nothing too, but nothing wakes.)
        if (got == 0 && woken && m_notifier)
            m_notifier->setEnabled(false);
        if (got <= 0)
            break;
        m_buffer.insert(m_buffer.end(), chunk, chunk + got);
    }
    std::size_t at = 0;
    while (m_buffer.size() - at >= sizeof(FrameHead)) {
        FrameHead head{};
        std::memcpy(&head, m_buffer.data() + at, sizeof head);
        if (head.magic != FrameMagic || head.direction > 1) {
            // Not our frames: nothing after this can be trusted.
            m_buffer.clear();
            return;
        }
        const std::size_t bytes = std::size_t(head.samples) * sizeof(std::int16_t);
        if (m_buffer.size() - at < sizeof head + bytes)
            break;
        std::vector<std::int16_t> samples(head.samples);
        std::memcpy(samples.data(), m_buffer.data() + at + sizeof head, bytes);
        at += sizeof head + bytes;
        emit frame(Direction(head.direction), std::int64_t(head.timeNs), samples, head.stream, head.dropped);
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(at));
}
