/*
 * Tests of the group editor dialog, opened modally from the admin window's Add_ and Modi_ buttons.
 * runEditor does the common run. It clears the recorded messages and registers a WhenModal handler
 * that fills the fields and clicks OK_. Once the modal call returns, it reports whether the editor
 * opened, whether it stayed up, where focus was left and which messages were asked. A refusal must
 * leave the editor open, with one warning and the database as it was. An accepted save is checked
 * both in _Group, through StoredGroups, and in the reloaded list. Key handling, cancelling, a
 * failing insert and partial edits of imported values each have a test of their own.
 */
#include "GroupTestSupport.h"

#include "app/Startup.h"
#include "app/pMain.h"
#include "common/TestFolder.h"
#include "common/WhenModal.h"
#include "groups/SpinEdit.h"
#include "groups/pGroupAdmin.h"
#include "groups/pGroupModi.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
struct EditorFields
{
    // The three text fields, in the order the editor checks them: name, train, date.
    QString name, train, date;
};

// What one use of the editor left behind.
struct EditorRun
{
    bool opened = false;
    bool leftOpen = false;  // refused: still up after "确认"
    QString focus;          // the editor's focus field then
    QList<ScriptedDialogs::Request> messages;
};

// Sets the texts directly, with no key events, unlike typeInto for the spin edits.
void setFields(TfrmGroupModi* editor, const EditorFields& fields)
{
    editor->GroupName_->setText(fields.name);
    editor->TrainNumber_->setText(fields.train);
    editor->nDate_->setText(fields.date);
}

// Types into a spin edit as a user does: the old text selected and replaced.
void typeInto(SpinEdit* spin, const QString& text)
{
    // selectAll and Delete empty the spin edit first, so the typed text replaces the old value
    // instead of joining it. keyClicks then sends each character through the spin edit's own input
    // handling, which the out-of-range rows depend on.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, text);
}

// Opens the editor through open, lets fill change it, then presses "确认" with the mouse.
EditorRun runEditor(TestFolder& folder, const std::function<void()>& open,
                    const std::function<void(TfrmGroupModi*)>& fill)
{
    // Messages from earlier steps of the same test are dropped, so run.messages holds only those
    // of this run.
    folder.dialogs().clear();
    EditorRun run;
    WhenModal modal("TfrmGroupModi", [&](QWidget*) {
        fill(frmGroupModi);
        // A real mouse click on OK_, so the button's own click handling runs.
        QTest::mouseClick(frmGroupModi->OK_, Qt::LeftButton);
        // Focus is noted only when the editor refused and is still shown. After a save, run.focus
        // stays empty.
        if (frmGroupModi->isVisible() && frmGroupModi->focusWidget())
            run.focus = frmGroupModi->focusWidget()->objectName();
    });
    // open() must start the modal editor; the handler above runs inside that modal loop.
    open();
    // ran() is false when no editor opened at all.
    run.opened = modal.ran();
    run.leftOpen = modal.leftOpen();
    run.messages = folder.dialogs().messages();
    return run;
}
}

class TestGroupEditor : public QObject
{
    Q_OBJECT
private slots:
    // ShutDown runs after every test function, whatever its outcome.
    void cleanup() { ShutDown(); }

    void refusals_data();
    void refusals();
    void addStoresAndLists_data();
    void addStoresAndLists();
    void modifyKeepsItsOwnNameThenAddStartsEmpty();
    void enterRunsThroughTheFieldsAndConfirms();
    void escapeCancels();
    void saveErrorIsReportedAndTheEditorStaysOpen();
    void modifyWritesOnlyWhatTheUserChanged_data();
    void modifyWritesOnlyWhatTheUserChanged();
};

