#include "areacodes/pSelectFrom.h"

#include "areacodes/AreaCodes.h"
#include "areacodes/pEditFrom.h"
#include "data/pADOMain.h"
#include "platform/ControlTag.h"
#include "platform/Keyboard.h"
#include "platform/ListView.h"
#include "widgets/CsvImportCommand.h"
#include "widgets/ErrorGuard.h"
#include "widgets/MenuItem.h"
#include "widgets/ProgressPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSelectFrom* frmSelectFrom = nullptr;

namespace {
using Handler = void (TfrmSelectFrom::*)(QObject*);

const QString Caption = QStringLiteral("提示");

namespace DirectoryRow {
enum SubItem : int { City = 0, Key = 1 };
}
}

TfrmSelectFrom* SelectFromWindow(QWidget* mainWindow)
{
    if (!frmSelectFrom)
        frmSelectFrom = new TfrmSelectFrom(mainWindow);
    return frmSelectFrom;
}

TfrmSelectFrom::TfrmSelectFrom(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), MSQueryTmp(AppConnection())
{
    setObjectName(QStringLiteral("frmSelectFrom"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setWindowTitle(QStringLiteral("选择区号"));
    resize(260, 360);
    BuildLayout();
    BuildPopupMenu();
    Listing = AllAreaCodesStatement();
    OpenDialog_.defaultExt = QStringLiteral("csv");
}

TfrmSelectFrom::~TfrmSelectFrom()
{
    if (frmSelectFrom == this)
        frmSelectFrom = nullptr;
}

void TfrmSelectFrom::BuildLayout()
{
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    toolbar->setIconSize(QSize(16, 16));
    auto tool = [this, toolbar](const QString& name, const QString& caption, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(toolbar);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        toolbar->addWidget(b);
        return b;
    };
    OP_ = tool(QStringLiteral("_OP"), QStringLiteral("操作"), QStyle::SP_FileDialogDetailedView);
    OP_->setPopupMode(QToolButton::InstantPopup);
    RzToolButton1 = tool(QStringLiteral("RzToolButton1"), QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    connect(RzToolButton1, &QToolButton::clicked, this,
            GuardedSlot(this, [this] { RzToolButton1Click(RzToolButton1); }));

    RzListView_ = new ListView(this);
    RzListView_->setObjectName(QStringLiteral("_RzListView"));
    RzListView_->setColumns({{QStringLiteral("区号"), 80, {}}, {QStringLiteral("城市"), 146, {}}});
    RzListView_->model()->setImages({style()->standardIcon(QStyle::SP_FileIcon)});
    connect(RzListView_, &ListView::itemDoubleClicked, this,
            GuardedSlot(this, [this](int) { RzListViewDblClick_(RzListView_); }));
    OnKeyPress(RzListView_, [this](QChar& key) { Guarded(this, [&] { RzListViewKeyPress_(RzListView_, key); }); });

    auto button = [this](const QString& name, const QString& caption, QStyle::StandardPixmap icon, Handler handler) {
        auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, GuardedSlot(this, [this, b, handler] { (this->*handler)(b); }));
        return b;
    };
    NULL_ = button(QStringLiteral("_NULL"), QStringLiteral("不选"), QStyle::SP_DialogResetButton,
                   &TfrmSelectFrom::NULLClick_);
    Selected_ = button(QStringLiteral("_Selected"), QStringLiteral("确定"), QStyle::SP_DialogOkButton,
                       &TfrmSelectFrom::SelectedClick_);
    Cancel_ = button(QStringLiteral("_Cancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton,
                     &TfrmSelectFrom::CancelClick_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->addWidget(NULL_);
    buttons->addStretch(1);
    buttons->addWidget(Selected_);
    buttons->addWidget(Cancel_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(RzListView_, 1);
    column->addLayout(buttons);

    auto* progress = new ProgressPanel(this);
    ProcessPanel_ = progress;
    lblCaption_ = progress->caption();
}

void TfrmSelectFrom::BuildPopupMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto item = [this](const QString& name, const QString& caption, Handler handler) {
        AddMenuItem(PopupMenu, this, name, caption, handler);
    };
    item(QStringLiteral("N1"), QStringLiteral("新增(&A)"), &TfrmSelectFrom::N1Click);
    item(QStringLiteral("N2"), QStringLiteral("修改(&E)"), &TfrmSelectFrom::N2Click);
    item(QStringLiteral("N3"), QStringLiteral("删除(&D)"), &TfrmSelectFrom::N3Click);
    PopupMenu->addSeparator();
    item(QStringLiteral("N5"), QStringLiteral("导入(&I)"), &TfrmSelectFrom::N5Click);
    PopupMenu->addSeparator();
    item({}, QStringLiteral("退出(&X)"), &TfrmSelectFrom::CancelClick_);
    OP_->setMenu(PopupMenu);
}

int TfrmSelectFrom::Choose(AreaCodeRow& row, const QStringList& listing)
{
    Listing = listing;
    m_row = &row;
    auto forget = qScopeGuard([this] { m_row = nullptr; });
    return exec();
}

void TfrmSelectFrom::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded(this, [this] { FormShow(); });
}

void TfrmSelectFrom::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    static_cast<ProgressPanel*>(ProcessPanel_)->centreOver(rect());
}

void TfrmSelectFrom::keyPressEvent(QKeyEvent* event)
{
    // Esc presses "取消", which gives the confirmed code back before the directory closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Cancel_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSelectFrom::FormShow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(DirectoryPosition(QCursor::pos(), frameGeometry().size(), screen->geometry().size()));
    RefreshData();
    RzListView_->setFocus();
}

void TfrmSelectFrom::RefreshData()
{
    ListModel* model = RzListView_->model();
    MSQueryTmp.setLines(Listing);
    MSQueryTmp.open();
    model->beginUpdate();
    {
        // Whatever happens, the list paints again.
        auto finish = qScopeGuard([model] { model->endUpdate(); });
        model->clear();
        const int code = MSQueryTmp.fieldIndex(QStringLiteral("codeid"));
        const int city = MSQueryTmp.fieldIndex(QStringLiteral("tagname"));
        const int key = MSQueryTmp.fieldIndex(QStringLiteral("uniqid"));
        for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
            ListItem item;
            item.caption = MSQueryTmp.field(code).asString();
            item.subItems = {MSQueryTmp.field(city).asString(), MSQueryTmp.field(key).asString()};
            model->addItem(item);
        }
    }
    MSQueryTmp.close();
}

void TfrmSelectFrom::ListAll()
{
    Listing = AllAreaCodesStatement();
    RefreshData();
}

void TfrmSelectFrom::SelectedClick_(QObject*)
{
    const int row = RzListView_->itemIndex();
    if (row < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择项"), MsgIcon::Warning);
        RzListView_->setFocus();
        return;
    }
    const ListItem& item = RzListView_->item(row);
    if (m_row)
        GiveBackChoice(*m_row, item.caption, item.subItem(DirectoryRow::City));
    accept();
}

void TfrmSelectFrom::NULLClick_(QObject*)
{
    if (m_row)
        GiveBackNone(*m_row);
    accept();
}

void TfrmSelectFrom::CancelClick_(QObject*)
{
    if (m_row)
        GiveBackCancel(*m_row);
    reject();
}

TfrmEditFrom* TfrmSelectFrom::Editor()
{
    return AreaCodeEditor(parentWidget() ? parentWidget() : this);
}

void TfrmSelectFrom::EditAreaCode(TfrmEditFrom* editor)
{
    if (editor->exec() == QDialog::Accepted)
        ListAll();
}

void TfrmSelectFrom::N1Click(QObject*)
{
    TfrmEditFrom* editor = Editor();
    editor->setWindowTitle(QStringLiteral("添加"));
    editor->CodeID_->clear();
    editor->Tagname_->clear();
    SetTag(editor, 0);
    EditAreaCode(editor);
}

void TfrmSelectFrom::N2Click(QObject*)
{
    const int row = RzListView_->itemIndex();
    if (row < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择要修改的项."), MsgIcon::Warning);
        return;
    }
    const ListItem& item = RzListView_->item(row);
    TfrmEditFrom* editor = Editor();
    editor->setWindowTitle(QStringLiteral("修改"));
    editor->CodeID_->setText(item.caption);
    editor->Tagname_->setText(item.subItem(DirectoryRow::City));
    SetTag(editor, item.subItem(DirectoryRow::Key).toInt());
    EditAreaCode(editor);
}

void TfrmSelectFrom::N3Click(QObject*)
{
    const int index = RzListView_->itemIndex();
    if (index < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择要删除的项"), MsgIcon::Warning);
        RzListView_->setFocus();
        return;
    }
    const QString ids = RzListView_->selectedKeys(DirectoryRow::Key);
    const qsizetype count = RzListView_->selectedRows().size();
    const QString question =
        count == 1 ? QStringLiteral("是否要删除: ") + RzListView_->item(index).caption
                   : QStringLiteral("是否要删除选中的 ") + QString::number(count) + QStringLiteral(" 个项?");
    if (!AskYesNo(this, Caption, question))
        return;
    MSQueryTmp.setLines(DeleteAreaCodesStatement(ids));
    MSQueryTmp.execute();
    ListAll();
}

void TfrmSelectFrom::N5Click(QObject*)
{
    OpenDialog_.filter = ImportFileFilter();
    OpenDialog_.title = QStringLiteral("导入格式(带标题):区号,名称");
    const ImportCommand command{this,
                                ProcessPanel_,
                                lblCaption_,
                                OpenDialog_,
                                QStringLiteral("请确认是否要从文件导入区号数据?"),
                                AreaCodeImportStatement};
    if (RunImportCommand(MSQueryTmp, command))
        ListAll();
}

void TfrmSelectFrom::RzListViewDblClick_(QObject*)
{
    SelectedClick_(RzListView_);
}

void TfrmSelectFrom::RzListViewKeyPress_(QObject*, QChar& Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    // Taken here: the dialog's default button must not answer it as well.
    Key = QChar();
    SelectedClick_(RzListView_);
}

void TfrmSelectFrom::RzToolButton1Click(QObject*)
{
    RefreshData();
}
