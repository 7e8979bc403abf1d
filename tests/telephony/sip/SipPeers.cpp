/*
 * Local SIP peers and line tools for tests, each owning a temporary folder or a worker thread.
 * Callee writes a baresip config and account into its folder, starts the process, and drives it
 * with JSON netstrings on a TCP control port, collecting the events it reports. Registrar runs
 * SIPp scenarios, and Speaker collects what a player writes into a named pipe at real-time pace.
 * The in-process peers run their serve function on a PeerThread; start returns only once that
 * function has reported its bound port, or 0, through a promise. Their findings are kept behind a
 * mutex and handed out as copies. TestCertificates calls openssl to make an authority and server
 * certificates.
 */
#include "SipPeers.h"

#include "common/LineAudio.h"
#include "telephony/UboxU.h"
#include "telephony/WavRecording.h"
#include "telephony/sip/SipAudioTap.h"
#include "telephony/sip/SipCallAudio.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <iterator>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Binds port 0 and returns the port chosen. The server closes on return, so the port is only free
// at that moment. 0 means the bind failed.
quint16 FreeTcpPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

quint16 FreeUdpPort()
{
    QUdpSocket socket;
    return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
}

// Reads the kernel's socket table for the protocol and its IPv6 twin, skipping each header line. A
// table that cannot be opened is skipped, so the result may be empty.
QList<QList<QByteArray>> SocketTableRows(const QString& protocol)
{
    QList<QList<QByteArray>> rows;
    for (const QString& table : {Text("/proc/net/") + protocol, Text("/proc/net/") + protocol + Text("6")}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();
        while (!file.atEnd())
            rows.append(file.readLine().simplified().split(' '));
    }
    return rows;
}

// The second column is the local address as hex "ADDR:PORT". For "0100007F:1F90" the part after
// the last colon, read as hex, gives 8080. A short row gives 0.
quint16 LocalPortOf(const QList<QByteArray>& row)
{
    return row.size() > 1 ? quint16(row.at(1).split(':').last().toUInt(nullptr, 16)) : 0;
}

QSet<quint16> UdpPortsBound()
{
    QSet<quint16> ports;
    for (const QList<QByteArray>& row : SocketTableRows(Text("udp")))
        ports.insert(LocalPortOf(row));
    return ports;
}

// Keeps speaking maps to a D every 3 s; otherwise a single D. No certificate means no encryption.
bool Callee::start(bool autoAnswer, const QString& number, bool keepsSpeaking)
{
    return start(autoAnswer, number, keepsSpeaking ? Says::DEvery3s : Says::DOnce, QString());
}

bool Callee::start(bool autoAnswer, Says says, const QString& number)
{
    return start(autoAnswer, number, says, QString());
}

bool Callee::startEncrypted(const QString& certificate)
{
    return start(true, CalleeNumber, Says::DOnce, certificate);
}

