/*
 * Tests of the group administration window, each on its own TestFolder database and main window.
 * Groups and passengers are written straight into the database. The window is then shown either
 * without blocking through ShowGroupAdmin, or modally from the main window, where a WhenModal
 * handler runs inside the modal loop. Message boxes go to the folder's scripted dialogs, which
 * record each request and answer from a queue that must be filled before the action that asks. The
 * checks cover the list and its menu, the warnings when nothing is selected, deletion together
 * with passengers, and how closing the window reloads the main window.
 */
#include "GroupTestSupport.h"

#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "common/WhenModal.h"
#include "groups/pGroupAdmin.h"
#include "groups/pGroupModi.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {
// Second line of every delete question. The data rows append it to each expected text, so a change
// here changes all four of them.
const QString TipLine = QStringLiteral("\r\n(提示:删除组时将会一并该分组下的所有数据)");

// Separators come out as "-", so one list comparison checks both the item texts and where the menu
// is divided.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Returns the first action whose text matches exactly, or nullptr when none does.
QAction* menuItem(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The groups Alpha (key 1, 2 passengers), Beta (2, 3) and Gamma (3, 1), and one passenger of no group.
void addThreeGroups(TestFolder& folder)
{
    AddGroup(folder, QStringLiteral("Alpha"), QStringLiteral("K1"));
    AddGroup(folder, QStringLiteral("Beta"), QStringLiteral("K2"));
    AddGroup(folder, QStringLiteral("Gamma"), QStringLiteral("K3"));
    AddPassengers(folder, 1, 2);
    AddPassengers(folder, 2, 3);
    AddPassengers(folder, 3, 1);
    // Key 99 has no group. This passenger is the one left after everything is deleted, and the
    // orphan check leaves it out. That makes seven passengers in all.
    AddPassengers(folder, 99, 1);
}

// Selects rows of the list; an empty list of rows selects all through the context menu.
void selectRows(TfrmGroupAdmin* admin, const QList<int>& rows)
{
    // Select-all goes through the menu action rather than setSelected, so that this action is what
    // the "all through the menu" row exercises.
    if (rows.isEmpty())
        menuItem(admin->PopupMenu_, QStringLiteral("全选"))->trigger();
    for (int row : rows)
        admin->RzListView_->setSelected(row, true);
}
}

// cleanup runs after every test function, so ShutDown is called between tests whatever their
// outcome.
class TestGroupAdmin : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ShutDown(); }

    void listsGroupsNewestFirst();
    void withoutASelectionOnlyWarns();
    void deleteRemovesGroupsWithTheirPassengers_data();
    void deleteRemovesGroupsWithTheirPassengers();
    void closingReloadsTheMainWindow_data();
    void closingReloadsTheMainWindow();
    void escapeLeavesTheWindowOpen();
};

void TestGroupAdmin::listsGroupsNewestFirst()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // The name has blanks around it and the date has one digit. The list shows them as "旧组" and
    // "0005": trimmed, and padded to four digits.
    AddGroup(folder, QStringLiteral("  旧组 "), QStringLiteral("K1"), 5, 1, 2);
    AddGroup(folder, QStringLiteral("新组"), QStringLiteral("D301"), 1231, 12, 50);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);

    QCOMPARE(admin->windowTitle(), QStringLiteral("分组管理"));
    const ListView* list = admin->RzListView_;
    QStringList headers;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        headers << list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QLatin1Char('/') +
                       QString::number(list->header()->sectionSize(c));
    QCOMPARE(headers, (QStringList{"分组名称/150", "车次/80", "日期/80", "乘车站编号/80", "到达站编号/148"}));
    // Newest first means the highest key first. Each row ends with the group's key (2, then 1),
    // which none of the five headers names.
    QCOMPARE(ListRows(list),
             (QList<QStringList>{{"新组", "D301", "1231", "12", "50", "2"}, {"旧组", "K1", "0005", "1", "2", "1"}}));
    QCOMPARE(admin->StatusPane->text(), QStringLiteral(" 共 2 项"));
    QCOMPARE(menuTexts(admin->PopupMenu_), (QStringList{"全选", "-", "添加新分组", "修改分组", "-", "删除分组"}));
    QStringList buttons;
    for (QToolButton* b : {admin->Add_, admin->Modi_, admin->Del_, admin->Import_, admin->Close_})
        buttons << b->objectName() + QLatin1Char('=') + b->text();
    QCOMPARE(buttons,
             (QStringList{"_Add=添加新分组", "_Modi=修改分组", "_Del=删除分组", "_Import=导入分组", "_Close=关闭"}));
}

