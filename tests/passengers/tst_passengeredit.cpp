// Editing one field, setting the status and deleting passengers from the list menu of the main window.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/pPublic.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Folder of group A's recordings inside the test folder; the trailing slash lets a file name be
// appended directly.
QString groupFolderOf(TestFolder& folder)
{
    return folder.path() + QStringLiteral("RecordSave/A/");
}

// One text value of the database.
QString text(const QString& sql)
{
    // Returns the first field of the first row, or "<no row>" when there is none, so a missing row
    // never compares equal to an empty value.
    SqlQuery q(AppConnection());
    q.add(sql);
    q.open();
    return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
}

// Every passenger as one line, to see that nothing changed.
QStringList database()
{
    SqlQuery q(AppConnection());
    // Ordered by Uniqid, so index i is the passenger with Uniqid i+1. Each row has six fields
    // joined by '|', so an empty Remark shows as two bars side by side: "4|赵六|140|E4||2".
    q.add(QStringLiteral("select Uniqid,CustomerName,CardID,OrderID,Remark,Status from _Customer order by Uniqid"));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << q.field(i).asString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Every list row as the user sees it: check mark, image, caption and sub-items.
QStringList listRows(const TfrmMain* main)
{
    QStringList rows;
    // Each row becomes "x" or nothing for the check mark, then the image index, the caption and
    // every sub-item, all joined by '|'.
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    for (int row = 0; row < rzListView->count(); ++row) {
        const ListItem& item = rzListView->item(row);
        rows << QStringLiteral("%1|%2|%3|")
                        .arg(item.checked ? QStringLiteral("x") : QString())
                        .arg(item.imageIndex)
                        .arg(item.caption) +
                    item.subItems.join(QLatin1Char('|'));
    }
    return rows;
}

// A message box as one comparable text: caption, text, icon and buttons.
QString box(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
            const QString& caption = QStringLiteral("提示"))
{
    // Icon and buttons are written as their integer values, so two boxes are equal only when
    // caption, text, icon and buttons all match. The default caption is the one most boxes here
    // use.
    return caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(int(icon)) + QLatin1Char('|') +
           QString::number(int(buttons));
}

QStringList boxesShown(TestFolder& folder)
{
    // Message boxes in the order they were shown, in box's form, so expected lists can be built
    // with box.
    QStringList shown;
    for (const ScriptedDialogs::Request& r : folder.dialogs().messages())
        shown << box(r.text, r.icon, r.buttons, r.caption);
    return shown;
}

void select(TfrmMain* main, const QList<int>& rows)
{
    // Each call adds a row to the selection, in the order given; fieldEdit relies on this to
    // select the last row first.
    for (int row : rows)
        Control<ListView>(main, "_RzListView")->setSelected(row, true);
}

void trigger(TfrmMain* main, const QString& item)
{
    // QVERIFY2 returns only from this helper: the failure is recorded, but the calling test goes
    // on with its next line.
    QAction* action = main->MenuItem(item);
    QVERIFY2(action, qPrintable(item));
    action->trigger();
}

// Inserted in this order, so they get Uniqid 1 to 4 and list rows 0 to 3. 王五 has no order number
// and status 1; the other three are booked with status 2.
const QList<TestPassenger> FourPassengers{{.name = "张三", .card = "110", .order = "E1", .status = 2},
                                          {.name = "李四", .card = "120", .order = "E2", .status = 2},
                                          {.name = "王五", .card = "130", .status = 1},
                                          {.name = "赵六", .card = "140", .order = "E4", .status = 2}};
}

class TestPassengerEdit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ShutDown(); }

    void fieldEdit_data();
    void fieldEdit();
    void cancelledEditChangesNothing_data();
    void cancelledEditChangesNothing();
    void withoutSelection_data();
    void withoutSelection();
    void orderEditRenamesTheRecording_data();
    void orderEditRenamesTheRecording();
    void setStatus_data();
    void setStatus();
    void statusAnsweredNoChangesNothing();
    void rowsOutsideTheFilterStayUntilReload();
    void deleteRows_data();
    void deleteRows();
    void databaseErrors();
};

