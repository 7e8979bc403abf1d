/*
 * Tests the passenger list on the main window, from the SQL text it builds to what the window
 * shows for each group. Most tests follow one pattern: StartUp opens the database in a TestFolder,
 * groups and passengers are inserted, ShutDown closes it, and startMainWindow opens the window so
 * it loads from scratch. The widgets are then found by object name through Control and read back.
 * The file-level helpers imitate a user choosing from a selector, because that is what triggers a
 * reload. cleanup calls ShutDown after every test function, so each test starts with no open
 * database.
 */
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "passengers/PassengerList.h"
#include "platform/pPublic.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {
// Makes the parent folders first, so a file deep inside RecordSave can be created in one call; the
// file is left empty.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Reads one column of the passenger list, where -1 gives the row captions and 0 upwards gives the
// sub-items.
QStringList column(const TfrmMain* main, int subItem)
{
    return ListTexts(Control<ListView>(main, "_RzListView"), subItem);
}

// A negative status leaves the Status column out of the insert, so the row is stored without a
// status, which is how filterAndKeyword makes its "not processed" rows. Only the name goes through
// SqlEscape, so seq, card and orderId must hold no single quote.
void addPassenger(TestFolder& folder, int group, const QString& seq, const QString& name, const QString& card,
                  const QString& orderId = {}, int status = -1)
{
    if (status < 0)
        folder.exec(QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup,OrderID) "
                                   "Select '%1','%2','%3',%4,'%5'")
                        .arg(seq, SqlEscape(name), card)
                        .arg(group)
                        .arg(orderId));
    else
        folder.exec(QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup,OrderID,Status) "
                                   "Select '%1','%2','%3',%4,'%5',%6")
                        .arg(seq, SqlEscape(name), card)
                        .arg(group)
                        .arg(orderId)
                        .arg(status));
}

// Chooses a group in the selector as the user does.
void chooseGroup(TfrmMain* main, int index)
{
    // setCurrentIndex alone never emits QComboBox::activated, which Qt sends only for user
    // choices, so the signal is emitted by hand to run the window's reload.
    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    grouplist->setCurrentIndex(index);
    emit grouplist->activated(index);
}

// The same as chooseGroup, for the status filter, whose index 0 lists all statuses.
void chooseStatus(TfrmMain* main, int index)
{
    QComboBox* status = Control<QComboBox>(main, "_Status");
    status->setCurrentIndex(index);
    emit status->activated(index);
}
}

class TestPassengerList : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so a failed test cannot leave the database open for the next
    // one.
    void cleanup() { ShutDown(); }

    void statement_data();
    void statement();
    void firstShowingListsTheNewestGroup();
    void filterAndKeyword_data();
    void filterAndKeyword();
    void recordingMarks();
    void unknownStatusCode();
    void emptyDatabase();
    void groupsAtoBtoAFindTheirRecordings();
    void hostileGroupNamesStayInsideTheRecordingFolder();
    void getGroupListAloneMovesNothing();
    void rowColours();
    void failedLoadLeavesNoProgressPanel();
    void wheelTurnsOnlyAFocusedSelector_data();
    void wheelTurnsOnlyAFocusedSelector();
};

// Each row gives the status code and keyword passed for group 7, and the lines the statement
// should contain. A status of -1 adds no Status clause, and an empty keyword adds no keyword
// clause. A keyword is matched with LIKE against Seq, CustomerName, CardID and OrderID, inside one
// bracketed OR group.
void TestPassengerList::statement_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("lines");
    // clang-format off
    QTest::newRow("all, no keyword") << "-1" << "" << QStringList{"select * from _Customer where uGroup=7"};
    QTest::newRow("on hold, 13") << "1" << "13"
                                 << QStringList{"select * from _Customer where uGroup=7", "and Status=1",
                                                "and (Seq like '%13%'", "or  CustomerName like '%13%'",
                                                "or  CardID like '%13%'", "or  OrderID like '%13%'", ")"};
    // A single quote in the keyword is doubled inside the LIKE pattern, so O'Neil becomes
    // '%O''Neil%'.
    QTest::newRow("quote") << "-1" << "O'Neil"
                           << QStringList{"select * from _Customer where uGroup=7", "and (Seq like '%O''Neil%'",
                                          "or  CustomerName like '%O''Neil%'", "or  CardID like '%O''Neil%'",
                                          "or  OrderID like '%O''Neil%'", ")"};
    // The keyword is not trimmed, so two blanks are searched as two blanks.
    QTest::newRow("blanks kept") << "0" << "  "
                                 << QStringList{"select * from _Customer where uGroup=7", "and Status=0",
                                                "and (Seq like '%  %'", "or  CustomerName like '%  %'",
                                                "or  CardID like '%  %'", "or  OrderID like '%  %'", ")"};
    // clang-format on
}

