// The SIP line end to end on the loopback interface: the backend calls a second baresip, which answers
// and records what it hears, or refuses, or is not there; and it registers its account with a
// registrar (SIPp), which accepts it, refuses it or drops it.
#include "SipPeers.h"
#include "common/FileContents.h"
#include "common/FileSizeLimit.h"
#include "common/LineAudio.h"
#include "common/RealTimeQuickDial.h"
#include "platform/AppFolder.h"
#include "platform/Settings.h"
#include "telephony/Dialer.h"
#include "telephony/FarEndAudio.h"
#include "telephony/Netstring.h"
#include "telephony/QuickDial.h"
#include "telephony/UboxU.h"
#include "telephony/WavRecording.h"
#include "telephony/sip/BaresipControl.h"
#include "telephony/sip/SipAudioTap.h"
#include "telephony/sip/SipCallAudio.h"
#include "telephony/sip/SipUbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <mutex>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr UBOX_HANDLE Handle = SipUbox::DeviceHandle;

// The events the backend reported, from its own thread, and the texts of its notices.
std::mutex EventsLock;
QList<int> Events;
QStringList Notices;

void UBOX_CALL Collect(UBOX_HANDLE, int code, std::intptr_t param1, std::intptr_t, std::intptr_t, std::intptr_t)
{
    std::lock_guard lock(EventsLock);
    Events.append(code);
    if (code == UBOX_EVENT_NOTICE)
        Notices.append(QString::fromUtf8(reinterpret_cast<const char*>(param1)));
}

QList<int> ReportedEvents()
{
    std::lock_guard lock(EventsLock);
    return Events;
}

QStringList ReportedNotices()
{
    std::lock_guard lock(EventsLock);
    return Notices;
}

// The ID-card run of a booking, as the line sends it after the booking line's number.
const QString BookingKeys = QStringLiteral("1110101199003070011#1");

// Waits, the events handled, until the clock reaches ms.
void WaitUntil(const QElapsedTimer& clock, qint64 ms)
{
    while (clock.elapsed() < ms)
        QTest::qWait(int(std::min<qint64>(ms - clock.elapsed(), 10)));
}

// The longest run of samples no louder than level within [from, to).
std::size_t LongestQuiet(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to, int level)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        run = std::abs(int(samples[i])) <= level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The processes whose parent is parent and whose program is name.
QList<qint64> ChildrenNamed(qint64 parent, const QString& name)
{
    QList<qint64> found;
    const QStringList entries = QDir(Text("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(Text("/proc/%1/stat").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (open > 0 && fields.size() > 2 && fields.at(0) != "Z" && fields.at(1).toLongLong() == parent &&
            QString::fromUtf8(text.mid(open + 1, close - open - 1)) == name)
            found.append(pid);
    }
    return found;
}

