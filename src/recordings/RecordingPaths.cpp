#include "recordings/RecordingPaths.h"

#include "platform/pPublic.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// The longest file or folder name the file systems we run on take, in bytes of UTF-8.
constexpr qsizetype MaxNameBytes = 255;
const QString RecordingSuffix = QStringLiteral(".wav");

bool mustEscape(char16_t u)
{
    // "%" is the escape itself, so that every name has a form of its own.
    return u < 32 || u == 0x7F || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<' ||
           u == '>' || u == '|' || u == '%';
}

QString escaped(char16_t u)
{
    return QStringLiteral("%%1").arg(unsigned(u), 2, 16, QLatin1Char('0')).toUpper();
}

// The name as units that a shortened form may not split: one escape, or one character (a surrogate
// pair stays whole).
QStringList escapedUnits(const QString& name)
{
    QStringList units;
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        for (qsizetype i = 0; i < name.size(); ++i)
            units << escaped('.');
        return units;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (mustEscape(u))
            units << escaped(u);
        else if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            units << name.mid(i++, 2);
        else
            units << QString(name[i]);
    }
    return units;
}
}

QString SafePathName(const QString& name, qsizetype maxBytes)
{
    // Most names need nothing: none of their characters is escaped and even at three bytes of UTF-8
    // per unit they fit. The list's recording marks ask for one per row.
    if (name.size() * 3 <= maxBytes && name != QLatin1String(".") && name != QLatin1String("..") &&
        std::none_of(name.begin(), name.end(), [](QChar c) { return mustEscape(c.unicode()); }))
        return name;
    const QStringList units = escapedUnits(name);
    const QString whole = units.join(QString());
    if (whole.toUtf8().size() <= maxBytes)
        return whole;
    // Too long for the file system: the longest beginning that fits, then "%~" (which no whole form
    // holds, since "%" is always followed by two digits there) and a digest of the whole name.
    const QString tail =
        QStringLiteral("%~") +
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    QString shortened;
    qsizetype bytes = tail.size();
    for (const QString& unit : units) {
        const qsizetype unitBytes = unit.toUtf8().size();
        if (bytes + unitBytes > maxBytes)
            break;
        shortened += unit;
        bytes += unitBytes;
    }
    return shortened + tail;
}

QString RecordingFolder()
{
    return AppPath + QStringLiteral("RecordSave/");
}

QString GroupRecordFolder(const QString& groupName)
{
    if (groupName.isEmpty())
        return RecordingFolder();
    return RecordingFolder() + SafePathName(groupName) + QLatin1Char('/');
}

QString TemporaryRecording(const QString& groupFolder)
{
    return groupFolder + QStringLiteral("RecordWav.~tmp");
}

namespace {
// The file name of an order number's recording without its ".wav".
QString RecordingStem(const QString& orderId)
{
    return SafePathName(orderId, MaxNameBytes - RecordingSuffix.size());
}
}

QString RecordingFileName(const QString& orderId)
{
    return RecordingStem(orderId) + RecordingSuffix;
}

QString RecordingFile(const QString& groupFolder, const QString& orderId)
{
    return groupFolder + RecordingFileName(orderId);
}

bool HasRecording(const QString& groupFolder, const QString& orderId)
{
    return !orderId.isEmpty() && QFileInfo(RecordingFile(groupFolder, orderId)).isFile();
}

RecordingMarks::RecordingMarks(const QString& groupFolder)
{
    // Only the names of recordings are kept, without their ".wav", so that a row's look-up makes no
    // new text for an ordinary order number.
    const QStringList files = QDir(groupFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& file : files)
        if (file.endsWith(RecordingSuffix))
            m_stems.insert(file.chopped(RecordingSuffix.size()));
}

QString RecordingMarks::mark(const QString& orderId) const
{
    if (!orderId.isEmpty() && !m_stems.isEmpty() && m_stems.contains(RecordingStem(orderId)))
        return QStringLiteral("有");
    return QStringLiteral("无");
}