void TestPassengerList::statement()
{
    QFETCH(QString, status);
    QFETCH(QString, keyword);
    QFETCH(QStringList, lines);
    QCOMPARE(PassengerListStatement(QStringLiteral("7"), status, keyword), lines);
}

// Two groups are added, the first with a padded name, and passengers go into both. The test checks
// what the window picks and shows on its first load.
void TestPassengerList::firstShowingListsTheNewestGroup()
{
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("  旧组 "), QStringLiteral("K12"), 5);
    AddGroup(folder, QStringLiteral("新组"));
    addPassenger(folder, 2, QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("110"));
    addPassenger(folder, 2, QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("120"), QString(), 2);
    addPassenger(folder, 1, QStringLiteral("1"), QStringLiteral("王五"), QStringLiteral("130"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);

    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    // The newest group is listed first and chosen, and its item data is the group number 2.
    QCOMPARE(grouplist->count(), 2);
    QCOMPARE(grouplist->currentText(), QStringLiteral("新组"));
    QCOMPARE(grouplist->currentData().toString(), QStringLiteral("2"));
    QCOMPARE(grouplist->itemText(1), QStringLiteral("旧组"));  // trimmed
    QCOMPARE(Control<QComboBox>(main, "_TrainNumber")->currentText(), QStringLiteral("K12"));
    QComboBox* nDate = Control<QComboBox>(main, "_nDate");
    // The date selector shows the chosen group's date number padded to four digits, so the 5 given
    // to the older group shows as 0005.
    QCOMPARE(nDate->currentText(), QStringLiteral("0115"));
    QCOMPARE(nDate->itemText(1), QStringLiteral("0005"));
    QCOMPARE(Control<QComboBox>(main, "_nFromStation")->currentText(), QStringLiteral("3"));
    QCOMPARE(Control<QComboBox>(main, "_nToStation")->currentText(), QStringLiteral("17"));
    // RecordPath is the group's own folder under RecordSave, and the temporary recording file sits
    // inside it.
    QCOMPARE(RecordPath, folder.path() + QStringLiteral("RecordSave/新组/"));
    QCOMPARE(RecordTmpFile, RecordPath + QStringLiteral("RecordWav.~tmp"));
    QVERIFY(!QDir(RecordPath).exists());  // nothing is made until something is recorded

    // The caption column shows the status: a row stored without a status reads 未处理, and status 2
    // reads 已订票, with image 2.
    QCOMPARE(column(main, -1), (QStringList{"未处理", "已订票"}));
    QCOMPARE(column(main, 1), (QStringList{"张三", "李四"}));
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    const ListItem& first = rzListView->item(0);
    // The sub-items run seq, name, card and the recording mark. The mark is 无 here because the
    // group folder holds no files.
    QCOMPARE(first.subItems, (QStringList{"1", "张三", "110", "无", "", "", "", "1"}));
    QCOMPARE(rzListView->item(1).imageIndex, 2);
    QVERIFY(!first.checked);
    // After loading, the progress panel is hidden, while the caption keeps the last count it
    // reached.
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 2 项"));
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
    QCOMPARE(Control<QLabel>(main, "_lblCaption")->text(), QStringLiteral("正在读取数据...(2/2)"));
}

