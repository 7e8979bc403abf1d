// Batch dialing and order confirmation in the main window, with the test driving the batch timer's
// ticks and the line's clock: the line must carry each passenger's keys at their ticks.
#include "app/Startup.h"
#include "app/pMain.h"
#include "app/pPublic.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "telephony/SimulatedUbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

Q_DECLARE_METATYPE(MsgIcon)

namespace {

constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;
const QString CardA = QStringLiteral("110105198001010011");
const QString CardB = QStringLiteral("11010519800101001x");
// Short tones, so that a whole ID-card number sounds within the three seconds before the next key.
constexpr int ToneMs = 60;

SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

QString RowText(const TfrmMain* window, int row, int subItem)
{
    return window->RzListView_->item(row).subItem(subItem);
}

}

class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoPassengersOnTheLine();
    void nothingToDial_data();
    void nothingToDial();
    void withoutRecording();
    void failedSendStopsTheBatch_data();
    void failedSendStopsTheBatch();
    void listStaysPutWhileTheBatchRuns();
    void closingDuringTheBatch();
    void confirmWhenTheRecordingExists();
    void noToTheReplaceQuestionPutsRowsBack();
    void confirmRefusals();

private:
    // The group with A and B (and an unchecked C), the box open, A and B checked.
    bool startWithPassengers(const QList<TestPassenger>& passengers);
    // n ticks of the batch timer, one second of line each.
    void tick(int n);

    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
};

void TestBatch::init()
{
    ResetSimulatedUbox();
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
}

void TestBatch::cleanup()
{
    ShutDown();
    m_folder.reset();
    ResetSimulatedUbox();
}

bool TestBatch::startWithPassengers(const QList<TestPassenger>& passengers)
{
    m_window = StartWith(*m_folder, passengers);
    if (!m_window)
        return false;
    box().setToneTiming(ToneMs, ToneMs);
    m_window->Connect_->click();
    if (!UboxOpened || !QTest::qWaitFor([] { return UboxHandle == Handle; }))
        return false;
    m_folder->dialogs().clear();
    m_window->Debug_->clear();
    m_window->RzListView_->model()->setChecked(0, true);
    m_window->RzListView_->model()->setChecked(1, true);
    return true;
}

void TestBatch::tick(int n)
{
    for (int i = 0; i < n; ++i) {
        box().advanceLineClock(1000);
        m_window->TimerTimer_(m_window->Timer_);
    }
}

void TestBatch::twoPassengersOnTheLine()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}, {QStringLiteral("C")}}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.wav"));
    QVERIFY(ubox_record_file(Handle, path.toUtf8().constData(), 0) >= 1);

    m_window->RzToolButton4->click();
    QVERIFY(m_window->Timer_->isActive());
    QCOMPARE(m_window->RzListView_->selectedRows(), QList<int>{0});
    tick(1);
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).endsWith(QStringLiteral("] 等待拨1(4s):1")));
    QCOMPARE(m_window->Monitor_->toPlainText(), RowText(m_window, 0, PassengerRow::Monitor));
    tick(5);
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("正在拨 1 "));
    QVERIFY(m_window->Timer_->isActive());  // the send went out and the next step is due
    QCOMPARE(Tag(m_window->Timer_), 0);
    tick(3);
    QVERIFY(m_window->Monitor_->toPlainText().contains(QStringLiteral("] 拨身份证号:") + CardA + QStringLiteral("#")));
    tick(2);
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).endsWith(QStringLiteral("] 等待拨1(1s)::2")));
    tick(1);
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QCOMPARE(m_window->RzListView_->selectedRows(), (QList<int>{0, 1}));
    tick(12 - 1);
    // The line as it was until B's closing key; the batch's own recording takes the call from there.
    box().advanceLineClockPastTones();
    ubox_stop_record(Handle);
    tick(1);
    QVERIFY(!m_window->Timer_->isActive());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QCOMPARE(RowText(m_window, 1, PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));
    QVERIFY(RowText(m_window, 2, PassengerRow::Monitor).isEmpty());
    const QStringList monitor = m_window->Monitor_->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(monitor.last().endsWith(QStringLiteral("] 完成拨号,并开始录音中...")));
    QVERIFY(monitor.at(monitor.size() - 2).endsWith(QStringLiteral("] 开始录音...")));
    QVERIFY(monitor.at(monitor.size() - 3).endsWith(QStringLiteral("] 完成身份证号拨号")));
    QVERIFY(m_folder->dialogs().messages().isEmpty());

    const QByteArray cardB = "11010519800101001*#";
    const Wav wav = ReadWav(path);
    QCOMPARE(DecodeDtmf(wav.samples), "1" + CardA.toLatin1() + "#" + "1" + "1" + cardB);
    // Every send at its tick: 6 s, 3 s and 3 s into each passenger; keys of one send follow each other.
    QList<std::int64_t> expected;
    const auto send = [&](std::int64_t atMs, qsizetype keys) {
        for (qsizetype k = 0; k < keys; ++k)
            expected << atMs + k * 2 * ToneMs;
    };
    send(6000, 1);
    send(9000, CardA.size() + 1);
    send(12000, 1);
    send(18000, 1);
    send(21000, cardB.size());
    QCOMPARE(ToneOnsetsMs(wav.samples), expected);
    box().advanceLineClockPastTones();
    ubox_stop_record(Handle);
    QCOMPARE(DecodeDtmf(ReadWav(RecordTmpFile).samples), QByteArray("1"));

    // The line announces the order: both passengers are booked and the call is named after it.
    m_window->InputOrderID_->setText(QStringLiteral(" E123456 "));
    m_window->ComfirmOrderID_->click();
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where status=2 and OrderID='E123456'")),
             2);
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where status=2")), 2);
    QCOMPARE(ListTexts(m_window->RzListView_, -1), (QStringList{"已订票", "已订票", "未处理"}));
    QCOMPARE(ListTexts(m_window->RzListView_, PassengerRow::Order), (QStringList{"E123456", "E123456", ""}));
    QVERIFY(!m_window->RzListView_->item(0).checked && !m_window->RzListView_->item(1).checked);
    QVERIFY(m_window->RzListView_->selectedRows().isEmpty());
    QVERIFY(QFile::exists(RecordPath + QStringLiteral("E123456.wav")));
    QVERIFY(!QFile::exists(RecordTmpFile));
    QVERIFY(m_window->InputOrderID_->text().isEmpty());
    QVERIFY(m_window->ShowDigit_->toPlainText().isEmpty());
    // Monitor texts and marks stay as they were until the list is loaded again.
    QCOMPARE(RowText(m_window, 1, PassengerRow::Monitor), QStringLiteral("完成拨号,并开始录音中..."));
    m_window->R2Click();
    QCOMPARE(ListTexts(m_window->RzListView_, PassengerRow::Mark), (QStringList{"有", "有", "无"}));
}

