// The SIP line's pieces that need no SIP stack: framing, settings, dial addresses, the call's audio.
#include "common/LineAudio.h"
#include "platform/AppFolder.h"
#include "platform/Settings.h"
#include "telephony/Netstring.h"
#include "telephony/UboxU.h"
#include "telephony/sip/SipCallAudio.h"
#include "telephony/sip/SipCallTimeline.h"
#include "telephony/sip/SipFolder.h"
#include "telephony/sip/SipLineState.h"
#include "telephony/sip/SipLog.h"
#include "telephony/sip/SipSettings.h"
#include "telephony/sip/SipStackConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Handed to ubox_open where only its refusal and its reason are looked at, so every event is
// dropped.
void UBOX_CALL IgnoreEvents(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

// A certificate in PEM form (self-signed, for parsing only).
const QByteArray TestCertificate = "-----BEGIN CERTIFICATE-----\n"
                                   "MIIBhjCCASugAwIBAgIUMUzNaHSnkyOGenf9b0TV3IiZw+swCgYIKoZIzj0EAwIw\n"
                                   "FzEVMBMGA1UEAwwMVmVsbW9yYSB0ZXN0MCAXDTI2MTIxNDE2NDQ0NVoYDzIxMjYx\n"
                                   "MTIwMTY0NDQ1WjAXMRUwEwYDVQQDDAxWZWxtb3JhIHRlc3QwWTATBgcqhkjOPQIB\n"
                                   "BggqhkjOPQMBBwNCAAS5kkxMpaXTPXf2d0zwHQ9Wu3HrmK/o/twV3Q25jjpo5b+7\n"
                                   "wHhvTn/p6JOwuvvEB3KajRD5RMxeeByKX3hf295Uo1MwUTAdBgNVHQ4EFgQU1Q8w\n"
                                   "XPKTeLq1YJkZ+AOWF8vms6UwHwYDVR0jBBgwFoAU1Q8wXPKTeLq1YJkZ+AOWF8vm\n"
                                   "s6UwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEAu7e3g5I6E6H3\n"
                                   "X42OPGH6fZ/uGojWsHE8wSZdiDaFDmECIQC+aWRVssGzgj7NiWcLvaPJ2+hafGDY\n"
                                   "R1vHD93Ksj8shA==\n"
                                   "-----END CERTIFICATE-----\n";

// Velmora.ini of the application folder for the SIP line to a peer, with key=value pairs of [Sip].
void WriteSipSettings(const QStringList& pairs)
{
    // Writes the settings file at Settings::FilePath, so it lands in whatever application folder
    // the override names. The file is written when ini goes out of scope.
    QSettings ini(Settings::FilePath(), QSettings::IniFormat);
    // Every call selects the SIP backend and a peer on the local host. A row that clears Peer with
    // a "Peer=" pair must name an account instead.
    ini.setValue(QStringLiteral("VoiceBox/Backend"), QStringLiteral("sip"));
    ini.setValue(QStringLiteral("Sip/Peer"), QStringLiteral("127.0.0.1:5060"));
    // Each pair is split at its first "=": "Peer=" sets an empty peer, and
    // "OutboundProxy=[2001:db8::5]:5061" keeps everything after the key. A later pair for the same
    // key wins.
    for (const QString& pair : pairs)
        ini.setValue(QStringLiteral("Sip/") + pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
}

// Frames of 20 ms at 8 kHz.
constexpr int Frame = 160;

// count defaults to one frame: 160 samples, 20 ms at 8 samples a millisecond.
std::vector<std::int16_t> Filled(std::int16_t value, std::size_t count = Frame)
{
    return std::vector<std::int16_t>(count, value);
}

// The runs of equal samples of a recording, as "value x count" joined by blanks.
QString Runs(const std::vector<std::int16_t>& samples)
{
    // {1, 1, 2} gives "1x2 2x1", and an empty recording gives an empty string. One 20 ms frame
    // where both directions sound reads "3x160".
    QStringList runs;
    std::size_t i = 0;
    while (i < samples.size()) {
        std::size_t j = i;
        while (j < samples.size() && samples[j] == samples[i])
            ++j;
        runs << QStringLiteral("%1x%2").arg(samples[i]).arg(j - i);
        i = j;
    }
    return runs.join(QLatin1Char(' '));
}

}

// Checks of the SIP line's parts that run without the stack: framing, settings read from a
// temporary application folder, the addresses and configuration built from them, the log, tone
// files, the call's recording and the folders left in the temporary directory.
class TestSipLogic : public QObject
{
    Q_OBJECT

private slots:
    void netstringsArriveWhole()
    {
        NetstringReader reader;
        // Three messages, the middle one empty, which must still come out as a message of its own.
        const QByteArray stream = NetstringEncode("{\"a\":1}") + NetstringEncode("") + NetstringEncode("xyz");
        QByteArray message;
        // Byte by byte, as a connection may deliver them.
        QList<QByteArray> messages;
        // After each byte, next is called until it has nothing whole, so a message comes out at
        // the byte that completes it and not before.
        for (const char c : stream) {
            reader.append(QByteArray(1, c));
            while (reader.next(message))
                messages.append(message);
        }
        // Order is kept and the empty message is not lost.
        QCOMPARE(messages, (QList<QByteArray>{"{\"a\":1}", "", "xyz"}));
        // The empty message does not count as a failure.
        QVERIFY(!reader.failed());
    }

    void malformedNetstringsFail_data()
    {
        QTest::addColumn<QByteArray>("stream");
        // Each stream is bad from its start. The last one gives a length far beyond any message
        // and is refused without waiting for its bytes.
        QTest::newRow("no length") << QByteArray(":abc,");
        QTest::newRow("not a number") << QByteArray("1x:abc,");
        QTest::newRow("wrong end") << QByteArray("3:abc;");
        QTest::newRow("absurd length") << QByteArray("99999999:");
    }

    void malformedNetstringsFail()
    {
        QFETCH(QByteArray, stream);
        NetstringReader reader;
        reader.append(stream);
        QByteArray message;
        // next also gives nothing when bytes are only missing; failed tells a bad stream apart
        // from one that is not yet whole.
        QVERIFY(!reader.next(message));
        QVERIFY(reader.failed());
    }

    void settingsThatWouldChangeTheStacksLinesAreRefused_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        // Either a peer or an account is enough. A row fills only the fields it needs and leaves
        // the others empty.
        QTest::newRow("peer") << "127.0.0.1:5062"
                              << ""
                              << "" << UBOX_SUCCESS;
        QTest::newRow("account") << ""
                                 << "office@pbx.example:5060"
                                 << "s3cret!" << UBOX_SUCCESS;
        // Neither a peer nor an account: refused.
        QTest::newRow("neither") << ""
                                 << ""
                                 << "" << UBOX_ERR_INVALID_ARGUMENT;
        // An account needs a host after its "@".
        QTest::newRow("account without host") << ""
                                              << "office@"
                                              << "" << UBOX_ERR_INVALID_ARGUMENT;
        // The password goes to the stack apart from the account's address: any character is taken.
        QTest::newRow("password with a parameter") << ""
                                                   << "a@b"
                                                   << "x;regint=1" << UBOX_SUCCESS;
        // Blanks, quotes and angle brackets in the password do not matter, since it never goes
        // into the address.
        QTest::newRow("password with a blank and quotes") << ""
                                                          << "a@b"
                                                          << "x \"y\" <z>" << UBOX_SUCCESS;
        // A new line in the peer is refused, since it would start a line of its own in what the
        // stack reads.
        QTest::newRow("peer with a new line") << "h\nmodule x.so"
                                              << ""
                                              << "" << UBOX_ERR_INVALID_ARGUMENT;
        // The ">" would close the "<sip:…>" that the account line writes around the account.
        QTest::newRow("account closing the address") << ""
                                                     << "a@b>;x=1"
                                                     << "" << UBOX_ERR_INVALID_ARGUMENT;
        // The account and the peer are a user, a host and a port: nothing that a SIP address would read
        // as a parameter, a header or another user.
        QTest::newRow("account with a header") << ""
                                               << "a@b?X-Evil=1"
                                               << "" << UBOX_ERR_INVALID_ARGUMENT;
        QTest::newRow("account with two users") << ""
                                                << "a@b@host"
                                                << "" << UBOX_ERR_INVALID_ARGUMENT;
        QTest::newRow("account with a parameter on the user") << ""
                                                              << "a;maddr=x@host"
                                                              << "" << UBOX_ERR_INVALID_ARGUMENT;
        // 70000 is past the largest port, 65535.
        QTest::newRow("account port out of range") << ""
                                                   << "a@host:70000"
                                                   << "" << UBOX_ERR_INVALID_ARGUMENT;
        // A bracketed IPv6 host with a port is taken, and so is a user with a dot and a dash.
        QTest::newRow("account at an IPv6 address") << ""
                                                    << "a.b-c@[::1]:5060"
                                                    << "" << UBOX_SUCCESS;
        // The peer is refused with a ";" parameter or with a user of its own, since the line
        // writes its own user before the peer, as the peer and gateway account lines show.
        QTest::newRow("peer with a parameter") << "host;transport=tls"
                                               << ""
                                               << "" << UBOX_ERR_INVALID_ARGUMENT;
        QTest::newRow("peer with a user") << "x@host"
                                          << ""
                                          << "" << UBOX_ERR_INVALID_ARGUMENT;
    }

    void settingsThatWouldChangeTheStacksLinesAreRefused()
    {
        QFETCH(QString, peer);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(int, code);
        // Default settings, with only the row's three fields set.
        SipSettings settings;
        settings.peer = peer;
        settings.account = account;
        settings.password = password;
        QCOMPARE(CheckSipSettings(settings), code);
    }

    // The names and addresses that go into the account line are checked as what they are, so none can
    // add a parameter or close the line's address.
    void accountLinePartsAreChecked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("auth user") << "authUser"
                                   << "a.b-1" << UBOX_SUCCESS;
        QTest::newRow("auth user with a parameter") << "authUser"
                                                    << "a;outbound=x" << UBOX_ERR_INVALID_ARGUMENT;
        // An IPv6 proxy in brackets, with a port, is taken.
        QTest::newRow("outbound proxy") << "outboundProxy"
                                        << "[2001:db8::1]:5070" << UBOX_SUCCESS;
        QTest::newRow("outbound proxy with a quote") << "outboundProxy"
                                                     << "proxy\";x=1" << UBOX_ERR_INVALID_ARGUMENT;
        // The account line adds "stun:" itself, as the provider row of accountLines shows, so a
        // scheme in the setting is refused.
        QTest::newRow("stun with a scheme") << "stun"
                                            << "stun:host" << UBOX_ERR_INVALID_ARGUMENT;
        QTest::newRow("peer user with an at") << "peerUser"
                                              << "a@b" << UBOX_ERR_INVALID_ARGUMENT;
        QTest::newRow("display name in Chinese") << "displayName"
                                                 << "北京 办事处" << UBOX_SUCCESS;
        // The display name stands in double quotes in the account line, so a quote of its own
        // would end it early. A Chinese name with a blank is taken.
        QTest::newRow("display name closing its quotes") << "displayName"
                                                         << "x\" <sip:a@b>" << UBOX_ERR_INVALID_ARGUMENT;
        QTest::newRow("display name with a new line") << "displayName"
                                                      << "x\ny" << UBOX_ERR_INVALID_ARGUMENT;
    }

    void accountLinePartsAreChecked()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, code);
        SipSettings settings;
        // A valid account, so that only the field under test can make the check fail.
        settings.account = QStringLiteral("office@pbx.example");
        // Any field name not listed falls to displayName, which the last three rows use.
        QString* const target = field == QLatin1String("authUser")        ? &settings.authUser
                                : field == QLatin1String("outboundProxy") ? &settings.outboundProxy
                                : field == QLatin1String("stun")          ? &settings.stun
                                : field == QLatin1String("peerUser")      ? &settings.peerUser
                                                                          : &settings.displayName;
        *target = value;
        QCOMPARE(CheckSipSettings(settings), code);
    }

    // Every numeric key has a range; beyond it, or not a number, the line does not open.
    void numbersOutOfRangeAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");  // the value read, or -1 when refused
        // An empty value writes nothing, so the default is read: 100 for ToneOnMs.
        QTest::newRow("default") << "Sip/ToneOnMs"
                                 << "" << 100;
        QTest::newRow("in range") << "Sip/ToneOffMs"
                                  << "150" << 150;
        // 40 is the lowest ToneOnMs taken; 39 is refused.
        QTest::newRow("lowest") << "Sip/ToneOnMs"
                                << "40" << 40;
        QTest::newRow("too short") << "Sip/ToneOnMs"
                                   << "39" << -1;
        // 2147483647 fits an int and is still refused, since it is past the key's range.
        QTest::newRow("overflowing") << "Sip/ToneOnMs"
                                     << "2147483647" << -1;
        QTest::newRow("negative") << "Sip/ToneOffMs"
                                  << "-100" << -1;
        QTest::newRow("not a number") << "Sip/ToneOffMs"
                                      << "fast" << -1;
        QTest::newRow("a pattern that does not compile") << "Sip/Callable"
                                                         << "^(95105105" << -1;
        // An interval of 59 seconds is refused and 3600 is taken.
        QTest::newRow("registration too often") << "Sip/RegisterInterval"
                                                << "59" << -1;
        QTest::newRow("registration interval") << "Sip/RegisterInterval"
                                               << "3600" << 3600;
        QTest::newRow("a codec the line does not carry") << "Sip/Codec"
                                                         << "opus" << -1;
        // The low port must come first and be 1024 or more. For a valid range, the value read is
        // its low end.
        QTest::newRow("rtp ports reversed") << "Sip/RtpPorts"
                                            << "20000-10000" << -1;
        QTest::newRow("rtp ports below 1024") << "Sip/RtpPorts"
                                              << "80-90" << -1;
        QTest::newRow("rtp ports") << "Sip/RtpPorts"
                                   << "10000-10019" << 10000;
    }

    void numbersOutOfRangeAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, expected);
        // Each row gets a fresh, empty application folder, so no earlier row's settings file is
        // read.
        QTemporaryDir app;
        SetApplicationFolderOverride(app.path());
        {
            QSettings ini(Settings::FilePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Sip/Peer"), QStringLiteral("127.0.0.1:5060"));
            if (!value.isEmpty())
                ini.setValue(key, value);
        }
        const SipSettings settings = ReadSipSettings();
        // The override is reset before any comparison, so a failing comparison does not leave
        // later slots reading this folder.
        SetApplicationFolderOverride(QString());
        // A refused value names its key in invalidKey, and the check then refuses the whole
        // settings.
        if (expected < 0) {
            QCOMPARE(settings.invalidKey, key);
            QCOMPARE(CheckSipSettings(settings), UBOX_ERR_INVALID_ARGUMENT);
        } else {
            QVERIFY(settings.invalidKey.isEmpty());
            // Only the keys of valid rows are listed. Sip/Callable and Sip/Codec occur in refused
            // rows alone, so they never reach the fall-through to toneOffMs.
            const int read = key == QLatin1String("Sip/ToneOnMs")           ? settings.toneOnMs
                             : key == QLatin1String("Sip/RegisterInterval") ? settings.registerSeconds
                             : key == QLatin1String("Sip/RtpPorts")         ? settings.rtpPortLow
                                                                            : settings.toneOffMs;
            QCOMPARE(read, expected);
            // Unset, the line calls the booking line alone, and is heard on the desktop's output.
            QCOMPARE(settings.callable, QString::fromLatin1(SipLineState::DefaultCallable));
            // Speaker unset reads as "default".
            QCOMPARE(settings.speaker, QStringLiteral("default"));
            QCOMPARE(CheckSipSettings(settings), UBOX_SUCCESS);
        }
    }

    // SIP over TLS and SRTP: the transport and the encryption are each one of their words, SRTP only
    // over TLS (its keys travel in the SIP messages), the authority's file must be there to read, and
    // the certificate is checked for the host the line talks to. A refused open names the key and why.
    void encryptedLineSettings_data()
    {
        QTest::addColumn<QStringList>("more");    // key=value pairs of Velmora.ini's [Sip]
        QTest::addColumn<QString>("invalidKey");  // empty when the line may open
        QTest::addColumn<QString>("why");         // in the reason of a refused open
        QTest::addColumn<QString>("tlsHost");
        // The words with which a reason brings in the form a value should have, for values outside
        // the allowed words.
        const QString form = QStringLiteral("应为 ");
        QTest::newRow("tls with srtp") << QStringList{"Transport=tls", "MediaEncryption=srtp"} << ""
                                       << ""
                                       << "127.0.0.1";
        QTest::newRow("no encryption over udp") << QStringList{"MediaEncryption=none"} << ""
                                                << ""
                                                << "127.0.0.1";
        // SRTP is refused on any transport but TLS, and the reason names the setting that would
        // allow it.
        QTest::newRow("srtp over udp") << QStringList{"MediaEncryption=srtp"} << "Sip/MediaEncryption"
                                       << "Sip/Transport=tls"
                                       << "";
        QTest::newRow("srtp required over tcp")
            << QStringList{"Transport=tcp", "MediaEncryption=srtp-mand"} << "Sip/MediaEncryption"
            << "Sip/Transport=tls"
            << "";
        // zrtp and tsl are not among the allowed words, and the reason gives the form they should
        // have.
        QTest::newRow("an encryption the line does not offer")
            << QStringList{"Transport=tls", "MediaEncryption=zrtp"} << "Sip/MediaEncryption" << form << "";
        QTest::newRow("a misspelt transport") << QStringList{"Transport=tsl"} << "Sip/Transport" << form << "";
        // A relative name with no such file in the application folder is refused as missing.
        QTest::newRow("no authority's file") << QStringList{"Transport=tls", "TlsCaFile=missing.pem"} << "Sip/TlsCaFile"
                                             << QStringLiteral("证书文件不存在") << "";
        // ca.pem is written beside the settings file before the settings are read, and the
        // relative name is read as that file's absolute path.
        QTest::newRow("the authority's file beside Velmora.ini")
            << QStringList{"Transport=tls", "TlsCaFile=ca.pem"} << ""
            << ""
            << "127.0.0.1";
        // The empty Peer clears the default peer, so the account is used. The certificate is
        // checked for the outbound proxy, since the line talks to it, with its port dropped.
        QTest::newRow("the outbound proxy's certificate")
            << QStringList{"Peer=", "Account=office@pbx.example", "OutboundProxy=sbc.example:5061", "Transport=tls"}
            << ""
            << ""
            << "sbc.example";
        // With no proxy, the host is the account's, without user and port.
        QTest::newRow("the account's host")
            << QStringList{"Peer=", "Account=office@pbx.example:5061", "Transport=tls"} << ""
            << ""
            << "pbx.example";
        // The brackets of an IPv6 peer are dropped: "[::1]:5061" gives "::1".
        QTest::newRow("a peer at an IPv6 address") << QStringList{"Peer=[::1]:5061", "Transport=tls"} << ""
                                                   << ""
                                                   << "::1";
    }

    void encryptedLineSettings()
    {
        QFETCH(QStringList, more);
        QFETCH(QString, invalidKey);
        QFETCH(QString, why);
        QFETCH(QString, tlsHost);
        QTemporaryDir app;
        SetApplicationFolderOverride(app.path());
        // Written for every row, but only the rows that name ca.pem read it; missing.pem is never
        // written.
        QFile ca(app.filePath(QStringLiteral("ca.pem")));
        QVERIFY(ca.open(QIODevice::WriteOnly));
        ca.write(TestCertificate);
        ca.close();
        WriteSipSettings(more);
        const SipSettings settings = ReadSipSettings();
        QCOMPARE(settings.invalidKey, invalidKey);
        if (!invalidKey.isEmpty()) {
            // The open is refused before anything starts, and the reason names the key.
            QCOMPARE(ubox_open(IgnoreEvents, 0), UBOX_ERR_INVALID_ARGUMENT);
            char reason[512];
            // A positive value means a reason was written into the buffer.
            QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
            const QString text = QString::fromUtf8(reason);
            QVERIFY2(text.contains(invalidKey) && text.contains(why), reason);
        } else {
            QCOMPARE(CheckSipSettings(settings), UBOX_SUCCESS);
            QCOMPARE(SipTlsHost(settings), tlsHost);
            // Only the row that names ca.pem checks the path.
            if (more.contains(QStringLiteral("TlsCaFile=ca.pem")))
                QCOMPARE(settings.tlsCaFile, QFileInfo(ca).absoluteFilePath());
        }
        SetApplicationFolderOverride(QString());
    }

    // Every refused value names its key and the rule it broke, before the stack is started; values
    // far too long are refused by their length, so the stack never sees them.
    void refusalsNameTheKeyAndTheRule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rule");
        // The forms the reason gives for hosts and for users.
        const QString host = QStringLiteral("应为 主机[:端口]");
        const QString user = QStringLiteral("应为 SIP 用户名");
        QTest::newRow("outbound proxy") << "Sip/OutboundProxy"
                                        << "sip:proxy.example" << host;
        QTest::newRow("stun") << "Sip/Stun"
                              << "stun.example:x" << host;
        // A blank stands where the ":" before the port belongs.
        QTest::newRow("listen") << "Sip/Listen"
                                << "0.0.0.0 5060" << host;
        QTest::newRow("auth user") << "Sip/AuthUser"
                                   << "a b" << user;
        QTest::newRow("peer user") << "Sip/PeerUser"
                                   << "a@b" << user;
        QTest::newRow("display name") << "Sip/DisplayName"
                                      << "a\"b" << QStringLiteral("不能含有双引号");
        // A speaker is "default", "none" or a device name such as hw:0,0, which
        // stackConfigurations passes on; "my speaker" is refused.
        QTest::newRow("speaker") << "Sip/Speaker"
                                 << "my speaker" << QStringLiteral("应为 default、none 或 ALSA 设备名");
        QTest::newRow("dtmf") << "Sip/Dtmf"
                              << "info" << QStringLiteral("应为 rfc4733 或 inband");
        // 70000 characters are refused by their length: at most 260 for a host and 256 for a
        // password.
        QTest::newRow("a host of 70,000 characters")
            << "Sip/Peer" << QString(70000, QLatin1Char('a')) << QStringLiteral("过长: 最多 260 个字符");
        QTest::newRow("a password of 70,000 characters")
            << "Sip/Password" << QString(70000, QLatin1Char('p')) << QStringLiteral("过长: 最多 256 个字符");
        // empty.pem exists but holds no PEM certificate, so it fails for that and not for being
        // missing.
        QTest::newRow("a file without a certificate") << "Sip/TlsCaFile"
                                                      << "empty.pem" << QStringLiteral("没有 PEM 格式的证书");
        QTest::newRow("a pattern that does not compile") << "Sip/Callable"
                                                         << "^(95105105" << QStringLiteral("不是有效的正则表达式");
    }

    void refusalsNameTheKeyAndTheRule()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, rule);
        QTemporaryDir app;
        SetApplicationFolderOverride(app.path());
        // Written into the application folder for the TlsCaFile row.
        QFile empty(app.filePath(QStringLiteral("empty.pem")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("no certificate here\n");
        empty.close();
        // key.mid(4) drops "Sip/", which WriteSipSettings adds back. Transport=tls is set for
        // every row, so that TlsCaFile is weighed.
        WriteSipSettings({QStringLiteral("Transport=tls"), key.mid(4) + QLatin1Char('=') + value});
        QCOMPARE(ubox_open(IgnoreEvents, 0), UBOX_ERR_INVALID_ARGUMENT);
        char reason[1024];
        QVERIFY(ubox_get_last_reason(reason, sizeof reason) > 0);
        const QString text = QString::fromUtf8(reason);
        // The reason begins with the settings file and the key, then a blank; the rule may follow
        // anywhere after.
        QVERIFY2(text.startsWith(QStringLiteral("Velmora.ini 中的设置 ") + key + QLatin1Char(' ')) &&
                     text.contains(rule),
                 reason);
        // Closed after the refused open, before the next row opens again.
        ubox_close();
        SetApplicationFolderOverride(QString());
    }

    void dialAddresses_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("uri");
        // A peer gives sip:keys@peer, with the peer's port as written.
        QTest::newRow("peer") << "127.0.0.1:5062"
                              << ""
                              << "udp"
                              << "95105105"
                              << "sip:95105105@127.0.0.1:5062";
        // The stack adds the account's transport to the address itself: named here too, it would stand
        // there twice.
        QTest::newRow("peer over tcp") << "10.0.0.9:5060"
                                       << ""
                                       << "tcp"
                                       << "1"
                                       << "sip:1@10.0.0.9:5060";
        QTest::newRow("peer over tls") << "gw.example:5061"
                                       << ""
                                       << "tls"
                                       << "2"
                                       << "sip:2@gw.example:5061";
        // With no peer the keys go to the account's host. "#" is written as %23, while "*" stays
        // as it is.
        QTest::newRow("account's host") << ""
                                        << "office@pbx.example"
                                        << "udp"
                                        << "*9#"
                                        << "sip:*9%23@pbx.example";
    }

    void dialAddresses()
    {
        QFETCH(QString, peer);
        QFETCH(QString, account);
        QFETCH(QString, transport);
        QFETCH(QString, keys);
        QFETCH(QString, uri);
        SipSettings settings;
        settings.peer = peer;
        settings.account = account;
        settings.transport = transport;
        // Only the peer, the account and the transport are set; the rest stay at their defaults.
        QCOMPARE(SipDialUri(settings, keys), uri);
    }

    void onlyDtmfKeysAreDialed()
    {
        // Characters that are not DTMF keys are dropped: "{" here, and in the next check the
        // lowercase "e", the comma, "-" and the blank. Upper-case A to D stay.
        QCOMPARE(DtmfKeysOf("95105105{8"), QStringLiteral("951051058"));
        QCOMPARE(DtmfKeysOf("0123456789*#ABCD,e- "), QStringLiteral("0123456789*#ABCD"));
        QCOMPARE(DtmfKeysOf(""), QString());
    }

    // The stack's account line carries each setting as the stack reads it, and never the password.
    void accountLines_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("more");  // key=value pairs of Velmora.ini's [Sip]
        QTest::addColumn<QString>("line");
        // An account alone: it registers every 600 s, with PCMU and PCMA as the codecs and nothing
        // else added.
        QTest::newRow("account") << ""
                                 << "office@pbx.example" << QStringList{}
                                 << "<sip:office@pbx.example>;regint=600;audio_codecs=PCMU,PCMA";
        // A peer: the default user is put before the peer's address, and regint=0, so nothing is
        // registered.
        QTest::newRow("peer") << "127.0.0.1:5062"
                              << "" << QStringList{} << "<sip:velmora@127.0.0.1:5062>;regint=0;audio_codecs=PCMU,PCMA";
        // The transport goes into the account's address and again into the quoted outbound proxy.
        // The codec replaces the default pair, and a STUN server adds medianat=stun with its host
        // quoted after "stun:".
        QTest::newRow("provider") << ""
                                  << "8613800@sip.example.cn"
                                  << QStringList{"AuthUser=auth-8613800", "OutboundProxy=proxy.example.cn:5070",
                                                 "RegisterInterval=120",  "Codec=PCMA",
                                                 "Stun=stun.example.cn",  "Transport=tcp"}
                                  << "<sip:8613800@sip.example.cn;transport=tcp>;regint=120;auth_user=auth-8613800;"
                                     "outbound=\"sip:proxy.example.cn:5070;transport=tcp\";audio_codecs=PCMA;"
                                     "medianat=stun;stunserver=\"stun:stun.example.cn\"";
        // "TLS" is written in lower case, and mediaenc comes last.
        QTest::newRow("provider over tls with srtp")
            << ""
            << "8613800@sip.example.cn"
            << QStringList{"Transport=TLS", "MediaEncryption=srtp-mand", "OutboundProxy=[2001:db8::5]:5061"}
            << "<sip:8613800@sip.example.cn;transport=tls>;regint=600;outbound=\"sip:[2001:db8::5]:5061;transport="
               "tls\";"
               "audio_codecs=PCMU,PCMA;mediaenc=srtp-mand";
        // The display name stands in quotes before the address, the user is PeerUser instead of
        // the default, and "pcmu" is written in upper case.
        QTest::newRow("gateway") << "192.168.1.20"
                                 << "" << QStringList{"PeerUser=office", "DisplayName=订票 一号", "Codec=pcmu"}
                                 << "\"订票 一号\" <sip:office@192.168.1.20>;regint=0;audio_codecs=PCMU";
    }

    void accountLines()
    {
        QFETCH(QString, peer);
        QFETCH(QString, account);
        QFETCH(QStringList, more);
        QFETCH(QString, line);
        QTemporaryDir app;
        SetApplicationFolderOverride(app.path());
        {
            QSettings ini(Settings::FilePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Sip/Peer"), peer);
            ini.setValue(QStringLiteral("Sip/Account"), account);
            // The same password is set in every row, with a ";" that would read as a parameter,
            // and none of the expected lines holds it.
            ini.setValue(QStringLiteral("Sip/Password"), QStringLiteral("pw;x"));
            for (const QString& pair : more)
                ini.setValue(QStringLiteral("Sip/") + pair.section(QLatin1Char('='), 0, 0),
                             pair.section(QLatin1Char('='), 1));
        }
        const SipSettings settings = ReadSipSettings();
        SetApplicationFolderOverride(QString());
        QCOMPARE(CheckSipSettings(settings), UBOX_SUCCESS);
        QCOMPARE(SipAccountLine(settings), line);
    }

    // The stack's configuration: the modules the settings need and no others, the speaker, the
    // addresses and ports the settings name, the program's own folder and pipe.
    void stackConfigurations_data()
    {
        QTest::addColumn<QStringList>("more");  // key=value pairs of Velmora.ini's [Sip]
        QTest::addColumn<QByteArray>("dns");
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QStringList>("lines");
        // Every configuration begins with these lines, in this order; a listen line or a name
        // server line comes right after them.
        const QStringList head{"poll_method\tepoll", "call_max_calls\t1", "statmode_default\toff"};
        // The audio source and the alert come from the program's own module and pipe, at the paths
        // passed below.
        const QStringList sources{"audio_alert\tvelmora,none", "audio_source\tvelmora,line",
                                  "velmora_audio\t/run/line/audio.pipe", "module_path\t/run/line/modules"};
        // In every row these two close the text and are loaded as apps, so they are not among the
        // module lines. menu.so still counts among the system modules, while the pipe module does
        // not.
        const QStringList apps{"module_app\tmenu.so", "module_app\tvelmora_pipe.so"};
        // clang-format off
        QTest::newRow("defaults") << QStringList{} << QByteArray()
            << QStringList{"g711.so", "alsa.so", "menu.so"}
            << head + QStringList{"audio_player\tvelmora,default"} + sources +
                   QStringList{"module\tg711.so", "module\talsa.so"} + apps;
        // Speaker=none writes "none" as the player and drops alsa.so. Listen adds sip_listen after
        // the head, and RtpPorts adds rtp_ports before the modules.
        QTest::newRow("no speaker, an address and ports of its own")
            << QStringList{"Speaker=none", "Listen=127.0.0.1:5070", "RtpPorts=10000-10100"} << QByteArray()
            << QStringList{"g711.so", "menu.so"}
            << head + QStringList{"sip_listen\t127.0.0.1:5070", "audio_player\tvelmora,none"} + sources +
                   QStringList{"rtp_ports\t10000-10100", "module\tg711.so"} + apps;
        // A named speaker is passed as written. STUN and SRTP each add their module after alsa.so,
        // and the name server given below becomes dns_server.
        QTest::newRow("a named speaker, STUN, SRTP and a name server")
            << QStringList{"Speaker=hw:0,0", "Stun=stun.example.cn", "Transport=tls", "MediaEncryption=srtp"}
            << QByteArray("127.0.0.1:5353")
            << QStringList{"g711.so", "alsa.so", "stun.so", "srtp.so", "menu.so"}
            << head + QStringList{"dns_server\t127.0.0.1:5353", "audio_player\tvelmora,hw:0,0"} + sources +
                   QStringList{"module\tg711.so", "module\talsa.so", "module\tstun.so", "module\tsrtp.so"} + apps;
        // clang-format on
    }

    void stackConfigurations()
    {
        QFETCH(QStringList, more);
        QFETCH(QByteArray, dns);
        QFETCH(QStringList, modules);
        QFETCH(QStringList, lines);
        QTemporaryDir app;
        SetApplicationFolderOverride(app.path());
        WriteSipSettings(more);
        const SipSettings settings = ReadSipSettings();
        SetApplicationFolderOverride(QString());
        QCOMPARE(CheckSipSettings(settings), UBOX_SUCCESS);
        // The fields are the module folder, the pipe and the name server, in that order; the paths
        // appear in the text as given.
        const SipStackConfig config = MakeSipStackConfig(
            settings, {QStringLiteral("/run/line/modules"), QStringLiteral("/run/line/audio.pipe"), dns});
        QCOMPARE(config.systemModules, modules);
        // One line per setting, name and value split by a tab, and the text ends with a new line.
        QCOMPARE(QString::fromUtf8(config.text), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // What would let a reader of the log sign in is never written: the password, wherever it stands,
    // and the digest of an authorisation.
    void theLogHidesWhatSignsIn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // A password with a ";", quotes and a comma is masked whole, as eight stars. The second
        // secret listed is the first one's start, yet the whole password must go, not only that
        // start.
        QTest::newRow("password") << "auth pass p4ss;w0rd \"x\",y for velmora"
                                  << "auth pass ******** for velmora";
        // After an authorisation header's name, everything is masked, username and realm included.
        QTest::newRow("authorization header")
            << "Proxy-Authorization: Digest username=\"office\", realm=\"r\", response=\"6629fae4\""
            << "Proxy-Authorization: ********";
        // Elsewhere only the response's value goes; the nonce stays.
        QTest::newRow("digest elsewhere") << "auth: retry with response=6629fae4, nonce=\"n\""
                                          << "auth: retry with response=********, nonce=\"n\"";
        // A line with nothing to hide is written as it came.
        QTest::newRow("status stays") << "ua: velmora@127.0.0.1: 403 Forbidden"
                                      << "ua: velmora@127.0.0.1: 403 Forbidden";
    }

    void theLogHidesWhatSignsIn()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(SipLog::redacted(text, {QStringLiteral("p4ss;w0rd \"x\",y"), QStringLiteral("p4ss")}), written);
    }

    // The stack's output is written a line at a time with the time it came; past its size the log
    // moves to sip.log.1 and starts again, so two files at most stay.
    void theLogStaysSmall()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sip.log"));
        // A fixed time, so each line's prefix is known to the millisecond.
        const QDateTime at(QDate(2026, 12, 13), QTime(9, 5, 1, 250));
        {
            // The log is closed at the end of the block, so everything it wrote is in the file
            // when it is read.
            SipLog log(path, {QStringLiteral("secret")});
            // The stack's output comes in pieces. "ua: reg" is held until the rest of its line
            // arrives, and the secret is masked in the whole line; "\r\n" ends a line just as "\n"
            // does.
            log.stackOutput("ua: reg", at);
            log.stackOutput("istering secret\r\nsecond\n", at);
            // line() writes with "line:" where stack output has "stack:".
            log.line(QStringLiteral("opened"), at);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The two pieces are joined with no blank, and the secret becomes eight stars.
        QCOMPARE(file.readAll(), QByteArray("2026-12-13 09:05:01.250 stack: ua: registering ********\n"
                                            "2026-12-13 09:05:01.250 stack: second\n"
                                            "2026-12-13 09:05:01.250 line: opened\n"));
        file.close();
        // Neither the group nor others may read the log.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // Opened again on the same path, this time with no secrets.
        SipLog log(path);
        const QString line(200, QLatin1Char('x'));
        // At 200 characters a line, 3 × MaxBytes / 200 lines write about three times the limit, so
        // the log moves to sip.log.1 more than once.
        for (int i = 0; i < 3 * SipLog::MaxBytes / line.size(); ++i)
            log.line(line, at);
        // Each file stays within MaxBytes.
        QVERIFY(QFileInfo(path).size() <= SipLog::MaxBytes);
        QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() <= SipLog::MaxBytes);
        // sip.log.1 holds more than half the limit, so the log is moved only when it is nearly
        // full, not after each line.
        QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() > SipLog::MaxBytes / 2);
        // Only sip.log and sip.log.1 are left: an older sip.log.1 is replaced, never kept as a
        // third file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    }

    void toneFilesDecodeToTheirKeys()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("tones.wav"));
        // Keys 1, 9, # and * with 100 ms of tone and 100 ms apart, then 500 ms of silence.
        QVERIFY(WriteToneFile(path, QStringLiteral("19#*"), 100, 100, 500));
        const Wav wav = ReadWav(path);
        QCOMPARE(wav.sampleRate, 8000);
        // The keys decode back in the order they were written.
        QCOMPARE(DecodeDtmf(wav.samples), QByteArray("19#*"));
        // Four keys of 200 ms, then the silence.
        QCOMPARE(qint64(wav.samples.size()), qint64((4 * 200 + 500) * LineSamplesPerMs));
        // From 800 ms on, where the fourth key's gap ends, every sample is silent.
        QVERIFY(AllSilent(wav.samples, 800 * LineSamplesPerMs, qint64(wav.samples.size())));
    }

    // The recording is placed on the call's time line: a direction that keeps up with its times is
    // contiguous however its frames are jittered; one that fell silent is silence for as long as it was
    // silent; the recording is as long as the time it ran, and what comes before its start is not in
    // it. Sent frames hold 1, received ones 2, so each sample shows which directions were there.
    void theRecordingKeepsTheCallsTime_data()
    {
        // Frames "s" (sent) or "r" (received) whose last sample passed at t ms after the start, or one
        // every 20 ms from a to b ("s a-b"); "take t" hands out what is due at t; "end t" ends there.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("runs");
        // Four frames in each direction, the received ones off by up to 5 ms, mix into one run of
        // 3: 80 ms, 640 samples.
        QTest::newRow("both directions, the far end's jittered")
            << "s 20; r 20; s 40; r 45; s 60; r 58; s 80; r 80; end 80"
            << "3x640";
        // Sent only for 0 to 60 ms (480 samples), both for 60 to 100 (320), sent only while the
        // far end paused until 460 (2880), then both again up to 500 (320): 4000 samples, 500 ms.
        QTest::newRow("a far end that answered later and paused") << "s 20-500; r 80; r 100; r 480; r 500; end 500"
                                                                  << "1x480 3x320 1x2880 3x320";
        // The sent frame ending at 10 ms began at −10 ms, so only its last 80 samples lie after
        // the start. The received frame ends at 30 and fills 10 to 30 ms.
        QTest::newRow("the start falls inside a frame") << "s 10; r 30; end 30"
                                                        << "1x80 2x160";
        // With no frame at all, the recording is still 50 ms of zeros, 400 samples.
        QTest::newRow("nothing but time") << "end 50"
                                          << "0x400";
        // The take at 500 hands out everything up to 500 ms: both directions up to 40, sent only
        // up to 100, then zeros. The received frame for 40 to 60 ms comes after that and is
        // dropped. The end at 600 adds 100 ms more, so the zeros from 100 to 600 ms come to 4000.
        QTest::newRow("handed out behind the time; too late is too late")
            << "s 20-100; r 20; r 40; take 500; r 60; end 600"
            << "3x320 1x480 0x4000";
    }

    void theRecordingKeepsTheCallsTime()
    {
        QFETCH(QString, script);
        QFETCH(QString, runs);
        // Times are in nanoseconds, 1000000 to a millisecond, and the start lies far from zero.
        constexpr std::int64_t Start = 1000000000;
        SipCallTimeline timeline(Start);
        std::vector<std::int16_t> recording;
        const auto append = [&](const std::vector<std::int16_t>& samples) {
            recording.insert(recording.end(), samples.begin(), samples.end());
        };
        for (const QString& item : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList words = item.trimmed().split(QLatin1Char(' '));
            // "a-b" gives frames at a, a+20, … up to b. A single time, including every take and
            // end, runs once.
            const std::int64_t first = words.at(1).section(QLatin1Char('-'), 0, 0).toLongLong();
            const std::int64_t last =
                words.at(1).contains(QLatin1Char('-')) ? words.at(1).section(QLatin1Char('-'), 1).toLongLong() : first;
            for (std::int64_t ms = first; ms <= last; ms += 20) {
                // ms after the start, in nanoseconds.
                const std::int64_t at = Start + ms * 1000000;
                if (words.at(0) == QLatin1String("take")) {
                    append(timeline.take(at));
                } else if (words.at(0) == QLatin1String("end")) {
                    append(timeline.finish(at));
                } else {
                    const bool sent = words.at(0) == QLatin1String("s");
                    const std::vector<std::int16_t> frame = Filled(sent ? 1 : 2);
                    // Each frame is 160 samples of 1 or 2, and its time is that of its last
                    // sample.
                    timeline.add(sent ? SipCallTimeline::Direction::Sent : SipCallTimeline::Direction::Received, at,
                                 frame.data(), frame.size());
                }
            }
        }
        QCOMPARE(Runs(recording), runs);
        // written() counts every sample handed out, by take and by finish alike.
        QCOMPARE(timeline.written(), std::int64_t(recording.size()));
    }

    // Both directions sounding at once stay within 16 bits.
    void theMixStaysWithinSixteenBits()
    {
        // Starts at 0. 500000 ns is half a millisecond, 4 samples at 8 kHz, the size of each frame
        // below.
        SipCallTimeline timeline(0);
        const std::vector<std::int16_t> loud = Filled(30000, 4);
        const std::vector<std::int16_t> quiet = Filled(-30000, 4);
        timeline.add(SipCallTimeline::Direction::Sent, 500000, loud.data(), loud.size());
        timeline.add(SipCallTimeline::Direction::Received, 500000, loud.data(), loud.size());
        // 30000 + 30000 is clipped to 32767, not wrapped.
        QCOMPARE(timeline.finish(500000), Filled(32767, 4));
        // The second pair covers the next half millisecond, and the second finish hands out just
        // those 4 samples, clipped to −32768.
        timeline.add(SipCallTimeline::Direction::Sent, 1000000, quiet.data(), quiet.size());
        timeline.add(SipCallTimeline::Direction::Received, 1000000, quiet.data(), quiet.size());
        QCOMPARE(timeline.finish(1000000), Filled(-32768, 4));
    }

    // A folder that a killed copy left behind goes; a running copy's, another program's and a link
    // stay.
    void staleFoldersOfKilledCopiesAreRemoved()
    {
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        // TMPDIR decides where MakeSipFolder makes its folder and where RemoveStaleSipFolders
        // looks. The old value is put back at the end.
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(parent.path()));
        const QDir dir(parent.path());
        // A folder's owner file, when there is one, holds a process number and its start time,
        // separated by a blank.
        auto folder = [&](const char* name, const QByteArray& mark) {
            QVERIFY(dir.mkdir(QString::fromLatin1(name)));
            if (mark.isEmpty())
                return;
            QFile file(dir.filePath(QString::fromLatin1(name) + QStringLiteral("/owner")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(mark);
        };
        const qint64 self = QCoreApplication::applicationPid();
        // A mark that the removal takes for a copy that is no longer running.
        folder("velmora-sip-dead", "2147483646 12345\n");
        folder("velmora-sip-reused", QByteArray::number(self) + " 1\n");  // our number, another start
        // Our own number with our real start time: a running copy.
        folder("velmora-sip-running", QByteArray::number(self) + ' ' + QByteArray::number(ProcessStartTime(self)));
        // A folder with no owner file stays.
        folder("velmora-sip-unmarked", {});
        // The dead folder's mark, but not the folder prefix, so it is left alone.
        folder("other-dead", "2147483646 12345\n");
        // A link to the dead folder, named with the prefix. The link stays, and once the folder
        // goes it points nowhere.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("velmora-sip-dead")),
                            dir.filePath(QStringLiteral("velmora-sip-link"))));
        // Without a start time for this process, the running folder and the reused one could not
        // be told apart.
        QVERIFY(ProcessStartTime(self) != 0);

        const std::unique_ptr<QTemporaryDir> made = MakeSipFolder();
        // The new folder lies under TMPDIR.
        QVERIFY(made && made->path().startsWith(parent.path()));
        // Exactly the dead folder and the reused one go.
        QCOMPARE(RemoveStaleSipFolders(), 2);
        // QDir::System is needed to list the link, which no longer points at a folder once the
        // dead one is removed.
        QStringList left = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
        // The new folder's name is not fixed, so it is taken out before comparing; it stays as
        // well.
        left.removeOne(QDir(made->path()).dirName());
        QCOMPARE(left, (QStringList{QStringLiteral("other-dead"), QStringLiteral("velmora-sip-link"),
                                    QStringLiteral("velmora-sip-running"), QStringLiteral("velmora-sip-unmarked")}));
        qputenv("TMPDIR", previous);
    }
};

// Runs the slots with a QCoreApplication only.
QTEST_GUILESS_MAIN(TestSipLogic)
#include "tst_siplogic.moc"