// Rows give the status-filter index, the keyword and the names expected in list order. Index 1
// (not processed) takes rows with status 0 and rows with no status, index 2 takes status 1 and
// index 3 takes status 2. For keyword 1, O'Neil matches by seq 1 and 王五 by card 551, while the
// group 99 row with seq 1 never shows.
void TestPassengerList::filterAndKeyword_data()
{
    QTest::addColumn<int>("status");  // index in the status filter
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all") << 0 << "" << QStringList{"O'Neil", "张 三", "李四", "王五"};
    QTest::newRow("not processed finds rows stored without a status") << 1 << "" << QStringList{"O'Neil", "张 三"};
    QTest::newRow("on hold") << 2 << "" << QStringList{"李四"};
    QTest::newRow("booked") << 3 << "" << QStringList{"王五"};
    QTest::newRow("quote") << 0 << "O'Neil" << QStringList{"O'Neil"};
    // % reaches the LIKE pattern unescaped, so it acts as a wildcard and every row matches.
    QTest::newRow("percent lists all") << 0 << "%" << QStringList{"O'Neil", "张 三", "李四", "王五"};
    QTest::newRow("blank matches only blanks") << 0 << " " << QStringList{"张 三"};
    QTest::newRow("sequence number counts") << 0 << "1" << QStringList{"O'Neil", "王五"};
    QTest::newRow("order number counts") << 0 << "E99" << QStringList{"王五"};
    QTest::newRow("keyword and filter") << 1 << "张" << QStringList{"张 三"};
}

void TestPassengerList::filterAndKeyword()
{
    QFETCH(int, status);
    QFETCH(QString, keyword);
    QFETCH(QStringList, names);
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("A"));
    addPassenger(folder, 1, QStringLiteral("1"), QStringLiteral("O'Neil"), QStringLiteral("220"));
    addPassenger(folder, 1, QStringLiteral("2"), QStringLiteral("张 三"), QStringLiteral("330"), QString(), 0);
    addPassenger(folder, 1, QStringLiteral("3"), QStringLiteral("李四"), QStringLiteral("440"), QString(), 1);
    addPassenger(folder, 1, QStringLiteral("4"), QStringLiteral("王五"), QStringLiteral("551"), QStringLiteral("E99"),
                 2);
    // This passenger belongs to group 99, which is never chosen. It matches keyword 1 through both
    // Seq and CardID, so it shows whether the query keeps to the chosen group.
    folder.exec(QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) Select '1','他组','1',99"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);

    Control<QLineEdit>(main, "_Keyword")->setText(keyword);
    if (status != 0) {
        // Choosing a status reloads with the keyword already typed, so both filters apply
        // together.
        chooseStatus(main, status);
    } else {
        // Enter in the keyword box searches; the key goes on to the box.
        QChar key = QLatin1Char('\r');
        // Enter must reload the list and leave the key unchanged, so the edit box still receives
        // it.
        main->KeywordKeyPress_(Control<QLineEdit>(main, "_Keyword"), key);
        QCOMPARE(key, QLatin1Char('\r'));
    }
    QCOMPARE(column(main, 1), names);
    // The count label always matches the number of rows shown.
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 %1 项").arg(names.size()));
}

// Builds the group folder by hand, so that the recording mark of each passenger can be checked
// against it.
void TestPassengerList::recordingMarks()
{
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("A"));
    addPassenger(folder, 1, QStringLiteral("1"), QStringLiteral("有录音"), QStringLiteral("1"), QStringLiteral("E1"),
                 2);
    addPassenger(folder, 1, QStringLiteral("2"), QStringLiteral("无文件"), QStringLiteral("2"), QStringLiteral("E2"),
                 2);
    addPassenger(folder, 1, QStringLiteral("3"), QStringLiteral("无订单"), QStringLiteral("3"));
    addPassenger(folder, 1, QStringLiteral("4"), QStringLiteral("大小写"), QStringLiteral("4"), QStringLiteral("e4"),
                 2);
    const QString groupFolder = folder.path() + QStringLiteral("RecordSave/A/");
    // Only 有录音 gets the 有 mark. Its order E1 has an E1.wav file. E2.wav is a folder. 无订单 has no
    // order number even though .wav exists. The file for order e4 is named E4.wav, and a
    // difference in letter case gives no mark.
    touch(groupFolder + QStringLiteral("E1.wav"));
    touch(groupFolder + QStringLiteral(".wav"));  // no order number: never a mark
    touch(groupFolder + QStringLiteral("E4.wav"));
    QDir().mkpath(groupFolder + QStringLiteral("E2.wav"));  // a folder is not a recording
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    QCOMPARE(column(main, 3), (QStringList{"有", "无", "无", "无"}));
}

// A status code outside the known ones still lists the row, but with an empty caption and image 0.
void TestPassengerList::unknownStatusCode()
{
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("A"));
    addPassenger(folder, 1, QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("1"), QString(), 7);
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    QCOMPARE(rzListView->count(), 1);
    QCOMPARE(rzListView->item(0).caption, QString());
    QCOMPARE(rzListView->item(0).imageIndex, 0);
}

