// The road of a booking from an empty database, on real timers: a trip and its passengers, the voice
// box opened, an area code chosen, the booking line called, the trip keys sent as the line asks, the
// batch, the order number confirmed. The line and the kept recording are the judges.
#include "app/Startup.h"
#include "app/pMain.h"
#include "app/pPublic.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ListView.h"
#include "telephony/SimulatedUbox.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestBookingRoad : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSimulatedUbox(); }
    void cleanup()
    {
        ShutDown();
        ResetSimulatedUbox();
    }

    void aBookingFromStartToEnd();
};

void TestBookingRoad::aBookingFromStartToEnd()
{
    constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
    SimulatedUbox& box = SimulatedUbox::instance();
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    AddGroup(folder, QStringLiteral("京沪"), QStringLiteral("K1234"), 215, 3, 17);
    folder.exec(
        QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) select 1,'甲','110105198001010011',1"));
    folder.exec(
        QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) select 2,'乙','11010519800101002x',1"));
    folder.exec(QStringLiteral("insert into _AreaNumber(CodeID,Tagname) select '010','北京'"));
    main->GetGroupList();
    main->FollowSelectedGroup();
    QCOMPARE(main->RzListView_->count(), 2);

    box.setManualClock(false);
    box.setToneTiming(60, 60);
    main->Connect_->click();
    QVERIFY(UboxOpened);
    QTRY_COMPARE(UboxHandle, Handle);

    // The area code, the booking line and the trip keys, as the line's voice menu asks for them.
    QTemporaryDir dir;
    const QString callStart = dir.filePath(QStringLiteral("call-start.wav"));
    QVERIFY(ubox_record_file(Handle, callStart.toUtf8().constData(), 0) >= 1);
    main->CodeID_->setText(QStringLiteral("010"));
    main->CodeIDExit_(main->CodeID_);
    QCOMPARE(main->CALLNUMBER_->text(), QStringLiteral("直拨010-95105105"));
    main->CALLNUMBER_->click();
    main->chkKeyPlaying->setChecked(true);
    main->CustomerCountTxt_->setValue(5);
    for (QToolButton* key : {main->TB0_, main->TB1_, main->TB2_, main->RzToolButton29, main->RzToolButton30}) {
        Delay(300);
        key->click();
    }
    QCOMPARE(main->RzListView_->item(0).checked, true);
    QCOMPARE(main->RzListView_->item(1).checked, true);
    Delay(2500);  // the last keys sound out
    ubox_stop_record(Handle);
    QCOMPARE(DecodeDtmf(ReadWav(callStart).samples), QByteArray("01095105105"
                                                                "2"
                                                                "1234"
                                                                "0215"
                                                                "3"
                                                                "17"));

    // The batch answers for both passengers on its own timer and then records the call.
    main->RzToolButton4->click();
    QVERIFY(main->Timer_->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!main->Timer_->isActive(), 40000);
    QCOMPARE(main->RzListView_->item(0).subItem(PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QCOMPARE(main->RzListView_->item(1).subItem(PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));
    // What the line carries from then on is in the recording.
    Delay(300);
    main->DialKeys.at(0)->click();
    Delay(300);

    main->InputOrderID_->setText(QStringLiteral("E20261213"));
    main->ComfirmOrderID_->click();
    main->R2Click();
    QCOMPARE(ListTexts(main->RzListView_, -1), (QStringList{"已订票", "已订票"}));
    QCOMPARE(ListTexts(main->RzListView_, PassengerRow::Order), (QStringList{"E20261213", "E20261213"}));
    QCOMPARE(ListTexts(main->RzListView_, PassengerRow::Mark), (QStringList{"有", "有"}));
    QCOMPARE(DecodeDtmf(ReadWav(RecordPath + QStringLiteral("E20261213.wav")).samples), QByteArray("1") + "1");
    QVERIFY(!QFile::exists(RecordTmpFile));
}

QTEST_MAIN(TestBookingRoad)
#include "tst_bookingroad.moc"
