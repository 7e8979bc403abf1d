/*
 * Both readers go through one QFile opened read-only. The text form decodes those bytes as UTF-8,
 * so the unreadable marker reaches it too.
 */
#include "common/FileContents.h"

#include <QFile>

QByteArray FileContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable " + QFile::encodeName(path) + ')';
    return file.readAll();
}

QString FileText(const QString& path)
{
    return QString::fromUtf8(FileContents(path));
}
