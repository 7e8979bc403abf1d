#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "data/DatabaseCreation.h"
#include "data/pADOMain.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so whatever the simulated box recorded in an
    // earlier test is reset first.
    void init() { ResetSimulatedUbox(); }
    // Runs after each test and each data row, so what the test started is shut down before the
    // next one starts its own.
    void cleanup() { ShutDown(); }

    void normalStart();
    void missingDatabaseNeverMakesTheMainWindow();
    void errorWhileMakingTheMainWindowEndsTheProgram();
    void closingClosesTheVoiceBoxOnce();
    void ctrlAltIShowsAndHidesTheDebugMemo();
    void captions_data();
    void captions();
    void initialState();
    void listTextFitsItsColumn_data();
    void listTextFitsItsColumn();
    void fitsALaptopScreen_data();
    void fitsALaptopScreen();

private:
    // Returns the started main window or null; every caller QVERIFYs it before going on.
    TfrmMain* startMainWindow(TestFolder& folder);
};

TfrmMain* TestMainWindow::startMainWindow(TestFolder& folder)
{
    return folder.startMainWindow();
}

// StartUp alone makes only the login splash; the main window comes later from the splash's timer.
void TestMainWindow::normalStart()
{
    TestFolder folder;
    QVERIFY(StartUp());
    frmLoginShow->show();
    QVERIFY(frmLoginShow->isVisible());
    QCOMPARE(frmLoginShow->size(), QSize(467, 307));
    QVERIFY(frmLoginShow->Timer_->isActive());
    QCOMPARE(frmLoginShow->Timer_->interval(), 1000);
    QVERIFY(frmMain == nullptr);

    // The one-shot timer makes the main window.
    QTRY_VERIFY_WITH_TIMEOUT(frmMain != nullptr, 5000);
    TfrmMain* main = frmMain;
    QVERIFY(!frmLoginShow->Timer_->isActive());
    QVERIFY(!frmLoginShow->isVisible());
    QVERIFY(main->isVisible());
    QVERIFY(main->windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(AppVersion, QStringLiteral(VELMORA_VERSION));
    // Only the first three characters of the version go into the title: a version of "2.05.1"
    // would give "Velmora V2.0".
    QCOMPARE(main->windowTitle(), QStringLiteral("Velmora V") + AppVersion.left(3));
    QCOMPARE(Control<QLabel>(main, "_VersionStatus")->text(), QStringLiteral("版本:") + AppVersion);
    // AppPath must equal the folder path exactly, so both carry the trailing separator that the
    // RecordSave paths below are appended to.
    QCOMPARE(AppPath, folder.path());
    QVERIFY(QDir(folder.path() + QStringLiteral("RecordSave")).exists());
    // Starting does not open the voice box.
    QVERIFY(!UboxOpened);
    // No group yet: the recording folder is the group-less one.
    QCOMPARE(RecordPath, folder.path() + QStringLiteral("RecordSave/"));
    QCOMPARE(RecordTmpFile, RecordPath + QStringLiteral("RecordWav.~tmp"));
    // A normal start must not have asked for any file or message dialog.
    QVERIFY(folder.dialogs().requests().isEmpty());
}

// With the database file removed before start-up, StartUp reports failure and makes neither
// window. It shows exactly one box, captioned 错误.
void TestMainWindow::missingDatabaseNeverMakesTheMainWindow()
{
    TestFolder folder;
    QVERIFY(QFile::remove(DatabaseFilePath(folder.path())));
    QVERIFY(!StartUp());
    QVERIFY(frmLoginShow == nullptr);
    QVERIFY(frmMain == nullptr);
    QCOMPARE(folder.dialogs().messages().size(), 1);
    QCOMPARE(folder.dialogs().messages()[0].caption, QStringLiteral("错误"));
}

// Calls the splash's timer handler directly instead of waiting for the timer, with ADOMain nulled
// so the main window cannot be built. The failure must come back as one error box owned by the
// splash, with no main window left behind.
void TestMainWindow::errorWhileMakingTheMainWindowEndsTheProgram()
{
    TestFolder folder;
    QVERIFY(StartUp());
    frmLoginShow->show();
    // Without a connection the main window's queries cannot be made.
    TADOMain* module = ADOMain;
    ADOMain = nullptr;
    frmLoginShow->TimerTimer_();
    // ADOMain is put back before any assertion, so a failed check still leaves the real module for
    // cleanup's ShutDown.
    ADOMain = module;
    QVERIFY(frmMain == nullptr);
    const auto boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("错误"));
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(boxes[0].owner.data(), static_cast<QWidget*>(frmLoginShow));
    QVERIFY(!boxes[0].text.isEmpty());
}

