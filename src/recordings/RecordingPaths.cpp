#include "recordings/RecordingPaths.h"

#include "app/pPublic.h"

#include <QDir>
#include <QFileInfo>

QString SafePathName(const QString& name)
{
    if (name == QLatin1String("."))
        return QStringLiteral("_");
    if (name == QLatin1String(".."))
        return QStringLiteral("__");
    QString safe = name;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<' || u == '>' ||
            u == '|')
            c = QLatin1Char('_');
    }
    return safe;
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

QString RecordingFile(const QString& groupFolder, const QString& orderId)
{
    return groupFolder + SafePathName(orderId) + QStringLiteral(".wav");
}

bool HasRecording(const QString& groupFolder, const QString& orderId)
{
    return !orderId.isEmpty() && QFileInfo(RecordingFile(groupFolder, orderId)).isFile();
}

RecordingMarks::RecordingMarks(const QString& groupFolder)
{
    const QStringList files = QDir(groupFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    m_files = QSet<QString>(files.begin(), files.end());
}

QString RecordingMarks::mark(const QString& orderId) const
{
    if (!orderId.isEmpty() && m_files.contains(SafePathName(orderId) + QStringLiteral(".wav")))
        return QStringLiteral("有");
    return QStringLiteral("无");
}
