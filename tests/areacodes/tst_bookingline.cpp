// The booking-line call and its area code, the directory as the area-code field opens it, and the trip
// keys, as a user meets them in the main window. The line is the judge of what was dialed.
#include "AreaCodeTestSupport.h"

#include "app/Startup.h"
#include "app/pMain.h"
#include "areacodes/pSelectFrom.h"
#include "common/Controls.h"
#include "common/LineAudio.h"
#include "common/TestFolder.h"
#include "common/WhenModal.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
constexpr UBOX_HANDLE Handle = SimulatedUbox::DeviceHandle;

// Each entry is "code|city"; start() cuts the area-code table down to exactly these four unless a
// test keeps the new database's own codes, and StoredAreaCodes() is compared against this list
// plus any additions.
const QStringList Codes{"010|北京", "020|广州", "021|上海", "0551|合肥"};

SimulatedUbox& box()
{
    return SimulatedUbox::instance();
}

// Types into the area-code field and leaves it for the next control, as a user does.
bool typeAndLeave(TfrmMain* window, const QString& text)
{
    // A window manager gives the main window the focus back when a dialog closes; the offscreen
    // platform leaves that to us.
    window->activateWindow();
    // Each step can fail without the test noticing, so this returns false instead, and every
    // caller wraps the call in QVERIFY.
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QLineEdit* codeID = Control<QLineEdit>(window, "_CodeID");
    codeID->setFocus();
    if (!QTest::qWaitFor([codeID] { return codeID->hasFocus(); }))
        return false;
    // setText alone does not leave the field. The Tab that follows moves the focus, and the tests
    // expect the look-up at that point. An Alt key press that moves focus to the menu bar is
    // expected to look nothing up.
    codeID->setText(text);
    QTest::keyClick(codeID, Qt::Key_Tab);
    return true;
}

// Collects what the area-code row shows: the typed code, the city in _Tagname, the code last
// confirmed (kept as the field's tool tip) and the caption of the booking-line call button.
struct AreaRow
{
    QString code, city, confirmed, caption;
};

AreaRow areaRow(const TfrmMain* window)
{
    QLineEdit* codeID = Control<QLineEdit>(window, "_CodeID");
    return {codeID->text(), Control<QLineEdit>(window, "_Tagname")->text(), codeID->toolTip(),
            Control<QToolButton>(window, "_CALLNUMBER")->text()};
}

QStringList rowCaptions(const ListView* list)
{
    QStringList captions;
    for (int row = 0; row < list->count(); ++row)
        captions << list->item(row).caption;
    return captions;
}

// Returns -1 when no row has the caption, as QStringList::indexOf does; the cast narrows its
// qsizetype result.
int rowOf(const ListView* list, const QString& caption)
{
    return int(rowCaptions(list).indexOf(caption));
}

// Row indices come out in ascending order, which is the order passengerCount's expected lists use.
QList<int> checkedRows(const ListView* list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row).checked)
            rows << row;
    return rows;
}
}

// Each test starts a fresh main window on a fresh TestFolder against the simulated voice box.
// Dialog answers are queued through the folder, and the dialed digits are checked by recording the
// line and decoding the DTMF tones in the recording.
class TestBookingLine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oneMatchConfirmsTheCode();
    void newDatabaseKnowsTheCode();
    void noMatch_data();
    void noMatch();
    void knownCodeMissingFromTheTable_data();
    void knownCodeMissingFromTheTable();
    void severalMatchesOpenTheDirectoryWithThem();
    void clearingKeepsTheConfirmedCode();
    void altToTheMenuBarLooksNothingUp();
    void giveBack_data();
    void giveBack();
    void bookingCallOnTheLine();
    void bookingCallWithTheBoxClosed_data();
    void bookingCallWithTheBoxClosed();
    void bookingCallRefusesAFalseCode();
    void tripKeysOnTheLine();
    void tripKeyLoads_data();
    void tripKeyLoads();
    void passengerCount_data();
    void passengerCount();
    void idCardNumber_data();
    void idCardNumber();

