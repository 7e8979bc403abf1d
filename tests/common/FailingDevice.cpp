/*
 * Implements a disk that fills. open opens the backing file when a path was given and then the
 * device itself, and size, seek and reads go to that file or to the bytes held in memory.
 * writeData clamps each write to the room left beyond the current position, so a default device,
 * having no room, fails every read and write.
 */
#include "common/FailingDevice.h"

FailingDevice::FailingDevice() = default;

FailingDevice::FailingDevice(qint64 room, const QString& path) : m_room(room), m_file(path) {}

std::unique_ptr<QIODevice> FailingDevice::openDisk(qint64 room, const QString& path)
{
    auto device = std::make_unique<FailingDevice>(room, path);
    if (!device->open(ReadWrite | Truncate))
        return nullptr;
    return device;
}

bool FailingDevice::open(OpenMode mode)
{
    // Both are opened Unbuffered so that each write reaches the file at once and any failure is
    // reported by that same call.
    if (!m_file.fileName().isEmpty() && !m_file.open(mode | Unbuffered))
        return false;
    return QIODevice::open(mode | Unbuffered);
}

void FailingDevice::close()
{
    QIODevice::close();
    m_file.close();
}

qint64 FailingDevice::size() const
{
    return m_file.isOpen() ? m_file.size() : m_memory.size();
}

bool FailingDevice::seek(qint64 pos)
{
    if (m_file.isOpen() && !m_file.seek(pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 FailingDevice::readData(char* data, qint64 maxSize)
{
    // No room means a dead device, so reads fail just as writes do.
    if (m_room <= 0)
        return -1;
    if (m_file.isOpen())
        return m_file.read(data, maxSize);
    const qint64 n = qBound<qint64>(0, m_memory.size() - pos(), maxSize);
    memcpy(data, m_memory.constData() + pos(), size_t(n));
    return n;
}

qint64 FailingDevice::writeData(const char* data, qint64 size)
{
    // Example: with room 10 at position 8, a 5-byte write stores 2 bytes, sets the error and
    // returns 2. At position 10 it stores nothing and returns -1.
    const qint64 fits = qBound<qint64>(0, m_room - pos(), size);
    if (fits > 0) {
        if (m_file.isOpen()) {
            if (m_file.write(data, fits) != fits)
                return -1;
        } else {
            if (m_memory.size() < pos() + fits)
                m_memory.resize(pos() + fits);
            memcpy(m_memory.data() + pos(), data, size_t(fits));
        }
    }
    if (fits == size)
        return size;
    setErrorString(QStringLiteral("No space left on device"));
    return fits > 0 ? fits : -1;
}