// The Close count is read before the exit item fires, and must rise by exactly one: neither zero
// nor a second close during the window's closing.
void TestMainWindow::closingClosesTheVoiceBoxOnce()
{
    TestFolder folder;
    TfrmMain* main = startMainWindow(folder);
    QVERIFY(main);
    const int before = SimulatedUbox::instance().callCount(UboxOperation::Close);
    QAction* exit = main->MenuItem(QStringLiteral("X1"));
    QVERIFY(exit);
    exit->trigger();
    QVERIFY(!main->isVisible());
    QCOMPARE(SimulatedUbox::instance().callCount(UboxOperation::Close), before + 1);
}

// The key clicks only reach the window once it is exposed, active and focused, so those steps come
// first. The list's height is taken beforehand to see that the memo takes its room from the list.
void TestMainWindow::ctrlAltIShowsAndHidesTheDebugMemo()
{
    TestFolder folder;
    TfrmMain* main = startMainWindow(folder);
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    QLineEdit* keyword = Control<QLineEdit>(main, "_Keyword");
    keyword->setFocus();
    QTRY_VERIFY(keyword->hasFocus());
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    const int listHeight = rzListView->height();

    QTest::keyClick(keyword, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QPlainTextEdit* debug = Control<QPlainTextEdit>(main, "_Debug");
    QVERIFY(debug->isVisible());
    QTRY_VERIFY(rzListView->height() < listHeight);
    // Other modifiers held as well make no difference.
    QTest::keyClick(keyword, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(!debug->isVisible());
    // Ctrl alone or Alt alone is not the shortcut; the memo stays hidden.
    QTest::keyClick(keyword, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(keyword, Qt::Key_I, Qt::AltModifier);
    QVERIFY(!debug->isVisible());
    // From a control that ignores the key, it is seen once, not once per parent.
    rzListView->setFocus();
    QTRY_VERIFY(rzListView->hasFocus());
    // Two presses show and then hide the memo. If each parent also handled the key it passed on,
    // the toggles would cancel and the first check would fail.
    QTest::keyClick(rzListView, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(debug->isVisible());
    QTest::keyClick(rzListView, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!debug->isVisible());
    // The area-code field has handlers of its own for other events; the key still reaches the window.
    QLineEdit* codeID = Control<QLineEdit>(main, "_CodeID");
    codeID->setFocus();
    QTRY_VERIFY(codeID->hasFocus());
    // The key is pressed in _CodeID, a field with handlers of its own, and must still show the
    // memo.
    QTest::keyClick(codeID, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(debug->isVisible());
}

// Rows are named by objectName, and each expected text is compared exactly, including the trailing
// spaces and the (&X) accelerator marks some menu captions carry.
void TestMainWindow::captions_data()
{
    // objectName, expected text: a button's caption, a label's text, or a menu item's caption.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char*, const char*>> rows{
        {"_AccountAdmin", "分组管理"},
        {"_ImportDetail", "导入乘客资料"},
        {"chkSelect", "全选"},
        {"_PlaySound", "播放录音"},
        {"_SourceSearch", "搜索"},
        {"_PanelDetail", "  共 0  项"},
        {"_lblCaption", "正在处理中..."},
        {"_Connect", "打开语音盒通讯"},
        {"_Tool", "语音盒状态检测"},
        {"_RecordVoice", "录音"},
        {"_CALLNUMBER", "直拨95105105"},
        {"_Playing", "开始拨出"},
        {"_TB0", "乘客数量"},
        {"_TB1", "车次"},
        {"_TB2", "日期"},
        {"RzToolButton29", "乘车站编号"},
        {"RzToolButton30", "达到站编号"},
        {"RzToolButton4", "乘客身份证号批量直拨"},
        {"chkKeyPlaying", "按键即拨"},
        {"_chkRecord", "身份证拨完后,开始自动录音"},
        {"_ComfirmOrderID", "确认保存订单号"},
        {"RzToolButton5", "清屏"},
        {"RzToolButton2", "清屏"},
        {"X1", "退出(&X)        "},
        {"N11", "分组管理"},
        {"N12", "导入乘客资料"},
        {"C1", "计算器(&C)"},
        {"SQLCE1", "安装SQL CE动态库(dll)..."},
        {"N8", "安装语音盒动态库(dll)..."},
        {"N4", "联机帮助(&H)           "},
        {"K1", "官方网站(&K)"},
        {"N5", "意见反馈(&F)"},
        {"U1", "在线升级(&U)"},
        {"A1", "关于(&A)..."},
        {"N13", "全选(&A)"},
        {"N14", "勾选所有(&Q)"},
        {"N15", "取消所有勾选"},
        {"N17", "选中勾选"},
        {"N18", "选中取消勾选"},
        {"N23", "修改 姓名"},
        {"N24", "修改 身份证号"},
        {"N25", "修改 订单号"},
        {"N26", "修改 备注"},
        {"NSetStatus0", "选中设为未处理(&U)"},
        {"NSetStatus1", "选中设为挂起(&S)"},
        {"NSetStatus2", "选中设为已订票(&O)           "},
        {"NSetStatus3", "选中设为未处理并清空订单号(&W)"},
        {"N20", "选中项另存为..."},
        {"N2", "删除选中项(&D)"},
        {"R2", "刷新(&R)"},
        {"N30", "显示语音盒当前工作模式"},
        {"N31", "显示语音盒当前线路状态"},
    };
    // Each pair becomes one data row, whose name is the objectName itself.
    for (const auto& [name, text] : rows)
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(text);
}

// findChild looks for any QObject, so menu actions are found as well as widgets. The text is read
// as a button's, then a label's, then an action's; any other kind of object fails the row.
void TestMainWindow::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    TestFolder folder;
    TfrmMain* main = startMainWindow(folder);
    QVERIFY(main);
    QObject* control = main->findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QString actual;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        actual = button->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        actual = label->text();
    else if (auto* action = qobject_cast<QAction*>(control))
        actual = action->text();
    else
        QFAIL("no caption");
    QCOMPARE(actual, text);
}

void TestMainWindow::initialState()
{
    TestFolder folder;
    TfrmMain* main = startMainWindow(folder);
    QVERIFY(main);

    QPlainTextEdit* debug = Control<QPlainTextEdit>(main, "_Debug");
    QVERIFY(!debug->isVisible());
    // The hidden memo starts holding its own objectName as text.
    QCOMPARE(debug->toPlainText(), QStringLiteral("_Debug"));
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
    QVERIFY(!Control<QCheckBox>(main, "chkSelect")->isChecked());
    QVERIFY(!Control<QCheckBox>(main, "chkKeyPlaying")->isChecked());
    QVERIFY(Control<QCheckBox>(main, "_chkRecord")->isChecked());
    QComboBox* status = Control<QComboBox>(main, "_Status");
    QCOMPARE(status->currentText(), QStringLiteral("所有"));
    QStringList statusItems, statusValues;
    for (int i = 0; i < status->count(); ++i) {
        statusItems << status->itemText(i);
        statusValues << status->itemData(i).toString();
    }
    // Each status item carries its code as text data, "所有" standing for -1, so the first item
    // selects every status.
    QCOMPARE(statusItems, (QStringList{"所有", "未处理", "挂起", "已订票"}));
    QCOMPARE(statusValues, (QStringList{"-1", "0", "1", "2"}));
    // The spin box runs from 1 to 5 and starts at its maximum.
    QSpinBox* customerCountTxt = Control<QSpinBox>(main, "_CustomerCountTxt");
    QCOMPARE(customerCountTxt->value(), 5);
    QCOMPARE(customerCountTxt->minimum(), 1);
    QCOMPARE(customerCountTxt->maximum(), 5);
    QTimer* timer = Control<QTimer>(main, "_Timer");
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QTimer* timerPlay = Control<QTimer>(main, "_TimerPlay");
    QVERIFY(!timerPlay->isActive());
    QCOMPARE(timerPlay->interval(), 200);
    QVERIFY(Control<QComboBox>(main, "_Grouplist")->count() == 0 &&
            Control<QLineEdit>(main, "_Keyword")->text().isEmpty());
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    QCOMPARE(rzListView->count(), 0);

    // The passenger list's columns.
    QStringList captions;
    QList<int> widths;
    for (int i = 0; i < rzListView->model()->columnCount(); ++i) {
        captions << rzListView->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        widths << rzListView->columnWidth(i);
    }
    QCOMPARE(captions, (QStringList{"状态", "序号", "姓名", "身份证号", "录音", "订单号", "备注", "监控"}));
    // Eight column captions and eight widths, compared position by position; column 3, the ID-card
    // number, is 120 pixels wide.
    QCOMPARE(widths, (QList<int>{80, 40, 80, 120, 30, 90, 100, 40}));

    // The dial pad, row by row, with the tags that tell the keys apart.
    QStringList keyNames;
    QList<int> tags;
    // DialKeys is read in its own order, which is row by row on the pad.
    for (QToolButton* key : main->DialKeys) {
        keyNames << key->objectName();
        tags << Tag(key);
    }
    QCOMPARE(keyNames, (QStringList{"_Num1", "RzBmpButton1", "RzBmpButton2", "RzBmpButton3", "RzBmpButton4",
                                    "RzBmpButton5", "RzBmpButton6", "RzBmpButton7", "RzBmpButton8", "RzBmpButton9",
                                    "RzBmpButton10", "RzBmpButton11"}));
    // Tags are not positions: the eleventh key carries 0 and the twelfth 11.
    QCOMPARE(tags, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11}));
    QList<int> statusTags;
    // The status menu items' tags equal the digit in their names, 0 to 3.
    for (int i = 0; i < 4; ++i)
        statusTags << Tag(main->MenuItem(QStringLiteral("NSetStatus%1").arg(i)));
    QCOMPARE(statusTags, (QList<int>{0, 1, 2, 3}));

    // The main menu, in order.
    QStringList menus;
    for (QAction* a : Control<QMenuBar>(main, "MainMenu1")->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"文件(&F)", "操作", "工具(&T)", "帮助(&H)"}));
    QCOMPARE(Control<QToolButton>(main, "_Tool")->menu(), Control<QMenu>(main, "PopupMenuTool"));

    // Dialog settings.
    QCOMPARE(main->OpenDialog_.defaultExt, QStringLiteral("csv"));
    // Filters are written as description|pattern pairs.
    QCOMPARE(main->SaveDialog_.filter, QStringLiteral("csv 文件(*.csv)|*.csv"));
    QCOMPARE(main->SaveDialogVoice_.defaultExt, QStringLiteral("wav"));
    QCOMPARE(main->SaveDialogVoice_.filter, QStringLiteral("录音文件(*.wav)|*.wav"));

    // The right panel starts 418 pixels wide, right of a 4-pixel splitter.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QSplitter* splitter1 = Control<QSplitter>(main, "Splitter1");
    QCOMPARE(splitter1->handleWidth(), 4);
    QCOMPARE(splitter1->widget(1), Control<QWidget>(main, "_PanelRight"));
    QCOMPARE(splitter1->sizes().value(1), 418);
}