private:
    // Starts with the passengers; the area codes are Codes alone unless the new database's own are kept.
    bool start(const QList<TestPassenger>& passengers = {}, bool ownCodes = true);
    bool openBox();
    QString record();
    QByteArray stopRecording();

    std::unique_ptr<TestFolder> m_folder;
    TfrmMain* m_window = nullptr;
    std::unique_ptr<QTemporaryDir> m_recordings;
    QString m_path;
};

void TestBookingLine::init()
{
    ResetSimulatedUbox();
    // UboxHandle is zeroed so that openBox() sees it change to Handle only when this test's
    // connect succeeds.
    UboxHandle = 0;
    m_folder = std::make_unique<TestFolder>();
}

void TestBookingLine::cleanup()
{
    // The window is shut down while its folder still exists. Resetting m_recordings deletes the
    // temporary directory along with the recording in it.
    ShutDown();
    m_folder.reset();
    m_recordings.reset();
    ResetSimulatedUbox();
}

bool TestBookingLine::start(const QList<TestPassenger>& passengers, bool ownCodes)
{
    m_window = StartWith(*m_folder, passengers);
    // A null window means the start failed, and the caller's QVERIFY stops the test before any
    // control lookup.
    if (!m_window)
        return false;
    if (ownCodes)
        KeepOnlyAreaCodes(*m_folder, Codes);
    m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window);
}

bool TestBookingLine::openBox()
{
    Control<QToolButton>(m_window, "_Connect")->click();
    // The && short-circuits, so if connecting did not set UboxOpened the test does not wait at
    // all. Clearing the dialogs afterwards means that later message counts only see messages
    // raised after the box is open.
    const bool found = UboxOpened && QTest::qWaitFor([] { return UboxHandle == Handle; });
    m_folder->dialogs().clear();
    return found;
}

QString TestBookingLine::record()
{
    // Each call makes a new temporary directory, which replaces and deletes the previous one.
    // Recording starts on Handle into line.wav, and the path is returned only if ubox_record_file
    // reports 1 or more. Callers check for an empty string.
    m_recordings = std::make_unique<QTemporaryDir>();
    m_path = m_recordings->filePath(QStringLiteral("line.wav"));
    return ubox_record_file(Handle, m_path.toUtf8().constData(), 0) >= 1 ? m_path : QString();
}

QByteArray TestBookingLine::stopRecording()
{
    // The line clock is moved past the queued tones first so they are in the file when recording
    // stops. The file's samples are then decoded back into the dialed digits.
    box().advanceLineClockPastTones();
    ubox_stop_record(Handle);
    return DecodeDtmf(ReadWav(m_path).samples);
}

void TestBookingLine::oneMatchConfirmsTheCode()
{
    QVERIFY(start());
    Control<QPlainTextEdit>(m_window, "_Debug")->show();
    Control<QPlainTextEdit>(m_window, "_Debug")->clear();
    StatementTrace trace;
    // The spaces around " 010 " are expected to be trimmed: the field, the city and the confirmed
    // code all read "010".
    QVERIFY(typeAndLeave(m_window, QStringLiteral(" 010 ")));
    const AreaRow row = areaRow(m_window);
    QCOMPARE(row.code, QStringLiteral("010"));
    QCOMPARE(row.city, QStringLiteral("北京"));
    QCOMPARE(row.confirmed, QStringLiteral("010"));
    QCOMPARE(row.caption, QStringLiteral("直拨010-95105105"));
    QTRY_VERIFY(Control<QLineEdit>(m_window, "_Tagname")->hasFocus());
    // Exactly one statement against _AreaNumber is expected for one leave.
    QCOMPARE(trace.on(QStringLiteral("_AreaNumber")).size(), 1);
    // The statement shows in the visible debug memo first.
    QCOMPARE(Control<QPlainTextEdit>(m_window, "_Debug")->toPlainText().split(QLatin1Char('\n')),
             (QStringList{"select * from _AreaNumber", "where CodeID like '%010%'", "or Tagname like '%010%'"}));
    QVERIFY(m_folder->dialogs().messages().isEmpty());

    // Leaving it again unchanged asks the database nothing.
    trace.clear();
    // Leaving the field again with the code already confirmed must not query the table, and the
    // caption must stay the same.
    QVERIFY(typeAndLeave(m_window, QStringLiteral("010")));
    QVERIFY(trace.on(QStringLiteral("_AreaNumber")).isEmpty());
    QCOMPARE(Control<QToolButton>(m_window, "_CALLNUMBER")->text(), QStringLiteral("直拨010-95105105"));
}

