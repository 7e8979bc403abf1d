// The main window's menus, and which handler serves each control and menu item.
#include "app/pMain.h"
#include "platform/ControlTag.h"
#include "platform/Keyboard.h"
#include "platform/pPublic.h"
#include "telephony/BatchDialing.h"
#include "widgets/ErrorGuard.h"
#include "widgets/MenuItem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace {
using Handler = void (TfrmMain::*)(QObject*);
}

void TfrmMain::BuildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    // Binds the window as the receiver of every item. Each call names the menu, the item's object
    // name, its caption and its handler, and returns the new QAction so the status loop below can
    // tag it.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, Handler handler) {
        return AddMenuItem(menu, this, name, caption, handler);
    };

    QMenu* file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    item(file, QStringLiteral("X1"), QStringLiteral("退出(&X)        "), &TfrmMain::X1Click);

    QMenu* operate = MainMenu1->addMenu(QStringLiteral("操作"));
    // The same handlers serve the AccountAdmin_ and ImportDetail_ buttons in ConnectHandlers, so
    // the menu item and the button do the same thing.
    item(operate, QStringLiteral("N11"), QStringLiteral("分组管理"), &TfrmMain::AccountAdminClick_);
    operate->addSeparator();
    item(operate, QStringLiteral("N12"), QStringLiteral("导入乘客资料"), &TfrmMain::ImportDetailClick_);

    QMenu* tools = MainMenu1->addMenu(QStringLiteral("工具(&T)"));
    item(tools, QStringLiteral("C1"), QStringLiteral("计算器(&C)"), &TfrmMain::C1Click);
    tools->addSeparator();
    item(tools, QStringLiteral("SQLCE1"), QStringLiteral("安装SQL CE动态库(dll)..."), &TfrmMain::SQLCE1Click);
    item(tools, QStringLiteral("N8"), QStringLiteral("安装语音盒动态库(dll)..."), &TfrmMain::N8Click);

    QMenu* help = MainMenu1->addMenu(QStringLiteral("帮助(&H)"));
    item(help, QStringLiteral("N4"), QStringLiteral("联机帮助(&H)           "), &TfrmMain::N4Click);
    item(help, QStringLiteral("K1"), QStringLiteral("官方网站(&K)"), &TfrmMain::K1Click);
    item(help, QStringLiteral("N5"), QStringLiteral("意见反馈(&F)"), &TfrmMain::N5Click);
    help->addSeparator();
    item(help, QStringLiteral("U1"), QStringLiteral("在线升级(&U)"), &TfrmMain::U1Click);
    item(help, QStringLiteral("A1"), QStringLiteral("关于(&A)..."), &TfrmMain::A1Click);

    // The list's context menu. It must exist before ConnectHandlers' context-menu lambda first
    // runs, because that lambda pops up PopupMenu_ without checking it.
    PopupMenu_ = new QMenu(this);
    PopupMenu_->setObjectName(QStringLiteral("_PopupMenu"));
    item(PopupMenu_, QStringLiteral("N13"), QStringLiteral("全选(&A)"), &TfrmMain::N13Click);
    PopupMenu_->addSeparator();
    item(PopupMenu_, QStringLiteral("N14"), QStringLiteral("勾选所有(&Q)"), &TfrmMain::N14Click);
    item(PopupMenu_, QStringLiteral("N15"), QStringLiteral("取消所有勾选"), &TfrmMain::N15Click);
    PopupMenu_->addSeparator();
    item(PopupMenu_, QStringLiteral("N17"), QStringLiteral("选中勾选"), &TfrmMain::N17Click);
    item(PopupMenu_, QStringLiteral("N18"), QStringLiteral("选中取消勾选"), &TfrmMain::N18Click);
    PopupMenu_->addSeparator();
    // A submenu is made by addMenu rather than by AddMenuItem, so it gets its object name here.
    QMenu* edit = PopupMenu_->addMenu(QStringLiteral("修改乘客信息"));
    edit->setObjectName(QStringLiteral("N22"));
    item(edit, QStringLiteral("N23"), QStringLiteral("修改 姓名"), &TfrmMain::N23Click);
    item(edit, QStringLiteral("N24"), QStringLiteral("修改 身份证号"), &TfrmMain::N24Click);
    item(edit, QStringLiteral("N25"), QStringLiteral("修改 订单号"), &TfrmMain::N25Click);
    item(edit, QStringLiteral("N26"), QStringLiteral("修改 备注"), &TfrmMain::N26Click);
    PopupMenu_->addSeparator();
    // The order of these captions is the status number: an item's index becomes its tag, and the
    // tag is what SetStatus receives.
    const QStringList statusCaptions{QStringLiteral("选中设为未处理(&U)"), QStringLiteral("选中设为挂起(&S)"),
                                     QStringLiteral("选中设为已订票(&O)           "),
                                     QStringLiteral("选中设为未处理并清空订单号(&W)")};
    // All four items share NSetStatus0Click, which calls SetStatus(Tag(Sender)). For example,
    // NSetStatus2 carries tag 2 and so sets status command 2.
    for (int tag = 0; tag < statusCaptions.size(); ++tag) {
        QAction* action =
            item(PopupMenu_, QStringLiteral("NSetStatus%1").arg(tag), statusCaptions[tag], &TfrmMain::NSetStatus0Click);
        SetTag(action, tag);
    }
    PopupMenu_->addSeparator();
    item(PopupMenu_, QStringLiteral("N20"), QStringLiteral("选中项另存为..."), &TfrmMain::N20Click);
    PopupMenu_->addSeparator();
    item(PopupMenu_, QStringLiteral("N2"), QStringLiteral("删除选中项(&D)"), &TfrmMain::N2Click);
    PopupMenu_->addSeparator();
    item(PopupMenu_, QStringLiteral("R2"), QStringLiteral("刷新(&R)"), &TfrmMain::R2Click);

    PopupMenuTool = new QMenu(this);
    PopupMenuTool->setObjectName(QStringLiteral("PopupMenuTool"));
    item(PopupMenuTool, QStringLiteral("N30"), QStringLiteral("显示语音盒当前工作模式"), &TfrmMain::N30Click);
    item(PopupMenuTool, QStringLiteral("N31"), QStringLiteral("显示语音盒当前线路状态"), &TfrmMain::N31Click);
    // Tool_ must already exist here; it gets PopupMenuTool as its drop-down menu.
    Tool_->setMenu(PopupMenuTool);
}