// Column 0 holds the status text beside a check box and an image, for the longest and another
// status; column 3 holds full 18-character ID numbers, one ending in X.
void TestMainWindow::listTextFitsItsColumn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("column");
    // clang-format off
    QTest::newRow("已订票 beside its check box and image") << 2 << "110" << 0;
    QTest::newRow("未处理 beside its check box and image") << 0 << "110" << 0;
    QTest::newRow("ID-card number of 18 digits") << 0 << "110105198001011234" << 3;
    QTest::newRow("ID-card number ending in X") << 0 << "11010519820202432X" << 3;
    // clang-format on
}

// Builds the view-item option from the list's own font, metrics and icon size, and asks that
// index's delegate for its size hint. The hint's width must not exceed the column width, for
// example at most 120 pixels for an ID number in column 3.
void TestMainWindow::listTextFitsItsColumn()
{
    // In the fonts the program really gets here, at the list's own widths: nothing is cut short.
    QFETCH(int, status);
    QFETCH(QString, card);
    QFETCH(int, column);
    TestFolder folder;
    // Starts with exactly one passenger, so row 0 is the one carrying the given card and status.
    TfrmMain* main = StartWith(folder, {{.name = "张伟", .card = card, .status = status}});
    QVERIFY(main);
    ListView* list = Control<ListView>(main, "_RzListView");
    QCOMPARE(list->count(), 1);
    const QModelIndex index = list->model()->index(0, column);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    option.font = list->font();
    option.fontMetrics = QFontMetrics(list->font());
    option.decorationSize = list->iconSize();
    const int needed = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
    QVERIFY2(needed <= list->columnWidth(column), qPrintable(QStringLiteral("%1 needs %2 pixels, the column has %3")
                                                                 .arg(index.data().toString())
                                                                 .arg(needed)
                                                                 .arg(list->columnWidth(column))));
}