void TestBookingLine::newDatabaseKnowsTheCode()
{
    // ownCodes is false, so the database's own table answers. The city "北京市" shows that these
    // rows, and not Codes, were read.
    QVERIFY(start({}, false));
    QVERIFY(typeAndLeave(m_window, QStringLiteral("010")));
    const AreaRow row = areaRow(m_window);
    QCOMPARE(row.city, QStringLiteral("北京市"));
    QCOMPARE(row.caption, QStringLiteral("直拨010-95105105"));
    QVERIFY(m_folder->dialogs().requests().isEmpty());
}

void TestBookingLine::noMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The first row also gets an explanation line after the short message. The second row, a code
    // containing a quote, gets only the short message.
    QTest::newRow("no area code") << "0158"
                                  << "没有符合条件的数据\r\n0158 不是中国的长途区号 (区号如 010、021、0571).";
    QTest::newRow("code with a quote") << "0'1"
                                       << "没有符合条件的数据";
}

void TestBookingLine::noMatch()
{
    QFETCH(QString, text);
    QVERIFY(start());
    // 021 is confirmed first so the test can check that a failed look-up leaves the previous code
    // in place.
    QVERIFY(typeAndLeave(m_window, QStringLiteral("021")));
    QPlainTextEdit* debug = Control<QPlainTextEdit>(m_window, "_Debug");
    // The memo is hidden here, and the statement is expected not to be written to it, unlike in
    // oneMatchConfirmsTheCode where it is shown.
    debug->clear();  // hidden: gets nothing
    QVERIFY(typeAndLeave(m_window, text));
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QTEST(messages.at(0).text, "message");
    QCOMPARE(messages.at(0).icon, MsgIcon::Warning);
    QLineEdit* codeID = Control<QLineEdit>(m_window, "_CodeID");
    // After the warning, focus returns to the field with the rejected text selected, ready to be
    // retyped.
    QTRY_VERIFY(codeID->hasFocus());
    QTRY_COMPARE(codeID->selectedText(), text);
    QVERIFY(debug->toPlainText().isEmpty());
    // The row keeps the code confirmed before.
    const AreaRow row = areaRow(m_window);
    QCOMPARE(row.city, QStringLiteral("上海"));
    QCOMPARE(row.confirmed, QStringLiteral("021"));
    QCOMPARE(row.caption, QStringLiteral("直拨021-95105105"));
}

void TestBookingLine::knownCodeMissingFromTheTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    // The city row "杭州" is expected to raise the same question about 0571 as typing the code
    // itself.
    QTest::newRow("code, added") << "0571" << true;
    QTest::newRow("code, declined") << "0571" << false;
    QTest::newRow("city, added") << "杭州" << true;
}

void TestBookingLine::knownCodeMissingFromTheTable()
{
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QVERIFY(start());
    QVERIFY(typeAndLeave(m_window, QStringLiteral("021")));
    // The answer must be queued before typing, because the question comes up while the field is
    // being left.
    m_folder->dialogs().queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    QVERIFY(typeAndLeave(m_window, text));
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text,
             QStringLiteral("区号表中没有 0571.\r\n0571 是浙江省杭州市的区号, 是否加入区号表并选用?"));
    QCOMPARE(messages.at(0).buttons, MsgButtons::YesNo);
    const AreaRow row = areaRow(m_window);
    if (yes) {
        // A Yes appends "0571|浙江省杭州市" after the four Codes entries and confirms it. A No leaves
        // the table as it was, keeps 021 confirmed and selects the typed text.
        QCOMPARE(StoredAreaCodes(), Codes + QStringList{"0571|浙江省杭州市"});
        QCOMPARE(row.code, QStringLiteral("0571"));
        QCOMPARE(row.city, QStringLiteral("浙江省杭州市"));
        QCOMPARE(row.confirmed, QStringLiteral("0571"));
        QCOMPARE(row.caption, QStringLiteral("直拨0571-95105105"));
        QTRY_VERIFY(Control<QLineEdit>(m_window, "_Tagname")->hasFocus());
    } else {
        QCOMPARE(StoredAreaCodes(), Codes);
        QCOMPARE(row.confirmed, QStringLiteral("021"));
        QCOMPARE(row.caption, QStringLiteral("直拨021-95105105"));
        QTRY_COMPARE(Control<QLineEdit>(m_window, "_CodeID")->selectedText(), text);
    }
}