void TestGroupAdmin::withoutASelectionOnlyWarns()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    // The database is empty, so the list and the count in the status pane both start at zero.
    QCOMPARE(admin->RzListView_->count(), 0);
    QCOMPARE(admin->StatusPane->text(), QStringLiteral(" 共 0 项"));

    // The handler does nothing. This WhenModal exists only so that ran() can prove the editor was
    // never opened.
    WhenModal editor("TfrmGroupModi", [](QWidget*) {});
    menuItem(admin->PopupMenu_, QStringLiteral("修改分组"))->trigger();
    // Delete goes through the button while modify goes through the menu, so both paths are covered
    // by the same two warnings.
    admin->Del_->click();
    QVERIFY(!editor.ran());
    const QList<ScriptedDialogs::Request> boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("请选择要修改的分组."));
    QCOMPARE(boxes[1].text, QStringLiteral("请选择要删除的项"));
    for (const ScriptedDialogs::Request& box : boxes) {
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.icon, MsgIcon::Warning);
        QCOMPARE(box.owner.data(), admin);
    }
    // After the warnings, focus is back on the list.
    QCOMPARE(admin->focusWidget(), admin->RzListView_);
}

void TestGroupAdmin::deleteRemovesGroupsWithTheirPassengers_data()
{
    QTest::addColumn<QList<int>>("rows");  // rows of the list (Gamma, Beta, Alpha); none: "全选"
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("groupsLeft");
    QTest::addColumn<qint64>("passengersLeft");
    // The three groups are listed newest first, so row 0 is Gamma, row 1 Beta and row 2 Alpha.
    // Beta has 3 of the 7 passengers, so deleting it leaves 4.
    QTest::newRow("one") << QList<int>{1} << true << "是否要删除: Beta" + TipLine << QStringList{"Gamma", "Alpha"}
                         << qint64(4);
    // Rows 2 and 0 are Alpha and Gamma, with 2 + 1 passengers. That leaves Beta's 3 and the one of
    // no group. Several selected rows are asked about by count; a single row is asked about by
    // name.
    QTest::newRow("two") << QList<int>{2, 0} << true << "是否要删除选中的 2 个项?" + TipLine << QStringList{"Beta"}
                         << qint64(4);
    QTest::newRow("all through the menu")
        << QList<int>{} << true << "是否要删除选中的 3 个项?" + TipLine << QStringList{} << qint64(1);
    QTest::newRow("answered no") << QList<int>{0, 1} << false << "是否要删除选中的 2 个项?" + TipLine
                                 << QStringList{"Gamma", "Beta", "Alpha"} << qint64(7);
}

void TestGroupAdmin::deleteRemovesGroupsWithTheirPassengers()
{
    QFETCH(QList<int>, rows);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QStringList, groupsLeft);
    QFETCH(qint64, passengersLeft);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    addThreeGroups(folder);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    selectRows(admin, rows);

    // The answer must be queued before the menu item triggers, since the question is asked and
    // answered inside that call.
    folder.dialogs().queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    menuItem(admin->PopupMenu_, QStringLiteral("删除分组"))->trigger();
    const QList<ScriptedDialogs::Request> boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, question);
    QCOMPARE(boxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(boxes[0].icon, MsgIcon::Question);
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(boxes[0].owner.data(), admin);

    // After a deletion the list is reloaded in newest-first order. After "No" it is unchanged.
    QCOMPARE(ListTexts(admin->RzListView_, -1), groupsLeft);
    QCOMPARE(admin->StatusPane->text(), QStringLiteral(" 共 %1 项").arg(groupsLeft.size()));
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Group")), qint64(groupsLeft.size()));
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Customer")), passengersLeft);
    // Every passenger left belongs to a group left, or to none of them.
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Customer where uGroup<>99 and uGroup not in "
                                          "(select Uniqid from _Group)")),
             qint64(0));
}

void TestGroupAdmin::closingReloadsTheMainWindow_data()
{
    QTest::addColumn<QList<int>>("deleted");  // rows deleted in the window (Beta, Alpha); none: nothing done
    QTest::addColumn<QStringList>("selector");
    QTest::addColumn<QString>("train");
    QTest::addColumn<int>("passengers");
    QTest::addColumn<QString>("recordFolder");  // below the application folder
    QTest::newRow("nothing done: the newest group again")
        << QList<int>{} << QStringList{"Beta", "Alpha"} << "K2" << 3 << "RecordSave/Beta/";
    QTest::newRow("the shown group deleted")
        << QList<int>{0} << QStringList{"Alpha"} << "K1" << 2 << "RecordSave/Alpha/";
    // With nothing left, the selector, train and date are empty, there are no passengers, and the
    // record folder is RecordSave/ itself.
    QTest::newRow("every group deleted") << QList<int>{0, 1} << QStringList{} << "" << 0 << "RecordSave/";
}