void TestGroupEditor::refusals_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("train");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // clang-format off
    const QString formatText = QStringLiteral("输入日期格式不正确,要求必须是4位数字形式.");
    // With everything empty, only the first check fires. The name is checked before the train, and
    // the train before the date, one message at a time.
    QTest::newRow("everything empty: the name first") << QStringList{} << "" << "" << "" << "请输入分组名称." << "_GroupName";
    // Blanks and tabs alone don't count as a name.
    QTest::newRow("name only blanks") << QStringList{} << " \t " << "K1" << "0115" << "请输入分组名称." << "_GroupName";
    QTest::newRow("train and date empty: the train first") << QStringList{} << "A" << "  " << "" << "请输入车次."
                                                           << "_TrainNumber";
    QTest::newRow("date empty") << QStringList{} << "A" << "K1" << "" << "请输入日期." << "_nDate";
    QTest::newRow("date only blanks") << QStringList{} << "A" << "K1" << "    " << "请输入日期." << "_nDate";
    // The date must be exactly four digits. Three digits, a letter or a decimal point each give
    // the format message. An empty or blank date gets its own message instead.
    QTest::newRow("date of three digits") << QStringList{} << "A" << "K1" << "115" << formatText << "_nDate";
    QTest::newRow("date with a letter") << QStringList{} << "A" << "K1" << "01a5" << formatText << "_nDate";
    QTest::newRow("date with a decimal point") << QStringList{} << "A" << "K1" << "12.5" << formatText << "_nDate";
    QTest::newRow("date with a decimal point after the first digit") << QStringList{} << "A" << "K1" << "1.25"
                                                                     << formatText << "_nDate";
    // This date has four characters, but the leading blank isn't trimmed before the digit check.
    // It therefore fails as a format error, not as an empty date.
    QTest::newRow("date with a blank is not trimmed") << QStringList{} << "A" << "K1" << " 115" << formatText
                                                      << "_nDate";
    // Names are compared against the stored groups. The message quotes the name as typed, but
    // without the blanks around it.
    QTest::newRow("name taken") << QStringList{"甲组"} << "甲组" << "K1" << "0115"
                                << "分组名称:\"甲组\" 已存在,请重新输入." << "_GroupName";
    QTest::newRow("taken but for blanks around it") << QStringList{"甲组"} << "  甲组 " << "K1" << "0115"
                                                    << "分组名称:\"甲组\" 已存在,请重新输入." << "_GroupName";
    // Case is ignored when names are compared, so "TOUR" clashes with "Tour".
    QTest::newRow("taken but for letter case") << QStringList{"Tour"} << "TOUR" << "K1" << "0115"
                                               << "分组名称:\"TOUR\" 已存在,请重新输入." << "_GroupName";
    // A quote in the name must still find the stored group.
    QTest::newRow("taken, with a quote") << QStringList{"O'Neil"} << "O'Neil" << "K1" << "0115"
                                         << "分组名称:\"O'Neil\" 已存在,请重新输入." << "_GroupName";
    // clang-format on
}

void TestGroupEditor::refusals()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, train);
    QFETCH(QString, date);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    for (const QString& group : existing)
        AddGroup(folder, group);
    const QStringList before = StoredGroups();
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);

    const EditorRun run = runEditor(
        folder, [admin] { admin->Add_->click(); },
        [&](TfrmGroupModi* editor) {
            setFields(editor, {name, train, date});
        });
    QVERIFY(run.opened);
    // Refused: the editor stays up after OK_, with focus on the field the message is about.
    QVERIFY(run.leftOpen);
    QCOMPARE(run.focus, focus);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages[0].text, text);
    QCOMPARE(run.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(run.messages[0].icon, MsgIcon::Warning);
    QCOMPARE(run.messages[0].buttons, MsgButtons::Ok);
    // The warning is owned by the editor, not by the admin window.
    QCOMPARE(run.messages[0].owner.data(), frmGroupModi);
    // A refusal writes nothing.
    QCOMPARE(StoredGroups(), before);
}

void TestGroupEditor::addStoresAndLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("train");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("from");  // typed into the spin edit
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("listed");  // without the key
    // clang-format off
    QTest::newRow("date with a leading zero") << "春运一组" << "K12" << "0115" << "3" << "17" << "春运一组|K12|115|3|17"
                                              << QStringList{"春运一组", "K12", "0115", "3", "17"};
    // Name and train are trimmed before they are stored.
    QTest::newRow("blanks around name and train") << "  春运 " << "\tK12 " << "1231" << "1" << "50"
                                                  << "春运|K12|1231|1|50" << QStringList{"春运", "K12", "1231", "1", "50"};
    // Quotes reach the database as typed.
    QTest::newRow("quotes") << "O'Neil" << "D'1" << "0001" << "2" << "2" << "O'Neil|D'1|1|2|2"
                            << QStringList{"O'Neil", "D'1", "0001", "2", "2"};
    // A typed 60 is held at 50, and an emptied field ends as 1.
    QTest::newRow("stations out of range or empty") << "甲" << "K1" << "0701" << "60" << "" << "甲|K1|701|50|1"
                                                    << QStringList{"甲", "K1", "0701", "50", "1"};
    // clang-format on
}