// Writes the config and accounts files, starts baresip on that folder, and connects to its control
// port. Returns false if any file, the process or the connection fails.
bool Callee::start(bool autoAnswer, const QString& number, Says says, const QString& certificate)
{
    // The clock the key times in m_keyTimes are measured from.
    m_clock.start();
    m_port = FreeUdpPort();
    const quint16 control = FreeTcpPort();
    if (!m_folder.isValid() || m_port == 0 || control == 0)
        return false;
    // The recordings folder is made before baresip starts, and heard() later reads dump files from
    // it.
    QDir().mkpath(recordings());
    if (!writeSource(says))
        return false;
    QFile config(m_folder.filePath(Text("config")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    // SIP listens on the UDP port found above and control on the TCP port. Audio comes from the
    // source file, and recordings go to the recordings folder.
    config.write("poll_method\tepoll\nsip_listen\t127.0.0.1:" + QByteArray::number(m_port) +
                 "\nctrl_tcp_listen\t127.0.0.1:" + QByteArray::number(control) +
                 "\naudio_player\taubridge,callee-player\naudio_alert\taubridge,callee-alert\n"
                 "audio_source\taufile," +
                 QFile::encodeName(source()) + "\nsnd_path\t" + QFile::encodeName(recordings()) +
                 "\nmodule_path\t/usr/lib/baresip/modules\nmodule\tg711.so\nmodule\taufile.so\n"
                 "module\taubridge.so\nmodule\tsndfile.so\nmodule_app\taccount.so\nmodule_app\tmenu.so\n"
                 "module_app\tctrl_tcp.so\n");
    QByteArray encryption;
    if (!certificate.isEmpty()) {
        // The stack reads its certificate and key from one file.
        QFile pem(certificate);
        // The key is expected beside the certificate: the last four characters are replaced, so
        // "a/server.pem" gives "a/server.key".
        QFile key(certificate.chopped(4) + Text(".key"));
        QFile both(m_folder.filePath(Text("certificate.pem")));
        if (!pem.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly) || !both.open(QIODevice::WriteOnly) ||
            both.write(pem.readAll() + key.readAll()) < 0)
            return false;
        // Written while config is still open, so these lines follow the base config. The account
        // then demands SRTP.
        config.write("sip_certificate\t" + QFile::encodeName(both.fileName()) + "\nmodule\tsrtp.so\n");
        encryption = ";mediaenc=srtp-mand";
    }
    config.close();
    QFile accounts(m_folder.filePath(Text("accounts")));
    if (!accounts.open(QIODevice::WriteOnly))
        return false;
    // regint=0 and the answer mode are set per account, so the manual mode leaves incoming calls
    // to the test.
    accounts.write("<sip:" + number.toLatin1() + "@127.0.0.1>;regint=0;answermode=" + (autoAnswer ? "auto" : "manual") +
                   encryption + "\n");
    accounts.close();

    // If baresip is not on the path the program is empty, the start fails and waitForStarted
    // returns false.
    m_process.setProgram(QStandardPaths::findExecutable(Text("baresip")));
    m_process.setArguments({Text("-f"), m_folder.path()});
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(5000))
        return false;
    // baresip opens its control port some time after starting. Up to 100 tries of 200 ms each,
    // with 50 ms pauses between them, bound the wait to about 25 s.
    for (int attempt = 0; attempt < 100 && m_control.state() != QAbstractSocket::ConnectedState; ++attempt) {
        m_control.connectToHost(QHostAddress::LocalHost, control);
        if (!m_control.waitForConnected(200)) {
            m_control.abort();
            QTest::qWait(50);
        }
    }
    // Connected only after the retries, so a socket that was aborted and reconnected never gets
    // the slot twice.
    QObject::connect(&m_control, &QTcpSocket::readyRead, [this] { read(); });
    return m_control.state() == QAbstractSocket::ConnectedState;
}

// Asks baresip to end, and kills it if it has not finished within 3 s.
Callee::~Callee()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

