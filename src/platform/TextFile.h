#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Errors.h"

class QIODevice;

// The text of a file that a user hands the program (an import file). A file that starts with the
// UTF-8 byte-order mark, or that is valid UTF-8 holding non-ASCII bytes, is UTF-8; so is a file that
// reads as UTF-8 but for a few damaged bytes, and that one is refused. Any other file is GB18030, the
// Chinese code page that includes GBK and GB2312. Bytes that do not decode throw a TextDecodeError
// naming the first line that holds them, before anything is done with the text.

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

// The largest file an import reads: its lines take several times its size in memory while they run,
// and 32 MB hold some 800,000 passengers.
constexpr qint64 UserTextLimit = qint64(32) << 20;

// Reads the whole device and decodes it as above; a device that cannot be read throws FileError, and
// so does one larger than maxBytes, before it is read where its size is known.
QString ReadUserText(QIODevice& device, qint64 maxBytes = UserTextLimit);

// Opens the file at path and returns its lines (SplitLines); throws FileError or TextDecodeError.
QStringList ReadUserTextLines(const QString& path, qint64 maxBytes = UserTextLimit);