// Opens the window without StartUp on an empty folder. No group exists, so the selector has no
// current item.
void TestPassengerList::emptyDatabase()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    QCOMPARE(grouplist->count(), 0);
    QCOMPARE(grouplist->currentIndex(), -1);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // A leftover row and a stale count are planted first, so the test can show that R2Click clears
    // the rows while the count label keeps its text.
    rzListView->model()->addItem(
        ListItem{.caption = QStringLiteral("x"), .subItems = {}, .imageIndex = 0, .checked = false});
    QLabel* panelDetail = Control<QLabel>(main, "_PanelDetail");
    panelDetail->setText(QStringLiteral(" 共 9 项"));
    main->R2Click();
    QCOMPARE(rzListView->count(), 0);
    QCOMPARE(panelDetail->text(), QStringLiteral(" 共 9 项"));
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
    QCOMPARE(Control<QComboBox>(main, "_TrainNumber")->currentText(), QString());
}

// Both groups have a passenger with order E1, but only group A has E1.wav. The mark therefore
// depends on which group folder is current.
void TestPassengerList::groupsAtoBtoAFindTheirRecordings()
{
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("A"));
    AddGroup(folder, QStringLiteral("B"), QStringLiteral("K12"), 302);
    addPassenger(folder, 1, QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("E1"), 2);
    addPassenger(folder, 2, QStringLiteral("1"), QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("E1"), 2);
    touch(folder.path() + QStringLiteral("RecordSave/A/E1.wav"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // B is newer, so it is chosen first and shows 无.
    QCOMPARE(Control<QComboBox>(main, "_Grouplist")->currentText(), QStringLiteral("B"));
    QCOMPARE(column(main, 3), (QStringList{"无"}));

    chooseGroup(main, 1);
    QCOMPARE(RecordPath, folder.path() + QStringLiteral("RecordSave/A/"));
    QComboBox* nDate = Control<QComboBox>(main, "_nDate");
    QCOMPARE(nDate->currentText(), QStringLiteral("0115"));
    QCOMPARE(column(main, 1), (QStringList{"甲"}));
    QCOMPARE(column(main, 3), (QStringList{"有"}));

    // Going back to B and then to A again checks that RecordPath, RecordTmpFile and the marks are
    // rebuilt on every switch, not only on the first one.
    chooseGroup(main, 0);
    QCOMPARE(RecordPath, folder.path() + QStringLiteral("RecordSave/B/"));
    QCOMPARE(nDate->currentText(), QStringLiteral("0302"));
    chooseGroup(main, 1);
    QCOMPARE(RecordPath, folder.path() + QStringLiteral("RecordSave/A/"));
    QCOMPARE(RecordTmpFile, folder.path() + QStringLiteral("RecordSave/A/RecordWav.~tmp"));
    QCOMPARE(column(main, 3), (QStringList{"有"}));
}

// Group names with dots, separators, a drive colon and wildcard characters must each map to one
// folder directly under RecordSave.
void TestPassengerList::hostileGroupNamesStayInsideTheRecordingFolder()
{
    TestFolder folder;
    QVERIFY(StartUp());
    for (const char* name : {"..", "../x", "a/b", "c:\\d*?", "春运 2027"})
        AddGroup(folder, QString::fromUtf8(name));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    const QString recordings = folder.path() + QStringLiteral("RecordSave/");
    const QStringList expected{"春运 2027", "c%3A%5Cd%2A%3F", "a%2Fb", "..%2Fx", "%2E%2E"};
    for (int i = 0; i < Control<QComboBox>(main, "_Grouplist")->count(); ++i) {
        chooseGroup(main, i);
        QCOMPARE(RecordPath, recordings + expected[i] + QLatin1Char('/'));
        // cleanPath leaves the path unchanged, so no .. or doubled separator is left to climb out
        // of RecordSave.
        QCOMPARE(QDir::cleanPath(RecordPath) + QLatin1Char('/'), RecordPath);
    }
}

// Reloading the group list after B is added selects B in the selector but must not act as a user
// choice. No activated signal fires, RecordPath stays on A, and A's passengers stay listed.
void TestPassengerList::getGroupListAloneMovesNothing()
{
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("A"));
    addPassenger(folder, 1, QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("1"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    AddGroup(folder, QStringLiteral("B"));
    const QString before = RecordPath;
    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    QSignalSpy activated(grouplist, &QComboBox::activated);
    main->GetGroupList();
    QCOMPARE(grouplist->currentText(), QStringLiteral("B"));
    QCOMPARE(Control<QComboBox>(main, "_TrainNumber")->currentIndex(), 0);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(RecordPath, before);
    QCOMPARE(column(main, 1), (QStringList{"甲"}));
}

// The background is chosen by row number alone, cycling through six fills, so row 7 gets fills[1].
// A checked row has red text, and any other row keeps the palette's text colour.
void TestPassengerList::rowColours()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    const QList<QColor> fills{QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
                              QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255)};
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    const QColor normal = rzListView->palette().color(QPalette::Text);
    for (int row = 0; row < 8; ++row) {
        for (bool checked : {false, true}) {
            ListRowColors colors{normal, QColor()};
            main->RzListViewAdvancedCustomDrawItem_(row, checked, colors);
            QCOMPARE(colors.background, fills[row % 6]);
            QCOMPARE(colors.text, checked ? QColor(255, 0, 0) : normal);
        }
    }
    // Through the model: what the list paints.
    ListModel* model = rzListView->model();
    model->addItem(ListItem{.caption = QStringLiteral("a"), .subItems = {}, .imageIndex = 0, .checked = false});
    model->addItem(ListItem{.caption = QStringLiteral("b"), .subItems = {}, .imageIndex = 0, .checked = true});
    QCOMPARE(model->data(model->index(1, 2), Qt::BackgroundRole).value<QColor>(), fills[1]);
    QCOMPARE(model->data(model->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), normal);
}