void TestBatch::nothingToDial_data()
{
    QTest::addColumn<bool>("checkFirst");
    QTest::newRow("no checked row") << false;
    QTest::newRow("first checked row without a number") << true;
}

void TestBatch::nothingToDial()
{
    QFETCH(bool, checkFirst);
    QVERIFY(startWithPassengers({{QStringLiteral("A"), QString()}, {QStringLiteral("B"), CardB}}));
    m_window->RzListView_->model()->setChecked(0, checkFirst);
    m_window->RzListView_->model()->setChecked(1, checkFirst);
    m_window->RzToolButton4->click();
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, QStringLiteral("请勾选要拨号的乘客"));
    QCOMPARE(m_folder->dialogs().messages().at(0).icon, MsgIcon::Warning);
    QVERIFY(!m_window->Timer_->isActive());
}

void TestBatch::withoutRecording()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    m_window->RzListView_->model()->setChecked(1, false);
    m_window->chkRecord_->setChecked(false);
    m_window->RzToolButton4->click();
    tick(12);
    QVERIFY(!m_window->Timer_->isActive());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    QVERIFY(m_window->Monitor_->toPlainText().endsWith(QStringLiteral("] 完成身份证号拨号")));
    QCOMPARE(box().callCount(UboxOperation::RecordFile), 0);
    // A new start dials every checked passenger again.
    m_window->RzToolButton4->click();
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).isEmpty());
    QVERIFY(m_window->Timer_->isActive());
}

void TestBatch::failedSendStopsTheBatch_data()
{
    QTest::addColumn<int>("ticks");  // until the failing send
    QTest::addColumn<QString>("rowText");
    QTest::newRow("opening 1") << 6 << "不支持的语音编码";
    QTest::newRow("ID-card number") << 9 << "不支持的语音编码";
    QTest::newRow("closing 1") << 12 << "等待拨1(1s)::3";
}

void TestBatch::failedSendStopsTheBatch()
{
    QFETCH(int, ticks);
    QFETCH(QString, rowText);
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    m_window->RzToolButton4->click();
    tick(ticks - 1);
    box().failOperation(UboxOperation::SendDtmf, UBOX_ERR_UNSUPPORTED_CODING);
    tick(1);
    QVERIFY(!m_window->Timer_->isActive());
    QVERIFY(RowText(m_window, 0, PassengerRow::Monitor).endsWith(rowText));
    QVERIFY(RowText(m_window, 1, PassengerRow::Monitor).isEmpty());
    QCOMPARE(m_folder->dialogs().messages().size(), 1);
    QCOMPARE(m_folder->dialogs().messages().at(0).text, QStringLiteral("不支持的语音编码"));
    QVERIFY(m_window->Grouplist_->isEnabled());
}

