#pragma once

#include <QByteArray>
#include <QString>

// A whole file as bytes, or as UTF-8 text. A file that cannot be read gives "(unreadable <path>)", so
// that a comparison with what it should hold fails and names it.
QByteArray FileContents(const QString& path);
QString FileText(const QString& path);