void TestPassengerEdit::fieldEdit_data()
{
    // item is the menu action, subItem the list column it edits, column the database column,
    // caption and prompt the input dialog's texts, input what the user enters, and firstLine the
    // first line expected in MSQueryTmp.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("subItem");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("firstLine");
    // clang-format off

    const QString name = QStringLiteral("请输入姓名");
    const QString card = QStringLiteral("请输入身份证号");
    const QString order = QStringLiteral("请输入订单号");
    const QString remark = QStringLiteral("请输入备注");
    // A quote is doubled in the SQL. An unchanged value is still written, an empty card is stored
    // as '', and the spaces around an order number are kept.
    QTest::newRow("name with a quote") << "N23" << 1 << "CustomerName" << name << name + ":" << "O'Neil"
                                       << "update _Customer set CustomerName='O''Neil'";
    QTest::newRow("name unchanged is written again") << "N23" << 1 << "CustomerName" << name << name + ":" << "李四"
                                                     << "update _Customer set CustomerName='李四'";
    QTest::newRow("empty card") << "N24" << 2 << "CardID" << card << card + ":" << ""
                                << "update _Customer set CardID=''";
    QTest::newRow("order kept as typed") << "N25" << 4 << "OrderID" << order << order + ":" << " E7 "
                                         << "update _Customer set OrderId=' E7 '";
    QTest::newRow("remark") << "N26" << 5 << "Remark" << remark << remark + ":" << "靠窗,下铺"
                            << "update _Customer set Remark='靠窗,下铺'";
    // clang-format on
}

void TestPassengerEdit::fieldEdit()
{
    QFETCH(QString, item);
    QFETCH(int, subItem);
    QFETCH(QString, column);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    QFETCH(QString, input);
    QFETCH(QString, firstLine);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers);
    QVERIFY(main);
    // Three rows selected, the last one first: only the first in list order is edited.
    select(main, {3, 1, 2});
    const QStringList rowsBefore = listRows(main);
    const QStringList databaseBefore = database();
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // The dialog must open with the field's current text as its value.
    const QString before = rzListView->item(1).subItem(subItem);
    // clear drops the startup requests, so requests() counts only what this action shows.
    folder.dialogs().clear();
    folder.dialogs().queueInput(input);

    trigger(main, item);

    const auto requests = folder.dialogs().requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, ScriptedDialogs::Kind::Input);
    QCOMPARE(requests[0].caption, caption);
    QCOMPARE(requests[0].text, prompt);
    QCOMPARE(requests[0].value, before);
    // The statement is two lines, and its where line limits it to uniqid 2.
    QCOMPARE(main->MSQueryTmp.lines(), (QStringList{firstLine, QStringLiteral("where uniqid=2")}));
    QCOMPARE(text(QStringLiteral("select ") + column + QStringLiteral(" from _Customer where Uniqid=2")), input);
    QCOMPARE(rzListView->item(1).subItem(subItem), input);

    // Everything else stays: the other rows in the list and in the database.
    QStringList rowsAfter = listRows(main);
    QStringList databaseAfter = database();
    // Row 1 is removed from both snapshots before comparing, so any change outside the edited row
    // fails the test.
    rowsAfter.removeAt(1);
    databaseAfter.removeAt(1);
    QStringList rowsExpected = rowsBefore;
    QStringList databaseExpected = databaseBefore;
    rowsExpected.removeAt(1);
    databaseExpected.removeAt(1);
    QCOMPARE(rowsAfter, rowsExpected);
    QCOMPARE(databaseAfter, databaseExpected);
}

