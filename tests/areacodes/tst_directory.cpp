// The area-code directory and its editor, driven as a user drives them. The directory gives its
// answer to a plain area-code row, so no main window is needed to see what it writes back.
#include "AreaCodeTestSupport.h"
#include "FakeAreaCodeRow.h"

#include "app/Startup.h"
#include "areacodes/AreaCodes.h"
#include "areacodes/pEditFrom.h"
#include "areacodes/pSelectFrom.h"
#include "common/TestFolder.h"
#include "common/TextBytes.h"
#include "common/WhenModal.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

Q_DECLARE_METATYPE(MsgIcon)

namespace {
// The four rows every test starts from, each written "code|city". init keeps only these, and the
// tests read their ids as 1 to 4 in this order: 021 is 1, 010 is 2, 0551 is 3 and 020 is 4.
const QStringList Codes{"021|上海", "010|北京", "0551|合肥", "020|广州"};

// Scans the list from the top and returns the first row whose caption (the code column) equals
// code, or -1 when no row shows it.
int rowOf(const ListView* list, const QString& code)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row).caption == code)
            return row;
    return -1;
}

// Clears the selection first, so afterwards only the rows of the given codes are selected, however
// the list stood before.
void select(ListView* list, const QStringList& codes)
{
    list->clearSelectionOfRows();
    for (const QString& code : codes)
        list->setSelected(rowOf(list, code), true);
}

// Finds the action by objectName in the directory's popup menu. The tests use N1 to add, N2 to
// change, N3 to delete and N5 to import.
QAction* menuItem(const TfrmSelectFrom* dir, const QString& name)
{
    return dir->PopupMenu->findChild<QAction*>(name);
}

// What one use of the editor left behind.
struct EditorRun
{
    // Whether an editor window came up modally at all.
    bool opened = false;
    // True when the editor was still showing after "确认" was pressed, which is how a refused entry
    // shows itself.
    bool leftOpen = false;
    QString caption;
    QString code, city;  // as the editor showed them
    // The editor's Tag: 0 when adding, or the row's id when changing.
    int id = -1;
    // The objectName of the focused widget after a refused "确认". It stays empty when the editor
    // closed.
    QString focus;
};

// Runs the editor opened by the menu item, fills it, then presses "确认".
EditorRun runEditor(TfrmSelectFrom* dir, const QString& item, const QString& code, const QString& city)
{
    EditorRun run;
    // Armed before the trigger, because triggering the item shows the editor modally and returns
    // only when it closes. The callback reads what the editor showed before overwriting the fields
    // with code and city.
    WhenModal modal("TfrmEditFrom", [&](QWidget*) {
        run.caption = frmEditFrom->windowTitle();
        run.code = frmEditFrom->CodeID_->text();
        run.city = frmEditFrom->Tagname_->text();
        run.id = Tag(frmEditFrom);
        frmEditFrom->CodeID_->setText(code);
        frmEditFrom->Tagname_->setText(city);
        QTest::mouseClick(frmEditFrom->OK_, Qt::LeftButton);
        // Only an editor that is still visible has a focus worth reading; after an accepted entry
        // it has closed.
        if (frmEditFrom->isVisible() && frmEditFrom->focusWidget())
            run.focus = frmEditFrom->focusWidget()->objectName();
    });
    menuItem(dir, item)->trigger();
    run.opened = modal.ran();
    run.leftOpen = modal.leftOpen();
    return run;
}
}

// Each slot runs between init and cleanup, so every test meets a fresh folder holding just Codes
// and a new directory.
class TestDirectory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void looksAndListsInDatabaseOrder();
    void chooseWithoutSelection();
    void sameCodeTwiceChoosesTheFirstSelected();
    void addAndChange();
    void changeAndDeleteWithoutSelection();
    void deleteOneAndThree();
    void editorRefusals_data();
    void editorRefusals();
    void editorKeys();
    void import_data();
    void import();
    void importCancelled_data();
    void importCancelled();
    void placement_data();
    void placement();

private:
    // Shows the directory for the row with the listing; actions run while it is up.
    bool open(const std::function<void()>& actions, const QStringList& listing = AllAreaCodesStatement());

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TfrmSelectFrom> m_dir;
    // The row the directory writes its choice into. init resets it, so no choice carries over from
    // one test to the next.
    FakeAreaCodeRow m_row;
};