void TestGroupEditor::addStoresAndLists()
{
    QFETCH(QString, name);
    QFETCH(QString, train);
    QFETCH(QString, date);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, stored);
    QFETCH(QStringList, listed);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // AddGroup with only a name stores train K12, date 115 and stations 3 and 17, as the first
    // expected row shows.
    AddGroup(folder, QStringLiteral("旧组"));
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);

    const EditorRun run = runEditor(
        folder, [admin] { admin->Add_->click(); },
        [&](TfrmGroupModi* editor) {
            setFields(editor, {name, train, date});
            typeInto(editor->nFromStation_, from);
            typeInto(editor->nToStation_, to);
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(run.messages.size(), 0);
    // result() can still be read after the modal call, because frmGroupModi outlives the run.
    QCOMPARE(frmGroupModi->result(), int(QDialog::Accepted));
    QCOMPARE(StoredGroups(), (QStringList{"旧组|K12|115|3|17", stored}));
    // The list is reloaded: the new group first, with its key.
    QCOMPARE(ListRows(admin->RzListView_).value(0), listed + QStringList{"2"});
    QCOMPARE(admin->StatusPane->text(), QStringLiteral(" 共 2 项"));
}

void TestGroupEditor::modifyKeepsItsOwnNameThenAddStartsEmpty()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    AddGroup(folder, QStringLiteral("Alpha"), QStringLiteral("K1"), 115, 3, 17);
    AddGroup(folder, QStringLiteral("Beta"), QStringLiteral("K2"), 5, 50, 1);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    ListView* list = admin->RzListView_;
    QCOMPARE(ListTexts(list, -1), (QStringList{"Beta", "Alpha"}));

    // Alpha saved unchanged under its own name: the check leaves its own key out.
    list->setSelected(1, true);
    EditorFields shown;
    int shownFrom = 0, shownTo = 0, shownTag = -1;
    QString caption;
    EditorRun run = runEditor(
        folder, [admin] { admin->Modi_->click(); },
        [&](TfrmGroupModi* editor) {
            caption = editor->windowTitle();
            shown = {editor->GroupName_->text(), editor->TrainNumber_->text(), editor->nDate_->text()};
            shownFrom = editor->nFromStation_->value();
            shownTo = editor->nToStation_->value();
            // Tag holds the key of the group being edited: here 1, for Alpha. When adding it is 0.
            shownTag = Tag(editor);
        });
    // Saving Alpha unchanged is accepted, because the name check doesn't count Alpha's own row as
    // a clash.
    QVERIFY(!run.leftOpen);
    QCOMPARE(caption, QStringLiteral("修改分组"));
    QCOMPARE(shown.name, QStringLiteral("Alpha"));
    QCOMPARE(shown.train, QStringLiteral("K1"));
    QCOMPARE(shown.date, QStringLiteral("0115"));
    QCOMPARE(shownFrom, 3);
    QCOMPARE(shownTo, 17);
    QCOMPARE(shownTag, 1);
    QCOMPARE(run.messages.size(), 0);
    QCOMPARE(StoredGroups(), (QStringList{"Alpha|K1|115|3|17", "Beta|K2|5|50|1"}));

    // Beta may not take Alpha's name, whatever its case.
    list->clearSelectionOfRows();
    // Row 0 is Beta. The earlier selection is cleared first, so only Beta is edited.
    list->setSelected(0, true);
    run = runEditor(
        folder, [admin] { admin->Modi_->click(); },
        [](TfrmGroupModi* editor) { editor->GroupName_->setText(QStringLiteral("alpha")); });
    QVERIFY(run.leftOpen);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages[0].text, QStringLiteral("分组名称:\"alpha\" 已存在,请重新输入."));

    // Another name is saved, and only Beta changes.
    run = runEditor(
        folder, [admin] { admin->Modi_->click(); },
        [](TfrmGroupModi* editor) {
            setFields(editor, {QStringLiteral("Gamma"), QStringLiteral("G7"), QStringLiteral("0731")});
        });
    QVERIFY(!run.leftOpen);
    // Beta's row is rewritten under the same key, with its stations 50 and 1 kept. Alpha is
    // untouched.
    QCOMPARE(StoredGroups(), (QStringList{"Alpha|K1|115|3|17", "Gamma|G7|731|50|1"}));
    QCOMPARE(ListRows(list).value(0), (QStringList{"Gamma", "G7", "0731", "50", "1", "2"}));

    // Adding after modifying starts from empty fields; cancelling adds nothing.
    list->setSelected(0, true);
    WhenModal add("TfrmGroupModi", [&](QWidget*) {
        caption = frmGroupModi->windowTitle();
        shown = {frmGroupModi->GroupName_->text(), frmGroupModi->TrainNumber_->text(), frmGroupModi->nDate_->text()};
        shownFrom = frmGroupModi->nFromStation_->value();
        shownTo = frmGroupModi->nToStation_->value();
        shownTag = Tag(frmGroupModi);
        // Cancelling closes the editor without a save.
        QTest::mouseClick(frmGroupModi->Cancle_, Qt::LeftButton);
    });
    admin->Add_->click();
    QVERIFY(add.ran());
    QVERIFY(!add.leftOpen());
    QCOMPARE(caption, QStringLiteral("添加新分组"));
    QCOMPARE(shown.name, QString());
    QCOMPARE(shown.train, QString());
    QCOMPARE(shown.date, QString());
    // The spin edit's text is 1, as well as its value.
    QCOMPARE(frmGroupModi->nFromStation_->text(), QStringLiteral("1"));
    QCOMPARE(shownFrom, 1);
    QCOMPARE(shownTo, 1);
    QCOMPARE(shownTag, 0);
    // There are still two groups, since the cancelled add wrote nothing.
    QCOMPARE(StoredGroups().size(), 2);
}