void TestPassengerEdit::cancelledEditChangesNothing_data()
{
    QTest::addColumn<QString>("item");
    for (const char* item : {"N23", "N24", "N25", "N26"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestPassengerEdit::cancelledEditChangesNothing()
{
    QFETCH(QString, item);
    TestFolder folder;
    // The row's recording exists, so a wrong order of steps in the order edit would show here too.
    TfrmMain* main = StartWith(folder, FourPassengers, {QStringLiteral("E1.wav")});
    QVERIFY(main);
    select(main, {0});
    const QStringList rowsBefore = listRows(main);
    const QStringList databaseBefore = database();
    folder.dialogs().clear();
    // The input dialog returns as cancelled: exactly one request and no message box, so even the
    // rename question is skipped.
    folder.dialogs().queueInputCancel();

    trigger(main, item);

    QCOMPARE(folder.dialogs().requests().size(), 1);
    QCOMPARE(folder.dialogs().messages().size(), 0);
    QCOMPARE(listRows(main), rowsBefore);
    QCOMPARE(database(), databaseBefore);
    QVERIFY(QFile::exists(groupFolderOf(folder) + QStringLiteral("E1.wav")));
}

void TestPassengerEdit::withoutSelection_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("warning");
    for (const char* item : {"N23", "N24", "N25", "N26"})
        QTest::newRow(item) << QString::fromLatin1(item) << QStringLiteral("请选择要修改的乘客");
    for (const char* item : {"NSetStatus0", "NSetStatus1", "NSetStatus2", "NSetStatus3"})
        QTest::newRow(item) << QString::fromLatin1(item) << QStringLiteral("未选中任何项.");
    QTest::newRow("N2") << "N2" << QStringLiteral("请选择要删除的项");
}

void TestPassengerEdit::withoutSelection()
{
    QFETCH(QString, item);
    QFETCH(QString, warning);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers);
    QVERIFY(main);
    // The window is activated and the keyword field focused, so a later move of focus to the list
    // can be seen.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    Control<QLineEdit>(main, "_Keyword")->setFocus();
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // Row 1 is checked but nothing is selected: a check mark does not count as a selection for
    // these actions.
    rzListView->model()->setChecked(1, true);
    const QStringList rowsBefore = listRows(main);
    const QStringList databaseBefore = database();
    folder.dialogs().clear();
    // An answer and an input are queued as if the action went past its warning; the single request
    // shows that neither was used.
    folder.dialogs().queueAnswer(MsgAnswer::Yes);
    folder.dialogs().queueInput(QStringLiteral("新"));

    trigger(main, item);

    QCOMPARE(folder.dialogs().requests().size(), 1);
    QCOMPARE(boxesShown(folder), QStringList{box(warning, MsgIcon::Warning)});
    QCOMPARE(listRows(main), rowsBefore);
    QCOMPARE(database(), databaseBefore);
    // Only the delete sends the user back to the list.
    QCOMPARE(rzListView->hasFocus(), item == QLatin1String("N2"));
}

void TestPassengerEdit::orderEditRenamesTheRecording_data()
{
    QTest::addColumn<QStringList>("filesBefore");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("newOrder");
    QTest::addColumn<bool>("refuseUpdate");  // the database refuses the new number
    QTest::addColumn<bool>("asked");
    // then is empty when no box follows, "refused" for the database error, or a warning text in
    // which %1 stands for the group's folder.
    QTest::addColumn<QString>("then");  // the box after the question ("%1": the group's folder), if any
    QTest::addColumn<QStringList>("filesAfter");
    QTest::addColumn<QString>("storedOrder");
    QTest::addColumn<QString>("mark");
    // clang-format off

    const QStringList e1{QStringLiteral("E1.wav")};
    // Yes renames E1.wav to E2.wav; No keeps the file and also leaves the stored order at E1.
    QTest::newRow("yes renames") << e1 << true << "E2" << false << true << "" << QStringList{"E2.wav"} << "E2" << "有";
    QTest::newRow("no changes nothing") << e1 << false << "E2" << false << true << "" << e1 << "E1" << "有";
    // The slash is percent-encoded in the file name, so the recording stays inside the group's
    // folder, while the database keeps "../x" as typed.
    QTest::newRow("hostile order stays in the group's folder")
        << e1 << true << "../x" << false << true << "" << QStringList{"..%2Fx.wav"} << "../x" << "有";
    // With no old recording there is no question; the mark is still 有 because E9.wav exists for
    // the new number.
    QTest::newRow("no old recording, the new one exists")
        << QStringList{"E9.wav"} << false << "E9" << false << false << "" << QStringList{"E9.wav"} << "E9" << "有";
    QTest::newRow("no recording at all")
        << QStringList{} << false << "E3" << false << false << "" << QStringList{} << "E3" << "无";
    // An emptied number asks nothing and keeps E1.wav, and the mark becomes 无 because no ".wav"
    // file is looked for.
    QTest::newRow("emptied: no hidden .wav, no recording")
        << e1 << true << "" << false << false << "" << e1 << "" << "无";
    QTest::newRow("unchanged number: nothing to rename")
        << e1 << true << "E1" << false << false << "" << e1 << "E1" << "有";
    // The target name is taken: the user is asked, answers Yes, and then gets a warning naming
    // both paths. Nothing is renamed and the order stays E1.
    QTest::newRow("the new number's file exists: another booking's recording stays")
        << QStringList{"E1.wav", "E2.wav"} << true << "E2" << false << true
        << "录音文件 %1E1.wav 无法更名为 %1E2.wav:\r\n已有同名的录音文件"
        << QStringList{"E1.wav", "E2.wav"} << "E1" << "有";
    // A NUL or a line break that a paste brought in is no part of the number, in the database or the name.
    QTest::newRow("NUL in the number")
        << e1 << true << QString(QStringLiteral("E") + QChar(0) + QStringLiteral("2")) << false << true << ""
        << QStringList{"E2.wav"} << "E2" << "有";
    QTest::newRow("pasted line feed") << e1 << true << "E\n2\r\n" << false << true << "" << QStringList{"E2.wav"}
                                      << "E2" << "有";
    // The file was renamed before the update ran, so when the update fails it is renamed back and
    // the database's message is shown with the application title.
    QTest::newRow("database refuses: the file gets its old name back")
        << e1 << true << "E2" << true << true << "refused" << e1 << "E1" << "有";
    // clang-format on
}

void TestPassengerEdit::orderEditRenamesTheRecording()
{
    QFETCH(QStringList, filesBefore);
    QFETCH(bool, yes);
    QFETCH(QString, newOrder);
    QFETCH(bool, refuseUpdate);
    QFETCH(bool, asked);
    QFETCH(QString, then);
    QFETCH(QStringList, filesAfter);
    QFETCH(QString, storedOrder);
    QFETCH(QString, mark);
    TestFolder folder;
    // Two passengers of one batch share the order number E1.
    TfrmMain* main = StartWith(folder,
                               {{.name = "张三", .card = "110", .order = "E1", .status = 2},
                                {.name = "李四", .card = "120", .order = "E1", .status = 2}},
                               filesBefore);
    QVERIFY(main);
    // The trigger aborts every update on _Customer with the message 'refused', which the error box
    // must show as its text.
    if (refuseUpdate)
        folder.exec(QStringLiteral("create trigger refuse before update on _Customer "
                                   "begin select raise(abort, 'refused'); end"));
    select(main, {0});
    folder.dialogs().clear();
    folder.dialogs().queueInput(newOrder);
    // The answer is used only in rows where asked is true; otherwise it stays queued unused.
    folder.dialogs().queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);

    trigger(main, QStringLiteral("N25"));

    const QString question = QStringLiteral("警告:手动修改订单号,将一并对对应的录音文件进行更名,是否确定?");
    QStringList boxes;
    if (asked)
        boxes << box(question, MsgIcon::Warning, MsgButtons::YesNo);
    if (then == QLatin1String("refused"))
        boxes << box(then, MsgIcon::Error, MsgButtons::Ok, AppTitle);
    else if (!then.isEmpty())
        boxes << box(then.arg(QDir::toNativeSeparators(groupFolderOf(folder))), MsgIcon::Warning);
    QCOMPARE(boxesShown(folder), boxes);
    // Hidden files are listed too, so a stray ".wav" or temporary file would show up, sorted by
    // name.
    QCOMPARE(QDir(groupFolderOf(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesAfter);
    // Nothing left the group's folder.
    QCOMPARE(QDir(folder.path() + QStringLiteral("RecordSave")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("A")});
    QCOMPARE(text(QStringLiteral("select OrderID from _Customer where Uniqid=1")), storedOrder);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    QCOMPARE(rzListView->item(0).subItem(4), storedOrder);
    // Sub-item 3 is the recording mark and sub-item 4 the order number.
    QCOMPARE(rzListView->item(0).subItem(3), mark);

    // The other passenger of the batch keeps the old number, and after a reload finds its recording
    // only while the file still carries that number.
    main->R2Click();
    QCOMPARE(rzListView->item(0).subItem(3), mark);
    QCOMPARE(rzListView->item(1).subItem(3),
             filesAfter.contains(QStringLiteral("E1.wav")) ? QStringLiteral("有") : QStringLiteral("无"));
}

void TestPassengerEdit::setStatus_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("firstLine");
    // clang-format off

    QTest::newRow("unprocessed") << 0 << "是否要将选中项设为 未处理 状态?" << "未处理" << 0
                                 << "Update _Customer Set Status=0";
    QTest::newRow("on hold") << 1 << "是否要将选中项设为 挂起 状态?" << "挂起" << 1 << "Update _Customer Set Status=1";
    QTest::newRow("booked") << 2 << "是否要将选中项设为 已订票 状态?" << "已订票" << 2
                            << "Update _Customer Set Status=2";
    // Tag 3 sets status 0 like tag 0, so both share a caption, and it also empties OrderID in the
    // same statement.
    QTest::newRow("unprocessed, order emptied") << 3 << "是否要将选中项设为 未处理,并清空订单号 状态?" << "未处理" << 0
                                                << "Update _Customer Set Status=0,OrderID=''";
    // clang-format on
}

void TestPassengerEdit::setStatus()
{
    QFETCH(int, tag);
    QFETCH(QString, question);
    QFETCH(QString, caption);
    QFETCH(int, stored);
    QFETCH(QString, firstLine);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers, {QStringLiteral("E1.wav")});
    QVERIFY(main);
    // Rows 0 to 2 are selected; rows 0 and 3 are checked. Only selected rows change, and their
    // check marks are cleared, while row 3, checked but not selected, must stay exactly as it was.
    select(main, {0, 1, 2});
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    rzListView->model()->setChecked(0, true);
    rzListView->model()->setChecked(3, true);
    const QString untouched = listRows(main)[3];
    folder.dialogs().clear();
    folder.dialogs().queueAnswer(MsgAnswer::Yes);

    trigger(main, QStringLiteral("NSetStatus%1").arg(tag));

    QCOMPARE(boxesShown(folder), QStringList{box(question, MsgIcon::Question, MsgButtons::YesNo)});
    // One statement covers every selected Uniqid.
    QCOMPARE(main->MSQueryTmp.lines(), (QStringList{firstLine, QStringLiteral(" where Uniqid in (1,2,3)")}));

    // The recording mark stays whatever happens to the order number.
    const QStringList marks{QStringLiteral("有"), QStringLiteral("无"), QStringLiteral("无")};
    for (int row = 0; row < 3; ++row) {
        const ListItem& item = rzListView->item(row);
        QCOMPARE(item.caption, caption);
        QCOMPARE(item.imageIndex, stored);
        QVERIFY(!item.checked);
        QCOMPARE(item.subItem(3), marks[row]);
        QCOMPARE(item.subItem(4), tag == 3 ? QString() : FourPassengers[row].order);
        QCOMPARE(text(QStringLiteral("select Status from _Customer where Uniqid=%1").arg(row + 1)),
                 QString::number(stored));
        QCOMPARE(text(QStringLiteral("select OrderID from _Customer where Uniqid=%1").arg(row + 1)),
                 tag == 3 ? QString() : FourPassengers[row].order);
    }
    QCOMPARE(listRows(main)[3], untouched);
    QCOMPARE(database()[3], QStringLiteral("4|赵六|140|E4||2"));
    // The count stays 4, since nothing was removed.
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 4 项"));
    // Emptying the order number neither deletes nor renames the recording.
    QVERIFY(QFile::exists(groupFolderOf(folder) + QStringLiteral("E1.wav")));
}

