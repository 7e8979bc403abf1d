#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The SIP line's log for setting it up: what the stack (baresip) writes and the line's own events, each
// line with its time, in sip.log in the data folder. Whatever would let a reader log in is never
// written: the values it is given as secrets (the passwords) and the digest answers and authorisation
// headers of SIP. The file stays small: past MaxBytes it becomes sip.log.1 (the one before that goes)
// and a new one starts. Readable by its owner only, as the settings file is.
class SipLog
{
public:
    static constexpr qint64 MaxBytes = 512 * 1024;

    explicit SipLog(const QString& path, const QStringList& secrets = {});
    ~SipLog();

    // The log of the data folder.
    static QString defaultPath();

    // A line of the program's own about the line.
    void line(const QString& text, const QDateTime& at = QDateTime::currentDateTime());
    // What the stack wrote, as it came: whole lines are written, a part line waits for its end.
    void stackOutput(const QByteArray& bytes, const QDateTime& at = QDateTime::currentDateTime());

    // A line as it may be written: secrets and digest answers replaced.
    static QString redacted(const QString& text, const QStringList& secrets);

    QString path() const { return m_path; }

private:
    void append(const QString& source, const QString& text, const QDateTime& at);

    QString m_path;
    QStringList m_secrets;
    QByteArray m_partial;  // the stack's output after its last line end
};
