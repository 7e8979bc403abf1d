#pragma once

// The far ends of the SIP line's tests, all on the loopback interface: a second baresip that answers
// (or refuses) calls, SIPp playing a registrar, provider or gateway, and a forwarder that stands for a
// provider's server, sending registrations to the registrar and calls to the callee.
#include "telephony/Netstring.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

quint16 FreeTcpPort();
quint16 FreeUdpPort();
// The rows of the machine's socket table for protocol ("tcp", "udp"), IPv4 and IPv6, split into their
// fields: field 2 is the local address and port, field 4 the state, field 10 the socket's inode.
QList<QList<QByteArray>> SocketTableRows(const QString& protocol);
// The local port of such a row.
quint16 LocalPortOf(const QList<QByteArray>& row);
// The UDP ports that some socket of the machine is bound to.
QSet<quint16> UdpPortsBound();

inline QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// The number the callee answers unless told another.
inline const QString CalleeNumber = QStringLiteral("95105");
// The account the registrar knows, and its password, with characters that an account line or an
// unquoted settings value would cut: the password is taken as written.
inline const QString AccountUser = QStringLiteral("velmora");
inline const QString RegistrarPassword = QStringLiteral("p4ss;w0rd \"x\",y");

// The callee: a second baresip on the loopback interface, answering calls to its number at once (or
// leaving them to the test), recording what it hears, and telling the test its events. It says "D"
// once, 2.5 s after it answers; one that keeps speaking says it every 3 s; one that hums sends a
// steady tone (ToneHz, as loud as ToneLevel) for as long as any test's call lasts.
class Callee
{
public:
    enum class Says { DOnce, DEvery3s, Hum };
    static constexpr int ToneHz = 400;
    static constexpr int ToneLevel = 1500;

    bool start(bool autoAnswer, const QString& number = CalleeNumber, bool keepsSpeaking = false);
    bool start(bool autoAnswer, Says says, const QString& number = CalleeNumber);
    // The same, answering over TLS too with certificate (its key in the .key beside it), and taking
    // only calls whose audio is encrypted with SRTP.
    bool startEncrypted(const QString& certificate);
    ~Callee();

    quint16 port() const { return m_port; }
    // Where it takes SIP over TLS: the stack listens on the next port.
    quint16 tlsPort() const { return quint16(m_port + 1); }
    qint64 processId() const { return m_process.processId(); }
    const QStringList& events() const { return m_events; }
    // The keys it heard as telephone events.
    const QString& telephoneEventKeys() const { return m_keys; }
    // When each of those keys arrived here, in ms of the test's clock (for the figures, not the verdict).
    const QList<qint64>& telephoneEventTimes() const { return m_keyTimes; }
    // When the first event of a type arrived here, on the monotonic clock in ns; 0 when none did.
    qint64 eventNs(const QString& type) const;

    void command(const char* name, const QString& params = {});
    // From now on a call that rings is refused at once (486 Busy Here), while the test is busy elsewhere.
    void refuseCalls() { m_refuses = true; }

    // What it heard of the last call; the file is whole once the call has ended.
    std::vector<std::int16_t> heard() const;

private:
    QString recordings() const { return m_folder.filePath(Text("calls")); }
    QString source() const { return m_folder.filePath(Text("source.wav")); }
    bool writeSource(Says says) const;
    bool start(bool autoAnswer, const QString& number, Says says, const QString& certificate);
    void read();

    QTemporaryDir m_folder;
    QProcess m_process;
    QTcpSocket m_control;
    NetstringReader m_reader;
    quint16 m_port = 0;
    QStringList m_events;
    QList<qint64> m_eventNs;
    QString m_keys;
    QList<qint64> m_keyTimes;
    QElapsedTimer m_clock;
    bool m_refuses = false;
};

// SIPp on the loopback interface, as the server. Its log is shown when a test fails.
class Registrar
{
public:
    // registrar.xml for AccountUser with RegistrarPassword, granting a registration for the given seconds.
    bool start(int expires);
    // Plays scenario with its keys (name, value, name, value…), for up to calls Call-IDs.
    bool start(const QString& scenario, const QStringList& keys, int calls = 1);
    ~Registrar();

    quint16 port() const { return m_port; }
    // What the scenario's log actions wrote so far.
    QString logged() const;

private:
    QString log() const { return m_folder.filePath(Text("sipp.log")); }

    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

// The speaker of the tests: an ALSA device, velmora_speaker in the configuration at configPath(), that
// hands what it plays to the test through a pipe. The device has no clock of its own, so the test
// reads at twice the line's pace and no faster, which paces the player. Set ALSA_CONFIG_PATH to it
// while the line opens; it must outlive the line's call.
class Speaker
{
public:
    Speaker();
    ~Speaker();
    QString configPath() const { return m_folder.filePath(Text("asound.conf")); }
    // What was played that is not silence (the player fills the gaps with silence), up to now.
    std::vector<std::int16_t> heard() const;

private:
    void read(int pipe);

