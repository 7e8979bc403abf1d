#pragma once

#include <QFile>
#include <QIODevice>

#include <memory>

// A device whose writes fail, as a full disk or a lost drive does: by default every read and write
// fails. Given room, it is a disk that fills: bytes go to the file at path (or to memory without one)
// until the device would grow past room bytes; a write past that stores what fits and fails, while
// bytes within the room can still be rewritten, as a full disk lets a file's blocks be.
class FailingDevice : public QIODevice
{
public:
    FailingDevice();
    explicit FailingDevice(qint64 room, const QString& path = QString());
    // A disk with room bytes, its file at path opened for reading and writing; null when it cannot be.
    static std::unique_ptr<QIODevice> openDisk(qint64 room, const QString& path);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 m_room = 0;
    QFile m_file;
    QByteArray m_memory;
};
