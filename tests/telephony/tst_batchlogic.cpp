// The batch's rules without a window: its steps, the card's dial string, the next pending passenger,
// the call's recording and the order's statement and recording name.
#include "passengers/PassengerRow.h"
#include "platform/ListModel.h"
#include "telephony/BatchDialing.h"
#include "telephony/SimulatedUbox.h"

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

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestBatchLogic : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSimulatedUbox(); }
    void cleanup() { ResetSimulatedUbox(); }

    void steps()
    {
        QCOMPARE(BatchStepRuleFor(0).label, QStringLiteral("等待拨1(4s):"));
        QCOMPARE(BatchStepRuleFor(0).ticks, 6);
        QCOMPARE(BatchStepRuleFor(1).label, QStringLiteral("等待拨身份证号(1s):"));
        QCOMPARE(BatchStepRuleFor(1).ticks, 3);
        QCOMPARE(BatchStepRuleFor(2).label, QStringLiteral("等待拨1(1s)::"));
        QCOMPARE(BatchStepRuleFor(2).ticks, 3);
    }

    void cardDialString_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("digits");
        QTest::newRow("digits") << "110105198001010011"
                                << "110105198001010011#";
        QTest::newRow("capital X") << "11010519800101001X"
                                   << "11010519800101001*#";
        QTest::newRow("small x") << "11010519800101001x"
                                 << "11010519800101001*#";
        // Sent as stored: blanks are the line's affair.
        QTest::newRow("blanks kept") << " 123 "
                                     << " 123 #";
        QTest::newRow("empty") << ""
                               << "#";
    }
    void cardDialString()
    {
        QFETCH(QString, card);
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
        const BatchRecordingStart start = StartBatchRecording(Handle, tmp);
        QCOMPARE(start.rowText, QStringLiteral("完成拨号,并开始录音中..."));
        QVERIFY(!start.failed);
        QVERIFY(SimulatedUbox::instance().isRecording());
        ubox_stop_record(Handle);
        QVERIFY(Contents(tmp).startsWith("RIFF"));
        const QStringList kept =
            QDir(dir.filePath(QStringLiteral("G1"))).entryList({QStringLiteral("未命名录音 *.wav")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(Contents(dir.filePath(QStringLiteral("G1/")) + kept.first()), QByteArray("an old call"));
        QCOMPARE(start.note,
                 QStringLiteral("上次未命名的录音已另存为: ") + dir.filePath(QStringLiteral("G1/")) + kept.first());

        SimulatedUbox::instance().failOperation(UboxOperation::RecordFile, UBOX_ERR_DEVICE_BUSY);
        const BatchRecordingStart refused = StartBatchRecording(Handle, tmp);
        QCOMPARE(refused.rowText, QStringLiteral("完成拨号,开始录音出现错误"));
        QVERIFY(!refused.failed);
        QVERIFY(!QFile::exists(tmp));
    }
};

QTEST_GUILESS_MAIN(TestBatchLogic)
#include "tst_batchlogic.moc"