void TestPassengerEdit::statusAnsweredNoChangesNothing()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers);
    QVERIFY(main);
    select(main, {0, 2});
    Control<ListView>(main, "_RzListView")->model()->setChecked(0, true);
    const QStringList rowsBefore = listRows(main);
    const QStringList databaseBefore = database();
    folder.dialogs().clear();
    folder.dialogs().queueAnswer(MsgAnswer::No);

    trigger(main, QStringLiteral("NSetStatus3"));

    // Only the question was shown; No ends the action before any statement runs.
    QCOMPARE(boxesShown(folder).size(), 1);
    QCOMPARE(listRows(main), rowsBefore);
    QCOMPARE(database(), databaseBefore);
}

void TestPassengerEdit::rowsOutsideTheFilterStayUntilReload()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers);
    QVERIFY(main);
    // The filter shows booked passengers only.
    QComboBox* status = Control<QComboBox>(main, "_Status");
    // Index 3 shows booked passengers only. activated is emitted by hand because setCurrentIndex
    // does not emit it.
    status->setCurrentIndex(3);
    emit status->activated(3);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // 张三, 李四 and 赵六 are booked; 王五 is on hold and not listed.
    QCOMPARE(rzListView->count(), 3);
    select(main, {0, 2});
    folder.dialogs().queueAnswer(MsgAnswer::Yes);

    trigger(main, QStringLiteral("NSetStatus1"));

    // Rows 0 and 2 no longer match the filter but stay listed with their new caption, and the
    // count stays 3.
    QCOMPARE(rzListView->count(), 3);
    QCOMPARE(rzListView->item(0).caption, QStringLiteral("挂起"));
    QCOMPARE(rzListView->item(1).caption, QStringLiteral("已订票"));
    QCOMPARE(rzListView->item(2).caption, QStringLiteral("挂起"));
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 3 项"));

    // R2 reloads with the filter applied, leaving only the one still booked.
    trigger(main, QStringLiteral("R2"));
    QCOMPARE(rzListView->count(), 1);
    QCOMPARE(rzListView->item(0).subItem(1), QStringLiteral("李四"));
}