void TestBatch::listStaysPutWhileTheBatchRuns()
{
    QVERIFY(startWithPassengers(
        {{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}, {QStringLiteral("C"), CardA}}));
    const QList<QWidget*> controls{m_window->Grouplist_,    m_window->Status_,       m_window->Keyword_,
                                   m_window->SourceSearch_, m_window->ImportDetail_, m_window->AccountAdmin_};
    const QStringList items{"N11", "N12", "N2", "R2", "NSetStatus0", "NSetStatus1", "NSetStatus2", "NSetStatus3"};
    m_window->RzListView_->model()->setChecked(1, false);
    m_window->RzToolButton4->click();
    for (QWidget* control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    for (const QString& name : items)
        QVERIFY2(!m_window->MenuItem(name)->isEnabled(), qPrintable(name));
    // Check marks stay free: a passenger checked during the batch is dialed in turn.
    m_window->RzListView_->model()->setChecked(2, true);
    tick(12);
    QCOMPARE(m_window->RzListView_->selectedRows(), (QList<int>{0, 2}));
    QVERIFY(m_window->Timer_->isActive());
    tick(12);
    QVERIFY(!m_window->Timer_->isActive());
    QCOMPARE(RowText(m_window, 0, PassengerRow::Monitor), QStringLiteral("完成拨号"));
    for (QWidget* control : controls)
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    for (const QString& name : items)
        QVERIFY2(m_window->MenuItem(name)->isEnabled(), qPrintable(name));
}

void TestBatch::closingDuringTheBatch()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    const int closes = box().callCount(UboxOperation::Close);
    m_window->RzToolButton4->click();
    tick(7);
    QVERIFY(m_window->Timer_->isActive());
    m_window->close();
    QVERIFY(!m_window->Timer_->isActive());
    QCOMPARE(box().callCount(UboxOperation::Close), closes + 1);
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestBatch::confirmWhenTheRecordingExists()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    QVERIFY(QDir().mkpath(RecordPath));
    QFile earlier(RecordPath + QStringLiteral("E1.wav"));
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    earlier.close();
    QFile tmp(RecordTmpFile);
    QVERIFY(tmp.open(QIODevice::WriteOnly) && tmp.write("this call") == 9);
    tmp.close();
    m_window->InputOrderID_->setText(QStringLiteral("E1"));
    QChar enter(QLatin1Char('\r'));
    m_window->InputOrderIDKeyPress_(m_window->InputOrderID_, enter);
    QCOMPARE(enter, QLatin1Char('\r'));  // not swallowed
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where OrderID='E1'")), 2);
    // The earlier recording stays; this call's goes beside it under a free name, and the user is told.
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, MsgIcon::Warning);
    QCOMPARE(boxes.first().text, QStringLiteral("订单号 E1 已有录音文件 ") + RecordPath +
                                     QStringLiteral("E1.wav,\r\n本次通话的录音另存为 ") + RecordPath +
                                     QStringLiteral("E1 (2).wav"));
    QVERIFY(!QFile::exists(RecordTmpFile));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QFile kept(RecordPath + QStringLiteral("E1 (2).wav"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("this call"));
}

void TestBatch::noToTheReplaceQuestionPutsRowsBack()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA},
                                 {QStringLiteral("B"), CardB, QStringLiteral("E9"), 2},
                                 {QStringLiteral("C"), CardA, QStringLiteral("E8"), 2}}));
    m_window->RzListView_->model()->setChecked(2, true);
    m_window->RzListView_->setSelected(0, true);
    m_folder->dialogs().queueAnswer(MsgAnswer::Yes);  // B
    m_folder->dialogs().queueAnswer(MsgAnswer::No);   // C
    m_window->InputOrderID_->setText(QStringLiteral("E1"));
    m_window->ComfirmOrderID_->click();
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("乘客: B 已有订单号,是否要替换?"));
    QCOMPARE(boxes.at(1).text, QStringLiteral("乘客: C 已有订单号,是否要替换?"));
    // Nothing stored, and the list shows what is stored, checks and selection included.
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where OrderID='E1'")), 0);
    QCOMPARE(ListTexts(m_window->RzListView_, -1), (QStringList{"未处理", "已订票", "已订票"}));
    QCOMPARE(ListTexts(m_window->RzListView_, PassengerRow::Order), (QStringList{"", "E9", "E8"}));
    for (int row = 0; row < 3; ++row)
        QVERIFY(m_window->RzListView_->item(row).checked);
    QCOMPARE(m_window->RzListView_->selectedRows(), QList<int>{0});
    QCOMPARE(m_window->InputOrderID_->text(), QStringLiteral("E1"));
    QCOMPARE(box().callCount(UboxOperation::StopRecord), 0);
}

void TestBatch::confirmRefusals()
{
    QVERIFY(startWithPassengers({{QStringLiteral("A"), CardA}, {QStringLiteral("B"), CardB}}));
    m_window->InputOrderID_->setText(QStringLiteral("   "));
    m_window->ComfirmOrderID_->click();
    m_window->RzListView_->model()->setChecked(0, false);
    m_window->RzListView_->model()->setChecked(1, false);
    m_window->InputOrderID_->setText(QStringLiteral("E1"));
    m_window->ComfirmOrderID_->click();
    const QList<ScriptedDialogs::Request> boxes = m_folder->dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("请输入订单号."));
    QCOMPARE(boxes.at(1).text, QStringLiteral("请选择乘客."));
    QCOMPARE(m_folder->number(QStringLiteral("select count(*) from _Customer where OrderID<>''")), 0);
}

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