void TfrmMain::ConnectHandlers()
{
    // Each button's click runs its handler inside GuardedSlot. The button itself is passed as the
    // sender, in the same way menu items pass theirs. The button pointer is captured by value, so
    // one lambda serves each button.
    auto click = [this](QAbstractButton* button, Handler handler) {
        connect(button, &QAbstractButton::clicked, this,
                GuardedSlot(this, [this, handler, button] { (this->*handler)(button); }));
    };
    click(AccountAdmin_, &TfrmMain::AccountAdminClick_);
    click(ImportDetail_, &TfrmMain::ImportDetailClick_);
    click(chkSelect, &TfrmMain::chkSelectClick);
    click(PlaySound_, &TfrmMain::PlaySoundClick_);
    click(SourceSearch_, &TfrmMain::SourceSearchClick_);
    click(Connect_, &TfrmMain::ConnectClick_);
    click(RecordVoice_, &TfrmMain::RecordVoiceClick_);
    click(CALLNUMBER_, &TfrmMain::CALLNUMBERClick_);
    click(RzToolButton1, &TfrmMain::RzToolButton1Click);
    click(RzToolButton3, &TfrmMain::RzToolButton3Click);
    click(Playing_, &TfrmMain::PlayingClick_);
    click(TB0_, &TfrmMain::TB0Click_);
    click(TB1_, &TfrmMain::TB1Click_);
    click(TB2_, &TfrmMain::TB2Click_);
    click(RzToolButton29, &TfrmMain::RzToolButton29Click);
    click(RzToolButton30, &TfrmMain::RzToolButton30Click);
    click(RzToolButton4, &TfrmMain::RzToolButton4Click);
    click(ComfirmOrderID_, &TfrmMain::ComfirmOrderIDClick_);
    click(RzToolButton5, &TfrmMain::RzToolButton5Click);
    click(RzToolButton2, &TfrmMain::RzToolButton2Click);
    // Every dial key shares Num1Click_, which can tell the keys apart only by the sender it
    // receives.
    for (QToolButton* key : DialKeys)
        click(key, &TfrmMain::Num1Click_);

    // A user's choice only: selecting in code raises no change handler.
    connect(Grouplist_, &QComboBox::activated, this, GuardedSlot(this, [this](int) { GrouplistChange_(Grouplist_); }));
    connect(Status_, &QComboBox::activated, this, GuardedSlot(this, [this](int) { StatusChange_(Status_); }));

    // The key is passed by reference into the handler. KeywordKeyPress_ only reads it and
    // refreshes on Enter.
    OnKeyPress(Keyword_, [this](QChar& key) { Guarded(this, [&] { KeywordKeyPress_(Keyword_, key); }); });
    OnKeyPress(InputOrderID_,
               [this](QChar& key) { Guarded(this, [&] { InputOrderIDKeyPress_(InputOrderID_, key); }); });
    // CodeID_ has no handler of its own. Its keys only pass through EnterToTab, outside any guard.
    OnKeyPress(CodeID_, [](QChar& key) { EnterToTab(key); });

    // CodeIDButton_ is an action, so it fires on triggered rather than clicked. Its handler
    // receives CodeID_, not the action, as the sender.
    connect(CodeIDButton_, &QAction::triggered, this, GuardedSlot(this, [this] { CodeIDButtonClick_(CodeID_); }));

    // The row argument is ignored; the handler works from the list's own current row.
    connect(RzListView_, &ListView::itemDoubleClicked, this,
            GuardedSlot(this, [this](int) { RzListViewDblClick_(RzListView_); }));
    // pos arrives in viewport coordinates and is mapped to screen coordinates for popup. This
    // lambda is not wrapped in GuardedSlot.
    connect(RzListView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_->popup(RzListView_->viewport()->mapToGlobal(pos)); });

    // The interval is set here but the timer is not started; that is left to other code.
    Timer_ = new QTimer(this);
    Timer_->setObjectName(QStringLiteral("_Timer"));
    Timer_->setInterval(1000);
    // Batch ticks keep time: a coarse timer may drift by 5 % of its interval.
    Timer_->setTimerType(Qt::PreciseTimer);
    connect(Timer_, &QTimer::timeout, this, GuardedSlot(this, [this] { TimerTimer_(Timer_); }));
    // Keys of the batch that never sound (the line went away) stop it rather than leave it waiting.
    m_keysDeadline = new QTimer(this);
    m_keysDeadline->setObjectName(QStringLiteral("keysDeadline"));
    m_keysDeadline->setSingleShot(true);
    connect(m_keysDeadline, &QTimer::timeout, this, GuardedSlot(this, [this] { StopBatch(KeysNeverSoundedText()); }));
    // Although this timer repeats, TimerPlayTimer_ stops it at once. MediaPlayerNotify_ starting
    // it therefore gives a single 200 ms delay before the next recording plays.
    TimerPlay_ = new QTimer(this);
    TimerPlay_->setObjectName(QStringLiteral("_TimerPlay"));
    TimerPlay_->setInterval(200);
    connect(TimerPlay_, &QTimer::timeout, this, GuardedSlot(this, [this] { TimerPlayTimer_(TimerPlay_); }));

    // OpenDialog_ receives its filter and title for each import in ImportDetailClick_. SaveDialog_
    // gets its file name for each export in N20Click.
    OpenDialog_.defaultExt = QStringLiteral("csv");
    SaveDialog_.defaultExt = QStringLiteral("csv");
    SaveDialog_.filter = QStringLiteral("csv 文件(*.csv)|*.csv");
    SaveDialogVoice_.defaultExt = QStringLiteral("wav");
    SaveDialogVoice_.filter = QStringLiteral("录音文件(*.wav)|*.wav");
}
