// The batch's rules without a window: its steps, the card's keys and dial string, the next pending
// passenger, the call's recording and the order's statement and recording name.
#include "common/FileContents.h"
#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
#include "platform/ListModel.h"
#include "recordings/CallRecording.h"
#include "telephony/BatchDialing.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;

void UBOX_CALL IgnoreEvent(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

ListItem Passenger(bool checked, const QString& monitor)
{
    ListItem item;
    item.checked = checked;
    item.subItems = QStringList(PassengerRow::SubItemCount, QString());
    item.subItems[PassengerRow::Monitor] = monitor;
    return item;
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}

Q_DECLARE_METATYPE(ListenStep)

class TestBatchLogic : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSimulatedUbox(); }
    void cleanup() { ResetSimulatedUbox(); }

    // The batch's table, tick by tick: what each tick shows, when a step sends, what and what follows.
    void ticks_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<QString>("monitorLine");
        // The labels are the line's own: step 0 says 4s and waits six ticks.
        QTest::newRow("opening 1, first tick") << 0 << 1 << "等待拨1(4s):1" << false << "" << 0 << ""
                                               << "";
        QTest::newRow("opening 1, fifth tick") << 0 << 5 << "等待拨1(4s):5" << false << "" << 0 << ""
                                               << "";
        QTest::newRow("opening 1 due") << 0 << 6 << "等待拨1(4s):6" << true << "1" << 1 << "正在拨 1 "
                                       << "";
        // A batch started again while running carries its tick count over.
        QTest::newRow("opening 1, count carried over") << 0 << 7 << "等待拨1(4s):7" << true << "1" << 1 << "正在拨 1 "
                                                       << "";
        QTest::newRow("card, second tick") << 1 << 2 << "等待拨身份证号(1s):2" << false << "" << 0 << ""
                                           << "";
        QTest::newRow("card due") << 1 << 3 << "等待拨身份证号(1s):3" << true << "11010519800101001*#" << 2 << ""
                                  << "拨身份证号:11010519800101001*#";
        QTest::newRow("closing 1, second tick") << 2 << 2 << "等待拨1(1s)::2" << false << "" << 0 << ""
                                                << "";
        // The closing key leaves the last wait text in the row and finishes the passenger.
        QTest::newRow("closing 1 due") << 2 << 3 << "等待拨1(1s)::3" << true << "1" << PassengerFinishedStep << ""
                                       << "";
    }
    void ticks()
    {
        QFETCH(int, step);
        QFETCH(int, tick);
        const BatchTick result = BatchTickFor(step, tick, QStringLiteral("11010519800101001x"));
        QTEST(result.text, "text");
        QTEST(result.due, "due");
        QTEST(result.digits, "digits");
        QTEST(result.next, "next");
        QTEST(result.rowText, "rowText");
        QTEST(result.monitorLine, "monitorLine");
    }

    // A listening step: its ticks are the least wait, the line's quiet sends it, the ceiling sends it
    // anyway.
    void listeningStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("tick");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<ListenStep>("result");
        QTest::newRow("quiet before the ticks") << 0 << 5 << true << 20 << ListenStep::Wait;
        QTest::newRow("quiet at the ticks") << 0 << 6 << true << 20 << ListenStep::Send;
        QTest::newRow("still speaking at the ticks") << 1 << 3 << false << 20 << ListenStep::Wait;
        QTest::newRow("quiet after the ticks") << 2 << 11 << true << 20 << ListenStep::Send;
        QTest::newRow("speaking at the ceiling") << 2 << 20 << false << 20 << ListenStep::SendUnheard;
        QTest::newRow("a ceiling below the ticks waits for them") << 0 << 3 << false << 2 << ListenStep::Wait;
        QTest::newRow("and goes at them") << 0 << 6 << false << 2 << ListenStep::SendUnheard;
    }
    void listeningStep()
    {
        QFETCH(int, step);
        QFETCH(int, tick);
        QFETCH(bool, quiet);
        QFETCH(int, ceiling);
        QTEST(ListenStepFor(step, tick, quiet, ceiling), "result");
    }

    void stopTexts_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("text");  // empty: the batch goes on
        QTest::newRow("busy tone") << UBOX_EVENT_BUSY_TONE << "对方忙音,批量拨号已停止";
        QTest::newRow("on hook") << UBOX_EVENT_ON_HOOK << "对方已挂机,批量拨号已停止";
        QTest::newRow("dialing complete") << UBOX_EVENT_DIALING_COMPLETE << "";
        QTest::newRow("off hook") << UBOX_EVENT_OFF_HOOK << "";
    }
    void stopTexts()
    {
        QFETCH(int, event);
        QTEST(BatchStopText(event).value_or(QString()), "text");
    }

    // The card's keys, as a double click loads them, and the batch's dial string closed by "#".
    void cardDialString_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("digits");
        QTest::newRow("digits") << "110105198001010011"
                                << "110105198001010011"
                                << "110105198001010011#";
        QTest::newRow("capital X") << "11010519800101001X"
                                   << "11010519800101001*"
                                   << "11010519800101001*#";
        QTest::newRow("small x") << "11010519800101001x"
                                 << "11010519800101001*"
                                 << "11010519800101001*#";
        // Other letters become capitals and stay: the line passes over what is no key.
        QTest::newRow("other letters") << "a1x"
                                       << "A1*"
                                       << "A1*#";
        // Sent as stored: blanks are the line's affair.
        QTest::newRow("blanks kept") << " 123 "
                                     << " 123 "
                                     << " 123 #";
        QTest::newRow("empty") << ""
                               << ""
                               << "#";
    }
    void cardDialString()
    {
        QFETCH(QString, card);
        QTEST(CardKeys(card), "keys");
        QTEST(CardDialString(card), "digits");
    }

    void nextPendingRow()
    {
        ListModel rows;
        QCOMPARE(NextPendingRow(rows), -1);
        rows.addItem(Passenger(false, QString()));
        rows.addItem(Passenger(true, QStringLiteral("完成拨号")));
        QCOMPARE(NextPendingRow(rows), -1);
        rows.addItem(Passenger(true, QString()));
        rows.addItem(Passenger(true, QString()));
        QCOMPARE(NextPendingRow(rows), 2);
    }

    void confirmStatement()
    {
        QCOMPARE(ConfirmOrderStatement(QStringLiteral("123456"), QStringLiteral("7,9")),
                 QStringLiteral("update _Customer set status=2,OrderID='123456' where uniqid in (7,9)"));
        QCOMPARE(ConfirmOrderStatement(QStringLiteral("E1'2"), QStringLiteral("3")),
                 QStringLiteral("update _Customer set status=2,OrderID='E1''2' where uniqid in (3)"));
    }

    // The end of a batch records the call into the temporary recording; a call left there before,
    // never named, is kept under a name of its own first, and the note says where.
    void recordingStarts()
    {
        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("G1/RecordWav.~tmp"));
        QVERIFY(ubox_open(IgnoreEvent, 0) == UBOX_SUCCESS);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("G1"))));
        QVERIFY(WriteFile(tmp, "an old call"));
        const auto never = [](const QString&) { return false; };
        const BatchRecordingStart start = StartBatchRecording(Handle, tmp, never);
        QCOMPARE(start.rowText, QStringLiteral("完成拨号,并开始录音中..."));
        QVERIFY(!start.failed);
        QVERIFY(SimulatedUbox::instance().isRecording());
        ubox_stop_record(Handle);
        QVERIFY(FileContents(tmp).startsWith("RIFF"));
        const QStringList kept =
            QDir(dir.filePath(QStringLiteral("G1"))).entryList({QStringLiteral("未命名录音 *.wav")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(FileContents(dir.filePath(QStringLiteral("G1/")) + kept.first()), QByteArray("an old call"));
        QCOMPARE(start.note,
                 QStringLiteral("上次未命名的录音已另存为: ") + dir.filePath(QStringLiteral("G1/")) + kept.first());

        SimulatedUbox::instance().failOperation(UboxOperation::RecordFile, UBOX_ERR_DEVICE_BUSY);
        const BatchRecordingStart refused = StartBatchRecording(Handle, tmp, never);
        QCOMPARE(refused.rowText, QStringLiteral("完成拨号,开始录音出现错误"));
        QVERIFY(!refused.failed);
        QVERIFY(!QFile::exists(tmp));
    }
};

QTEST_GUILESS_MAIN(TestBatchLogic)
#include "tst_batchlogic.moc"