void TestPassengerEdit::deleteRows_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("names");    // left in the list and in the database
    // Rows 0 and 3 are checked before the delete; a deleted row's mark goes with it, and the rest
    // keep theirs.
    QTest::addColumn<QStringList>("checked");  // rows left with a check mark

    const QStringList all{"张三", "李四", "王五", "赵六"};
    // One row puts name and card into the question; several rows give only their count.
    QTest::newRow("one row names the passenger") << QList<int>{1} << true << "是否要删除: 李四 (120)"
                                                 << QStringList{"张三", "王五", "赵六"} << QStringList{"张三", "赵六"};
    QTest::newRow("several rows") << QList<int>{2, 0} << true << "是否要删除选中的 2 个项?"
                                  << QStringList{"李四", "赵六"} << QStringList{"赵六"};
    QTest::newRow("answered no") << QList<int>{0, 1, 2, 3} << false << "是否要删除选中的 4 个项?" << all
                                 << QStringList{"张三", "赵六"};
}

void TestPassengerEdit::deleteRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QStringList, names);
    QFETCH(QStringList, checked);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers, {QStringLiteral("E2.wav")});
    QVERIFY(main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    rzListView->model()->setChecked(0, true);
    rzListView->model()->setChecked(3, true);
    // The order of selection (2, 0) does not change what is deleted.
    select(main, selected);
    folder.dialogs().clear();
    folder.dialogs().queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);

    trigger(main, QStringLiteral("N2"));

    QCOMPARE(boxesShown(folder), QStringList{box(question, MsgIcon::Question, MsgButtons::YesNo)});

    QStringList listed;
    QStringList listedChecked;
    for (int row = 0; row < rzListView->count(); ++row) {
        listed << rzListView->item(row).subItem(1);
        if (rzListView->item(row).checked)
            listedChecked << rzListView->item(row).subItem(1);
    }
    QCOMPARE(listed, names);
    QCOMPARE(listedChecked, checked);
    QStringList stored;
    for (const QString& row : database())
        stored << row.section(QLatin1Char('|'), 1, 1);
    QCOMPARE(stored, names);
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 %1 项").arg(names.size()));
    // Recordings stay on disk.
    QVERIFY(QFile::exists(groupFolderOf(folder) + QStringLiteral("E2.wav")));
}

