#pragma once

#include "telephony/Netstring.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QProcess;
class QProcessEnvironment;

// The SIP stack (baresip) as a child process and the channel to it, which only this process holds: the
// stack's standard input and output, served by the program's own baresip module (velmora_pipe.so).
// Commands go in as netstring-framed JSON, answers and events come out the same way; nothing of it
// crosses a socket that another local user could reach.
//
// The stack ends when the program closes the channel or dies (the kernel closes the channel then): the
// module hangs up, ends the registration and ends the stack, waiting at most a bounded time for the far
// ends.
class BaresipControl : public QObject
{
    Q_OBJECT

public:
    explicit BaresipControl(QObject* parent = nullptr);
    ~BaresipControl() override;

    // The program's baresip module: in the folder baresip/ beside the program when installed, beside
    // the program in a build (or in VELMORA_BARESIP_MODULE_DIR for tests); empty when it is not there.
    static QString modulePath();
    // The program's library that turns on the server certificate check of SIP over TLS in the stack
    // (velmora_tlsguard.so), found as the module is; empty when it is not there.
    static QString tlsGuardPath();
    // The program's library that answers a challenge once (velmora_authguard.so), found as the
    // module is; empty when it is not there.
    static QString authGuardPath();

    // How long closing waits for the far ends to answer the line's goodbye (the registrar's answer to
    // the REGISTER that ends the registration, the far end's to the BYE) before the stack is ended.
    static constexpr int GoodbyeMs = 2000;

    struct Answer
    {
        bool ok = false;
        QString data;  // what the command answered: its result, or the stack's word for its failure
    };

    // Starts baresip with the configuration in folder, in environment, and waits until its channel is
    // ready. False when it could not be started or did not answer in time.
    bool start(const QString& program, const QString& folder, const QProcessEnvironment& environment, int timeoutMs);
    // Asks the stack to say goodbye and end, and waits for it (GoodbyeMs and a little more); then its
    // input is closed, which ends it at once, and last it is killed.
    void stop();
    bool running() const;
    qint64 processId() const;

    // Sends a command and waits for its answer; false when it failed or did not come. Events that
    // arrive meanwhile are signalled as they come.
    bool command(const QString& name, const QString& params, int timeoutMs = 5000);
    // The same, with more fields in the command's object (our module's own commands take them).
    bool command(const QString& name, const QString& params, const QJsonObject& more, int timeoutMs = 5000);
    // The same, with what the command answered.
    Answer ask(const QString& name, const QString& params, const QJsonObject& more = {}, int timeoutMs = 5000);
    // Waits up to timeoutMs for the stack to say something, and hands it out.
    void waitForActivity(int timeoutMs);
    // Sends a command whose answer nobody waits for.
    void post(const QString& name, const QString& params);

signals:
    void event(const QJsonObject& event);
    // The stack exited, or its channel broke.
    void gone();
    // What the stack wrote to its log (its standard error), as it came.
    void stackOutput(const QByteArray& bytes);

private:
    static QString helperPath(const char* file);
    void write(const QString& name, const QString& params, const QByteArray& token, const QJsonObject& more = {});
    void readChannel();
    void lose();

    QProcess* m_process = nullptr;
    QByteArray m_preamble;  // what the stack wrote before its channel was ready
    bool m_ready = false;
    NetstringReader m_reader;
    QHash<QByteArray, Answer> m_answers;  // answered commands by token
    int m_nextToken = 0;
    bool m_lost = false;
};