// Sends {"command": name, "params": params} in compact JSON as one netstring. params is left out
// when empty.
void Callee::command(const char* name, const QString& params)
{
    QJsonObject message{{Text("command"), Text(name)}};
    if (!params.isEmpty())
        message.insert(Text("params"), params);
    m_control.write(NetstringEncode(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// The time of the first event of that type. 0 when no such event was seen.
qint64 Callee::eventNs(const QString& type) const
{
    const qsizetype at = m_events.indexOf(type);
    return at < 0 ? 0 : m_eventNs.at(at);
}

// Among the decoded dump files, the last one by name is read. With no file the result is empty.
std::vector<std::int16_t> Callee::heard() const
{
    const QStringList files = QDir(recordings()).entryList({Text("dump-*-dec.wav")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? std::vector<std::int16_t>() : ReadWav(QDir(recordings()).filePath(files.last())).samples;
}

// Writes the audio baresip plays as its source: either a steady hum or silence followed by D
// tones. Returns false if the file or the tone file cannot be made.
bool Callee::writeSource(Says says) const
{
    std::unique_ptr<WavRecording> file;
    if (WavRecording::create(source(), file) != UBOX_SUCCESS)
        return false;
    if (says == Says::Hum) {
        // Two minutes of it, longer than any call of the tests.
        std::vector<std::int16_t> hum(std::size_t(120 * 1000 * LineSamplesPerMs));
        for (std::size_t i = 0; i < hum.size(); ++i)
            hum[i] = std::int16_t(std::lround(ToneLevel * std::sin(2 * M_PI * ToneHz * double(i) / 8000)));
        file->write(hum.data(), std::int64_t(hum.size()));
        return true;
    }
    const bool keepsSpeaking = says == Says::DEvery3s;
    // "D" after 2.5 s of silence, then 40 s of silence; or, for one that keeps speaking, "D" every 3 s
    // for three minutes, longer than any call of the tests.
    const QString tone = m_folder.filePath(Text("d.wav"));
    if (!WriteToneFile(tone, Text("D"), 100, 100, keepsSpeaking ? 2800 : 40000))
        return false;
    const std::vector<std::int16_t> d = ReadWav(tone).samples;
    // Starts with 2500 ms of zero samples, which makes the D come after 2.5 s.
    std::vector<std::int16_t> audio(2500 * LineSamplesPerMs, 0);
    // One that keeps speaking gets 60 copies, three minutes at 3 s each.
    for (int said = 0; said < (keepsSpeaking ? 60 : 1); ++said)
        audio.insert(audio.end(), d.begin(), d.end());
    file->write(audio.data(), std::int64_t(audio.size()));
    return true;
}

// Takes all bytes received so far. Each complete netstring that is an event is logged with its
// type and time, and partial ones wait in m_reader for more bytes.
void Callee::read()
{
    m_reader.append(m_control.readAll());
    QByteArray text;
    while (m_reader.next(text)) {
        const QJsonObject message = QJsonDocument::fromJson(text).object();
        if (!message.value(Text("event")).toBool())
            continue;
        const QString type = message.value(Text("type")).toString();
        m_events.append(type);
        m_eventNs.append(SipAudioTap::nowNs());
        // When set to refuse, the call is hung up as soon as it comes in.
        if (type == Text("CALL_INCOMING") && m_refuses)
            command("hangup");
        if (type == Text("CALL_DTMF_START")) {
            m_keys += message.value(Text("param")).toString();
            // Key times are ms on m_clock, while m_eventNs uses the audio tap's ns clock.
            m_keyTimes.append(m_clock.elapsed());
        }
    }
}

bool Registrar::start(int expires)
{
    return start(
        QString::fromUtf8(VELMORA_SIP_REGISTRAR),
        {Text("user"), AccountUser, Text("password"), RegistrarPassword, Text("expires"), QString::number(expires)});
}

// Runs SIPp as a server with the scenario and its -key pairs, for up to `calls` calls. It counts
// as started once both its ports show in the kernel's UDP tables.
bool Registrar::start(const QString& scenario, const QStringList& keys, int calls)
{
    // A port found free may be taken by another program before SIPp binds it; SIPp then ends at once,
    // and starts again on other ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Both ports are taken by binding and then released, so SIPp can bind them itself.
        QUdpSocket sip;
        QUdpSocket control;
        if (!m_folder.isValid() || !sip.bind(QHostAddress::LocalHost, 0) || !control.bind(QHostAddress::LocalHost, 0))
            return false;
        m_port = sip.localPort();
        const quint16 controlPort = control.localPort();
        sip.close();
        control.close();
        m_process.setProgram(QStandardPaths::findExecutable(Text("sipp")));
        // As the server, on the loopback interface only.
        QStringList arguments = Text("-i 127.0.0.1 -mi 127.0.0.1 -bind_local -t u1 -nostdin -trace_logs").split(u' ');
        arguments << Text("-m") << QString::number(calls);
        arguments << Text("-sf") << scenario << Text("-p") << QString::number(m_port) << Text("-cp")
                  << QString::number(controlPort);
        // Keys come as name, value pairs. An odd last entry is ignored.
        for (qsizetype i = 0; i + 1 < keys.size(); i += 2)
            arguments << Text("-key") << keys.at(i) << keys.at(i + 1);
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(m_folder.path());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // Stderr goes to the log file, which the destructor prints when the test failed.
        m_process.setStandardErrorFile(log());
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted(5000))
            return false;
        // Polls the UDP tables every 20 ms for up to 5 s. If SIPp exits or time runs out, it is
        // killed and the loop tries again on new ports.
        QDeadlineTimer deadline(5000);
        while (m_process.state() == QProcess::Running && !deadline.hasExpired()) {
            const QSet<quint16> bound = UdpPortsBound();
            if (bound.contains(m_port) && bound.contains(controlPort))
                return true;
            QThread::msleep(20);
        }
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    return false;
}

// Joins the text of every trace log SIPp left in the folder, in the order the folder lists them.
QString Registrar::logged() const
{
    QString text;
    const QDir folder(m_folder.path());
    for (const QString& name : folder.entryList({Text("*_logs.log")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

Registrar::~Registrar()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QFile file(log());
    if (QTest::currentTestFailed() && file.open(QIODevice::ReadOnly))
        qWarning("sipp: %s", file.readAll().constData());
}

// Makes a named pipe and an ALSA config whose PCM writes raw samples into it. If the pipe, config
// or reader open fails, no thread starts and heard() returns nothing.
Speaker::Speaker()
{
    const QByteArray pipe = QFile::encodeName(m_folder.filePath(Text("speaker.pipe")));
    QFile config(configPath());
    if (::mkfifo(pipe.constData(), 0600) != 0 || !config.open(QIODevice::WriteOnly))
        return;
    config.write("pcm.velmora_speaker {\n type file\n slave.pcm { type null }\n file \"" + pipe +
                 "\"\n format \"raw\"\n}\n");
    // Open for reading first, so that the player's open of the pipe does not wait.
    const int fd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0)
        m_thread = std::thread([this, fd] { read(fd); });
}

Speaker::~Speaker()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Asks the reader to take everything left in the pipe at once, and waits up to 2 s for it to find
// the pipe empty.
std::vector<std::int16_t> Speaker::heard() const
{
    // What the pipe holds still was played already: it is taken at once.
    m_drained = false;
    m_drain = true;
    QDeadlineTimer deadline(2000);
    while (!m_drained && !deadline.hasExpired())
        QThread::msleep(10);
    m_drain = false;
    std::lock_guard lock(m_lock);
    return m_heard;
}

// Reads at real-time pace: allowed = elapsed ms × 32 bytes − bytes taken, capped at one 8192-byte
// block. At 100 ms with 1000 bytes taken, 2200 bytes may be read.
void Speaker::read(int pipe)
{
    // 16-bit samples at 8 kHz, read at up to twice that pace.
    constexpr qint64 BytesPerMs = 2 * 2 * LineSamplesPerMs;
    QElapsedTimer clock;
    clock.start();
    qint64 taken = 0;
    std::vector<std::int16_t> block(4096);
    while (!m_stop) {
        const bool draining = m_drain;
        const qint64 allowed = draining
                                   ? qint64(block.size() * 2)
                                   : std::min<qint64>(clock.elapsed() * BytesPerMs - taken, qint64(block.size() * 2));
        // Rounded down to whole samples. With less than one sample allowed, nothing is read.
        const ssize_t got = allowed >= 2 ? ::read(pipe, block.data(), std::size_t(allowed / 2 * 2)) : 0;
        if (got <= 0) {
            // Drained only counts when a read was actually tried while draining and got nothing.
            if (draining && allowed >= 2)
                m_drained = true;
            QThread::msleep(10);
            continue;
        }
        taken += got;
        std::lock_guard lock(m_lock);
        // Zero samples are dropped, so m_heard holds only non-silent samples, joined end to end.
        std::copy_if(block.begin(), block.begin() + got / 2, std::back_inserter(m_heard),
                     [](std::int16_t s) { return s != 0; });
    }
    ::close(pipe);
}

// Starts serve on the thread and blocks until it has set the promise. The promise is on this stack
// frame, so serve must not touch it after setting it.
quint16 PeerThread::start(std::function<void(std::promise<quint16>& bound)> serve)
{
    std::promise<quint16> bound;
    std::future<quint16> port = bound.get_future();
    m_thread = std::thread([&bound, serve = std::move(serve)] { serve(bound); });
    return port.get();
}

PeerThread::~PeerThread()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Relays SIP between its own UDP port and the two given ports. Returns false when its socket could
// not bind.
bool Forwarder::start(quint16 registrarPort, quint16 calleePort)
{
    m_registrar = registrarPort;
    m_callee = calleePort;
    m_port = m_thread.start([this](std::promise<quint16>& bound) {
        QUdpSocket socket;
        const bool ok = socket.bind(QHostAddress::LocalHost, 0);
        bound.set_value(ok ? socket.localPort() : 0);
        if (ok)
            run(socket);
    });
    return m_port != 0;
}

QStringList Forwarder::requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

// The 50 ms wait lets the loop see stopping() without a message arriving.
void Forwarder::run(QUdpSocket& socket)
{
    while (!m_thread.stopping()) {
        if (socket.waitForReadyRead(50))
            forward(socket);
    }
}

// Each datagram with a full head and at least one Via is passed on. Requests get a Via of this
// port added, and answers lose it and go to the Via below.
void Forwarder::forward(QUdpSocket& socket)
{
    while (socket.hasPendingDatagrams()) {
        QByteArray message(int(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(message.data(), message.size());
        const qsizetype headEnd = message.indexOf("\r\n\r\n");
        if (headEnd < 0)
            continue;
        QList<QByteArray> lines = message.left(headEnd).split('\n');
        for (QByteArray& line : lines)
            line = line.trimmed();
        const QByteArray body = message.mid(headEnd + 4);
        const auto isVia = [](const QByteArray& line) {
            return line.startsWith("Via:") || line.startsWith("v:") || line.startsWith("VIA:");
        };
        // The search starts after the first line, which is the request or status line.
        const auto firstVia =
            std::find_if(lines.begin() + 1, lines.end(), [&](const QByteArray& line) { return isVia(line); });
        if (firstVia == lines.end())
            continue;
        quint16 to = 0;
        if (!lines.first().startsWith("SIP/2.0")) {
            // A request: our Via on top, with a branch made from the one below it, so that a CANCEL
            // gets the branch of its INVITE.
            const QByteArray method = lines.first().left(lines.first().indexOf(' '));
            {
                std::lock_guard lock(m_lock);
                m_requests.append(QString::fromLatin1(method));
            }
            // The text after "branch=" up to the next ";" in the Via below. Hashing it gives the
            // same new branch for every request carrying that branch.
            const QByteArray below = firstVia->mid(firstVia->indexOf("branch=") + 7).split(';').first();
            const QByteArray branch = "z9hG4bK" + QCryptographicHash::hash(below, QCryptographicHash::Md5).toHex();
            lines.insert(firstVia - lines.begin(),
                         "Via: SIP/2.0/UDP 127.0.0.1:" + QByteArray::number(socket.localPort()) + ";branch=" + branch);
            // REGISTER goes to the registrar, and every other method to the callee.
            to = method == "REGISTER" ? m_registrar : m_callee;
        } else {
            // An answer: our Via goes, and it follows the next one back. Some peers write all of them
            // on one line, comma-separated.
            const qsizetype ours = firstVia - lines.begin();
            QList<QByteArray> values = firstVia->mid(firstVia->indexOf(':') + 1).split(',');
            values.removeFirst();
            if (values.isEmpty())
                lines.removeAt(ours);
            else
                lines[ours] = "Via:" + values.join(',');
            // With no Via left below this one, the answer has nowhere to go and is dropped.
            if (ours >= lines.size() || !isVia(lines.at(ours)))
                continue;
            const QByteArray sentBy = lines.at(ours).mid(lines.at(ours).indexOf(':') + 1).trimmed().split(' ').value(1);
            const QByteArray hostPort = sentBy.split(';').first().split(',').first();
            to = quint16(hostPort.mid(hostPort.lastIndexOf(':') + 1).toUInt());
        }
        // A port that could not be read gives 0, and the message is dropped.
        if (to != 0)
            socket.writeDatagram(lines.join("\r\n") + "\r\n\r\n" + body, QHostAddress::LocalHost, to);
    }
}

// Runs openssl in the folder for up to 30 s. Any timeout, crash or non-zero exit logs its stderr
// and returns false.
bool TestCertificates::openssl(const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_folder.path());
    process.start(Text("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Writes ca.key and ca.pem into the folder, with the CA flag set so that it can sign server
// certificates.
bool TestCertificates::makeAuthority()
{
    return openssl({Text("req"), Text("-x509"), Text("-newkey"), Text("rsa:2048"), Text("-nodes"), Text("-days"),
                    Text("2"), Text("-subj"), Text("/CN=Velmora test authority"), Text("-addext"),
                    Text("basicConstraints=critical,CA:TRUE"), Text("-keyout"), Text("ca.key"), Text("-out"),
                    Text("ca.pem")});
}

// Returns the path of name.pem or name-self.pem, with its .key beside it, or an empty string on
// failure. The authority is made on first need.
QString TestCertificates::serverCertificate(const QString& name, const QString& altName, bool selfSigned)
{
    const QString base = name + (selfSigned ? Text("-self") : QString());
    const QStringList common{Text("-days"),       Text("2"),          Text("-subj"),
                             Text("/CN=") + name, Text("-addext"),    Text("subjectAltName=") + altName,
                             Text("-keyout"),     base + Text(".key")};
    if (!QFile::exists(authority()) && !makeAuthority())
        return {};
    bool made = false;
    if (selfSigned) {
        made = openssl(QStringList{Text("req"), Text("-x509"), Text("-newkey"), Text("rsa:2048"), Text("-nodes")} +
                       common + QStringList{Text("-out"), base + Text(".pem")});
    } else {
        // A request is made and then signed by ca.pem. -copy_extensions keeps the subjectAltName
        // from the request.
        made = openssl(QStringList{Text("req"), Text("-newkey"), Text("rsa:2048"), Text("-nodes")} + common +
                       QStringList{Text("-out"), base + Text(".csr")}) &&
               openssl({Text("x509"), Text("-req"), Text("-in"), base + Text(".csr"), Text("-CA"), Text("ca.pem"),
                        Text("-CAkey"), Text("ca.key"), Text("-CAcreateserial"), Text("-copy_extensions"), Text("copy"),
                        Text("-days"), Text("2"), Text("-out"), base + Text(".pem")});
    }
    return made ? m_folder.filePath(base + Text(".pem")) : QString();
}

namespace {

// Takes the connections itself, so that each becomes a TLS server socket.
class TlsListener : public QTcpServer
{
public:
    // Descriptors of accepted connections not yet taken by the serving loop.
    QList<qintptr> waiting;

protected:
    // Only the descriptor is kept, so the loop can hand it to a QSslSocket instead of a plain
    // socket.
    void incomingConnection(qintptr descriptor) override { waiting.append(descriptor); }
};

// The value of a header of a SIP message's head, by its long or short name; empty when absent.
QByteArray HeaderLine(const QList<QByteArray>& lines, const QByteArray& name, const QByteArray& shortName)
{
    for (const QByteArray& line : lines) {
        const QByteArray field = line.left(line.indexOf(':')).trimmed().toLower();
        if (field == name.toLower() || field == shortName)
            return line.trimmed();
    }
    return {};
}

}

// Serves SIP over TLS with the given certificate and key. Returns false when they could not be
// read or the listener did not start.
bool TlsRegistrar::start(const QString& certificate)
{
    m_port = m_thread.start([this, certificate](std::promise<quint16>& bound) { run(certificate, bound); });
    return m_port != 0;
}

QList<QByteArray> TlsRegistrar::requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

void TlsRegistrar::run(const QString& certificate, std::promise<quint16>& bound)
{
    TlsListener listener;
    QFile certFile(certificate);
    QFile keyFile(certificate.chopped(4) + Text(".key"));
    const bool read = certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly);
    const QSslCertificate cert(read ? certFile.readAll() : QByteArray());
    const QSslKey key(read ? keyFile.readAll() : QByteArray(), QSsl::Rsa);
    const bool ok = !cert.isNull() && !key.isNull() && listener.listen(QHostAddress::LocalHost, 0);
    bound.set_value(ok ? listener.serverPort() : 0);
    if (!ok)
        return;
    std::vector<std::unique_ptr<QSslSocket>> sockets;
    std::vector<QByteArray> buffers;
    while (!m_thread.stopping()) {
        listener.waitForNewConnection(20);
        // exchange empties the queue, so each connection is wrapped only once.
        for (const qintptr descriptor : std::exchange(listener.waiting, {})) {
            auto socket = std::make_unique<QSslSocket>();
            socket->setSocketDescriptor(descriptor);
            socket->setLocalCertificate(cert);
            socket->setPrivateKey(key);
            // Clients are not asked for certificates.
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            QObject::connect(
                socket.get(), &QSslSocket::errorOccurred, socket.get(), [this](QAbstractSocket::SocketError error) {
                    // Handshake and internal TLS errors raise the flag, and other socket errors
                    // are ignored.
                    if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError)
                        m_handshakeFailed = true;
                });
            socket->startServerEncryption();
            sockets.push_back(std::move(socket));
            buffers.emplace_back();
        }
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            QSslSocket& socket = *sockets[i];
            // Each connected socket waits up to 10 ms for data, so the loop's pace grows with the
            // number of sockets.
            if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(10))
                continue;
            if (!socket.isEncrypted())
                continue;
            buffers[i] += socket.readAll();
            // Whole messages: a head and as much body as its Content-Length says.
            for (;;) {
                const qsizetype headEnd = buffers[i].indexOf("\r\n\r\n");
                if (headEnd < 0)
                    break;
                const QList<QByteArray> lines = buffers[i].left(headEnd).split('\n');
                const QByteArray length = HeaderLine(lines, "Content-Length", "l");
                // A missing Content-Length reads as 0. With the head ending at 120 and a length of
                // 30, the message is 154 bytes.
                const qsizetype size = headEnd + 4 + length.mid(length.indexOf(':') + 1).trimmed().toInt();
                if (buffers[i].size() < size)
                    break;
                const QByteArray message = buffers[i].left(size);
                buffers[i].remove(0, size);
                // Responses and empty keep-alive messages are consumed but neither recorded nor
                // answered.
                if (message.startsWith("SIP/2.0") || message.trimmed().isEmpty())
                    continue;
                {
                    std::lock_guard lock(m_lock);
                    m_requests.append(message);
                }
                const QByteArray reply = answer(message);
                if (!reply.isEmpty())
                    socket.write(reply);
                socket.flush();
            }
        }
    }
}

// REGISTER gets 200 with the Contact extended by expires=600, and INVITE gets 486. Any other
// method gets no reply.
QByteArray TlsRegistrar::answer(const QByteArray& request)
{
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    const QByteArray method = lines.first().left(lines.first().indexOf(' '));
    QByteArray status;
    if (method == "REGISTER")
        status = "200 OK";
    else if (method == "INVITE")
        status = "486 Busy Here";
    else
        return {};
    QByteArray reply = "SIP/2.0 " + status + "\r\n";
    for (const QByteArray& line : lines) {
        const QByteArray field = line.left(line.indexOf(':')).trimmed().toLower();
        if (field == "via" || field == "v" || field == "from" || field == "f" || field == "call-id" || field == "i" ||
            field == "cseq")
            reply += line.trimmed() + "\r\n";
    }
    // The To line is copied with a tag added, without checking whether it already has one.
    reply += HeaderLine(lines, "To", "t") + ";tag=tls-registrar\r\n";
    if (method == "REGISTER")
        reply += HeaderLine(lines, "Contact", "m") + ";expires=600\r\n";
    reply += "Content-Length: 0\r\n\r\n";
    return reply;
}

namespace {

// The value of a header of a SIP message's head, by its long or short name, without the name.
QByteArray HeaderValue(const QList<QByteArray>& lines, const QByteArray& name, const QByteArray& shortName)
{
    const QByteArray line = HeaderLine(lines, name, shortName);
    return line.mid(line.indexOf(':') + 1).trimmed();
}

// A parameter of a digest header: name="value" or name=value.
QByteArray DigestParameter(const QByteArray& header, const QByteArray& name)
{
    const QRegularExpression pattern(
        QStringLiteral("(?:^|[\\s,;])%1=(?:\"([^\"]*)\"|([^,;\\s]*))").arg(QString::fromLatin1(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    return match.hasMatch() ? (match.captured(1) + match.captured(2)).toLatin1() : QByteArray();
}

QByteArray Md5Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Serves UDP requests on the peer thread: each datagram is answered by what answer makes of it and the
// port it came from.
void ServeUdp(PeerThread& thread, std::promise<quint16>& bound,
              const std::function<QByteArray(const QByteArray&, quint16)>& answer)
{
    QUdpSocket socket;
    const bool ok = socket.bind(QHostAddress::LocalHost, 0);
    bound.set_value(ok ? socket.localPort() : 0);
    while (ok && !thread.stopping()) {
        if (!socket.waitForReadyRead(50))
            continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const QByteArray reply = answer(datagram.data(), quint16(datagram.senderPort()));
            if (!reply.isEmpty())
                socket.writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }
}

// Starts serving UDP requests on the peer thread; the port it serves, 0 when it could not bind.
quint16 StartUdpPeer(PeerThread& thread, std::function<QByteArray(const QByteArray&, quint16)> answer)
{
    return thread.start(
        [&thread, answer = std::move(answer)](std::promise<quint16>& bound) { ServeUdp(thread, bound, answer); });
}

}

// Stores the credentials used to check digests. Returns false when the UDP socket could not bind.
bool TestRegistrar::start(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
    m_port = StartUdpPeer(m_thread, [this](const QByteArray& request, quint16) { return answer(request); });
    return m_port != 0;
}

int TestRegistrar::registers() const
{
    std::lock_guard lock(m_lock);
    return m_registers;
}

QStringList TestRegistrar::bindings() const
{
    std::lock_guard lock(m_lock);
    return m_bindings;
}

QStringList TestRegistrar::answers() const
{
    std::lock_guard lock(m_lock);
    return m_answers;
}

// Answers only REGISTER. It challenges until the digest matches a nonce it issued, then keeps one
// binding: a second, different contact gets 503 and expires=0 removes the contact.
QByteArray TestRegistrar::answer(const QByteArray& request)
{
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    if (!lines.first().startsWith("REGISTER "))
        return {};
    std::lock_guard lock(m_lock);
    ++m_registers;
    const QByteArray contactHeader = HeaderValue(lines, "Contact", "m");
    const QByteArray contact = contactHeader.mid(contactHeader.indexOf('<') + 1).split('>').first();
    // Expires comes from the Contact's parameters after ">" and falls back to the Expires header.
    QByteArray expires = DigestParameter(contactHeader.mid(contactHeader.indexOf('>')), "expires");
    if (expires.isEmpty())
        expires = HeaderValue(lines, "Expires", "Expires");
    const QByteArray authorization = HeaderValue(lines, "Authorization", "Authorization");
    bool authentic = false;
    if (!authorization.isEmpty() && m_issued.contains(DigestParameter(authorization, "nonce"))) {
        const QByteArray realm = DigestParameter(authorization, "realm");
        // Digest without qop: response = MD5(HA1:nonce:HA2), with the realm and uri taken from the
        // request.
        const QByteArray ha1 = Md5Hex(m_user.toUtf8() + ':' + realm + ':' + m_password.toUtf8());
        const QByteArray ha2 = Md5Hex("REGISTER:" + DigestParameter(authorization, "uri"));
        authentic = DigestParameter(authorization, "username") == m_user.toUtf8() &&
                    DigestParameter(authorization, "response") ==
                        Md5Hex(ha1 + ':' + DigestParameter(authorization, "nonce") + ':' + ha2);
    }
    QByteArray status = "200 OK";
    QByteArray extra;
    if (!authentic) {
        // A new challenge, for a request without credentials or with the wrong ones.
        const QByteArray nonce = "n" + QByteArray::number(++m_nonces) + "x" + QByteArray::number(m_port);
        m_issued.insert(nonce);
        status = "401 Unauthorized";
        extra = "WWW-Authenticate: Digest realm=\"velmora.test\", nonce=\"" + nonce + "\", algorithm=MD5\r\n";
    } else if (expires == "0") {
        m_bindings.removeAll(QString::fromLatin1(contact));
    } else if (!m_bindings.isEmpty() && !m_bindings.contains(QString::fromLatin1(contact))) {
        status = "503 Service Unavailable";
    } else {
        if (!m_bindings.contains(QString::fromLatin1(contact)))
            m_bindings.append(QString::fromLatin1(contact));
        extra = "Contact: <" + contact + ">;expires=" + expires + "\r\n";
    }
    // One line for each answer, such as "401 sip:a@b expires=600", so tests can follow the order
    // of outcomes.
    m_answers.append(QString::fromLatin1(status.left(3) + ' ' + contact + " expires=" + expires));
    QByteArray reply = "SIP/2.0 " + status + "\r\n";
    for (const QByteArray& line : lines) {
        const QByteArray field = line.left(line.indexOf(':')).trimmed().toLower();
        if (field == "via" || field == "v" || field == "from" || field == "f" || field == "call-id" || field == "i" ||
            field == "cseq")
            reply += line.trimmed() + "\r\n";
    }
    reply += HeaderLine(lines, "To", "t") + ";tag=registrar\r\n" + extra + "Content-Length: 0\r\n\r\n";
    return reply;
}

bool TestDns::start(const QStringList& names)
{
    m_names = names;
    m_port = StartUdpPeer(m_thread, [this](const QByteArray& query, quint16) { return answer(query); });
    return m_port != 0;
}

QStringList TestDns::questions() const
{
    std::lock_guard lock(m_lock);
    return m_questions;
}

// Answers A questions for the configured names with a fixed record; other known names get no
// record, and unknown names get an error code. Queries shorter than 17 bytes, the 12-byte header
// plus a minimal question, get no reply.
QByteArray TestDns::answer(const QByteArray& query)
{
    if (query.size() < 17)
        return {};
    // The question's name, label by label.
    QStringList labels;
    // The question starts after the 12-byte header. The loop stops on the zero byte that ends the
    // name.
    qsizetype at = 12;
    while (at < query.size() && query.at(at) != 0) {
        const int length = quint8(query.at(at));
        labels << QString::fromLatin1(query.mid(at + 1, length));
        at += 1 + length;
    }
    // The zero byte plus two bytes of type and two of class end at at + 4, so the question ends at
    // at + 5.
    const qsizetype questionEnd = at + 5;
    if (questionEnd > query.size())
        return {};
    const int type = quint8(query.at(at + 1)) << 8 | quint8(query.at(at + 2));
    const QString name = labels.join(QLatin1Char('.'));
    {
        std::lock_guard lock(m_lock);
        m_questions << (type == 1 ? Text("A ") : type == 33 ? Text("SRV ") : QStringLiteral("%1 ").arg(type)) + name;
    }
    const bool known = m_names.contains(name, Qt::CaseInsensitive);
    // The reply keeps the query's ID and question, and its flags and counts are then rewritten.
    QByteArray reply = query.left(questionEnd);
    reply[2] = char(0x81);                 // an answer, recursion desired
    reply[3] = char(known ? 0x80 : 0x83);  // recursion available; no such name unless known
    reply[6] = 0;
    reply[7] = char(known && type == 1 ? 1 : 0);
    reply[8] = reply[9] = reply[10] = reply[11] = 0;
    if (known && type == 1)
        reply += QByteArray::fromHex("c00c000100010000003c00047f000001");
    return reply;
}

// Answers each Binding request with a success response carrying the same transaction ID. The
// mapped address and the sender's port are XORed with the cookie.
bool StunResponder::start()
{
    m_port = StartUdpPeer(m_thread, [this](const QByteArray& request, quint16 fromPort) -> QByteArray {
        // A Binding request: type 0x0001 and the magic cookie.
        if (request.size() < 20 || request.at(0) != 0 || request.at(1) != 1 ||
            request.mid(4, 4) != QByteArray::fromHex("2112a442"))
            return {};
        ++m_requests;
        const quint32 mapped = 0xcb007107;  // 203.0.113.7
        // For a sender on port 5060 (0x13C4), the XORed port is 0x32D6.
        const quint16 xport = quint16(fromPort ^ 0x2112);
        const quint32 xaddress = mapped ^ 0x2112a442;
        // Bytes 8 to 19 are the request's transaction ID, copied so that the client can match the
        // reply.
        QByteArray response = QByteArray::fromHex("0101000c2112a442") + request.mid(8, 12);
        response += QByteArray::fromHex("002000080001");
        response += char(xport >> 8);
        response += char(xport & 0xff);
        for (int shift = 24; shift >= 0; shift -= 8)
            response += char((xaddress >> shift) & 0xff);
        return response;
    });
    return m_port != 0;
}
