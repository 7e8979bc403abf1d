/*
 * Frames byte strings as netstrings (decimal length, colon, bytes, comma) and reads such a stream
 * back one message at a time; once a frame is malformed the reader stays failed.
 */
#include "telephony/Netstring.h"

namespace {
// No message of the stack comes near this; a longer length means the stream is not netstrings.
constexpr qsizetype MaxMessageBytes = 1 << 20;
}

QByteArray NetstringEncode(const QByteArray& payload)
{
    return QByteArray::number(payload.size()) + ':' + payload + ',';
}

bool NetstringReader::next(QByteArray& message)
{
    if (m_failed)
        return false;
    const qsizetype colon = m_buffer.indexOf(':');
    if (colon < 0) {
        // More than ten bytes with no colon are taken as a stream that is not netstrings, not as a
        // length still arriving.
        m_failed = m_buffer.size() > 10;
        return false;
    }
    bool ok = false;
    const qsizetype length = m_buffer.left(colon).toLongLong(&ok);
    if (!ok || length < 0 || length > MaxMessageBytes || colon == 0) {
        m_failed = true;
        return false;
    }
    // "5:hello," needs 1 + 1 + 5 + 1 = 8 bytes; with fewer the message waits for more input.
    if (m_buffer.size() < colon + 1 + length + 1)
        return false;
    if (m_buffer.at(colon + 1 + length) != ',') {
        m_failed = true;
        return false;
    }
    message = m_buffer.mid(colon + 1, length);
    m_buffer.remove(0, colon + 1 + length + 1);
    return true;
}