void TestBookingLine::severalMatchesOpenTheDirectoryWithThem()
{
    QVERIFY(start());
    QStringList listed;
    QStringList listing;
    QPointer<TfrmSelectFrom> first;
    // The handler runs when a TfrmSelectFrom dialog is shown modally. It records the rows and the
    // statement held in Listing, then cancels.
    WhenModal modal("TfrmSelectFrom", [&](QWidget*) {
        first = frmSelectFrom;
        listed = rowCaptions(frmSelectFrom->RzListView_);
        listing = frmSelectFrom->Listing;
        frmSelectFrom->Cancel_->click();
    });
    // A part of a city's name finds its code too.
    AddAreaCodes(*m_folder, {"0571|杭州"});
    // "州" matches 广州 (020) from Codes and the added 杭州 (0571), so two rows are listed and the
    // directory opens instead of a single match being confirmed.
    QVERIFY(typeAndLeave(m_window, QStringLiteral("州")));
    QVERIFY(modal.ran());
    QCOMPARE(listed, (QStringList{"020", "0571"}));
    QCOMPARE(listing, (QStringList{"select * from _AreaNumber", "where CodeID like '%州%'", "or Tagname like '%州%'"}));

    WhenModal again("TfrmSelectFrom", [&](QWidget*) {
        listed = rowCaptions(frmSelectFrom->RzListView_);
        frmSelectFrom->Cancel_->click();
    });
    // "02" matches 020 and 021, so the directory opens again, this time listing those two.
    QVERIFY(typeAndLeave(m_window, QStringLiteral("02")));
    QCOMPARE(listed, (QStringList{"020", "021"}));
    // Made once and kept.
    QVERIFY(first);
    QCOMPARE(frmSelectFrom, first.data());
}

void TestBookingLine::clearingKeepsTheConfirmedCode()
{
    QVERIFY(start());
    QVERIFY(typeAndLeave(m_window, QStringLiteral("010")));
    StatementTrace trace;
    // Blank input clears the code and city but keeps 010 as the confirmed code, and the caption
    // drops its area-code prefix.
    QVERIFY(typeAndLeave(m_window, QStringLiteral("  ")));
    AreaRow row = areaRow(m_window);
    QCOMPARE(row.code, QString());
    QCOMPARE(row.city, QString());
    QCOMPARE(row.confirmed, QStringLiteral("010"));
    QCOMPARE(row.caption, QStringLiteral("直拨95105105"));
    // The same code again is taken as confirmed already: no look-up, no prefix.
    QVERIFY(typeAndLeave(m_window, QStringLiteral("010")));
    row = areaRow(m_window);
    QCOMPARE(row.code, QStringLiteral("010"));
    QCOMPARE(row.city, QString());
    QCOMPARE(row.caption, QStringLiteral("直拨95105105"));
    QVERIFY(trace.on(QStringLiteral("_AreaNumber")).isEmpty());
}