void TestDirectory::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->startMainWindow());
    KeepOnlyAreaCodes(*m_folder, Codes);
    m_dir = std::make_unique<TfrmSelectFrom>();
    m_row = FakeAreaCodeRow();
    // Clears the dialog log so that messages raised during start-up are not counted by the tests'
    // message checks.
    m_folder->dialogs().clear();
}

void TestDirectory::cleanup()
{
    // Destroys the directory before ShutDown and the folder last, the reverse of the order in
    // which init built them.
    m_dir.reset();
    ShutDown();
    m_folder.reset();
}

bool TestDirectory::open(const std::function<void()>& actions, const QStringList& listing)
{
    // Armed before Choose, which shows the directory modally and returns only after actions close
    // it. ran() then tells whether the directory showed at all.
    WhenModal modal("TfrmSelectFrom", [&](QWidget*) { actions(); });
    m_dir->Choose(m_row, listing);
    return modal.ran();
}

void TestDirectory::looksAndListsInDatabaseOrder()
{
    QVERIFY(open([&] {
        QCOMPARE(m_dir->focusWidget(), m_dir->RzListView_);
        // Each row shows the code, the city and the row's id, in the order the rows were stored.
        QCOMPARE(ListRows(m_dir->RzListView_),
                 (QList<QStringList>{
                     {"021", "上海", "1"}, {"010", "北京", "2"}, {"0551", "合肥", "3"}, {"020", "广州", "4"}}));
        // Cancelling closes the directory so that Choose returns. The checks that follow read the
        // widget after it has closed.
        m_dir->Cancel_->click();
    }));
    QCOMPARE(m_dir->windowTitle(), QStringLiteral("选择区号"));
    QVERIFY(!(m_dir->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(m_dir->RzListView_->model()->columns().size(), 2);
    QCOMPARE(m_dir->RzListView_->model()->columns().at(0).caption, QStringLiteral("区号"));
    QCOMPARE(m_dir->RzListView_->model()->columns().at(1).caption, QStringLiteral("城市"));
    QCOMPARE(m_dir->RzListView_->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(m_dir->RzListView_->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(m_dir->RzListView_->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(m_dir->OP_->menu(), m_dir->PopupMenu);
    QStringList items;
    for (const QAction* action : m_dir->PopupMenu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, (QStringList{"新增(&A)", "修改(&E)", "删除(&D)", "-", "导入(&I)", "-", "退出(&X)"}));
    QCOMPARE(m_dir->RzToolButton1->text(), QStringLiteral("刷新"));
    QCOMPARE(m_dir->NULL_->text(), QStringLiteral("不选"));
    QCOMPARE(m_dir->Selected_->text(), QStringLiteral("确定"));
    QCOMPARE(m_dir->Cancel_->text(), QStringLiteral("取消"));
    // "刷新" reruns the listing statement the opener gave.
    QVERIFY(open(
        [&] {
            // Inserted while the directory is up, so only a rerun of the statement can list it.
            // The "020" search then gives two rows, 020 and 0200.
            m_folder->exec(QStringLiteral("insert into _AreaNumber(CodeID,Tagname) Select '0200','广州郊'"));
            m_dir->RzToolButton1->click();
            QCOMPARE(ListRows(m_dir->RzListView_).size(), 2);
            m_dir->Cancel_->click();
        },
        AreaCodeSearchStatement(QStringLiteral("020"))));
}

void TestDirectory::chooseWithoutSelection()
{
    QVERIFY(open([&] {
        // With no row selected, "确定" warns once and leaves the directory open, with focus back on
        // the list.
        m_dir->RzListView_->clearSelectionOfRows();
        m_dir->Selected_->click();
        QVERIFY(m_dir->isVisible());
        QCOMPARE(m_dir->focusWidget(), m_dir->RzListView_);
        m_dir->Cancel_->click();
    }));
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, QStringLiteral("请选择项"));
    QCOMPARE(messages.at(0).caption, QStringLiteral("提示"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Warning);
    // Then cancelled: back to the confirmed code.
    QCOMPARE(m_row.code, QStringLiteral("020"));
    QCOMPARE(m_row.city, QStringLiteral("城市"));
    QCOMPARE(m_row.caption, QStringLiteral("直拨020-95105105"));
}

void TestDirectory::sameCodeTwiceChoosesTheFirstSelected()
{
    // An import checks nothing: the same code may stand twice.
    AddAreaCodes(*m_folder, {"0551|合肥二"});
    QVERIFY(open([&] {
        // Five rows: the four starting ones plus the second 0551 at row 4.
        QCOMPARE(ListRows(m_dir->RzListView_).size(), 5);
        m_dir->RzListView_->clearSelectionOfRows();
        // Row 4 is selected before row 2, yet row 2's city comes back. So "first" means first in
        // list order, not first in the order of selecting.
        m_dir->RzListView_->setSelected(4, true);
        m_dir->RzListView_->setSelected(2, true);
        m_dir->Selected_->click();
    }));
    QCOMPARE(m_row.code, QStringLiteral("0551"));
    QCOMPARE(m_row.city, QStringLiteral("合肥"));
    // An accepted choice also sets confirmed to the chosen code.
    QCOMPARE(m_row.confirmed, QStringLiteral("0551"));
    QCOMPARE(m_dir->result(), int(QDialog::Accepted));
}

void TestDirectory::addAndChange()
{
    EditorRun add, change, addAgain;
    QStringList listed;
    QVERIFY(open(
        [&] {
            // The code is typed with spaces around it and is stored as "0571", so the spaces are
            // trimmed. The quote in the city is stored as typed.
            add = runEditor(m_dir.get(), QStringLiteral("N1"), QStringLiteral(" 0571 "), QStringLiteral("杭'州"));
            // Read right after the add. The list opened on the "02" search, yet it already holds
            // all five rows.
            listed << QString::number(m_dir->RzListView_->count());
            // A row keeps its own code when it changes.
            select(m_dir->RzListView_, {"010"});
            // Keeping the code 010 is accepted, because the taken-code check leaves out the row's
            // own code.
            change = runEditor(m_dir.get(), QStringLiteral("N2"), QStringLiteral("010"), QStringLiteral("北京市"));
            select(m_dir->RzListView_, {"010"});
            // 010 is still selected, yet the add form opens empty, so adding ignores the
            // selection.
            addAgain = runEditor(m_dir.get(), QStringLiteral("N1"), QStringLiteral("0571"), QStringLiteral("杭州"));
            m_dir->Cancel_->click();
        },
        AreaCodeSearchStatement(QStringLiteral("02"))));
    QVERIFY(add.opened && !add.leftOpen);
    QCOMPARE(add.caption, QStringLiteral("添加"));
    // Tag 0 marks the add form. The change form instead carries the row's id, which is 2 for 010.
    QCOMPARE(add.id, 0);
    // After the change the directory lists every row again.
    QCOMPARE(listed, QStringList{"5"});
    QCOMPARE(m_dir->Listing, AllAreaCodesStatement());

    QVERIFY(change.opened && !change.leftOpen);
    QCOMPARE(change.caption, QStringLiteral("修改"));
    QCOMPARE(change.code, QStringLiteral("010"));
    QCOMPARE(change.city, QStringLiteral("北京"));
    QCOMPARE(change.id, 2);

    // Adding again starts empty and meets the code now taken.
    QCOMPARE(addAgain.code, QString());
    QCOMPARE(addAgain.city, QString());
    QVERIFY(addAgain.leftOpen);
    QCOMPARE(m_folder->dialogs().messages().value(0).text, QStringLiteral("区号:\"0571\" 已存在,请重新输入."));
    // The refused second add of 0571 stored nothing, so five rows remain, with 010 renamed.
    QCOMPARE(StoredAreaCodes(), (QStringList{"021|上海", "010|北京市", "0551|合肥", "020|广州", "0571|杭'州"}));
}

void TestDirectory::changeAndDeleteWithoutSelection()
{
    QVERIFY(open([&] {
        m_dir->RzListView_->clearSelectionOfRows();
        // Both items run with nothing selected. Each one warns and does nothing, and focus goes
        // back to the list.
        menuItem(m_dir.get(), QStringLiteral("N2"))->trigger();
        menuItem(m_dir.get(), QStringLiteral("N3"))->trigger();
        QCOMPARE(m_dir->focusWidget(), m_dir->RzListView_);
        m_dir->Cancel_->click();
    }));
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).text, QStringLiteral("请选择要修改的项."));
    QCOMPARE(messages.at(1).text, QStringLiteral("请选择要删除的项"));
    for (const auto& message : messages)
        QCOMPARE(message.icon, MsgIcon::Warning);
    QCOMPARE(StoredAreaCodes().size(), 4);
}

void TestDirectory::deleteOneAndThree()
{
    ScriptedDialogs& dialogs = m_folder->dialogs();
    StatementTrace trace;
    QStringList afterDelete;
    // Listed in another order than the keys', so the ids must follow the list.
    const QStringList byCode{"select * from _areanumber order by CodeID desc"};
    QVERIFY(open(
        [&] {
            select(m_dir->RzListView_, {"020"});
            // Answers are used in the order queued: No for the single delete, then Yes for the
            // triple one.
            dialogs.queueAnswer(MsgAnswer::No);
            menuItem(m_dir.get(), QStringLiteral("N3"))->trigger();
            // Drops the statements traced so far, so only the second delete's statements are
            // checked.
            trace.clear();
            select(m_dir->RzListView_, {"0551", "021", "010"});
            dialogs.queueAnswer(MsgAnswer::Yes);
            menuItem(m_dir.get(), QStringLiteral("N3"))->trigger();
            for (int row = 0; row < m_dir->RzListView_->count(); ++row)
                afterDelete << m_dir->RzListView_->item(row).caption;
            m_dir->Cancel_->click();
        },
        byCode));
    const auto messages = dialogs.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).text, QStringLiteral("是否要删除: 020"));
    // The question for a single row names its code, while the question for several rows gives only
    // their count.
    QCOMPARE(messages.at(1).text, QStringLiteral("是否要删除选中的 3 个项?"));
    for (const auto& message : messages) {
        QCOMPARE(message.caption, QStringLiteral("提示"));
        QCOMPARE(message.buttons, MsgButtons::YesNo);
    }
    // One statement, the ids in list order (0551, 021, 010).
    const QStringList deletes = trace.on(QStringLiteral("Delete From"));
    QCOMPARE(deletes, QStringList{"Delete From _AreaNumber where Uniqid in (3,1,2)"});
    QCOMPARE(StoredAreaCodes(), QStringList{"020|广州"});
    QCOMPARE(afterDelete, QStringList{"020"});
    // After a delete, the listing statement goes back to the full one.
    QCOMPARE(m_dir->Listing, AllAreaCodesStatement());
}

void TestDirectory::editorRefusals_data()
{
    // Each data row gives the menu item, the code and city typed, the warning expected and the
    // field that should get focus back.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // Two spaces count as no code, and one space counts as no city, so input is trimmed before it
    // is checked for emptiness.
    QTest::newRow("no code") << "N1"
                             << "  "
                             << "北京"
                             << "请输入区号."
                             << "_CodeID";
    QTest::newRow("no city") << "N1"
                             << "0571"
                             << " "
                             << "请输入城市."
                             << "_Tagname";
    // Letters and a quote both fail the format check, and nothing is stored.
    QTest::newRow("letters") << "N1"
                             << "05a1"
                             << "杭州"
                             << "输入的区号格式不对."
                             << "_CodeID";
    QTest::newRow("quote") << "N1"
                           << "0'1"
                           << "杭州"
                           << "输入的区号格式不对."
                           << "_CodeID";
    QTest::newRow("taken") << "N1"
                           << "010"
                           << "北京"
                           << "区号:\"010\" 已存在,请重新输入."
                           << "_CodeID";
    // N2 changes the selected 010 to 021, a code held by another row, so it is refused as taken.
    QTest::newRow("taken by another row") << "N2"
                                          << "021"
                                          << "北京"
                                          << "区号:\"021\" 已存在,请重新输入."
                                          << "_CodeID";
}

void TestDirectory::editorRefusals()
{
    QFETCH(QString, item);
    QFETCH(QString, code);
    QFETCH(QString, city);
    EditorRun run;
    QVERIFY(open([&] {
        // 010 is selected so that the N2 rows have a row to change. N1 does not use the selection.
        select(m_dir->RzListView_, {"010"});
        run = runEditor(m_dir.get(), item, code, city);
        m_dir->Cancel_->click();
    }));
    QVERIFY(run.opened);
    QVERIFY(run.leftOpen);
    QTEST(run.focus, "focus");
    const auto messages = m_folder->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QTEST(messages.at(0).text, "text");
    QCOMPARE(messages.at(0).caption, QStringLiteral("提示"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Warning);
    // A refused entry leaves the stored rows exactly as they started.
    QCOMPARE(StoredAreaCodes(), (QStringList{"021|上海", "010|北京", "0551|合肥", "020|广州"}));
}

void TestDirectory::editorKeys()
{
    int result = -1;
    QString afterEnter;
    QVERIFY(open([&] {
        WhenModal modal("TfrmEditFrom", [&](QWidget*) {
            // QTRY_VERIFY keeps retrying until the condition holds or times out, since focus
            // reaches the field only once the editor is shown.
            QTRY_VERIFY(frmEditFrom->CodeID_->hasFocus());
            QTest::keyClicks(frmEditFrom->CodeID_, QStringLiteral("0571"));
            // Return in the code field moves focus on to the city field rather than confirming the
            // entry.
            QTest::keyClick(frmEditFrom->CodeID_, Qt::Key_Return);
            QTRY_VERIFY(frmEditFrom->Tagname_->hasFocus());
            afterEnter = frmEditFrom->focusWidget()->objectName();
            frmEditFrom->Tagname_->setText(QStringLiteral("杭州"));  // as an input method commits it
            // Escape rejects the editor: nothing is stored and no message is raised, even though
            // both fields are filled.
            QTest::keyClick(frmEditFrom->Tagname_, Qt::Key_Escape);
            result = frmEditFrom->result();
        });
        menuItem(m_dir.get(), QStringLiteral("N1"))->trigger();
        QVERIFY(modal.ran());
        QVERIFY(!modal.leftOpen());
        m_dir->Cancel_->click();
    }));
    QCOMPARE(afterEnter, QStringLiteral("_Tagname"));
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(StoredAreaCodes().size(), 4);
    QVERIFY(m_folder->dialogs().messages().isEmpty());
}

void TestDirectory::import_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");  // the closing box; a failure's engine text follows it
    QTest::addColumn<QStringList>("added");
    // The first line is always taken as a header and skipped, whatever it holds, as the files that
    // open with "h" show.
    QTest::newRow("header only") << QByteArray("区号,名称\r\n") << "导入成功,请确认. 共 0 项" << QStringList{};
    // Empty and blank-only lines are skipped and are not counted.
    QTest::newRow("blank lines skipped") << QByteArray("区号,名称\r\n0571,杭州\r\n\r\n   \r\n0931,兰州\r\n")
                                         << "导入成功,请确认. 共 2 项" << QStringList{"0571|杭州", "0931|兰州"};
    QTest::newRow("city with a quote") << QByteArray("h\n0931,兰'州\n") << "导入成功,请确认. 共 1 项"
                                       << QStringList{"0931|兰'州"};
    // A code that is already stored is imported again with no check.
    QTest::newRow("same code again") << QByteArray("h\n010,北京\n") << "导入成功,请确认. 共 1 项"
                                     << QStringList{"010|北京"};
    // The reader also takes a file encoded in GB18030.
    QTest::newRow("GB18030") << Gb18030(QStringLiteral("区号,名称\r\n0571,杭州\r\n")) << "导入成功,请确认. 共 1 项"
                             << QStringList{"0571|杭州"};
    // The bad line stops the import partway. 0571 before it stays stored, 0351 after it is never
    // added, and the message counts the one row.
    QTest::newRow("third value stops it")
        << QByteArray("h\n0571,杭州\n0931,兰州,x\n0351,太原\n")
        << "导入失败请检查csv文件内容是否正确.\r\n其中 1 项已被导入.ERROR:" << QStringList{"0571|杭州"};
    // A line that cannot be decoded fails the import with nothing added.
    QTest::newRow("undecodable") << QByteArray("h\n0571,\xff\xfe\xff\n")
                                 << "导入失败请检查csv文件内容是否正确.\r\n其中 0 项已被导入.ERROR:" << QStringList{};
}

void TestDirectory::import()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QStringList, added);
    // The file is written into the test folder, and its path is queued as the open-file dialog's
    // answer, followed by Yes to the confirming question.
    const QString path = m_folder->filePath(QStringLiteral("codes.csv"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    ScriptedDialogs& dialogs = m_folder->dialogs();
    dialogs.queueFileName(path);
    dialogs.queueAnswer(MsgAnswer::Yes);
    int listed = -1;
    QVERIFY(open(
        [&] {
            menuItem(m_dir.get(), QStringLiteral("N5"))->trigger();
            // Read after the import, when the list holds every row whatever the "021" search
            // showed.
            listed = m_dir->RzListView_->count();
            m_dir->Cancel_->click();
        },
        AreaCodeSearchStatement(QStringLiteral("021"))));
    const auto requests = dialogs.requests();
    QCOMPARE(requests.at(0).kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(requests.at(0).file.title, QStringLiteral("导入格式(带标题):区号,名称"));
    QCOMPARE(requests.at(0).file.filter, QStringLiteral("*.csv(csv格式)|*.csv;*.txt"));
    const auto messages = dialogs.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).text, QStringLiteral("请确认是否要从文件导入区号数据?"));
    QCOMPARE(messages.at(0).buttons, MsgButtons::YesNo);
    // Failing rows are told apart by the "ERROR:" in their expected text. Their message must begin
    // with that text and carry more words after it.
    const bool failed = text.contains(QStringLiteral("ERROR:"));
    if (failed) {
        QVERIFY2(messages.at(1).text.startsWith(text), qPrintable(messages.at(1).text));
        QVERIFY(messages.at(1).text.size() > text.size());  // the engine's or the reader's own words
    } else {
        QCOMPARE(messages.at(1).text, text);
    }
    QCOMPARE(messages.at(1).icon, failed ? MsgIcon::Warning : MsgIcon::Information);
    QCOMPARE(StoredAreaCodes(), QStringList({"021|上海", "010|北京", "0551|合肥", "020|广州"}) + added);
    // Either way the directory lists every row again.
    QCOMPARE(listed, 4 + int(added.size()));
    QCOMPARE(m_dir->Listing, AllAreaCodesStatement());
}

