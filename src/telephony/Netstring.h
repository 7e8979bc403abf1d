#pragma once

#include <QByteArray>
#include <QList>

// Netstrings ("5:hello,"), the framing of what the program and its helper programs (the SIP stack's
// module, the practice line's voice) say to each other over a child's standard input and output.

QByteArray NetstringEncode(const QByteArray& payload);

// Collects the bytes of a connection and hands out each whole message once it has arrived.
class NetstringReader
{
public:
    void append(const QByteArray& bytes) { m_buffer += bytes; }
    // The next whole message; false when none is complete yet. A malformed stream sets failed().
    bool next(QByteArray& message);
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};