void TestMainWindow::fitsALaptopScreen_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("room");  // room for the quick-dial window's and the dial pad's full heights
    // 700 minus 30 gives a 670-pixel window. The short case checks only containment, not the
    // panels' full heights.
    QTest::newRow("1366 x 768 less a task bar and a title bar") << 700 - 30 << false;
    QTest::newRow("a tall screen") << 900 << true;
}

void TestMainWindow::fitsALaptopScreen()
{
    QFETCH(int, height);
    QFETCH(bool, room);
    TestFolder folder;
    TfrmMain* main = startMainWindow(folder);
    QVERIFY(main);
    // The window's minimum height must fit first, or the resize below could not reach the asked
    // height.
    QVERIFY(main->minimumSizeHint().height() <= height);
    // The window starts maximized; showNormal comes first so the resize takes effect.
    main->showNormal();
    main->resize(1366, height);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QCOMPARE(main->height(), height);
    // Lets the layouts settle at the new size before their geometries are read.
    QApplication::processEvents();

    if (room) {
        // Only with room: the fixed 281-pixel quick-dial panel and a dial pad of at least 407
        // pixels.
        QCOMPARE(Control<QWidget>(main, "_PanelDiag")->height(), 281);
        QVERIFY(Control<QWidget>(main, "_PanleVDiag")->height() >= 407);
    }
    // Every control of the right panel lies inside its area, and the areas lie inside the window
    // above the status bar.
    const auto inside = [](QWidget* area, QWidget* within) {
        // Maps the area's origin into within's coordinates and requires the whole rectangle inside
        // within's own rect.
        const QRect r(area->mapTo(within, QPoint(0, 0)), area->size());
        return within->rect().contains(r);
    };
    QStatusBar* rzStatusBar1 = Control<QStatusBar>(main, "RzStatusBar1");
    const int statusTop = rzStatusBar1->geometry().top();
    QVERIFY(rzStatusBar1->isVisible());
    // The status bar ends on the last pixel row: for a 670-pixel window its bottom is 669.
    QCOMPARE(rzStatusBar1->geometry().bottom(), height - 1);
    for (QWidget* area : {Control<QWidget>(main, "_PanelDiag"), Control<QWidget>(main, "_PanleVDiag")}) {
        // The point one past each area's bottom row, mapped into the window, must be at or above
        // the status bar's top.
        QVERIFY(area->mapTo(main, QPoint(0, area->height())).y() <= statusTop);
        for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                QVERIFY2(inside(child, area), qPrintable(child->objectName()));
    }
    // mapTo works through any depth of parents, so keys below the pad's direct children are still
    // checked against the pad.
    for (QToolButton* key : main->DialKeys)
        QVERIFY2(inside(key, Control<QWidget>(main, "_PanleVDiag")), qPrintable(key->objectName()));
    // Neighbouring rows of the quick-dial window do not overlap.
    const QList<QWidget*> rows{
        Control<QLineEdit>(main, "_CodeID"),         Control<QLineEdit>(main, "_Title"),
        Control<QPlainTextEdit>(main, "_ShowDigit"), Control<QSpinBox>(main, "_CustomerCountTxt"),
        Control<QToolButton>(main, "RzToolButton4"), Control<QLineEdit>(main, "_InputOrderID")};
    // Strictly less: two rows sharing a pixel row count as overlapping.
    for (qsizetype i = 1; i < rows.size(); ++i)
        QVERIFY2(rows[i - 1]->geometry().bottom() < rows[i]->geometry().top(), qPrintable(rows[i]->objectName()));
    // The monitor keeps some height even when the window is short.
    QVERIFY(Control<QPlainTextEdit>(main, "_Monitor")->height() > 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
