// The road of a booking practised on the simulated booking line, on real timers: from an empty database
// to the order number the line announces. The user watches the monitor, presses each trip key when the
// line waits for it, runs the batch, takes the order number from the line and confirms it, which books
// nobody. Once on the default line at the program's own pace (or faster where
// VELMORA_PRACTICE_ROAD_PACE says so: the sanitizer build, which need not walk it on real time again);
// once on the strict one that drops type-ahead, with the line's clock and the batch's timer both four
// times as fast.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "common/PracticeBooking.h"
#include "common/PracticeTranscript.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ListView.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The first line that starts with text, from index on; -1 when there is none.
qsizetype Find(const QList<TranscriptLine>& lines, const QString& text, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines.at(i).text.startsWith(text))
            return i;
    }
    return -1;
}

QStringList Texts(const QList<TranscriptLine>& lines, const QString& prefix)
{
    QStringList texts;
    for (const TranscriptLine& line : lines) {
        if (line.text.startsWith(prefix))
            texts << line.text.mid(prefix.size());
    }
    return texts;
}

// The far end's lines of the monitor.
QStringList LineMessages(const TfrmMain* main)
{
    return MonitorMessages(main).filter(QRegularExpression(QStringLiteral("^线路: ")));
}

}

class TestPracticeRoad : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSimulatedUbox(); }
    void cleanup()
    {
        ShutDown();
        ResetSimulatedUbox();
    }

    void theDefaultLineBooksNobody();
    void theStrictLineDropsTypeAhead();

private:
    // From an empty database to the end of the batch and the line's hang-up, at the given pace.
    void walk(TestFolder& folder, TfrmMain*& main, const QString& script, int pace);
};