void TestBookingLine::altToTheMenuBarLooksNothingUp()
{
    QVERIFY(start());
    QLineEdit* codeID = Control<QLineEdit>(m_window, "_CodeID");
    codeID->setFocus();
    QTRY_VERIFY(codeID->hasFocus());
    codeID->setText(QStringLiteral("999"));
    StatementTrace trace;
    // "999" is never looked up when Alt takes focus to the menu bar, so there is no query and no
    // warning.
    QTest::keyClick(codeID, Qt::Key_Alt);
    QTRY_COMPARE(QApplication::focusWidget(), m_window->menuBar());
    QVERIFY(trace.on(QStringLiteral("_AreaNumber")).isEmpty());
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestBookingLine::giveBack_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");
    // Seven actions for each of three openers give 21 rows.
    const int ok = QDialog::Accepted;
    const int cancel = QDialog::Rejected;
    // Before each opening, 010 is confirmed with its city 北京. The field's button clears the confirmed
    // code; leaving the field with "02" keeps it.
    for (const char* opener : {"button", "double click", "exit"}) {
        const QString by = QString::fromUtf8(opener);
        // The button and double-click openers clear the confirmed code, so kept is empty for them.
        // "exit" keeps 010. Example: "button, 取消" expects code "", city 北京, confirmed "", caption
        // 直拨95105105 and result Rejected.
        const bool cleared = by != QLatin1String("exit");
        const QString kept = cleared ? QString() : QStringLiteral("010");
        const QString keptCaption = cleared ? QStringLiteral("直拨95105105") : QStringLiteral("直拨010-95105105");
        // A lambda with a deduced return type would return the QTestData& by value. std::ref keeps
        // it a reference, and .get() hands it back so the remaining columns stream onto the same
        // row.
        auto row = [&](const char* action) {
            return std::ref(QTest::addRow("%s, %s", opener, action) << by << QString::fromUtf8(action));
        };
        for (const char* action : {"确定", "double click", "Enter"})
            row(action).get() << QStringLiteral("021") << QStringLiteral("上海") << QStringLiteral("021")
                              << QStringLiteral("直拨021-95105105") << ok;
        // "不选" accepts with no code: code and city become empty, the confirmed code is kept, the
        // caption has no prefix, and the result is still Accepted.
        row("不选").get() << QString() << QString() << kept << QStringLiteral("直拨95105105") << ok;
        for (const char* action : {"取消", "Esc", "退出(&X)"})
            row(action).get() << kept << QStringLiteral("北京") << kept << keptCaption << cancel;
    }
}

void TestBookingLine::giveBack()
{
    QFETCH(QString, opener);
    QFETCH(QString, action);
    QVERIFY(start());
    QVERIFY(typeAndLeave(m_window, QStringLiteral("010")));
    bool focusInList = false;
    WhenModal modal("TfrmSelectFrom", [&](QWidget*) {
        ListView* list = frmSelectFrom->RzListView_;
        // The list is expected to hold the focus when the dialog opens. This is checked after the
        // dialog closes.
        focusInList = frmSelectFrom->focusWidget() == list;
        const int row = rowOf(list, QStringLiteral("021"));
        list->setSelected(row, true);
        if (action == QStringLiteral("确定")) {
            frmSelectFrom->Selected_->click();
        } else if (action == QLatin1String("double click")) {
            // The double click lands at the centre of the row's column 1.
            const QRect rect = list->visualRect(list->model()->index(row, 1));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        } else if (action == QLatin1String("Enter")) {
            QTest::keyClick(list, Qt::Key_Return);
        } else if (action == QStringLiteral("不选")) {
            frmSelectFrom->NULL_->click();
        } else if (action == QStringLiteral("取消")) {
            frmSelectFrom->Cancel_->click();
        } else if (action == QLatin1String("Esc")) {
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            // Any other action is matched by its text against the popup menu's actions, including
            // the mnemonic, as in "退出(&X)".
            for (QAction* item : frmSelectFrom->PopupMenu->actions())
                if (item->text() == action)
                    item->trigger();
        }
    });
    if (opener == QLatin1String("button"))
        Control<QAction>(m_window, "_CodeIDButton")->trigger();
    else if (opener == QLatin1String("double click"))
        QTest::mouseDClick(Control<QLineEdit>(m_window, "_CodeID"), Qt::LeftButton);
    else
        QVERIFY(typeAndLeave(m_window, QStringLiteral("02")));
    QVERIFY(modal.ran());
    // Each action, cancelling ones included, must close the dialog.
    QVERIFY(!modal.leftOpen());
    QVERIFY(focusInList);
    const AreaRow row = areaRow(m_window);
    QTEST(row.code, "code");
    QTEST(row.city, "city");
    QTEST(row.confirmed, "confirmed");
    QTEST(row.caption, "caption");
    QTEST(frmSelectFrom->result(), "result");
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestBookingLine::bookingCallOnTheLine()
{
    QVERIFY(start());
    QVERIFY(openBox());
    QVERIFY(!record().isEmpty());
    QToolButton* cALLNUMBER = Control<QToolButton>(m_window, "_CALLNUMBER");
    // The first click is made with no area code and dials 95105105 alone. The clock advance lets
    // those tones finish before the second click.
    cALLNUMBER->click();
    box().advanceLineClock(1000);
    QVERIFY(typeAndLeave(m_window, QStringLiteral("010")));
    cALLNUMBER->click();
    // The second click, with 010 confirmed, dials 01095105105. The recording therefore reads
    // 95105105 followed by 01095105105, sent as two DTMF calls.
    QCOMPARE(stopRecording(), QByteArray("9510510501095105105"));
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 2);
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestBookingLine::bookingCallWithTheBoxClosed_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("open it") << true;
    QTest::newRow("leave it") << false;
}

