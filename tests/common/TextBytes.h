#pragma once

#include <QByteArray>
#include <QString>

// Text as the bytes of a file in the given encoding (a name QStringEncoder knows).
QByteArray Encoded(const QString& text, const char* encoding);

// Text in GB18030, as files from Chinese Windows systems hold it.
QByteArray Gb18030(const QString& text);