    QTemporaryDir m_folder;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::atomic<bool> m_drain{false};
    mutable std::atomic<bool> m_drained{false};
    mutable std::mutex m_lock;
    std::vector<std::int16_t> m_heard;
};

// Where a far end runs that must answer while the line's open holds the test's thread: a thread of its
// own, until the owner is destroyed (hold it as the owner's last member, so it stops first).
class PeerThread
{
public:
    // Runs serve on the thread: it binds, reports its port through bound (0 when it could not), then
    // serves until stopping(). Returns the port.
    quint16 start(std::function<void(std::promise<quint16>& bound)> serve);
    ~PeerThread();
    bool stopping() const { return m_stop; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// A provider's server as the line sees it, over UDP: a stateless forwarder that sends REGISTER to the
// registrar's port and every other request to the callee's, and the answers back the way they came.
// Requests within a call go between the two ends directly, as no Record-Route asks otherwise. It runs
// on a thread of its own, as the line's open holds the test's thread until the registrar answers.
class Forwarder
{
public:
    bool start(quint16 registrarPort, quint16 calleePort);
    quint16 port() const { return m_port; }
    // The methods of the requests it forwarded, in order.
    QStringList requests() const;

private:
    void run(QUdpSocket& socket);
    void forward(QUdpSocket& socket);

    mutable std::mutex m_lock;
    quint16 m_port = 0;
    quint16 m_registrar = 0;
    quint16 m_callee = 0;
    QStringList m_requests;
    PeerThread m_thread;
};

// A registrar of the loopback interface over UDP, as a provider runs one (Kamailio's way): every
// REGISTER without credentials for a nonce of its own is challenged (401), the ending one too; with the
// right digest of user and password it keeps the contact's binding, ends it for expires=0, and refuses
// (503) a second binding of the account while one stands. With the wrong digest it challenges again,
// without end. It counts what it received. Runs on a thread of its own, as the line's open holds the
// test's thread until the registrar answers.
class TestRegistrar
{
public:
    bool start(const QString& user, const QString& password);
    quint16 port() const { return m_port; }
    int registers() const;
    // The contacts bound now.
    QStringList bindings() const;
    // What it answered, one line per REGISTER: "<status> <contact> expires=<n>".
    QStringList answers() const;

private:
    QByteArray answer(const QByteArray& request);

    QString m_user;
    QString m_password;
    mutable std::mutex m_lock;
    quint16 m_port = 0;
    int m_registers = 0;
    int m_nonces = 0;
    QSet<QByteArray> m_issued;
    QStringList m_bindings;
    QStringList m_answers;
    PeerThread m_thread;
};

// A name server of the loopback interface: the names it knows are 127.0.0.1, every other name does not
// exist. The line's stack is pointed at it by VELMORA_SIP_DNS_SERVER.
class TestDns
{
public:
    bool start(const QStringList& names);
    quint16 port() const { return m_port; }
    // The names asked for, with the type of the question ("A provider.test", "SRV _sip._udp.x").
    QStringList questions() const;

private:
    QByteArray answer(const QByteArray& query);

    QStringList m_names;
    mutable std::mutex m_lock;
    quint16 m_port = 0;
    QStringList m_questions;
    PeerThread m_thread;
};

// A STUN server on the loopback interface that answers every Binding request with one public address,
// 203.0.113.7 (a documentation address), and the port the request came from. On a thread of its own.
class StunResponder
{
public:
    bool start();
    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }

private:
    std::atomic<int> m_requests{0};
    quint16 m_port = 0;
    PeerThread m_thread;
};

// Test certificates made with the openssl program: a test authority, server certificates it signs for a
// name, and a self-signed one that no authority vouches for. Each is a .pem with its .key beside it.
class TestCertificates
{
public:
    // The authority's certificate, for the line to trust.
    QString authority() const { return m_folder.filePath(Text("ca.pem")); }
    // A server certificate named name, for altName ("IP:127.0.0.1", "DNS:other.example"); signed by
    // the test authority (made with the first), or by itself. Empty when openssl failed.
    QString serverCertificate(const QString& name = Text("127.0.0.1"), const QString& altName = Text("IP:127.0.0.1"),
                              bool selfSigned = false);

private:
    bool makeAuthority();
    bool openssl(const QStringList& arguments);

    QTemporaryDir m_folder;
};

// A registrar and callee over TLS on the loopback interface, with a given certificate: it answers
// REGISTER with 200 OK and INVITE with 486 Busy Here, and keeps every request that reached it through
// an established TLS session. Runs on a thread of its own, as the line's open holds the test's thread.
class TlsRegistrar
{
public:
    bool start(const QString& certificate);
    quint16 port() const { return m_port; }
    // The requests it received, whole, in order.
    QList<QByteArray> requests() const;
    // Whether a TLS handshake with it failed (the client refused the certificate).
    bool handshakeFailed() const { return m_handshakeFailed; }

private:
    void run(const QString& certificate, std::promise<quint16>& bound);
    QByteArray answer(const QByteArray& request);

    std::atomic<bool> m_handshakeFailed{false};
    mutable std::mutex m_lock;
    quint16 m_port = 0;
    QList<QByteArray> m_requests;
    PeerThread m_thread;
};