void TestBookingLine::bookingCallWithTheBoxClosed()
{
    QFETCH(bool, yes);
    QVERIFY(start());
    // The answer is queued before the click because the question about opening the box comes up
    // inside it.
    m_folder->dialogs().queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    Control<QToolButton>(m_window, "_CALLNUMBER")->click();
    QCOMPARE(m_folder->dialogs().messages().at(0).text, QStringLiteral("尚未打开语音盒通讯,是否马上打开?"));
    // Either way the call is not placed: no hook-off and no DTMF are expected, even when Yes opens
    // the box.
    QCOMPARE(UboxOpened, yes);
    QCOMPARE(box().callCount(UboxOperation::SoftHookOff), 0);
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 0);
}

void TestBookingLine::bookingCallRefusesAFalseCode()
{
    QVERIFY(start());
    // Kept by the user, and found as the only match.
    AddAreaCodes(*m_folder, {"0158|手机号段"});
    QVERIFY(typeAndLeave(m_window, QStringLiteral("0158")));
    QToolButton* cALLNUMBER = Control<QToolButton>(m_window, "_CALLNUMBER");
    QCOMPARE(cALLNUMBER->text(), QStringLiteral("直拨0158-95105105"));
    QVERIFY(openBox());
    QVERIFY(!record().isEmpty());
    cALLNUMBER->click();
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(
        messages.at(0).text,
        QStringLiteral("区号 0158 不是中国的长途区号, 没有拨号.\r\n请在区号栏中改正区号, 或清空区号直拨95105105."));
    QCOMPARE(messages.at(0).icon, MsgIcon::Warning);
    QCOMPARE(box().callCount(UboxOperation::SoftHookOff), 0);
    // Nothing was dialed, so the recording decodes to no digits.
    QCOMPARE(stopRecording(), QByteArray());
}

void TestBookingLine::tripKeysOnTheLine()
{
    // The group "A": train K12, date 115, stations 3 and 17.
    QVERIFY(start({{"甲", "1"}, {"乙", "2", "", 2}, {"丙", "3"}, {"丁", "4"}}));
    QVERIFY(openBox());
    QVERIFY(!record().isEmpty());
    // With chkKeyPlaying checked, each key dials its digits as soon as it is clicked, hence five
    // DTMF calls.
    Control<QCheckBox>(m_window, "chkKeyPlaying")->setChecked(true);
    const QList<std::pair<QToolButton*, QString>> keys{
        {Control<QToolButton>(m_window, "_TB0"), "乘客数量"},
        {Control<QToolButton>(m_window, "_TB1"), "车次"},
        {Control<QToolButton>(m_window, "_TB2"), "日期"},
        {Control<QToolButton>(m_window, "RzToolButton29"), "乘车站编号"},
        {Control<QToolButton>(m_window, "RzToolButton30"), "达到站编号"}};
    QStringList loaded;
    for (const auto& [key, title] : keys) {
        key->click();
        QCOMPARE(Control<QLineEdit>(m_window, "_Title")->text(), title);
        loaded << Control<QPlainTextEdit>(m_window, "_ShowDigit")->toPlainText();
        // The clock advance separates each key's tones from the next key's in the recording.
        box().advanceLineClock(1000);
    }
    QCOMPARE(loaded, (QStringList{"3", "12", "0115", "3", "17"}));
    // The five loads joined: 3, 12, 0115, 3, 17 give "3120115317".
    QCOMPARE(stopRecording(), QByteArray("3120115317"));
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), 5);
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestBookingLine::tripKeyLoads_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");  // the control's text
    QTest::addColumn<QString>("loaded");
    // Only digits are loaded from a train number: "K1234" gives 1234, "D3-1a2" gives 312, and
    // "ABC" gives nothing.
    QTest::newRow("train with a letter") << "_TB1"
                                         << "K1234"
                                         << "1234";
    QTest::newRow("train with letters and signs") << "_TB1"
                                                  << "D3-1a2"
                                                  << "312";
    QTest::newRow("train of letters only") << "_TB1"
                                           << "ABC"
                                           << "";
    QTest::newRow("date as shown") << "_TB2"
                                   << "0115"
                                   << "0115";
    QTest::newRow("boarding station") << "RzToolButton29"
                                      << "3"
                                      << "3";
    QTest::newRow("arrival station") << "RzToolButton30"
                                     << "17"
                                     << "17";
}

