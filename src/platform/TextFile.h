#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Errors.h"

class QIODevice;

// The text of a file that a user hands the program (an import file). A file that starts with the
// UTF-8 byte-order mark, or that is valid UTF-8 holding non-ASCII bytes, is UTF-8; any other file is
// GB18030, the Chinese code page that includes GBK and GB2312. Bytes that decode in neither throw a
// TextDecodeError naming the first line that holds them, before anything is done with the text.

class TextDecodeError : public FileError
{
public:
    TextDecodeError(int line, const QString& text) : FileError(text), m_line(line) {}
    // The first line (from 1) holding bytes that do not decode.
    int line() const { return m_line; }

private:
    int m_line;
};

QString DecodeUserText(const QByteArray& bytes);

// A text file's lines: breaks are CR LF, LF or CR, and a final break adds no empty line.
QStringList SplitLines(const QString& text);

// Reads the whole device and decodes it as above; a device that cannot be read throws FileError.
QString ReadUserText(QIODevice& device);

// Opens the file at path and returns its lines (SplitLines); throws FileError or TextDecodeError.
QStringList ReadUserTextLines(const QString& path);