void TestGroupAdmin::closingReloadsTheMainWindow()
{
    QFETCH(QList<int>, deleted);
    QFETCH(QStringList, selector);
    QFETCH(QString, train);
    QFETCH(int, passengers);
    QFETCH(QString, recordFolder);
    TestFolder folder;
    // The groups go in during a startup of their own, and ShutDown follows. The main window
    // started next then has them in its selector.
    QVERIFY(StartUp());
    AddGroup(folder, QStringLiteral("Alpha"), QStringLiteral("K1"));
    AddGroup(folder, QStringLiteral("Beta"), QStringLiteral("K2"));
    AddPassengers(folder, 1, 2);
    AddPassengers(folder, 2, 3);
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // The user looks at the older group first.
    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    // setCurrentIndex does not emit activated, which Qt sends only for user choices. Emitting it
    // by hand makes the main window load Alpha as if the user had picked it.
    grouplist->setCurrentIndex(1);
    emit grouplist->activated(1);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // Alpha's two passengers are loaded.
    QCOMPARE(rzListView->count(), 2);

    TfrmGroupAdmin* shown = nullptr;
    // Runs inside the modal loop that clicking _AccountAdmin starts. frmGroupAdmin is kept in
    // shown so the second showing can be checked as the same window.
    WhenModal window("TfrmGroupAdmin", [&](QWidget* dialog) {
        shown = frmGroupAdmin;
        QCOMPARE(dialog, frmGroupAdmin);
        if (!deleted.isEmpty()) {
            selectRows(frmGroupAdmin, deleted);
            folder.dialogs().queueAnswer(MsgAnswer::Yes);
            // The delete question is answered Yes from the queue. The close that follows is what
            // makes the main window reload.
            frmGroupAdmin->Del_->click();
        }
        frmGroupAdmin->Close_->click();
    });
    Control<QToolButton>(main, "_AccountAdmin")->click();
    QVERIFY(window.ran());
    // leftOpen is false, so Close_ ended the modal loop.
    QVERIFY(!window.leftOpen());

    QStringList items;
    for (int i = 0; i < grouplist->count(); ++i)
        items << grouplist->itemText(i);
    QCOMPARE(items, selector);
    // value(0) gives an empty string when no group is left, which matches an empty combo box.
    QCOMPARE(grouplist->currentText(), selector.value(0));
    QCOMPARE(Control<QComboBox>(main, "_TrainNumber")->currentText(), train);
    // AddGroup's default date of 115 is shown padded as 0115. With no group left, the date box is
    // empty.
    QCOMPARE(Control<QComboBox>(main, "_nDate")->currentText(), train.isEmpty() ? QString() : QStringLiteral("0115"));
    QCOMPARE(rzListView->count(), passengers);
    // The record folder follows the group now shown in the main window and lies below the test
    // folder's path. The temporary recording file sits inside it.
    QCOMPARE(RecordPath, folder.path() + recordFolder);
    QCOMPARE(RecordTmpFile, RecordPath + QStringLiteral("RecordWav.~tmp"));

    // The window is kept, and the next showing lists what the database holds then.
    AddGroup(folder, QStringLiteral("Delta"));
    QStringList listed;
    WhenModal again("TfrmGroupAdmin", [&](QWidget*) {
        listed = ListTexts(frmGroupAdmin->RzListView_, -1);
        frmGroupAdmin->Close_->click();
    });
    // The N11 menu item is a second way into the same window.
    main->MenuItem(QStringLiteral("N11"))->trigger();
    QVERIFY(again.ran());
    QVERIFY(!again.leftOpen());
    // This is the same instance as the first showing: the window was kept, not rebuilt.
    QCOMPARE(frmGroupAdmin, shown);
    QCOMPARE(listed, QStringList{"Delta"} + selector);
    // After this close, the main window again selects the newest group, now Delta.
    QCOMPARE(grouplist->currentText(), QStringLiteral("Delta"));
}

void TestGroupAdmin::escapeLeavesTheWindowOpen()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    AddGroup(folder, QStringLiteral("Alpha"));
    bool openAfterEscape = false;
    WhenModal window("TfrmGroupAdmin", [&](QWidget* dialog) {
        // Escape is tried first on the list and then on the window itself. Neither closes it, and
        // Close_ then does.
        QTest::keyClick(frmGroupAdmin->RzListView_, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Escape);
        openAfterEscape = dialog->isVisible();
        frmGroupAdmin->Close_->click();
    });
    Control<QToolButton>(main, "_AccountAdmin")->click();
    QVERIFY(window.ran());
    QVERIFY(openAfterEscape);
    QVERIFY(!window.leftOpen());
}

QTEST_MAIN(TestGroupAdmin)
#include "tst_groupadmin.moc"