void TestBookingLine::tripKeyLoads()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, loaded);
    QVERIFY(start());
    // Each key reads its own combo box. The test replaces that combo's items with the single
    // value.
    QComboBox* control = key == QLatin1String("_TB1")             ? Control<QComboBox>(m_window, "_TrainNumber")
                         : key == QLatin1String("_TB2")           ? Control<QComboBox>(m_window, "_nDate")
                         : key == QLatin1String("RzToolButton29") ? Control<QComboBox>(m_window, "_nFromStation")
                                                                  : Control<QComboBox>(m_window, "_nToStation");
    control->clear();
    control->addItem(value);
    auto* button = m_window->findChild<QToolButton*>(key);
    QVERIFY(button);
    button->click();
    QCOMPARE(Control<QLineEdit>(m_window, "_Title")->text(), button->text());
    QPlainTextEdit* showDigit = Control<QPlainTextEdit>(m_window, "_ShowDigit");
    QCOMPARE(showDigit->toPlainText(), loaded);
    QCOMPARE(showDigit->document()->defaultTextOption().alignment(), Qt::AlignCenter);
    QCOMPARE(showDigit->font().pointSize(), 28);
    // The cursor is expected to be at the end of the loaded digits.
    QCOMPARE(showDigit->textCursor().position(), loaded.size());
    // Without "按键即拨" nothing is dialed; the dial button then sends it, or refuses an empty one.
    QVERIFY(m_folder->dialogs().messages().isEmpty());
    QVERIFY(openBox());
    Control<QToolButton>(m_window, "_Playing")->click();
    // An empty load sends no DTMF and raises the warning instead. The message list was cleared by
    // openBox(), so the warning is the first entry.
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), loaded.isEmpty() ? 0 : 1);
    if (loaded.isEmpty())
        QCOMPARE(m_folder->dialogs().messages().value(0).text, QStringLiteral("没有可拨号的号码."));
}

void TestBookingLine::passengerCount_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("loaded");
    // Only status 0 rows are checked, up to the number wanted. Example: {2,0,1,0,0} with 2 wanted
    // checks rows 1 and 3 and loads "2"; four status 0 rows with 5 wanted check all four and load
    // "4".
    QTest::newRow("four unprocessed, five wanted") << QList<int>{0, 0, 0, 0} << 5 << QList<int>{0, 1, 2, 3} << "4";
    QTest::newRow("two wanted of mixed rows") << QList<int>{2, 0, 1, 0, 0} << 2 << QList<int>{1, 3} << "2";
    QTest::newRow("none unprocessed") << QList<int>{1, 2} << 5 << QList<int>{} << "0";
}

