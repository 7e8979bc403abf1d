#include "telephony/sip/SipFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char Prefix[] = "velmora-sip-";
const char OwnerFile[] = "owner";
// The stack cuts the paths of its recordings and sources at about a hundred characters.
constexpr qsizetype LongestTempFolder = 40;

QString ParentFolder()
{
    QString base = QDir::tempPath();
#if defined(Q_OS_UNIX)
    if (base.size() > LongestTempFolder)
        base = QStringLiteral("/tmp");
#endif
    return base;
}

QByteArray OwnerMark(qint64 pid)
{
    return QByteArray::number(pid) + ' ' + QByteArray::number(ProcessStartTime(pid)) + '\n';
}

// Whether path is a real folder (not a link) of this user's.
bool OwnFolder(const QString& path)
{
#if defined(Q_OS_UNIX)
    struct stat info
    {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Whether the process that the folder's mark names is still running (the same process, not a later
// one that got its number).
bool InUse(const QString& folder)
{
    QFile mark(QDir(folder).filePath(QString::fromLatin1(OwnerFile)));
    if (!mark.open(QIODevice::ReadOnly))
        return true;  // not ours to judge: a folder being made, or not made by this program
    const QList<QByteArray> fields = mark.readAll().trimmed().split(' ');
    bool pidOk = false;
    bool startOk = false;
    const qint64 pid = fields.value(0).toLongLong(&pidOk);
    const quint64 started = fields.value(1).toULongLong(&startOk);
    if (fields.size() != 2 || !pidOk || !startOk || pid <= 0)
        return true;
    const quint64 now = ProcessStartTime(pid);
    return now != 0 && now == started;
}

}

quint64 ProcessStartTime(qint64 pid)
{
#if defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold blanks; the fields count from after it.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 22 of the line, the start time, is the 20th after the name.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
#else
    Q_UNUSED(pid);
    return 0;
#endif
}

std::unique_ptr<QTemporaryDir> MakeSipFolder()
{
    // QTemporaryDir makes its folder readable by its owner only.
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(ParentFolder()).filePath(QString::fromLatin1(Prefix) + QStringLiteral("XXXXXX")));
    if (!folder->isValid())
        return nullptr;
    QFile mark(folder->filePath(QString::fromLatin1(OwnerFile)));
    const QByteArray text = OwnerMark(QCoreApplication::applicationPid());
    if (!mark.open(QIODevice::WriteOnly) || mark.write(text) != text.size())
        return nullptr;
    return folder;
}

int RemoveStaleSipFolders()
{
    const QDir parent(ParentFolder());
    int removed = 0;
    const QStringList names = parent.entryList({QString::fromLatin1(Prefix) + QLatin1Char('*')},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = parent.filePath(name);
        if (OwnFolder(path) && !InUse(path) && QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}