bool Running(qint64 pid)
{
    QFile stat(Text("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

// The folder the stack was started with (baresip -f folder).
QString StackFolder(qint64 pid)
{
    QFile cmdline(Text("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    const qsizetype at = arguments.indexOf("-f");
    return at >= 0 && at + 1 < arguments.size() ? QString::fromLocal8Bit(arguments.at(at + 1)) : QString();
}

// The ports of the listening TCP sockets the process holds (on any address).
QSet<quint16> TcpListeningPorts(qint64 pid)
{
    QSet<quint16> ports;
    QSet<QByteArray> sockets;
    const QDir fds(Text("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget().isEmpty() ? QFile::symLinkTarget(fd.filePath()) : fd.symLinkTarget();
        const QString name = QFileInfo(target).fileName();
        if (name.startsWith(Text("socket:[")))
            sockets.insert(name.mid(8, name.size() - 9).toLatin1());
    }
    // Listening (state 0A) sockets of the process's own.
    for (const QList<QByteArray>& row : SocketTableRows(Text("tcp"))) {
        if (row.size() > 9 && row.at(3) == "0A" && sockets.contains(row.at(9)))
            ports.insert(LocalPortOf(row));
    }
    return ports;
}

// Whether the command, run as the user nobody, succeeds.
bool AsNobody(const QString& command)
{
    QProcess process;
    process.start(Text("runuser"), {Text("-u"), Text("nobody"), Text("--"), Text("sh"), Text("-c"), command});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}

// Settings of Velmora.ini, key and value.
using SettingList = QList<std::pair<QString, QString>>;

class TestSip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(Text("baresip")).isEmpty())
            QFAIL("baresip is not installed: scripts/install-deps installs it (package baresip-core)");
    }

    void init()
    {
        QVERIFY(m_app.isValid());
        SetApplicationFolderOverride(m_app.path());
        QFile::remove(Settings::FilePath());
        std::lock_guard lock(EventsLock);
        Events.clear();
        Notices.clear();
    }

    void cleanup()
    {
        ubox_close();
        // What the line wrote of a test that failed, to tell a slow stack from a wrong one.
        if (QTest::currentTestFailed())
            qWarning("sip.log:\n%s", qPrintable(SipLogText()));
        SetApplicationFolderOverride(QString());
    }

    // The keys of a dial string reach the callee as tones in its audio, with the wait kept between
    // them; the recording holds both directions of the call.
    void inBandKeysKeepTheirWait()
    {
        Callee callee;
        QVERIFY(callee.start(true));
        useLine(callee.port(), {{Text("Sip/Dtmf"), Text("inband")}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_DEVICE_FOUND), 5000);

        RealTimeQuickDialHost host(Handle);
        const QString recording = m_app.filePath(Text("calls/new folder/call.wav"));
        // The number, then the keys.
        host.dial(CalleeNumber);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
        QCOMPARE(ubox_get_line_state(Handle), 3);
        QCOMPARE(ubox_record_file(Handle, recording.toUtf8().constData(), 0), 1);
        QVERIFY(RunQuickDial(Text("{0.5}23{3}4#{1}"), host));
        QCOMPARE(host.results(), (QList<int>{UBOX_SUCCESS, UBOX_SUCCESS, UBOX_SUCCESS}));
        // Let the last of the call's audio arrive.
        QTest::qWait(500);
        ubox_stop_record(Handle);
        ubox_close();
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_CLOSED")), 5000);
        // The callee's file is whole a moment after the call closed.
        QTRY_COMPARE_WITH_TIMEOUT(DecodeDtmf(callee.heard()), QByteArray("234#"), 5000);

        const std::vector<std::int16_t> heard = callee.heard();
        const QList<std::int64_t> onsets = ToneOnsetsMs(heard, 256);
        QCOMPARE(onsets.size(), 4);
        // "2" and "3" one key period apart; "4" after the wait of 3 s that followed "23" (without the
        // wait it would follow "3" within half a second).
        QVERIFY2(onsets[1] - onsets[0] < 400, qPrintable(QString::number(onsets[1] - onsets[0])));
        QVERIFY2(onsets[2] - onsets[0] >= 2500, qPrintable(QString::number(onsets[2] - onsets[0])));

        const Wav recorded = ReadWav(recording);
        QCOMPARE(recorded.sampleRate, 8000);
        QCOMPARE(recorded.channels, 1);
        QByteArray keys = DecodeDtmf(recorded.samples);
        QVERIFY2(keys.contains('D'), keys.constData());
        QCOMPARE(keys.replace('D', ""), QByteArray("234#"));

        // The log names the states the line went through.
        const QString log = SipLogText();
        qsizetype at = 0;
        for (const char* change : {"Starting -> Idle", "Idle -> OffHook", "OffHook -> Calling", "Calling -> Talking"}) {
            at = log.indexOf(Text("line: state ") + QLatin1String(change), at);
            QVERIFY2(at >= 0, qPrintable(log));
        }
    }

    // The far end is heard on the speaker's device: here an ALSA device of the test's own.
    void theFarEndIsHeard()
    {
        Speaker speaker;
        const QByteArray previous = qgetenv("ALSA_CONFIG_PATH");
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(speaker.configPath()));

        Callee callee;
        QVERIFY(callee.start(true));
        useLine(callee.port(), {{Text("Sip/Speaker"), Text("velmora_speaker")}});
        const int opened = ubox_open(Collect, 0);
        qputenv("ALSA_CONFIG_PATH", previous);
        QCOMPARE(opened, UBOX_SUCCESS);
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
        // The callee says its key 2.5 s after it answered.
        QTest::qWait(4000);
        ubox_close();

        const std::vector<std::int16_t> heard = speaker.heard();
        QVERIFY(heard.size() > std::size_t(50 * LineSamplesPerMs));
        QCOMPARE(DecodeDtmf(heard), QByteArray("D"));
    }

    // The program hears the far end alone, as the stack decodes it: the callee's own key, never ours,
    // though ours travel in the same call's audio.
    void theProgramHearsTheFarEndApartFromOurKeys()
    {
        Callee callee;
        QVERIFY(callee.start(true));
        useLine(callee.port(), {{Text("Sip/Dtmf"), Text("inband")}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        FarEndAudio* audio = OpenedBoxFarEndAudio();
        QVERIFY(audio);
        std::mutex lock;
        std::vector<std::int16_t> heard;
        bool inOrder = true;
        std::int64_t lastMs = -1;
        audio->setListener([&](std::int64_t endMs, const std::int16_t* samples, std::size_t count) {
            std::lock_guard guard(lock);
            inOrder = inOrder && endMs >= lastMs;
            lastMs = endMs;
            heard.insert(heard.end(), samples, samples + count);
        });
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
        QCOMPARE(ubox_send_dtmf(Handle, "159"), UBOX_SUCCESS);
        // The callee says its key 2.5 s after it answered.
        const auto farEnd = [&] {
            std::lock_guard guard(lock);
            return DecodeDtmf(heard);
        };
        QTRY_COMPARE_WITH_TIMEOUT(farEnd(), QByteArray("D"), 6000);
        audio->setListener({});
        ubox_close();
        QTRY_COMPARE_WITH_TIMEOUT(DecodeDtmf(callee.heard()), QByteArray("159"), 5000);
        std::lock_guard guard(lock);
        QVERIFY(inOrder);
        // On the monotonic clock, up to now.
        QVERIFY(lastMs > 0 && lastMs <= SipAudioTap::nowNs() / 1000000);
    }

    // By default the keys go as telephone events, which the callee reports one by one.
    void telephoneEventsReachTheCallee()
    {
        Callee callee;
        QVERIFY(callee.start(true));
        useLine(callee.port(), {});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_DEVICE_FOUND), 5000);
        // Keys given before the call is answered wait for the answer.
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QCOMPARE(SendDialString(Handle, Text("1*9#"), {}), UBOX_SUCCESS);
        QTRY_COMPARE_WITH_TIMEOUT(callee.telephoneEventKeys(), Text("1*9#"), 5000);
        QVERIFY(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK));
        const QString first = m_app.filePath(Text("first.wav"));
        QCOMPARE(ubox_record_file(Handle, first.toUtf8().constData(), 0), 1);
        QTest::qWait(300);

        // The callee hangs up: the line is on hook. Keys that follow were meant for the call that ended
        // (an ID-card number, say) and are not dialed as a number, with the reason; the callable number
        // is called again at once.
        callee.command("hangup");
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_ON_HOOK), 5000);
        QVERIFY(!ReportedEvents().contains(UBOX_EVENT_BUSY_TONE));
        QCOMPARE(ubox_get_line_state(Handle), 0);
        // The recording ended with its call: the next starts at once, in a file of its own.
        QVERIFY(ReadWav(first).samples.size() >= std::size_t(200 * LineSamplesPerMs));
        const QString second = m_app.filePath(Text("second.wav"));
        QCOMPARE(ubox_record_file(Handle, second.toUtf8().constData(), 0), 1);
        QCOMPARE(SendDialString(Handle, Text("110101199003070011#"), {}), UBOX_ERR_INVALID_ARGUMENT);
        char reason[256];
        QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
        QVERIFY2(QString::fromUtf8(reason).contains(Text("110")), reason);
        QCOMPARE(ubox_get_line_state(Handle), 1);  // off hook, not calling
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        // Calling, or answered already: the callee may take the call before the stack confirms it.
        const int calling = ubox_get_line_state(Handle);
        QVERIFY2(calling == 2 || calling == 3, QByteArray::number(calling));
        QTRY_COMPARE_WITH_TIMEOUT(ubox_get_line_state(Handle), 3, 5000);
    }

    // Behind NAT: with a STUN server set, the call's media offers the public address the server
    // reports, which the peer sees in the SDP of the INVITE; without it, the local address.
    void stunAddressReachesThePeer_data()
    {
        QTest::addColumn<bool>("stun");
        QTest::addColumn<QString>("reason");
        QTest::newRow("stun") << true << QStringLiteral("呼叫失败: 对方忙 (486 Busy Here)");
        QTest::newRow("no stun") << false << QStringLiteral("呼叫失败: 呼叫未能接通 (488 Not Acceptable Here)");
    }

    void stunAddressReachesThePeer()
    {
        QFETCH(bool, stun);
        QFETCH(QString, reason);
        if (QStandardPaths::findExecutable(Text("sipp")).isEmpty())
            QFAIL("sipp is not installed: scripts/install-deps installs it (package sip-tester)");
        StunResponder responder;
        QVERIFY(responder.start());
        Registrar peer;
        QVERIFY(peer.start(QString::fromUtf8(VELMORA_SIP_STUN_PEER), {}));
        useLine(peer.port(),
                {{Text("Sip/Stun"), stun ? Text("127.0.0.1:") + QString::number(responder.port()) : QString()}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        const QString why = ReasonOfACallThatFails();
        QVERIFY2(why.startsWith(reason), qPrintable(why));
        QCOMPARE(responder.requests() > 0, stun);
        ubox_close();
    }

    // The registration interval, the codec and the RTP ports reach the far end: the provider sees the
    // expiry asked in the REGISTER's Contact, and the port and payload types offered in the INVITE's
    // SDP (0 is PCMU, 8 PCMA, 101 the telephone events).
    void settingsReachTheFarEnd_data()
    {
        QTest::addColumn<SettingList>("settings");
        QTest::addColumn<int>("expires");
        QTest::addColumn<QString>("payloads");
        QTest::addColumn<int>("lowestPort");
        QTest::addColumn<int>("highestPort");
        QTest::newRow("defaults") << SettingList{} << 600 << Text("0 8 101") << 1024 << 65535;
        QTest::newRow("set") << SettingList{{Text("Sip/RegisterInterval"), Text("3600")},
                                            {Text("Sip/Codec"), Text("pcmu")},
                                            {Text("Sip/RtpPorts"), Text("47020-47029")}}
                             << 3600 << Text("0 101") << 47020 << 47029;
        QTest::newRow("a-law") << SettingList{{Text("Sip/Codec"), Text("pcma")}} << 600 << Text("8 101") << 1024
                               << 65535;
    }

    void settingsReachTheFarEnd()
    {
        QFETCH(SettingList, settings);
        QFETCH(int, expires);
        QFETCH(QString, payloads);
        QFETCH(int, lowestPort);
        QFETCH(int, highestPort);
        if (QStandardPaths::findExecutable(Text("sipp")).isEmpty())
            QFAIL("sipp is not installed: scripts/install-deps installs it (package sip-tester)");
        Registrar provider;
        QVERIFY(provider.start(QString::fromUtf8(VELMORA_SIP_SETTINGS_PEER), {}, 4));
        settings.append({{Text("Sip/Peer"), QString()},
                         {Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(provider.port())},
                         {Text("Sip/Password"), RegistrarPassword}});
        useLine(provider.port(), settings);
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        const QString why = ReasonOfACallThatFails();
        QVERIFY2(why.startsWith(QStringLiteral("呼叫失败: 对方忙 (486 Busy Here)")), qPrintable(why));
        ubox_close();

        const QString logged = provider.logged();
        const QRegularExpressionMatch asked = QRegularExpression(Text("REGISTER expires=(\\d+)")).match(logged);
        QVERIFY2(asked.hasMatch(), qPrintable(logged));
        QCOMPARE(asked.captured(1).toInt(), expires);
        const QRegularExpressionMatch media =
            QRegularExpression(Text("INVITE m=audio (\\d+) RTP/AVP ([0-9 ]+)")).match(logged);
        QVERIFY2(media.hasMatch(), qPrintable(logged));
        QCOMPARE(media.captured(2).trimmed(), payloads);
        const int port = media.captured(1).toInt();
        QVERIFY2(port >= lowestPort && port <= highestPort, qPrintable(logged));
    }

    // A 19-key number sent into the call as telephone events reaches the callee whole and in order.
    // The period between keys as the callee saw them is printed for the record (timing is judged in
    // bench/, not here): each key takes at least the stack's shortest event.
    void nineteenKeysOverTelephoneEvents_data()
    {
        QTest::addColumn<int>("toneMs");
        QTest::newRow("100 + 100 ms") << 100;
        QTest::newRow("200 + 200 ms") << 200;
    }

    void nineteenKeysOverTelephoneEvents()
    {
        QFETCH(int, toneMs);
        Callee callee;
        QVERIFY(callee.start(true));
        useLine(callee.port(),
                {{Text("Sip/ToneOnMs"), QString::number(toneMs)}, {Text("Sip/ToneOffMs"), QString::number(toneMs)}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
        const QString number = Text("110101199003070011#");
        QCOMPARE(SendDialString(Handle, number, {}), UBOX_SUCCESS);
        QTRY_COMPARE_WITH_TIMEOUT(callee.telephoneEventKeys(), number, 20000);
        const QList<qint64> times = callee.telephoneEventTimes();
        QList<qint64> periods;
        for (qsizetype i = 1; i < times.size(); ++i)
            periods.append(times.at(i) - times.at(i - 1));
        std::sort(periods.begin(), periods.end());
        qInfo("keys every %d ms asked: %lld keys over %lld ms, period min %lld, median %lld, max %lld ms", 2 * toneMs,
              qlonglong(times.size()), qlonglong(times.last() - times.first()), qlonglong(periods.first()),
              qlonglong(periods.at(periods.size() / 2)), qlonglong(periods.last()));
        ubox_close();
    }

    // A call that does not get through sounds busy and leaves the line on hook, and says why: the far
    // end's answer, or the server's failure when no server answered the call at all (refused at once
    // over TCP, silent for seconds over UDP).
    void callsThatFailSoundBusy_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("callee refuses") << "callee" << QStringLiteral("呼叫失败: 对方忙 (486");
        QTest::newRow("nobody there") << "nobody" << QStringLiteral("呼叫失败: 无法连接 SIP 服务器 127.0.0.1:");
        QTest::newRow("a server that keeps silent")
            << "silent" << QStringLiteral("呼叫失败: SIP 服务器 127.0.0.1:%1 在 6 秒内没有回答,请检查网络和 Sip/Peer");
    }

    void callsThatFailSoundBusy()
    {
        QFETCH(QString, peer);
        QFETCH(QString, reason);
        Callee callee;
        QUdpSocket silent;
        quint16 port = FreeTcpPort();
        if (peer == Text("callee")) {
            QVERIFY(callee.start(false));
            port = callee.port();
        } else if (peer == Text("silent")) {
            QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
            port = silent.localPort();
        }
        // Over TCP, nobody there is known at once rather than after the retransmissions.
        useLine(port, {{Text("Sip/Transport"), peer == Text("nobody") ? Text("tcp") : Text("udp")}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_DEVICE_FOUND), 5000);
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        if (peer == Text("callee")) {
            QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_INCOMING")), 5000);
            callee.command("hangup");
        }
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_ON_HOOK), 10000);
        const QList<int> events = ReportedEvents();
        // Dialing complete comes between, unless the stack told the end before it took the dial.
        QList<int> ends = events;
        ends.removeOne(UBOX_EVENT_DIALING_COMPLETE);
        QCOMPARE(ends, (QList<int>{UBOX_EVENT_DEVICE_FOUND, UBOX_EVENT_BUSY_TONE, UBOX_EVENT_ON_HOOK}));
        QVERIFY(events.size() == 3 || events.at(1) == UBOX_EVENT_DIALING_COMPLETE);
        // Why, with the stack's own words.
        char text[256];
        QVERIFY(ubox_get_last_reason(text, sizeof text) > 0);
        const QString why = QString::fromUtf8(text);
        QVERIFY2(why.startsWith(reason.contains(Text("%1")) ? reason.arg(port) : reason), text);
        QCOMPARE(ubox_get_line_state(Handle), 0);
    }

    // The account registers with the password of Velmora.ini (the registrar checks its digest): event 1
    // follows. A registration refused, or lost when it is refreshed, is event 2, after which the line
    // places no call.
    void registration_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("expires");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QList<int>>("events");
        QTest::newRow("registered") << RegistrarPassword << 600 << UBOX_SUCCESS << QList<int>{UBOX_EVENT_DEVICE_FOUND};
        // A refused account does not open; the reason says what to check.
        QTest::newRow("wrong password") << Text("not-the-password") << 600 << UBOX_ERR_DEVICE_NOT_FOUND
                                        << QList<int>{UBOX_EVENT_DEVICE_REMOVED};
        QTest::newRow("registration lost")
            << RegistrarPassword << 1 << UBOX_SUCCESS << QList<int>{UBOX_EVENT_DEVICE_FOUND, UBOX_EVENT_DEVICE_REMOVED};
    }

    void registration()
    {
        QFETCH(QString, password);
        QFETCH(int, expires);
        QFETCH(int, opened);
        QFETCH(QList<int>, events);
        if (QStandardPaths::findExecutable(Text("sipp")).isEmpty())
            QFAIL("sipp is not installed: scripts/install-deps installs it (package sip-tester)");
        Registrar registrar;
        QVERIFY(registrar.start(expires));
        useLine(registrar.port(),
                {{Text("Sip/Peer"), QString()},
                 {Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(registrar.port())},
                 {Text("Sip/Password"), password}});
        QCOMPARE(ubox_open(Collect, 0), opened);
        char reason[512];
        if (opened != UBOX_SUCCESS) {
            QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
            QVERIFY2(QString::fromUtf8(reason).contains(Text("Sip/Password")), reason);
            // The log in the data folder tells what the registrar answered, and not the password.
            const QString log = SipLogText();
            QVERIFY2(log.contains(Text("REGISTER_FAIL 403 Forbidden")), qPrintable(log));
            QVERIFY2(log.contains(Text("line: state Starting -> Unavailable")), qPrintable(log));
            QVERIFY2(!log.contains(password), qPrintable(log));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(ReportedEvents(), events, 5000);

        if (events.last() == UBOX_EVENT_DEVICE_FOUND) {
            QCOMPARE(ubox_soft_hook_off(Handle), UBOX_SUCCESS);
            QCOMPARE(ubox_get_line_state(Handle), 1);
        } else {
            QCOMPARE(ubox_soft_hook_off(Handle), UBOX_ERR_DEVICE_NOT_FOUND);
            QCOMPARE(ubox_send_dtmf(Handle, "95105"), UBOX_ERR_DEVICE_NOT_FOUND);
            // Why, for the user: the registration that was lost.
            QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
            QVERIFY2(QString::fromUtf8(reason).startsWith(QStringLiteral("SIP 注册失败")), reason);
            QCOMPARE(ubox_get_line_state(Handle), 0);
        }
        // While the registrar is there to answer the line's last REGISTER.
        ubox_close();
        const QString log = SipLogText();
        QVERIFY2(log.contains(Text("REGISTER_OK")) && log.contains(Text("stack: ")), qPrintable(log));
        QVERIFY2(!log.contains(password), qPrintable(log));
    }

    // A provider that takes requests only through its outbound proxy and makes its digest for a name
    // other than the account's user, and challenges the INVITE too (407): the line registers and calls
    // through the proxy with the separate name, and the window's reason carries the provider's answer
    // to the authenticated INVITE. With a wrong name the same provider refuses the registration.
    void providerThroughOutboundProxy_data()
    {
        QTest::addColumn<QString>("authUser");
        QTest::addColumn<int>("opened");
        QTest::newRow("auth user") << Text("auth-4711") << UBOX_SUCCESS;
        QTest::newRow("account's user as the digest name") << QString() << UBOX_ERR_DEVICE_NOT_FOUND;
    }

    void providerThroughOutboundProxy()
    {
        QFETCH(QString, authUser);
        QFETCH(int, opened);
        if (QStandardPaths::findExecutable(Text("sipp")).isEmpty())
            QFAIL("sipp is not installed: scripts/install-deps installs it (package sip-tester)");
        Registrar proxy;
        QVERIFY(proxy.start(QString::fromUtf8(VELMORA_SIP_PROVIDER),
                            {Text("authuser"), Text("auth-4711"), Text("password"), RegistrarPassword}, 4));
        // The account's own host: nobody listens there, so only the proxy can answer.
        useLine(proxy.port(),
                {{Text("Sip/Peer"), QString()},
                 {Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(FreeUdpPort())},
                 {Text("Sip/OutboundProxy"), Text("127.0.0.1:") + QString::number(proxy.port())},
                 {Text("Sip/AuthUser"), authUser},
                 {Text("Sip/Password"), RegistrarPassword}});
        QCOMPARE(ubox_open(Collect, 0), opened);
        char reason[512];
        if (opened != UBOX_SUCCESS) {
            QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
            QVERIFY2(QString::fromUtf8(reason).contains(Text("(403 Forbidden)")), reason);
            return;
        }
        // 486 comes only for an INVITE whose answer to the 407 was made for the auth user.
        const QString why = ReasonOfACallThatFails();
        QVERIFY2(why.startsWith(QStringLiteral("呼叫失败: 对方忙 (486 Busy Here)")), qPrintable(why));
        QVERIFY2(SipLogText().contains(Text("CALL_CLOSED 486 Busy Here")), qPrintable(SipLogText()));
        ubox_close();
    }

    // A gateway called directly that challenges the INVITE: the user, password and name of the
    // settings answer it (the gateway checks the digest and the From), and the window's reason carries
    // its answer. Without the peer's user the digest is not for the gateway's account.
    void gatewayThatChallengesTheCall_data()
    {
        QTest::addColumn<QString>("peerUser");
        QTest::addColumn<QString>("reason");
        QTest::newRow("peer user") << Text("desk7") << QStringLiteral("呼叫失败: 对方忙 (486 Busy Here)");
        QTest::newRow("no peer user") << QString() << QStringLiteral("呼叫失败: 对方拒绝了呼叫 (403 Forbidden)");
    }

    void gatewayThatChallengesTheCall()
    {
        QFETCH(QString, peerUser);
        QFETCH(QString, reason);
        if (QStandardPaths::findExecutable(Text("sipp")).isEmpty())
            QFAIL("sipp is not installed: scripts/install-deps installs it (package sip-tester)");
        Registrar gateway;
        QVERIFY(gateway.start(QString::fromUtf8(VELMORA_SIP_GATEWAY),
                              {Text("user"), Text("desk7"), Text("password"), RegistrarPassword}));
        useLine(gateway.port(), {{Text("Sip/PeerUser"), peerUser},
                                 {Text("Sip/DisplayName"), Text("Velmora desk")},
                                 {Text("Sip/Password"), RegistrarPassword}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        const QString why = ReasonOfACallThatFails();
        QVERIFY2(why.startsWith(reason), qPrintable(why));
        ubox_close();
    }

    // Over TLS the line checks the server's certificate: it must chain to the trusted authority
    // (Sip/TlsCaFile) and name the address the line talks to. A server whose certificate names another
    // host, or that no trusted authority signed, receives no request, and the line says why. With SRTP
    // required, the call's INVITE offers encrypted audio and its key, over the checked connection.
    void tlsChecksTheServersCertificate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("altName");
        QTest::addColumn<bool>("selfSigned");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted, for its address") << Text("127.0.0.1") << Text("IP:127.0.0.1") << false << true;
        QTest::newRow("for another host") << Text("other.example") << Text("DNS:other.example") << false << false;
        QTest::newRow("self-signed") << Text("127.0.0.1") << Text("IP:127.0.0.1") << true << false;
    }

    void tlsChecksTheServersCertificate()
    {
        QFETCH(QString, name);
        QFETCH(QString, altName);
        QFETCH(bool, selfSigned);
        QFETCH(bool, trusted);
        TestCertificates certificates;
        const QString certificate = certificates.serverCertificate(name, altName, selfSigned);
        QVERIFY(!certificate.isEmpty());
        TlsRegistrar registrar;
        QVERIFY(registrar.start(certificate));
        useTlsAccount(registrar.port(), certificates.authority(), {{Text("Sip/MediaEncryption"), Text("srtp-mand")}});
        char reason[512];
        if (!trusted) {
            QCOMPARE(ubox_open(Collect, 0), UBOX_ERR_DEVICE_NOT_FOUND);
            QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
            QVERIFY2(QString::fromUtf8(reason).contains(QStringLiteral("证书未通过检查")), reason);
            // The line reached the server and refused it during the handshake.
            QTRY_VERIFY(registrar.handshakeFailed());
            QCOMPARE(registrar.requests().size(), 0);
            QVERIFY2(SipLogText().contains(Text("tlsguard: server certificate refused")), qPrintable(SipLogText()));
            return;
        }
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QVERIFY(registrar.requests().value(0).startsWith("REGISTER sip:127.0.0.1"));
        const QString why = ReasonOfACallThatFails();
        QVERIFY2(why.startsWith(QStringLiteral("呼叫失败: 对方忙 (486 Busy Here)")), qPrintable(why));
        const QList<QByteArray> requests = registrar.requests();
        const auto invite = std::find_if(requests.begin(), requests.end(),
                                         [](const QByteArray& request) { return request.startsWith("INVITE "); });
        QVERIFY(invite != requests.end());
        const QByteArray offer = invite->mid(invite->indexOf("\r\n\r\n"));
        QVERIFY2(offer.contains(" RTP/SAVP ") && offer.contains("a=crypto:"), invite->constData());
        // The request's address names its transport once.
        const QByteArray requestLine = invite->left(invite->indexOf("\r\n"));
        QCOMPARE(requestLine.count(";transport=tls"), 1);
        ubox_close();
    }

    // The check must be on before anything goes over TLS: when the loader cannot preload the library
    // that turns it on (here a file that is no library), the line does not open and sends nothing.
    void noTlsWithoutTheCertificateCheck()
    {
        TestCertificates certificates;
        const QString certificate = certificates.serverCertificate();
        QVERIFY(!certificate.isEmpty());
        TlsRegistrar registrar;
        QVERIFY(registrar.start(certificate));
        QTemporaryDir modules;
        QVERIFY(QFile::link(BaresipControl::modulePath(), modules.filePath(Text("velmora_pipe.so"))));
        QVERIFY(QFile::link(BaresipControl::authGuardPath(), modules.filePath(Text("velmora_authguard.so"))));
        QFile notALibrary(modules.filePath(Text("velmora_tlsguard.so")));
        QVERIFY(notALibrary.open(QIODevice::WriteOnly));
        notALibrary.close();
        useTlsAccount(registrar.port(), certificates.authority(), {});
        const QString why = ReasonOfAnOpenWith("VELMORA_BARESIP_MODULE_DIR", QFile::encodeName(modules.path()));
        QVERIFY2(why.contains(QStringLiteral("证书的检查")), qPrintable(why));
        QTest::qWait(500);
        QCOMPARE(registrar.requests().size(), 0);
    }

    // A whole call over TLS to a callee that takes only SRTP audio (RTP/SAVP): with SRTP required the
    // call is answered and the keys, sent as telephone events in the encrypted audio, reach it; a line
    // without SRTP is refused (488) by the same callee.
    void encryptedCallToACalleeThatRequiresSrtp_data()
    {
        QTest::addColumn<QString>("encryption");
        QTest::addColumn<bool>("answered");
        QTest::newRow("srtp required") << Text("srtp-mand") << true;
        QTest::newRow("no media encryption") << Text("none") << false;
    }

    void encryptedCallToACalleeThatRequiresSrtp()
    {
        QFETCH(QString, encryption);
        QFETCH(bool, answered);
        TestCertificates certificates;
        const QString certificate = certificates.serverCertificate();
        QVERIFY(!certificate.isEmpty());
        Callee callee;
        QVERIFY(callee.startEncrypted(certificate));
        useLine(callee.tlsPort(), {{Text("Sip/Transport"), Text("tls")},
                                   {Text("Sip/TlsCaFile"), certificates.authority()},
                                   {Text("Sip/MediaEncryption"), encryption}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        if (!answered) {
            const QString why = ReasonOfACallThatFails();
            QVERIFY2(why.contains(Text("(488 ")), qPrintable(why));
            return;
        }
        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QCOMPARE(SendDialString(Handle, Text("4#"), {}), UBOX_SUCCESS);
        QTRY_COMPARE_WITH_TIMEOUT(callee.telephoneEventKeys(), Text("4#"), 10000);
        QVERIFY(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK));
        ubox_close();
    }

    // The line places calls and takes none: a call that rings in is turned away, and the line still
    // calls out after it.
    void callsRingingInAreTurnedAway()
    {
        Callee callee;
        QVERIFY(callee.start(true));
        const QString ours = Text("127.0.0.1:") + QString::number(FreeUdpPort());
        useLine(callee.port(), {{Text("Sip/Listen"), ours}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_DEVICE_FOUND), 5000);

        callee.command("dial", Text("sip:velmora@") + ours);
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_CLOSED")), 5000);
        QVERIFY(!callee.events().contains(Text("CALL_ESTABLISHED")));
        QCOMPARE(ReportedEvents(), QList<int>{UBOX_EVENT_DEVICE_FOUND});
        QCOMPARE(ubox_get_line_state(Handle), 0);

        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
    }

    // The stack is driven over pipes that only this program holds: it listens on no TCP port that
    // another local user could reach, and another user can neither write its commands nor read its
    // answers; the line still calls after such a try.
    void otherUsersCannotDriveTheLine()
    {
        if (geteuid() != 0)
            QSKIP("needs root, to run commands as the user nobody");
        Callee callee;
        QVERIFY(callee.start(true));
        useLine(callee.port(), {});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_DEVICE_FOUND), 5000);
        QList<qint64> stacks = ChildrenNamed(QCoreApplication::applicationPid(), Text("baresip"));
        stacks.removeOne(callee.processId());
        QCOMPARE(stacks.size(), 1);
        const QString stack = QString::number(stacks.first());

        // SIP itself listens on TCP at the port of the settings, and for TLS at the next one; nothing
        // else does.
        const quint16 sipPort = QSettings(Settings::FilePath(), QSettings::IniFormat)
                                    .value(Text("Sip/Listen"))
                                    .toString()
                                    .section(u':', 1)
                                    .toUShort();
        QVERIFY(sipPort != 0);
        const QSet<quint16> sipPorts{sipPort, quint16(sipPort + 1)};
        QCOMPARE(TcpListeningPorts(stacks.first()) - sipPorts, QSet<quint16>());
        QVERIFY(AsNobody(Text("true")));
        // A command that would call an emergency number, in the channel's own framing, where nobody can
        // read it.
        QTemporaryFile dial(QDir(Text("/tmp")).filePath(Text("velmora-dial-XXXXXX")));
        QVERIFY(dial.open());
        const QByteArray command = R"({"command":"dial","params":"sip:110@127.0.0.1"})";
        dial.write(NetstringEncode(command));
        dial.close();
        QVERIFY(dial.setPermissions(dial.permissions() | QFileDevice::ReadOther));
        QVERIFY(!AsNobody(Text("cat %1 >> /proc/%2/fd/0").arg(dial.fileName(), stack)));
        QVERIFY(!AsNobody(Text("timeout 1 cat /proc/%1/fd/1 > /dev/null").arg(stack)));
        QVERIFY(!callee.events().contains(Text("CALL_INCOMING")));

        QCOMPARE(SendDialString(Handle, CalleeNumber, {}), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
    }

    // A program killed in the middle of a call, or while a registrar keeps silent: its stack hangs up the
    // call (the far end sees the BYE) and ends the registration (the registrar's challenge answered),
    // and ends within its bound even when nobody answers; the private folder it could not remove goes
    // at the next open.
    void nothingIsLeftBehindAKilledProgram_data()
    {
        QTest::addColumn<bool>("inCall");
        QTest::newRow("during a call") << true;
        QTest::newRow("registrar silent") << false;
    }

    void nothingIsLeftBehindAKilledProgram()
    {
        QFETCH(bool, inCall);
        Callee callee;
        TestRegistrar registrar;
        Forwarder provider;
        QUdpSocket silentRegistrar;
        QVERIFY(silentRegistrar.bind(QHostAddress::LocalHost, 0));
        QTemporaryDir childApp;
        SetApplicationFolderOverride(childApp.path());
        if (inCall) {
            QVERIFY(callee.start(true));
            QVERIFY(registrar.start(AccountUser, RegistrarPassword));
            QVERIFY(provider.start(registrar.port(), callee.port()));
            useAccount(provider.port(), RegistrarPassword);
        } else {
            useLine(FreeUdpPort(),
                    {{Text("Sip/Peer"), QString()},
                     {Text("Sip/Account"), Text("velmora@127.0.0.1:") + QString::number(silentRegistrar.localPort())}});
        }
        SetApplicationFolderOverride(m_app.path());

        QProcess program;
        QStringList arguments{childApp.path()};
        const QString recording = childApp.filePath(Text("call.wav"));
        if (inCall)
            arguments << CalleeNumber << recording;
        program.start(QString::fromUtf8(VELMORA_SIP_LINE_CHILD), arguments);
        QVERIFY(program.waitForStarted(5000));
        if (inCall) {
            QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 15000);
            QCOMPARE(program.readLine().left(5), QByteArray("ready"));
            QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_ESTABLISHED")), 5000);
            // The callee says its key 2.5 s after it answered.
            QTest::qWait(3500);
        }
        // With a silent registrar the program is still opening the line, its stack waiting for an answer.
        QTRY_COMPARE_WITH_TIMEOUT(ChildrenNamed(program.processId(), Text("baresip")).size(), 1, 10000);
        QTest::qWait(500);
        const QList<qint64> stacks = ChildrenNamed(program.processId(), Text("baresip"));
        QCOMPARE(stacks.size(), 1);
        const QString folder = StackFolder(stacks.first());
        QVERIFY(!folder.isEmpty() && QDir(folder).exists());

        if (inCall)
            QCOMPARE(registrar.bindings().size(), 1);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!Running(stacks.first()), 5000);
        QVERIFY(QDir(folder).exists());
        if (inCall) {
            QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_CLOSED")), 2000);
            QCOMPARE(registrar.bindings(), QStringList());
            // The recording plays up to the kill, within a second: the callee's key is in it.
            const Wav recorded = ReadWav(recording);
            QCOMPARE(recorded.sampleRate, 8000);
            QVERIFY2(recorded.samples.size() > std::size_t(2500 * LineSamplesPerMs),
                     qPrintable(QString::number(recorded.samples.size())));
            QVERIFY(DecodeDtmf(recorded.samples).contains('D'));
        }

        useLine(FreeUdpPort(), {});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QVERIFY(!QDir(folder).exists());
    }

    // A desk without a usable sound output (here the default ALSA device is a card that is not there),
    // or whose sound output takes its time to open (a device that waits at its opening, as a sound
    // server that answers late): the call is answered at once, all the keys of a booking reach the far
    // end, and the line says once, in Chinese, that it cannot be heard and which setting to change.
    void aDeskWithoutSoundStillCalls_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("no usable sound output") << false;
        QTest::newRow("a sound output slow to open") << true;
    }

    void aDeskWithoutSoundStillCalls()
    {
        QFETCH(bool, slow);
        QTemporaryDir alsa;
        const QByteArray pipe = QFile::encodeName(alsa.filePath(Text("speaker.pipe")));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        QFile config(alsa.filePath(Text("asound.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(slow ? "pcm.!default {\n type file\n slave.pcm { type null }\n file \"" + pipe +
                                "\"\n format \"raw\"\n}\n"
                          : QByteArray("pcm.!default {\n type hw\n card 29\n}\n"));
        config.close();
        Callee callee;
        QVERIFY(callee.start(true, Text("95105105")));
        useLine(callee.port(), {{Text("Sip/Speaker"), Text("default")}, {Text("Sip/Callable"), QString()}});
        QCOMPARE(OpenWith("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName())), UBOX_SUCCESS);

        QCOMPARE(SendDialString(Handle, Text("95105105"), {}), UBOX_SUCCESS);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_OFF_HOOK), 5000);
        for (const QString& keys : {Text("1"), Text("110101199003070011#"), Text("1")})
            QCOMPARE(SendDialString(Handle, keys, {}), UBOX_SUCCESS);
        QTRY_COMPARE_WITH_TIMEOUT(callee.telephoneEventKeys(), BookingKeys, 15000);
        QVERIFY(!ReportedEvents().contains(UBOX_EVENT_ON_HOOK));
        if (!slow) {
            QTRY_COMPARE_WITH_TIMEOUT(ReportedNotices().size(), 1, 5000);
            const QString notice = ReportedNotices().first();
            QVERIFY2(notice.contains(QStringLiteral("无法播放")) && notice.contains(Text("Speaker")),
                     qPrintable(notice));
        }
    }

    // Closing the line ends its registration at the provider, the registrar's challenge answered: a
    // registrar that takes one binding per account registers the line again at once.
    void closeAndReopenAtARegistrarOfOneBinding()
    {
        TestRegistrar registrar;
        QVERIFY(registrar.start(AccountUser, RegistrarPassword));
        useAccount(registrar.port(), RegistrarPassword);
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QCOMPARE(registrar.bindings().size(), 1);
        const QString first = registrar.bindings().first();
        ubox_close();
        QVERIFY2(registrar.bindings().isEmpty(), qPrintable(registrar.answers().join(u'\n')));
        QVERIFY2(registrar.answers().contains(Text("200 %1 expires=0").arg(first)),
                 qPrintable(registrar.answers().join(u'\n')));

        useAccount(registrar.port(), RegistrarPassword);
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QCOMPARE(registrar.bindings().size(), 1);
        QVERIFY(registrar.bindings().first() != first);
    }

    // A wrong password is sent once: the registrar's second challenge (Kamailio answers a wrong
    // password so) is not answered, the open fails with the reason, and nothing more reaches the
    // registrar.
    void aWrongPasswordIsSentOnce()
    {
        TestRegistrar registrar;
        QVERIFY(registrar.start(AccountUser, RegistrarPassword));
        useAccount(registrar.port(), Text("not-the-password"));
        QCOMPARE(ubox_open(Collect, 0), UBOX_ERR_DEVICE_NOT_FOUND);
        char reason[512];
        QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
        QVERIFY2(QString::fromUtf8(reason).startsWith(QStringLiteral("SIP 注册失败: 注册服务器拒绝了账号或密码")),
                 reason);
        QTest::qWait(1000);
        QVERIFY2(registrar.registers() <= 2, qPrintable(registrar.answers().join(u'\n')));
    }

    // The host names of the settings are looked up when the line opens, by the stack's own resolver
    // (here a name server of the test's), and a STUN server is asked once: a name that does not
    // resolve, or a STUN server that does not answer, fails the open naming the setting.
    void namesAreCheckedAtOpen_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QString>("key");  // named in the reason; empty when the line opens
        QTest::newRow("names that resolve") << "provider.test"
                                            << "stun.test"
                                            << "";
        QTest::newRow("a STUN name that does not resolve") << "provider.test"
                                                           << "stun.invalid"
                                                           << "Sip/Stun";
        QTest::newRow("a STUN server that does not answer") << "provider.test"
                                                            << "127.0.0.1:silent"
                                                            << "Sip/Stun";
        QTest::newRow("an account whose host does not resolve") << "nowhere.invalid"
                                                                << ""
                                                                << "Sip/Account";
    }

    void namesAreCheckedAtOpen()
    {
        QFETCH(QString, account);
        QFETCH(QString, stun);
        QFETCH(QString, key);
        TestDns dns;
        QVERIFY(dns.start({Text("provider.test"), Text("stun.test")}));
        TestRegistrar registrar;
        QVERIFY(registrar.start(AccountUser, RegistrarPassword));
        StunResponder responder;
        QVERIFY(responder.start());
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        stun.replace(Text("silent"), QString::number(FreeUdpPort()));
        if (stun == Text("stun.test"))
            stun += Text(":") + QString::number(responder.port());
        useAccount(
            registrar.port(), RegistrarPassword,
            {{Text("Sip/Account"), AccountUser + Text("@") + account + Text(":") + QString::number(registrar.port())},
             {Text("Sip/Stun"), stun}});
        const int opened = OpenWith("VELMORA_SIP_DNS_SERVER", "127.0.0.1:" + QByteArray::number(dns.port()));
        if (key.isEmpty()) {
            QCOMPARE(opened, UBOX_SUCCESS);
            QVERIFY(responder.requests() > 0);
            QVERIFY2(dns.questions().contains(Text("A provider.test")), qPrintable(dns.questions().join(u',')));
            return;
        }
        QCOMPARE(opened, UBOX_ERR_DEVICE_NOT_FOUND);
        char reason[512];
        QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
        QVERIFY2(QString::fromUtf8(reason).contains(key), reason);
        QCOMPARE(registrar.registers(), 0);
    }

    // The recording of a call holds both directions on the call's own time: a far end that hums
    // without a break is heard without a break, keys sent at fixed times stand where they went out on
    // the line (as the far end heard them), they decode to what was sent, and the recording is as long
    // as it ran.
    void theRecordingKeepsTheCallsTime()
    {
        Callee callee;
        QVERIFY(callHummingCallee(callee, {{Text("Sip/Dtmf"), Text("inband")}}));
        QTest::qWait(500);

        const QString path = m_app.filePath(Text("exact.wav"));
        const QByteArray keys = "15#9*0";
        constexpr qint64 EveryMs = 1500;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ubox_record_file(Handle, path.toUtf8().constData(), 0), 1);
        const qint64 started = clock.elapsed();
        for (qsizetype k = 0; k < keys.size(); ++k) {
            WaitUntil(clock, started + (k + 1) * EveryMs);
            QCOMPARE(ubox_send_dtmf(Handle, keys.mid(k, 1).constData()), UBOX_SUCCESS);
        }
        WaitUntil(clock, started + (keys.size() + 1) * EveryMs);
        const qint64 stopping = clock.elapsed();
        QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);
        const qint64 stopped = clock.elapsed();
        ubox_close();
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_CLOSED")), 5000);

        const Wav recording = ReadWav(path);
        QCOMPARE(DecodeDtmf(recording.samples), keys);
        // As long as from its start to its stop, whichever moments of the calls those were.
        const qint64 lengthMs = qint64(recording.samples.size()) / LineSamplesPerMs;
        QVERIFY2(
            lengthMs >= stopping - started - 50 && lengthMs <= stopped + 50,
            qPrintable(Text("%1 ms recorded, %2 to %3 ms ran").arg(lengthMs).arg(stopping - started).arg(stopped)));
        // The hum without a gap (its own zero crossings last a sample or two), from where it was first
        // heard until the moment before the stop that was still on its way.
        const auto heardFrom = std::size_t(std::find_if(recording.samples.begin(), recording.samples.end(),
                                                        [](std::int16_t s) { return std::abs(int(s)) > 1000; }) -
                                           recording.samples.begin());
        const std::size_t longest =
            LongestQuiet(recording.samples, heardFrom, recording.samples.size() - 300 * LineSamplesPerMs, 50);
        QVERIFY2(longest <= std::size_t(20 * LineSamplesPerMs), qPrintable(Text("a gap of %1 samples").arg(longest)));
        // Our keys where the far end heard them go out, one from the other.
        const QList<std::int64_t> recorded = ToneOnsetsMs(recording.samples, 2 * Callee::ToneLevel);
        const QList<std::int64_t> heard = ToneOnsetsMs(callee.heard(), 256);
        QCOMPARE(recorded.size(), keys.size());
        QCOMPARE(heard.size(), keys.size());
        for (qsizetype k = 1; k < keys.size(); ++k) {
            const std::int64_t apart = (recorded.at(k) - recorded.at(0)) - (heard.at(k) - heard.at(0));
            QVERIFY2(std::abs(apart) <= 20, qPrintable(Text("key %1 is %2 ms off").arg(k).arg(apart)));
        }
    }

    // Encryption as asked or no call: when the stack cannot load its SRTP module (here a file that is
    // no module stands in its place), a line that asks for SRTP does not open, and the reason names
    // the setting.
    void noCallWithoutTheEncryptionAskedFor_data()
    {
        QTest::addColumn<QString>("encryption");
        QTest::newRow("srtp required") << "srtp-mand";
        QTest::newRow("srtp offered") << "srtp";
    }

    void noCallWithoutTheEncryptionAskedFor()
    {
        QFETCH(QString, encryption);
        TestCertificates certificates;
        QVERIFY(!certificates.serverCertificate().isEmpty());
        QTemporaryDir modules;
        const QDir system(Text("/usr/lib/baresip/modules"));
        for (const QString& module : system.entryList({Text("*.so")}, QDir::Files))
            QVERIFY(QFile::link(system.filePath(module), modules.filePath(module)));
        QVERIFY(QFile::remove(modules.filePath(Text("srtp.so"))));
        QFile notAModule(modules.filePath(Text("srtp.so")));
        QVERIFY(notAModule.open(QIODevice::WriteOnly));
        notAModule.close();
        useLine(FreeTcpPort(), {{Text("Sip/Transport"), Text("tls")},
                                {Text("Sip/TlsCaFile"), certificates.authority()},
                                {Text("Sip/MediaEncryption"), encryption}});
        const QString why = ReasonOfAnOpenWith("VELMORA_BARESIP_SYSTEM_MODULES", QFile::encodeName(modules.path()));
        QVERIFY2(why.contains(Text("Sip/MediaEncryption")), qPrintable(why));
    }

    // A recording that the disk cut short (here a limit on the size of the program's files) is told
    // as the simulated box tells it, with the system's own words: at the stop, or at the next stop
    // when the end of the call ended it first.
    void aRecordingCutShortIsTold_data()
    {
        QTest::addColumn<bool>("endedByTheCall");
        QTest::newRow("stopped") << false;
        QTest::newRow("ended with the call") << true;
    }

    void aRecordingCutShortIsTold()
    {
        QFETCH(bool, endedByTheCall);
        Callee callee;
        QVERIFY(callHummingCallee(callee, {}));
        const QString path = m_app.filePath(Text("cut.wav"));
        {
            // Room for half a second of the call.
            const FileSizeLimit full(8000);
            QCOMPARE(ubox_record_file(Handle, path.toUtf8().constData(), 0), 1);
            QTest::qWait(1500);
            if (endedByTheCall) {
                callee.command("hangup");
                QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_ON_HOOK), 5000);
            }
            QCOMPARE(ubox_stop_record(Handle), UBOX_ERR_RECORDING_INCOMPLETE);
        }
        char fault[256];
        QVERIFY(ubox_get_record_fault(Handle, fault, sizeof fault) > 0);
        QCOMPARE(QString::fromUtf8(fault), QString::fromLocal8Bit(std::strerror(EFBIG)));
        // Told once.
        QCOMPARE(ubox_stop_record(Handle), UBOX_SUCCESS);
        const Wav kept = ReadWav(path);
        QVERIFY(!kept.samples.empty() && kept.samples.size() < std::size_t(600 * LineSamplesPerMs));
    }

    // The stack that dies while the line is open, in a call and recording: the line reports the call's
    // end and that it is gone for good, with the reason; the recording keeps the call up to then.
    void theStackDyingClosesTheLine()
    {
        Callee callee;
        QVERIFY(callHummingCallee(callee, {}));
        const QString path = m_app.filePath(Text("until.wav"));
        QCOMPARE(ubox_record_file(Handle, path.toUtf8().constData(), 0), 1);
        QTest::qWait(1000);
        QList<qint64> stacks = ChildrenNamed(QCoreApplication::applicationPid(), Text("baresip"));
        stacks.removeOne(callee.processId());
        QCOMPARE(stacks.size(), 1);
        ::kill(pid_t(stacks.first()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_LINE_CLOSED), 5000);
        QList<int> ends = ReportedEvents();
        ends.removeAll(UBOX_EVENT_DEVICE_FOUND);
        ends.removeAll(UBOX_EVENT_DIALING_COMPLETE);
        ends.removeAll(UBOX_EVENT_OFF_HOOK);
        QCOMPARE(ends, (QList<int>{UBOX_EVENT_LINE_CLOSED, UBOX_EVENT_ON_HOOK}));
        char reason[512];
        QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
        QVERIFY2(QString::fromUtf8(reason).contains(QStringLiteral("协议栈")), reason);
        QCOMPARE(ubox_send_dtmf(Handle, "1"), UBOX_ERR_DEVICE_NOT_FOUND);
        const Wav kept = ReadWav(path);
        QVERIFY2(kept.samples.size() >= std::size_t(900 * LineSamplesPerMs),
                 qPrintable(QString::number(kept.samples.size())));
        QVERIFY(RmsLevel(kept.samples, 200, 800) > 500);
    }

    // A dial the stack refuses is answered with the stack's own word: here a line that listens on
    // IPv6 alone, calling an IPv4 peer.
    void aDialTheStackRefusesSaysWhy()
    {
        QUdpSocket v6;
        if (!v6.bind(QHostAddress::LocalHostIPv6, 0))
            QSKIP("no IPv6 loopback address here");
        const quint16 ours = v6.localPort();
        v6.close();
        useLine(FreeUdpPort(), {{Text("Sip/Listen"), Text("[::1]:") + QString::number(ours)}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QCOMPARE(ubox_soft_hook_off(Handle), UBOX_SUCCESS);
        const int dialed = ubox_send_dtmf(Handle, CalleeNumber.toLatin1().constData());
        char reason[512];
        const QString why = ubox_get_last_reason(reason, sizeof reason) > 0 ? QString::fromUtf8(reason) : QString();
        if (dialed == UBOX_SUCCESS) {
            // The stack took it and the call fails later: said as any failed call is.
            QTRY_VERIFY_WITH_TIMEOUT(ReportedEvents().contains(UBOX_EVENT_ON_HOOK), 10000);
            QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
            QVERIFY2(QString::fromUtf8(reason).startsWith(QStringLiteral("呼叫失败")), reason);
            return;
        }
        QCOMPARE(dialed, UBOX_ERR_INVALID_ARGUMENT);
        QVERIFY2(why.startsWith(QStringLiteral("SIP 协议栈没有拨出这个号码 (")) && !why.contains(Text("(no answer)")),
                 qPrintable(why));
    }

    void resultCodes()
    {
        // Not open.
        QCOMPARE(ubox_send_dtmf(Handle, "1"), UBOX_ERR_DEVICE_NOT_OPEN);
        // The stack is not on the path: no device.
        useLine(FreeUdpPort(), {});
        QTemporaryDir empty;
        const QString missing = ReasonOfAnOpenWith("PATH", QFile::encodeName(empty.path()));
        QVERIFY2(missing.contains(Text("baresip-core")), qPrintable(missing));
        // Settings that would change the stack's configuration.
        useLine(FreeUdpPort(), {{Text("Sip/Peer"), QString()}, {Text("Sip/Account"), Text("a@b;transport=tls")}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_ERR_INVALID_ARGUMENT);
        // A number beyond its range.
        useLine(FreeUdpPort(), {{Text("Sip/ToneOnMs"), Text("2147483647")}});
        QCOMPARE(ubox_open(Collect, 0), UBOX_ERR_INVALID_ARGUMENT);

        useLine(FreeUdpPort(), {});
        QCOMPARE(ubox_open(Collect, 0), UBOX_SUCCESS);
        QCOMPARE(ubox_send_dtmf(Handle + 1, "1"), UBOX_ERR_INVALID_HANDLE);
        QCOMPARE(ubox_send_dtmf(Handle, nullptr), UBOX_ERR_INVALID_ARGUMENT);
        // Keys on a line still on hook place no call.
        QCOMPARE(ubox_send_dtmf(Handle, "123"), UBOX_ERR_INVALID_ARGUMENT);
        QCOMPARE(ubox_get_line_state(Handle), 0);
        // A call needs a number.
        QCOMPARE(ubox_soft_hook_off(Handle), UBOX_SUCCESS);
        QCOMPARE(ubox_send_dtmf(Handle, "{,}"), UBOX_ERR_INVALID_ARGUMENT);
        QCOMPARE(ubox_get_product_ID(Handle), SipUbox::ProductId);
        const QString inFile = m_app.filePath(Text("file"));
        QFile file(inFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(ubox_record_file(Handle, (inFile + Text("/x.wav")).toUtf8().constData(), 0),
                 UBOX_ERR_CANNOT_CREATE_DIRECTORY);
        const QString twice = m_app.filePath(Text("twice.wav"));
        QCOMPARE(ubox_record_file(Handle, twice.toUtf8().constData(), 0), 1);
        QCOMPARE(ubox_record_file(Handle, twice.toUtf8().constData(), 0), UBOX_ERR_DEVICE_BUSY);
    }

private:
    // Calls the callee's number on the open line and waits for the far end's refusal: the reason the
    // window would show.
    // Opens the line with the environment variable set to value for the open alone: the reason it
    // gives for not finding its device, or a text that says it did otherwise.
    static QString ReasonOfAnOpenWith(const char* variable, const QByteArray& value)
    {
        const int opened = OpenWith(variable, value);
        if (opened != UBOX_ERR_DEVICE_NOT_FOUND)
            return Text("the open answered %1").arg(opened);
        char reason[512];
        return ubox_get_last_reason(reason, sizeof reason) > 0 ? QString::fromUtf8(reason) : QString();
    }

    static QString ReasonOfACallThatFails()
    {
        if (SendDialString(Handle, CalleeNumber, {}) != UBOX_SUCCESS)
            return Text("the dial was not taken");
        QDeadlineTimer deadline(10000);
        while (!ReportedEvents().contains(UBOX_EVENT_ON_HOOK) && !deadline.hasExpired())
            QTest::qWait(20);
        char why[512];
        return ubox_get_last_reason(why, sizeof why) > 0 ? QString::fromUtf8(why) : QString();
    }

    QString SipLogText() const { return FileText(m_app.filePath(Text("sip.log"))); }

    // Velmora.ini for the account at port on the loopback interface over TLS, trusting authority.
    void useTlsAccount(quint16 port, const QString& authority, const QList<std::pair<QString, QString>>& more)
    {
        useLine(port, QList<std::pair<QString, QString>>{{Text("Sip/Peer"), QString()},
                                                         {Text("Sip/Account"),
                                                          AccountUser + Text("@127.0.0.1:") + QString::number(port)},
                                                         {Text("Sip/Password"), RegistrarPassword},
                                                         {Text("Sip/Transport"), Text("tls")},
                                                         {Text("Sip/TlsCaFile"), authority}} +
                          more);
    }

    // Opens the line to a callee that hums and calls it; true once the call is answered.
    bool callHummingCallee(Callee& callee, const SettingList& more)
    {
        if (!callee.start(true, Callee::Says::Hum))
            return false;
        useLine(callee.port(), more);
        return ubox_open(Collect, 0) == UBOX_SUCCESS && SendDialString(Handle, CalleeNumber, {}) == UBOX_SUCCESS &&
               QTest::qWaitFor([] { return ReportedEvents().contains(UBOX_EVENT_OFF_HOOK); }, 5000);
    }

    // Opens the line with the environment variable set to value for the open alone.
    static int OpenWith(const char* variable, const QByteArray& value)
    {
        const QByteArray before = qgetenv(variable);
        qputenv(variable, value);
        const int opened = ubox_open(Collect, 0);
        if (before.isEmpty())
            qunsetenv(variable);
        else
            qputenv(variable, before);
        return opened;
    }

    // Velmora.ini for the account of the registrar at port on the loopback interface.
    void useAccount(quint16 port, const QString& password, const SettingList& more = {})
    {
        useLine(port, SettingList{{Text("Sip/Peer"), QString()},
                                  {Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(port)},
                                  {Text("Sip/Password"), password}} +
                          more);
    }

    // Velmora.ini for the SIP line to the peer at port on the loopback interface.
    void useLine(quint16 port, const SettingList& more)
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.clear();
        settings.setValue(Text("VoiceBox/Backend"), Text("sip"));
        settings.setValue(Text("Sip/Peer"), Text("127.0.0.1:") + QString::number(port));
        settings.setValue(Text("Sip/Listen"), Text("127.0.0.1:") + QString::number(FreeUdpPort()));
        settings.setValue(Text("Sip/Callable"), Text("^") + CalleeNumber + Text("$"));
        // No test sounds on the machine's own device; the speaker's test names one of its own.
        settings.setValue(Text("Sip/Speaker"), Text("none"));
        for (const auto& [key, value] : more)
            settings.setValue(key, value);
    }

    QTemporaryDir m_app;
};

QTEST_GUILESS_MAIN(TestSip)
#include "tst_sipboxlogic.moc"