void TestGroupEditor::enterRunsThroughTheFieldsAndConfirms()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    QStringList focusPath;
    WhenModal modal("TfrmGroupModi", [&](QWidget*) {
        // Key events need the window to be active, so the test waits for that, and then for the
        // name field to take the first focus.
        QVERIFY(QTest::qWaitForWindowActive(frmGroupModi));
        QTRY_VERIFY(frmGroupModi->GroupName_->hasFocus());
        // Each field in turn: type, then Enter moves on without pressing "确认".
        const QStringList typed{"G1", "K12", "0115", "7", "9"};
        for (const QString& text : typed) {
            QWidget* field = QApplication::focusWidget();
            focusPath << field->objectName();
            // Spin edits start with a value. Selecting it makes the typed digits replace that
            // value.
            if (auto* spin = qobject_cast<SpinEdit*>(field))
                spin->selectAll();
            QTest::keyClicks(field, text);
            // Return moves focus to the next field, and the editor must still be up afterwards.
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(QApplication::focusWidget() != field);
            QVERIFY(frmGroupModi->isVisible());
        }
        focusPath << QApplication::focusWidget()->objectName();
        // The sixth focus stop is OK_. Enter there confirms, and the typed texts are saved as
        // G1|K12|115|7|9.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    });
    admin->Add_->click();
    QVERIFY(modal.ran());
    QVERIFY(!modal.leftOpen());
    QCOMPARE(focusPath, (QStringList{"_GroupName", "_TrainNumber", "_nDate", "_nFromStation", "_nToStation", "_OK"}));
    QCOMPARE(StoredGroups(), QStringList{"G1|K12|115|7|9"});
}

void TestGroupEditor::escapeCancels()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    WhenModal modal("TfrmGroupModi", [&](QWidget*) {
        setFields(frmGroupModi, {QStringLiteral("G1"), QStringLiteral("K1"), QStringLiteral("0115")});
        // Escape in the date field rejects the editor, although the fields are filled.
        QTest::keyClick(frmGroupModi->nDate_, Qt::Key_Escape);
    });
    admin->Add_->click();
    QVERIFY(modal.ran());
    QVERIFY(!modal.leftOpen());
    QCOMPARE(frmGroupModi->result(), int(QDialog::Rejected));
    // Rejected: nothing is stored and the list stays empty.
    QCOMPARE(StoredGroups(), QStringList{});
    QCOMPARE(admin->RzListView_->count(), 0);
}

