#include "telephony/LoopbackListener.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <unistd.h>

// The inode of the socket listening on 127.0.0.1:port, from the kernel's table of TCP sockets.
static QByteArray LoopbackListenerInode(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray portText = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // The address is printed as the kernel holds it: 127.0.0.1 reads backwards on little-endian machines.
    const QByteArray local[] = {"0100007F:" + portText, "7F000001:" + portText};
    constexpr int LocalAddress = 1, State = 3, Inode = 9;
    const QByteArray Listening = "0A";
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > Inode && fields.at(State) == Listening &&
            (fields.at(LocalAddress) == local[0] || fields.at(LocalAddress) == local[1]))
            return fields.at(Inode);
    }
    return {};
}

bool ListensOn(qint64 pid, quint16 port)
{
    const QByteArray inode = LoopbackListenerInode(port);
    if (inode.isEmpty() || pid <= 0)
        return false;
    const QByteArray socket = "socket:[" + inode + "]";
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(descriptors.filePath(name));
        const ssize_t length = readlink(path.constData(), target, sizeof target - 1);
        if (length > 0 && QByteArray(target, length) == socket)
            return true;
    }
    return false;
}
#else
bool ListensOn(qint64, quint16)
{
    return true;  // no process table to ask: the loopback port is trusted as it is
}
#endif
