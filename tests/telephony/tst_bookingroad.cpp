// The road of a booking from an empty database, on real timers and the line's own tones: a trip and its
// passengers, the voice box opened, an area code chosen, the booking line called, the trip keys sent as
// the line asks, the batch, the order number confirmed. The line and the kept recording are the judges.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace {

// The line's clock at every repaint of a widget.
class PaintTimes : public QObject
{
public:
    explicit PaintTimes(QWidget* widget) { widget->installEventFilter(this); }
    QList<std::int64_t> times;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            times << SimulatedUbox::instance().lineClockMs();
        return false;
    }
};

}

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
    AddRoadTrip(folder, main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    QCOMPARE(rzListView->count(), 2);

    box.setManualClock(false);
    Control<QToolButton>(main, "_Connect")->click();
    QVERIFY(UboxOpened);
    QTRY_COMPARE(UboxHandle, Handle);

    // The area code, the booking line and the trip keys, as the line's voice menu asks for them.
    QTemporaryDir dir;
    const QString callStart = dir.filePath(QStringLiteral("call-start.wav"));
    QVERIFY(ubox_record_file(Handle, callStart.toUtf8().constData(), 0) >= 1);
    QLineEdit* codeID = Control<QLineEdit>(main, "_CodeID");
    codeID->setText(QStringLiteral("010"));
    main->CodeIDExit_(codeID);
    QToolButton* cALLNUMBER = Control<QToolButton>(main, "_CALLNUMBER");
    QCOMPARE(cALLNUMBER->text(), QStringLiteral("直拨010-95105105"));
    cALLNUMBER->click();
    Control<QCheckBox>(main, "chkKeyPlaying")->setChecked(true);
    Control<QSpinBox>(main, "_CustomerCountTxt")->setValue(5);
    for (QToolButton* key :
         {Control<QToolButton>(main, "_TB0"), Control<QToolButton>(main, "_TB1"), Control<QToolButton>(main, "_TB2"),
          Control<QToolButton>(main, "RzToolButton29"), Control<QToolButton>(main, "RzToolButton30")}) {
        Delay(300);
        key->click();
    }
    QCOMPARE(rzListView->item(0).checked, true);
    QCOMPARE(rzListView->item(1).checked, true);
    QTRY_VERIFY_WITH_TIMEOUT(!box.isSounding(), 10000);  // the last keys sound out
    ubox_stop_record(Handle);
    QCOMPARE(DecodeDtmf(ReadWav(callStart).samples), QByteArray("01095105105"
                                                                "2"
                                                                "1234"
                                                                "0215"
                                                                "3"
                                                                "17"));

    // The batch answers for both passengers on its own timer and then records the call. The whole of
    // it is listened to; the monitor is asked to repaint now and then.
    PaintTimes painted(Control<QPlainTextEdit>(main, "_Monitor")->viewport());
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, main,
            [main] { Control<QPlainTextEdit>(main, "_Monitor")->viewport()->update(); });
    repaint.start(250);
    box.startListening();
    const std::int64_t heardFrom = box.lineClockMs();
    Control<QToolButton>(main, "RzToolButton4")->click();
    const std::int64_t startMs = box.lineClockMs() - heardFrom;
    QVERIFY(Control<QTimer>(main, "_Timer")->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(rzListView->item(1).subItem(PassengerRow::Monitor),
                              QStringLiteral("完成拨号,并开始录音中..."), 60000);
    QCOMPARE(rzListView->item(0).subItem(PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QVERIFY(!Control<QTimer>(main, "_Timer")->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!box.isSounding(), 5000);
    repaint.stop();
    const std::vector<std::int16_t> heard = box.stopListening();
    const QByteArray cardA = "110105198001010011#";
    const QByteArray cardB = "11010519800101002*#";
    QCOMPARE(DecodeDtmf(heard), "1" + cardA + "1" + "1" + cardB + "1");

    // Each send comes its wait after the keys before it have sounded, never sooner: 6 s after the start
    // and after a passenger's closing key, 3 s before the number and before the closing key. (How
    // closely the timers keep to it is measured by bench_batch_timing.)
    const QList<std::int64_t> onsets = ToneOnsetsMs(heard);
    const QList<std::int64_t> ends = ToneEndsMs(heard);
    const QList<qsizetype> keys{1, cardA.size(), 1, 1, cardB.size(), 1};
    const QList<int> waits{6000, 3000, 3000, 6000, 3000, 3000};
    QCOMPARE(onsets.size(), std::accumulate(keys.begin(), keys.end(), qsizetype(0)));
    qsizetype first = 0;
    for (int send = 0; send < keys.size(); ++send) {
        const std::int64_t since = send == 0 ? startMs : ends.at(first - 1);
        // Measured in whole ms on both sides, so a wait kept exactly may read 1 ms short.
        QVERIFY2(
            onsets.at(first) - since >= waits.at(send) - 1,
            qPrintable(
                QStringLiteral("send %1 came %2 ms after the keys before it").arg(send).arg(onsets.at(first) - since)));
        first += keys.at(send);
    }
    // While each number sounds (3.7 s), the window keeps repainting.
    for (const qsizetype card : {qsizetype(1), qsizetype(1 + cardA.size() + 2)}) {
        const std::int64_t from = heardFrom + onsets.at(card) + 1000;
        const std::int64_t to = heardFrom + ends.at(card + cardA.size() - 1) - 1000;
        const auto during = std::count_if(painted.times.begin(), painted.times.end(),
                                          [&](std::int64_t at) { return at >= from && at <= to; });
        QVERIFY2(during >= 2, qPrintable(QStringLiteral("%1 repaints while a number sounded").arg(during)));
    }

    // What the line carries from then on is in the recording.
    Delay(300);
    main->DialKeys.at(0)->click();
    Delay(300);

    Control<QLineEdit>(main, "_InputOrderID")->setText(QStringLiteral("E20261213"));
    Control<QToolButton>(main, "_ComfirmOrderID")->click();
    main->R2Click();
    QCOMPARE(ListTexts(rzListView, -1), (QStringList{"已订票", "已订票"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Order), (QStringList{"E20261213", "E20261213"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Mark), (QStringList{"有", "有"}));
    QCOMPARE(DecodeDtmf(ReadWav(RecordPath + QStringLiteral("E20261213.wav")).samples), QByteArray("1") + "1");
    QVERIFY(!QFile::exists(RecordTmpFile));
}

QTEST_MAIN(TestBookingRoad)
#include "tst_bookingroad.moc"
