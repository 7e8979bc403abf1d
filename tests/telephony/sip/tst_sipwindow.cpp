// The SIP line through the main window, as a user meets it, on the loopback interface: an account the
// registrar refuses, calls that do not get through, keys on a line whose call has ended, and the road
// of a booking through a provider's server to a callee that speaks, judged by what the callee heard.
#include "SipPeers.h"
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/FileContents.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/UboxU.h"
#include "telephony/sip/SipLog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

#include <csignal>

namespace {

// The last message box's text.
QString LastMessage(TestFolder& folder)
{
    const QList<ScriptedDialogs::Request> shown = folder.dialogs().messages();
    return shown.isEmpty() ? QString() : shown.last().text;
}

}

class TestSipWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* program : {"baresip", "sipp"}) {
            if (QStandardPaths::findExecutable(Text(program)).isEmpty())
                QFAIL("baresip or sipp is not installed: scripts/install-deps installs them");
        }
    }

    // As the window's close would, which the test's shut-down leaves out.
    void cleanup()
    {
        ubox_close();
        ShutDown();
    }

    // A refused account does not open: the warning says so, with the registrar's answer and the setting
    // to check, and the line stays closed.
    void aRefusedAccountDoesNotOpen()
    {
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        Registrar registrar;
        QVERIFY(registrar.start(600));
        useLine({{Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(registrar.port())},
                 {Text("Sip/Password"), Text("not-the-password")}});
        QToolButton* connect = Control<QToolButton>(main, "_Connect");
        connect->click();
        QVERIFY(!UboxOpened);
        // The registrar's reason first, the box's code after it.
        const QString shown = LastMessage(folder);
        QVERIFY2(shown.startsWith(QStringLiteral("SIP 注册失败: ")) && shown.contains(Text("403 Forbidden")) &&
                     shown.contains(Text("Sip/Password")),
                 qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("成功")));
        QCOMPARE(connect->text(), QStringLiteral("打开语音盒通讯"));
    }

    // A registrar over TLS whose certificate names another host: the line refuses it before sending
    // anything, and the warning says that the server's certificate did not pass and what to check.
    void aServerWithAnotherHostsCertificateIsRefused()
    {
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        TestCertificates certificates;
        const QString certificate =
            certificates.serverCertificate(Text("other.example"), Text("DNS:other.example"), false);
        QVERIFY(!certificate.isEmpty());
        TlsRegistrar registrar;
        QVERIFY(registrar.start(certificate));
        useLine({{Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(registrar.port())},
                 {Text("Sip/Password"), RegistrarPassword},
                 {Text("Sip/Transport"), Text("tls")},
                 {Text("Sip/TlsCaFile"), certificates.authority()}});
        QToolButton* connect = Control<QToolButton>(main, "_Connect");
        connect->click();
        QVERIFY(!UboxOpened);
        const QString shown = LastMessage(folder);
        QVERIFY2(shown.contains(QStringLiteral("证书未通过检查")) && shown.contains(Text("Sip/TlsCaFile")),
                 qPrintable(shown));
        QCOMPARE(registrar.requests().size(), 0);
        QCOMPARE(connect->text(), QStringLiteral("打开语音盒通讯"));
    }

    // A quick-dial run whose call does not get through: the monitor says why, nothing after it is listed
    // as dialed, and keys pressed afterwards place no call; a box says why and names the setting.
    void aCallThatFailsSaysWhy_data()
    {
        QTest::addColumn<bool>("calleeThere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("busy") << true << QStringLiteral("呼叫失败: 对方忙 (486");
        QTest::newRow("unreachable") << false << QStringLiteral("呼叫失败: 无法连接 SIP 服务器");
    }

    void aCallThatFailsSaysWhy()
    {
        QFETCH(bool, calleeThere);
        QFETCH(QString, reason);
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        AddGroup(folder, QStringLiteral("京沪"), QStringLiteral("K1234"));
        main->GetGroupList();
        main->FollowSelectedGroup();
        Callee callee;
        quint16 port = FreeTcpPort();
        if (calleeThere) {
            QVERIFY(callee.start(false));
            callee.refuseCalls();
            port = callee.port();
        }
        // Over TCP, nobody there is known at once rather than after the retransmissions.
        useLine({{Text("Sip/Peer"), Text("127.0.0.1:") + QString::number(port)},
                 {Text("Sip/Transport"), calleeThere ? Text("udp") : Text("tcp")},
                 {Text("Sip/Callable"), Text("^") + CalleeNumber + Text("$")}});
        Control<QToolButton>(main, "_Connect")->click();
        QVERIFY(UboxOpened);
        QTRY_VERIFY_WITH_TIMEOUT(UboxHandle != 0, 5000);

        Control<QPlainTextEdit>(main, "_ShowDigit")->setPlainText(CalleeNumber + Text("{5}1{1}2"));
        Control<QToolButton>(main, "_Playing")->click();
        const QString monitor = Control<QPlainTextEdit>(main, "_Monitor")->toPlainText();
        QVERIFY2(monitor.contains(QStringLiteral("拨号:") + CalleeNumber), qPrintable(monitor));
        QVERIFY2(monitor.contains(reason), qPrintable(monitor));
        QVERIFY2(!monitor.contains(QStringLiteral("拨号:1")) && !monitor.contains(QStringLiteral("拨号:2")),
                 qPrintable(monitor));
        QCOMPARE(callee.events().count(Text("CALL_INCOMING")), calleeThere ? 1 : 0);

        // A trip key that would dial at once: the line is idle, so the key is no number to call.
        folder.dialogs().clear();
        Control<QCheckBox>(main, "chkKeyPlaying")->setChecked(true);
        Control<QToolButton>(main, "_TB1")->click();
        const QString shown = LastMessage(folder);
        QVERIFY2(shown.contains(Text("Sip/Callable")), qPrintable(shown));
        QTest::qWait(500);
        QCOMPARE(callee.events().count(Text("CALL_INCOMING")), calleeThere ? 1 : 0);
    }

    // A recording ends with its call: when the far end hangs up, the file holds the call up to there
    // and no more, the record button is idle again and the next recording starts.
    void aRecordingEndsWithTheCall()
    {
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        Callee callee;
        QVERIFY(callee.start(true, CalleeNumber, true));
        useLine({{Text("Sip/Peer"), Text("127.0.0.1:") + QString::number(callee.port())},
                 {Text("Sip/Callable"), Text("^") + CalleeNumber + Text("$")}});
        Control<QToolButton>(main, "_Connect")->click();
        QVERIFY(UboxOpened);
        QTRY_VERIFY_WITH_TIMEOUT(UboxHandle != 0, 5000);
        Control<QPlainTextEdit>(main, "_ShowDigit")->setPlainText(CalleeNumber);
        Control<QToolButton>(main, "_Playing")->click();
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_ESTABLISHED")), 5000);
        folder.dialogs().clear();

        QTemporaryDir dir;
        const QString first = dir.filePath(Text("call.wav"));
        folder.dialogs().queueFileName(first);
        QToolButton* recordVoice = Control<QToolButton>(main, "_RecordVoice");
        recordVoice->click();
        QCOMPARE(recordVoice->text(), QStringLiteral("停止"));
        // The callee says "D" 2.5 s after it answers, then every 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(DecodeDtmf(ReadWav(first).samples).contains('D'), 10000);
        callee.command("hangup");
        QTRY_COMPARE_WITH_TIMEOUT(recordVoice->text(), QStringLiteral("录音"), 5000);
        const qint64 length = qint64(ReadWav(first).samples.size());
        QTest::qWait(1500);
        QCOMPARE(qint64(ReadWav(first).samples.size()), length);

        const QString second = dir.filePath(Text("next.wav"));
        folder.dialogs().queueFileName(second);
        recordVoice->click();
        QCOMPARE(recordVoice->text(), QStringLiteral("停止"));
        QVERIFY2(folder.dialogs().messages().isEmpty(), qPrintable(LastMessage(folder)));
        recordVoice->click();
    }

    // The road of a booking over SIP: the account registers through the provider's server (the
    // registrar checks its digest), the booking line is called and heard, the trip keys and a batch of
    // two passengers go into the call, the order number is confirmed with its recording. The callee
    // decodes the exact keys, with the batch's waits between them; the recording and the speaker hold
    // what the callee said.
    void aBookingOverTheSipLine_data()
    {
        QTest::addColumn<QString>("dtmf");
        QTest::newRow("telephone events") << Text("rfc4733");
        QTest::newRow("in-band") << Text("inband");
    }

    void aBookingOverTheSipLine()
    {
        QFETCH(QString, dtmf);
        const bool inBand = dtmf == Text("inband");
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        AddRoadTrip(folder, main);
        ListView* rzListView = Control<ListView>(main, "_RzListView");
        QCOMPARE(rzListView->count(), 2);

        const QString bookingLine = Text("01095105105");
        Callee callee;
        QVERIFY(callee.start(true, bookingLine, true));
        Registrar registrar;
        QVERIFY(registrar.start(600));
        Forwarder provider;
        QVERIFY(provider.start(registrar.port(), callee.port()));
        useLine({{Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(provider.port())},
                 {Text("Sip/Password"), RegistrarPassword},
                 {Text("Sip/Dtmf"), dtmf},
                 {Text("Sip/Speaker"), Text("velmora_speaker")}});
        Speaker speaker;
        const QByteArray alsa = qgetenv("ALSA_CONFIG_PATH");
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(speaker.configPath()));
        QToolButton* connect = Control<QToolButton>(main, "_Connect");
        connect->click();
        qputenv("ALSA_CONFIG_PATH", alsa);
        QVERIFY2(UboxOpened, qPrintable(LastMessage(folder)));
        QTRY_VERIFY_WITH_TIMEOUT(UboxHandle != 0, 5000);
        QCOMPARE(provider.requests().value(0), Text("REGISTER"));

        // The booking line, then the trip keys once its voice has asked for them.
        QLineEdit* codeID = Control<QLineEdit>(main, "_CodeID");
        codeID->setText(QStringLiteral("010"));
        main->CodeIDExit_(codeID);
        Control<QToolButton>(main, "_CALLNUMBER")->click();
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_ESTABLISHED")), 5000);
        QVERIFY(provider.requests().contains(Text("INVITE")));
        QTest::qWait(3000);
        Control<QCheckBox>(main, "chkKeyPlaying")->setChecked(true);
        Control<QSpinBox>(main, "_CustomerCountTxt")->setValue(5);
        for (QToolButton* key : {Control<QToolButton>(main, "_TB0"), Control<QToolButton>(main, "_TB1"),
                                 Control<QToolButton>(main, "_TB2"), Control<QToolButton>(main, "RzToolButton29"),
                                 Control<QToolButton>(main, "RzToolButton30")}) {
            QTest::qWait(300);
            key->click();
        }
        QTest::qWait(3000);

        // The batch answers for both passengers on its timer and then records the call.
        Control<QToolButton>(main, "RzToolButton4")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rzListView->item(1).subItem(PassengerRow::Monitor),
                                  QStringLiteral("完成拨号,并开始录音中..."), 90000);
        // The line announces the order number meanwhile.
        QTest::qWait(4000);
        Control<QLineEdit>(main, "_InputOrderID")->setText(QStringLiteral("E20261213"));
        Control<QToolButton>(main, "_ComfirmOrderID")->click();
        main->R2Click();
        QCOMPARE(ListTexts(rzListView, -1), (QStringList{"已订票", "已订票"}));
        QCOMPARE(ListTexts(rzListView, PassengerRow::Mark), (QStringList{"有", "有"}));
        const Wav recording = ReadWav(RecordPath + QStringLiteral("E20261213.wav"));
        QVERIFY2(DecodeDtmf(recording.samples).contains('D'), DecodeDtmf(recording.samples).constData());
        connect->click();
        QVERIFY(!UboxOpened);
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_CLOSED")), 5000);

        const QByteArray trip = "2"
                                "1234"
                                "0215"
                                "3"
                                "17";
        const QByteArray cardA = "110105198001010011#";
        const QByteArray cardB = "11010519800101002*#";
        const QList<QByteArray> sends{trip, "1", cardA, "1", "1", cardB, "1"};
        const QByteArray expected = sends.join();
        // Where each of the batch's sends starts among the keys, and how long before it the line was
        // to stay quiet: 6 s after the start and after a passenger's closing key, 3 s before the number
        // and before the closing key. The start itself was the test's.
        const QList<int> waits{0, 0, 3000, 3000, 6000, 3000, 3000};
        QList<qint64> starts;
        QList<qint64> ends;
        if (inBand) {
            // The callee's file is whole a moment after the call closed.
            QTRY_COMPARE_WITH_TIMEOUT(DecodeDtmf(callee.heard()), expected, 5000);
            const std::vector<std::int16_t> heard = callee.heard();
            for (const std::int64_t at : ToneOnsetsMs(heard, 256))
                starts.append(at);
            for (const std::int64_t at : ToneEndsMs(heard, 256))
                ends.append(at);
        } else {
            QCOMPARE(callee.telephoneEventKeys().toLatin1(), expected);
            starts = callee.telephoneEventTimes();
            // A key's event lasts its tone; only its start is reported.
            ends = starts;
        }
        QCOMPARE(starts.size(), expected.size());
        qsizetype first = 0;
        for (qsizetype send = 0; send < sends.size(); ++send) {
            if (waits.at(send) > 0) {
                const qint64 quiet = starts.at(first) - ends.at(first - 1);
                // The far end's clock is not the line's: allow it a tenth of a second.
                QVERIFY2(
                    quiet >= waits.at(send) - 100,
                    qPrintable(QStringLiteral("send %1 came %2 ms after the keys before it").arg(send).arg(quiet)));
            }
            first += sends.at(send).size();
        }
        // What the callee said was heard on the speaker.
        QVERIFY(DecodeDtmf(speaker.heard()).contains('D'));

        // The line's log tells that keys were sent and how many, never which: no card number in it,
        // not even a key at a time.
        const QString logged = FileText(SipLog::defaultPath());
        QVERIFY2(QFile::exists(SipLog::defaultPath()), qPrintable(logged));
        QString keysNamed;
        for (const QRegularExpressionMatch& key : QRegularExpression(Text("DTMF[^'\n]*'(.)'")).globalMatch(logged))
            keysNamed += key.captured(1);
        for (const QByteArray& card : {cardA, cardB}) {
            QVERIFY(!logged.contains(QString::fromLatin1(card.chopped(1))));
            QVERIFY2(!keysNamed.contains(QString::fromLatin1(card.chopped(1))), qPrintable(keysNamed));
        }
        QVERIFY2(logged.contains(Text("keys: 19 given")), qPrintable(logged.right(2000)));
    }

    // The stack that dies in a call while a batch runs: the batch stops with its row saying why, a box
    // tells it, and the box is closed (the button offers to open it again). Before that, a desk whose
    // sound output cannot be opened is told once in the monitor, and the call goes on.
    void theLineGoingAwayIsTold()
    {
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        AddRoadTrip(folder, main);
        Callee callee;
        QVERIFY(callee.start(true));
        useLine({{Text("Sip/Peer"), Text("127.0.0.1:") + QString::number(callee.port())},
                 {Text("Sip/Callable"), Text("^") + CalleeNumber + Text("$")},
                 {Text("Sip/Speaker"), Text("default")}});
        QTemporaryDir alsa;
        QFile config(alsa.filePath(Text("asound.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("pcm.!default {\n type hw\n card 29\n}\n");
        config.close();
        const QByteArray before = qgetenv("ALSA_CONFIG_PATH");
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName()));
        QToolButton* connect = Control<QToolButton>(main, "_Connect");
        connect->click();
        qputenv("ALSA_CONFIG_PATH", before);
        QVERIFY(UboxOpened);
        QTRY_VERIFY_WITH_TIMEOUT(UboxHandle != 0, 5000);
        Control<QPlainTextEdit>(main, "_ShowDigit")->setPlainText(CalleeNumber);
        Control<QToolButton>(main, "_Playing")->click();
        QTRY_VERIFY_WITH_TIMEOUT(callee.events().contains(Text("CALL_ESTABLISHED")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            Control<QPlainTextEdit>(main, "_Monitor")->toPlainText().contains(QStringLiteral("本机无法播放线路的声音")),
            5000);

        ListView* rzListView = Control<ListView>(main, "_RzListView");
        rzListView->model()->setChecked(0, true);
        QToolButton* rzToolButton4 = Control<QToolButton>(main, "RzToolButton4");
        rzToolButton4->click();
        QTimer* timer = Control<QTimer>(main, "_Timer");
        QVERIFY(timer->isActive());
        folder.dialogs().clear();
        QList<qint64> stacks;
        for (const QString& entry : QDir(Text("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(Text("/proc/%1/stat").arg(entry));
            if (entry.toLongLong() != callee.processId() && stat.open(QIODevice::ReadOnly)) {
                const QByteArray text = stat.readAll();
                if (text.contains("(baresip)") &&
                    text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() ==
                        QCoreApplication::applicationPid())
                    stacks.append(entry.toLongLong());
            }
        }
        QCOMPARE(stacks.size(), 1);
        ::kill(pid_t(stacks.first()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!UboxOpened, 5000);
        const QString shown = LastMessage(folder);
        QVERIFY2(shown.startsWith(QStringLiteral("语音盒线路已断开")) && shown.contains(QStringLiteral("协议栈")),
                 qPrintable(shown));
        QCOMPARE(folder.dialogs().messages().size(), 1);
        QCOMPARE(connect->text(), QStringLiteral("打开语音盒通讯"));
        QVERIFY(!timer->isActive());
        QVERIFY2(rzListView->item(0).subItem(PassengerRow::Monitor).contains(QStringLiteral("协议栈")),
                 qPrintable(rzListView->item(0).subItem(PassengerRow::Monitor)));
        // The batch again asks to open the box first: the box is closed (a question unanswered is No).
        rzToolButton4->click();
        QVERIFY(LastMessage(folder).contains(QStringLiteral("尚未打开语音盒通讯")));
    }

    // While the line waits for a registrar that keeps silent, the window stays live, shows that it
    // waits, and the connect button gives the wait up: no box, the line closed.
    void theWindowStaysLiveWhileTheLineOpens()
    {
        TestFolder folder;
        TfrmMain* main = folder.startMainWindow();
        QVERIFY(main);
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        useLine({{Text("Sip/Account"), AccountUser + Text("@127.0.0.1:") + QString::number(silent.localPort())},
                 {Text("Sip/Password"), RegistrarPassword}});
        bool live = false;
        bool shown = false;
        QString offered;
        QTimer::singleShot(1000, main, [&] {
            live = true;
            shown = Control<QFrame>(main, "_ProcessPanel")->isVisible();
            offered = Control<QToolButton>(main, "_Connect")->text();
            Control<QToolButton>(main, "_Connect")->click();
        });
        Control<QToolButton>(main, "_Connect")->click();
        QVERIFY(live);
        QVERIFY(shown);
        QCOMPARE(offered, QStringLiteral("取消打开"));
        QVERIFY(!UboxOpened);
        QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
        QCOMPARE(Control<QToolButton>(main, "_Connect")->text(), QStringLiteral("打开语音盒通讯"));
        QCOMPARE(folder.dialogs().messages().size(), 0);
    }

private:
    // Velmora.ini of the program's folder for the SIP line with these keys, beside what the folder holds already.
    static void useLine(const QList<std::pair<QString, QString>>& keys)
    {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(Text("VoiceBox/Backend"), Text("sip"));
        settings.setValue(Text("Sip/Listen"), Text("127.0.0.1:") + QString::number(FreeUdpPort()));
        // No test sounds on the machine's own device.
        settings.setValue(Text("Sip/Speaker"), Text("none"));
        for (const auto& [key, value] : keys)
            settings.setValue(key, value);
    }
};

QTEST_MAIN(TestSipWindow)
#include "tst_sipwindow.moc"
