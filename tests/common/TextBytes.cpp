/*
 * Converts text to bytes through QStringEncoder; Gb18030 only fixes the encoding name.
 */
#include "common/TextBytes.h"

#include <QStringEncoder>

QByteArray Encoded(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

QByteArray Gb18030(const QString& text)
{
    return Encoded(text, "GB18030");
}