void TestDirectory::importCancelled_data()
{
    QTest::addColumn<bool>("atTheDialog");
    QTest::newRow("no file") << true;
    QTest::newRow("no to the question") << false;
}

void TestDirectory::importCancelled()
{
    QFETCH(bool, atTheDialog);
    const QString path = m_folder->filePath(QStringLiteral("codes.csv"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("h\n0571,杭州\n");
    out.close();
    ScriptedDialogs& dialogs = m_folder->dialogs();
    // An empty file name means the file dialog was cancelled. The question is then never asked, so
    // no message appears and the queued No goes unused.
    dialogs.queueFileName(atTheDialog ? QString() : path);
    dialogs.queueAnswer(MsgAnswer::No);
    const QStringList search = AreaCodeSearchStatement(QStringLiteral("021"));
    QVERIFY(open(
        [&] {
            menuItem(m_dir.get(), QStringLiteral("N5"))->trigger();
            m_dir->Cancel_->click();
        },
        search));
    QCOMPARE(dialogs.messages().size(), atTheDialog ? 0 : 1);
    QCOMPARE(StoredAreaCodes().size(), 4);
    // A cancelled import keeps the search listing, unlike a finished or failed one.
    QCOMPARE(m_dir->Listing, search);
}

void TestDirectory::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    // The directory's 260 x 360 in the offscreen platform's frame of 2 pixels, on the screen of 800 x 600.
    QTest::newRow("room around") << QPoint(100, 80) << QPoint(80, 80);
    QTest::newRow("right edge") << QPoint(790, 80) << QPoint(516, 80);
    QTest::newRow("bottom edge") << QPoint(100, 590) << QPoint(80, 206);
    QTest::newRow("corner") << QPoint(799, 599) << QPoint(516, 206);
}

void TestDirectory::placement()
{
    QFETCH(QPoint, cursor);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(screen, QSize(800, 600));  // the small test screen
    // Every opening places the directory anew.
    QCursor::setPos(QPoint(300, 200));
    QVERIFY(open([&] { m_dir->Cancel_->click(); }));
    QCursor::setPos(cursor);
    // Confirms the platform really moved the cursor, so a wrong placement cannot come from an
    // ignored setPos.
    QCOMPARE(QCursor::pos(), cursor);
    QRect frame;
    QVERIFY(open([&] {
        frame = m_dir->frameGeometry();
        m_dir->Cancel_->click();
    }));
    // 260 x 360 plus the 2-pixel frame on each side.
    QCOMPARE(frame.size(), QSize(264, 364));
    QTEST(frame.topLeft(), "expected");
    // Whatever the cursor, the whole frame stays on the screen. When it does not, the message
    // prints the frame.
    QVERIFY2(
        QRect(QPoint(0, 0), screen).contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

QTEST_MAIN(TestDirectory)
#include "tst_directory.moc"