void TestPracticeRoad::walk(TestFolder& folder, TfrmMain*& main, const QString& script, int pace)
{
    main = folder.startMainWindow();
    QVERIFY(main);
    if (!script.isEmpty()) {
        QSettings settings(Settings::FilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PracticeLine/Script"), script);
    }
    AddRoadTrip(folder, main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    QCOMPARE(rzListView->count(), 2);

    // The fixture's box answers nobody; this road is practised on the line the program calls.
    QVERIFY(OpenPracticeBox(main, pace));
    QVERIFY(UboxOpened);
    QLineEdit* codeID = Control<QLineEdit>(main, "_CodeID");
    codeID->setText(QStringLiteral("010"));
    main->CodeIDExit_(codeID);
    QVERIFY(KeyInTripAndStartBatch(main, 5, pace));
    // The timer rests while each send sounds (its ticks start at the end of the keys), so the batch's
    // end is its last row's text.
    QTRY_COMPARE_WITH_TIMEOUT(rzListView->item(1).subItem(PassengerRow::Monitor),
                              QStringLiteral("完成拨号,并开始录音中..."), 90000 / pace);
    QTRY_VERIFY_WITH_TIMEOUT(Find(PracticeTranscript(), QStringLiteral("挂机")) >= 0, 90000 / pace);
}

void TestPracticeRoad::theDefaultLineBooksNobody()
{
    TestFolder folder;
    TfrmMain* main = nullptr;
    const int pace = qEnvironmentVariableIntValue("VELMORA_PRACTICE_ROAD_PACE");
    walk(folder, main, {}, pace > 0 ? pace : 1);
    if (QTest::currentTestFailed())
        return;

    // The line took every key, and the transcript keeps no whole ID-card number.
    const QList<TranscriptLine> lines = PracticeTranscript();
    QCOMPARE(Texts(lines, QStringLiteral("线路: 收到 ")),
             (QStringList{"1", "2", "1234", "0215", "3", "17", "1", "110105********0011#", "1", "1",
                          "110105********002*#", "1"}));
    QCOMPARE(Texts(lines, QStringLiteral("线路: 按键 ")), QStringList());
    QCOMPARE(Texts(lines, QStringLiteral("线路: 输入有误")), QStringList());
    // The monitor followed the call line by line: each prompt, and the line waiting after it.
    QStringList followed;
    QTRY_VERIFY((followed = LineMessages(main)).size() == Texts(lines, QStringLiteral("线路: ")).size());
    for (QString& line : followed)
        line = PracticeLine::MaskCardNumbers(line);
    QCOMPARE(followed, Texts(lines, QString()).filter(QRegularExpression(QStringLiteral("^线路: "))));
    QVERIFY(followed.contains(QStringLiteral("线路: 对方振铃")));
    QVERIFY(followed.count(QStringLiteral("线路: 等待按键")) >= 12);

    // The order number, as the user hears it, confirmed for the checked passengers: nobody is booked.
    const qsizetype order = Find(lines, QStringLiteral("订单号 "));
    QVERIFY(order >= 0);
    const QString orderNumber = lines.at(order).text.section(QLatin1Char(' '), 1);
    QVERIFY(lines.at(order + 1).text.contains(orderNumber + QStringLiteral(",再说一遍,订单号") + orderNumber));
    QVERIFY(
        Control<QPlainTextEdit>(main, "_Debug")->toPlainText().contains(QStringLiteral("您的订单号是") + orderNumber));
    const QStringList stored = StoredPassengers();
    Control<QLineEdit>(main, "_InputOrderID")->setText(orderNumber);
    Control<QToolButton>(main, "_ComfirmOrderID")->click();
    QCOMPARE(StoredPassengers(), stored);
    QCOMPARE(stored, (QStringList{"甲 0 ", "乙 0 "}));
    QVERIFY(folder.dialogs().messages().last().text.contains(QStringLiteral("没有订票")));
    main->R2Click();
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    QCOMPARE(ListTexts(rzListView, -1), (QStringList{"未处理", "未处理"}));
    QCOMPARE(ListTexts(rzListView, PassengerRow::Order), (QStringList{"", ""}));

    // The kept recording, laid beside the transcript, holds the line's voice where it announced the
    // order number, and ends where the line hung up.
    const Wav wav = ReadWav(PracticeLine::TranscriptFolder() + orderNumber + QStringLiteral(".wav"));
    const qsizetype started = Find(lines, QStringLiteral("录音开始 RecordWav.~tmp"));
    const qsizetype hungUp = Find(lines, QStringLiteral("挂机"));
    QVERIFY(started >= 0 && started < order);
    const qint64 from = lines.at(order).ms - lines.at(started).ms;
    const qint64 to = lines.at(hungUp).ms - lines.at(started).ms;
    QVERIFY(to - from > 3000);
    QVERIFY2(qAbs(qint64(wav.samples.size()) / LineSamplesPerMs - to) <= 1,
             qPrintable(QStringLiteral("recorded %1 ms, transcript %2 ms")
                            .arg(qint64(wav.samples.size()) / LineSamplesPerMs)
                            .arg(to)));
    // Speech has its pauses: most half seconds of the announcement are above the floor, none is loud noise.
    int voiced = 0;
    int halves = 0;
    for (qint64 t = from; t + 500 <= to; t += 500, ++halves)
        voiced += RmsLevel(wav.samples, t, t + 500) > 200 ? 1 : 0;
    QVERIFY2(voiced * 10 >= halves * 7, qPrintable(QStringLiteral("%1 of %2").arg(voiced).arg(halves)));
    // The batch starts recording as its last key is sent, not once it has sounded, so the recording may
    // begin inside the last passenger's keys, which the line's voice partly covers: what can be read of
    // them comes in their order, and the voice adds no key of its own.
    const QByteArray keys = DecodeDtmf(wav.samples);
    const QByteArray sent("11010519800101002*#1");
    qsizetype at = 0;
    bool inOrder = true;
    for (const char key : keys) {
        at = sent.indexOf(key, at);
        if (at < 0) {
            inOrder = false;
            break;
        }
        ++at;
    }
    QVERIFY2(inOrder, keys.constData());
}

void TestPracticeRoad::theStrictLineDropsTypeAhead()
{
    TestFolder folder;
    TfrmMain* main = nullptr;
    walk(folder, main, QStringLiteral("strict"), 4);
    if (QTest::currentTestFailed())
        return;

    // The trip keys pressed after each question all arrive; the batch's keys, timed without hearing the
    // line, fall partly into its prompts and are lost, which the monitor shows.
    const QList<TranscriptLine> lines = PracticeTranscript();
    const QStringList taken = Texts(lines, QStringLiteral("线路: 收到 "));
    QCOMPARE(taken.mid(0, 7), (QStringList{"1", "2", "1234", "0215", "3", "17", "1"}));
    QStringList dropped;
    for (const TranscriptLine& line : lines) {
        if (line.text.contains(QStringLiteral("被忽略")) || line.text.startsWith(QStringLiteral("线路: 收到")) ||
            line.text.startsWith(QStringLiteral("线路: 输入有误")))
            dropped << QStringLiteral("%1 %2").arg(line.ms).arg(line.text);
    }
    qInfo().noquote() << "strict line, from the batch on:\n" << dropped.join(QLatin1Char('\n'));
    QVERIFY(!Texts(lines, QStringLiteral("线路: 按键 ")).isEmpty());
    QTRY_VERIFY(!LineMessages(main).filter(QStringLiteral("被忽略(提示音期间按下)")).isEmpty());
    // The ID-card number, sent three seconds after the "1", meets the question still being asked: the
    // strict line books nobody with the batch's fixed waits.
    QVERIFY(Find(lines, QStringLiteral("订单号 ")) < 0);
}

QTEST_MAIN(TestPracticeRoad)
#include "tst_practiceroad.moc"
