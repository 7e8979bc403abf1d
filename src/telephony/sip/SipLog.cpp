#include "telephony/sip/SipLog.h"

#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString Hidden = QStringLiteral("********");
// A part line longer than this is written as it is, so a stack that writes no line end cannot grow
// the buffer without bound.
constexpr qsizetype LongestLine = 4096;

}

SipLog::SipLog(const QString& path, const QStringList& secrets) : m_path(path)
{
    for (const QString& secret : secrets) {
        if (!secret.isEmpty())
            m_secrets.append(secret);
    }
    // The longest first, so that a secret holding another is hidden whole.
    std::sort(m_secrets.begin(), m_secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

SipLog::~SipLog()
{
    if (!m_partial.isEmpty())
        append(QStringLiteral("stack"), QString::fromUtf8(m_partial), QDateTime::currentDateTime());
}

QString SipLog::defaultPath()
{
    return QDir(ApplicationFolder()).filePath(QStringLiteral("sip.log"));
}

QString SipLog::redacted(const QString& text, const QStringList& secrets)
{
    // A whole authorisation header holds the digest and the user's name for it.
    static const QRegularExpression header(QStringLiteral("((?:Proxy-)?Authorization\\s*:).*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The digest answer, wherever it stands (a header folded over lines, a stack's own message).
    static const QRegularExpression digest(QStringLiteral("\\b(response\\s*=\\s*)(\"[^\"]*\"?|[^,\\s]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString line = text;
    for (const QString& secret : secrets) {
        if (!secret.isEmpty())
            line.replace(secret, Hidden);
    }
    line.replace(header, QStringLiteral("\\1 ") + Hidden);
    line.replace(digest, QStringLiteral("\\1") + Hidden);
    return line;
}

void SipLog::line(const QString& text, const QDateTime& at)
{
    append(QStringLiteral("line"), text, at);
}

void SipLog::stackOutput(const QByteArray& bytes, const QDateTime& at)
{
    m_partial += bytes;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_partial.indexOf('\n', start);
        if (end < 0)
            break;
        QByteArray one = m_partial.mid(start, end - start);
        if (one.endsWith('\r'))
            one.chop(1);
        if (!one.trimmed().isEmpty())
            append(QStringLiteral("stack"), QString::fromUtf8(one), at);
        start = end + 1;
    }
    m_partial.remove(0, start);
    if (m_partial.size() > LongestLine) {
        append(QStringLiteral("stack"), QString::fromUtf8(m_partial), at);
        m_partial.clear();
    }
}

void SipLog::append(const QString& source, const QString& text, const QDateTime& at)
{
    if (m_path.isEmpty())
        return;
    const QByteArray entry = (at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') + source +
                              QStringLiteral(": ") + redacted(text, m_secrets) + QLatin1Char('\n'))
                                 .toUtf8();
    QFile file(m_path);
    if (file.exists() && file.size() + entry.size() > MaxBytes) {
        const QString older = m_path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(m_path, older);
    }
    // A log that cannot be written costs the line nothing.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        file.write(entry);
}