// The customer table is dropped after the window has loaded, so the next search fails inside the
// query. The message log is cleared first so that only this error is counted.
void TestPassengerList::failedLoadLeavesNoProgressPanel()
{
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("A"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    folder.exec(QStringLiteral("drop table _Customer"));
    folder.dialogs().clear();
    emit Control<QPushButton>(main, "_SourceSearch")->clicked();
    // The error must not leave the progress panel showing or the model stuck in an update.
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
    QVERIFY(!Control<ListView>(main, "_RzListView")->model()->updating());
    const auto boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(boxes[0].text, QStringLiteral("no such table: _Customer"));
}

// Each selector is tried twice: once with the pointer just passing over it and once with the
// keyboard focus on it.
void TestPassengerList::wheelTurnsOnlyAFocusedSelector_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<bool>("focused");
    // clang-format off
    QTest::newRow("group selector, pointer passing over") << "_Grouplist" << false;
    QTest::newRow("group selector with the focus") << "_Grouplist" << true;
    QTest::newRow("status filter, pointer passing over") << "_Status" << false;
    QTest::newRow("status filter with the focus") << "_Status" << true;
    // clang-format on
}

void TestPassengerList::wheelTurnsOnlyAFocusedSelector()
{
    // A batch dials by list position: a stray wheel turn must not reload the list under it.
    QFETCH(QString, selector);
    QFETCH(bool, focused);
    TestFolder folder;
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("旧组"));
    AddGroup(folder, QStringLiteral("新组"));
    addPassenger(folder, 2, QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("110"));
    addPassenger(folder, 2, QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("120"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // The window must be active before setFocus takes effect, and the QTRY_VERIFY calls wait for
    // the focus to arrive.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto* box = main->findChild<QComboBox*>(selector);
    QVERIFY(box);
    if (focused) {
        box->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(box->hasFocus());
    } else {
        Control<QLineEdit>(main, "_Keyword")->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(Control<QLineEdit>(main, "_Keyword")->hasFocus());
    }
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // A check mark is set on row 1, so a reload would show up as a lost mark.
    rzListView->model()->setChecked(1, true);

    const QPointF centre = QRectF(box->rect()).center();
    // A delta of -120 is one wheel notch downwards, which moves a combo box forward one item when
    // it accepts the turn.
    QWheelEvent turn(centre, box->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &turn);

    // Only a focused selector moves, from 0 to 1. The turn must not pull the focus to the selector
    // either.
    QCOMPARE(box->currentIndex(), focused ? 1 : 0);
    QCOMPARE(box->hasFocus(), focused);
    if (!focused) {
        QCOMPARE(rzListView->count(), 2);
        QVERIFY(rzListView->item(1).checked);
    }
}

QTEST_MAIN(TestPassengerList)
#include "tst_passengerlist.moc"