void TestGroupEditor::saveErrorIsReportedAndTheEditorStaysOpen()
{
    // The database refuses the write: the standard error report shows the engine's text, and nothing
    // is written.
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // Every insert into _Group aborts with the engine message "disk full".
    folder.exec(
        QStringLiteral("create trigger refuse before insert on _Group begin select raise(abort, 'disk full'); end"));
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    const EditorRun run = runEditor(
        folder, [admin] { admin->Add_->click(); },
        [](TfrmGroupModi* editor) {
            setFields(editor, {QStringLiteral("G1"), QStringLiteral("K1"), QStringLiteral("0125")});
        });
    // The failed save leaves the editor up, as a refusal does.
    QVERIFY(run.leftOpen);
    QCOMPARE(run.messages.size(), 1);
    // The error box uses the application's caption and the error icon, not the editor's warning
    // style. Its text is the engine's message unchanged.
    QCOMPARE(run.messages[0].caption, QStringLiteral("Velmora"));
    QCOMPARE(run.messages[0].icon, MsgIcon::Error);
    QCOMPARE(run.messages[0].text, QStringLiteral("disk full"));
    QCOMPARE(StoredGroups(), QStringList{});
}

void TestGroupEditor::modifyWritesOnlyWhatTheUserChanged_data()
{
    QTest::addColumn<QString>("train");
    QTest::addColumn<QString>("date");  // empty: left as shown
    QTest::addColumn<QString>("from");  // typed into the spin edit; empty: left as shown
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("stored");
    // clang-format off
    QTest::newRow("only the train: the imported date and station stay")
        << "K9" << "" << "" << "" << "Imp|K9|12345|60|3";
    // A typed date is written in place of the imported one.
    QTest::newRow("a new date is written") << "K1" << "0731" << "" << "" << "Imp|K1|731|60|3";
    QTest::newRow("a new station is written") << "K1" << "" << "7" << "" << "Imp|K1|12345|7|3";
    // 99 typed into the to station is held at the bound, 50.
    QTest::newRow("a station typed beyond the range goes to the bound") << "K1" << "" << "" << "99"
                                                                        << "Imp|K1|12345|60|50";
    // clang-format on
}

void TestGroupEditor::modifyWritesOnlyWhatTheUserChanged()
{
    QFETCH(QString, train);
    QFETCH(QString, date);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, stored);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // As an import may leave it: a date of five digits and a station beyond the editor's range.
    AddGroup(folder, QStringLiteral("Imp"), QStringLiteral("K1"), 12345, 60, 3);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    admin->RzListView_->setSelected(0, true);
    QString shownDate;
    int shownFrom = 0;
    const EditorRun run = runEditor(
        folder, [admin] { admin->Modi_->click(); },
        [&](TfrmGroupModi* editor) {
            shownDate = editor->nDate_->text();
            shownFrom = editor->nFromStation_->value();
            // The train is always set, even to its stored value K1.
            editor->TrainNumber_->setText(train);
            if (!date.isEmpty())
                editor->nDate_->setText(date);
            if (!from.isEmpty())
                typeInto(editor->nFromStation_, from);
            if (!to.isEmpty())
                typeInto(editor->nToStation_, to);
        });
    QVERIFY(!run.leftOpen);
    QCOMPARE(run.messages.size(), 0);
    // The editor shows the date as 2345 and the station as 50. These shown values are not written
    // back unless the user edits them, as the stored rows prove.
    QCOMPARE(shownDate, QStringLiteral("2345"));
    QCOMPARE(shownFrom, 50);
    QCOMPARE(StoredGroups(), QStringList{stored});
}

QTEST_MAIN(TestGroupEditor)
#include "tst_groupeditor.moc"
