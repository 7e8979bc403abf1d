#include "recordings/RecordingPaths.h"

#include "app/pPublic.h"

QString SafePathName(const QString& name)
{
    if (name == QLatin1String("."))
        return QStringLiteral("_");
    if (name == QLatin1String(".."))
        return QStringLiteral("__");
    QString safe = name;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<' ||
            u == '>' || u == '|')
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