void TestPassengerEdit::databaseErrors()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, FourPassengers);
    QVERIFY(main);
    select(main, {0});
    // The table is dropped after the list was loaded, so every statement fails with "no such
    // table" while the list still shows four rows.
    folder.exec(QStringLiteral("drop table _Customer"));
    const QStringList rowsBefore = listRows(main);
    const QString error = box(QStringLiteral("no such table: _Customer"), MsgIcon::Error, MsgButtons::Ok, AppTitle);

    // An edit and a delete change the row only after their statement has run.
    folder.dialogs().clear();
    folder.dialogs().queueInput(QStringLiteral("新名"));
    // The edit shows its input dialog, then only the error box.
    trigger(main, QStringLiteral("N23"));
    QCOMPARE(boxesShown(folder), QStringList{error});
    folder.dialogs().clear();
    folder.dialogs().queueAnswer(MsgAnswer::Yes);
    trigger(main, QStringLiteral("N2"));
    // The delete shows its question first, so the error is the second box.
    QCOMPARE(boxesShown(folder).value(1), error);
    QCOMPARE(listRows(main), rowsBefore);
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 4 项"));

    // So does the status change: the rows keep what is stored, check marks included.
    Control<ListView>(main, "_RzListView")->model()->setChecked(0, true);
    const QStringList checkedRows = listRows(main);
    folder.dialogs().clear();
    folder.dialogs().queueAnswer(MsgAnswer::Yes);
    trigger(main, QStringLiteral("NSetStatus1"));
    QCOMPARE(boxesShown(folder).value(1), error);
    QCOMPARE(listRows(main), checkedRows);
}

QTEST_MAIN(TestPassengerEdit)
#include "tst_passengeredit.moc"