void TestBookingLine::passengerCount()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, wanted);
    QFETCH(QList<int>, checked);
    QFETCH(QString, loaded);
    QList<TestPassenger> passengers;
    for (int status : statuses)
        passengers << TestPassenger{QStringLiteral("乘客"), QStringLiteral("1"), {}, status};
    QVERIFY(start(passengers));
    QVERIFY(openBox());
    ListView* list = Control<ListView>(m_window, "_RzListView");
    // Earlier marks go; an earlier selection stays.
    const int last = list->count() - 1;
    // The last row is checked and selected beforehand. The check is expected to be cleared unless
    // that row qualifies again, and the selection is expected to stay.
    list->model()->setChecked(last, true);
    list->setSelected(last, true);
    Control<QSpinBox>(m_window, "_CustomerCountTxt")->setValue(wanted);
    Control<QCheckBox>(m_window, "chkKeyPlaying")->setChecked(true);
    Control<QToolButton>(m_window, "_TB0")->click();
    QCOMPARE(checkedRows(list), checked);
    QCOMPARE(Control<QPlainTextEdit>(m_window, "_ShowDigit")->toPlainText(), loaded);
    QCOMPARE(Control<QLineEdit>(m_window, "_Title")->text(), QStringLiteral("乘客数量"));
    // The first checked row joins the selection ahead of the earlier selected last row, unless it
    // is that same row. For {0,1,2,3} this gives {0,3}.
    QList<int> selected{last};
    if (!checked.isEmpty() && checked.first() != last)
        selected.prepend(checked.first());
    QCOMPARE(list->selectedRows(), selected);
    const auto messages = m_folder->dialogs().messages();
    // With no status 0 rows, nothing is checked, "0" is loaded, a warning is shown and nothing is
    // dialed.
    if (checked.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).text, QStringLiteral("没有需要订票的乘客."));
        QCOMPARE(messages.at(0).icon, MsgIcon::Warning);
    } else {
        QVERIFY(messages.isEmpty());
    }
    QCOMPARE(box().callCount(UboxOperation::SendDtmf), checked.isEmpty() ? 0 : 1);
}

void TestBookingLine::idCardNumber_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("loaded");
    // A final x or X is loaded as '*', which DTMF can send. An all-digit number is loaded
    // unchanged.
    QTest::newRow("lower-case x") << "11010519491231002x"
                                  << "11010519491231002*";
    QTest::newRow("upper-case X") << "11010519491231002X"
                                  << "11010519491231002*";
    QTest::newRow("digits") << "110105194912310021"
                            << "110105194912310021";
}

void TestBookingLine::idCardNumber()
{
    QFETCH(QString, card);
    QFETCH(QString, loaded);
    QVERIFY(start({{"甲", "1"}, {"张三", card}}));
    QVERIFY(openBox());
    QVERIFY(!record().isEmpty());
    Control<QCheckBox>(m_window, "chkKeyPlaying")->setChecked(true);
    ListView* list = Control<ListView>(m_window, "_RzListView");
    // Without a selected row nothing happens.
    list->clearSelectionOfRows();
    // The double-click handler is called directly with no row selected. It must leave the title
    // and the digits empty.
    m_window->RzListViewDblClick_(list);
    QLineEdit* title = Control<QLineEdit>(m_window, "_Title");
    QVERIFY(title->text().isEmpty());
    QPlainTextEdit* showDigit = Control<QPlainTextEdit>(m_window, "_ShowDigit");
    QVERIFY(showDigit->toPlainText().isEmpty());

    // Double-clicking column 2 of the second passenger's row loads that passenger's card number,
    // with the name in the title.
    const QRect rect = list->visualRect(list->model()->index(1, 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(title->text(), QStringLiteral("身份证号码 (张三)"));
    QCOMPARE(showDigit->toPlainText(), loaded);
    // The card number is left-aligned at 18 points, unlike the trip keys' centred 28.
    QCOMPARE(showDigit->document()->defaultTextOption().alignment(), Qt::AlignLeft);
    QCOMPARE(showDigit->font().pointSize(), 18);
    QCOMPARE(showDigit->textCursor().position(), loaded.size());
    // With key playing on, the recording must decode to exactly the loaded characters.
    QCOMPARE(stopRecording(), loaded.toLatin1());
}

// QTEST_MAIN supplies main() with a QApplication. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestBookingLine)
#include "tst_bookingline.moc"
