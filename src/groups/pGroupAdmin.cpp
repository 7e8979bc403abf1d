#include "groups/pGroupAdmin.h"

#include "data/pADOMain.h"
#include "groups/GroupStatements.h"
#include "groups/SpinEdit.h"
#include "groups/pGroupModi.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "widgets/ErrorGuard.h"
#include "widgets/MenuItem.h"
#include "widgets/ProgressPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmGroupAdmin* frmGroupAdmin = nullptr;

namespace {
using Handler = void (TfrmGroupAdmin::*)(QObject*);

const QString Caption = QStringLiteral("提示");
}

TfrmGroupAdmin* GroupAdminWindow(QWidget* mainWindow)
{
    if (!frmGroupAdmin)
        frmGroupAdmin = new TfrmGroupAdmin(mainWindow);
    return frmGroupAdmin;
}

TfrmGroupAdmin::TfrmGroupAdmin(QWidget* parent) : QDialog(parent), MSQueryTmp(AppConnection())
{
    setObjectName(QStringLiteral("frmGroupAdmin"));
    // The main window's font: a window does not inherit it by itself.
    if (parent)
        setFont(parent->font());
    setWindowTitle(QStringLiteral("分组管理"));
    resize(560, 420);
    BuildLayout();
    BuildPopupMenu();
    OpenDialog_.defaultExt = QStringLiteral("csv");
}

TfrmGroupAdmin::~TfrmGroupAdmin()
{
    if (frmGroupAdmin == this)
        frmGroupAdmin = nullptr;
}

void TfrmGroupAdmin::BuildLayout()
{
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    toolbar->setIconSize(QSize(24, 24));
    auto button = [this, toolbar](const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                                  Handler handler) {
        auto* b = new QToolButton(toolbar);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        toolbar->addWidget(b);
        connect(b, &QToolButton::clicked, this, GuardedSlot(this, [this, b, handler] { (this->*handler)(b); }));
        return b;
    };
    Add_ = button(QStringLiteral("_Add"), QStringLiteral("添加新分组"), QStyle::SP_FileDialogNewFolder,
                  &TfrmGroupAdmin::AddClick_);
    Modi_ = button(QStringLiteral("_Modi"), QStringLiteral("修改分组"), QStyle::SP_FileDialogDetailedView,
                   &TfrmGroupAdmin::ModiClick_);
    Del_ = button(QStringLiteral("_Del"), QStringLiteral("删除分组"), QStyle::SP_TrashIcon, &TfrmGroupAdmin::DelClick_);
    toolbar->addSeparator();
    Import_ = button(QStringLiteral("_Import"), QStringLiteral("导入分组"), QStyle::SP_DialogOpenButton,
                     &TfrmGroupAdmin::ImportClick_);
    toolbar->addSeparator();
    Close_ = button(QStringLiteral("_Close"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton,
                    &TfrmGroupAdmin::CloseClick_);

    RzListView_ = new ListView(this);
    RzListView_->setObjectName(QStringLiteral("_RzListView"));
    RzListView_->setColumns({{QStringLiteral("分组名称"), 150, {}},
                             {QStringLiteral("车次"), 80, {}},
                             {QStringLiteral("日期"), 80, {}},
                             {QStringLiteral("乘车站编号"), 80, {}},
                             {QStringLiteral("到达站编号"), 148, {}}});
    RzListView_->setContextMenuPolicy(Qt::CustomContextMenu);

    StatusBar_ = new QStatusBar(this);
    StatusBar_->setObjectName(QStringLiteral("_StatusBar"));
    StatusBar_->setSizeGripEnabled(false);
    StatusPane = new QLabel(StatusBar_);
    StatusPane->setObjectName(QStringLiteral("StatusPane"));
    StatusPane->setMinimumWidth(50);
    StatusBar_->addWidget(StatusPane);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(RzListView_, 1);
    column->addWidget(StatusBar_);

    auto* progress = new ProgressPanel(this);
    ProcessPanel_ = progress;
    lblCaption_ = progress->caption();
}

void TfrmGroupAdmin::BuildPopupMenu()
{
    PopupMenu_ = new QMenu(this);
    PopupMenu_->setObjectName(QStringLiteral("_PopupMenu"));
    auto item = [this](const QString& name, const QString& caption, Handler handler) {
        AddMenuItem(PopupMenu_, this, name, caption, handler);
    };
    item(QStringLiteral("N6"), QStringLiteral("全选"), &TfrmGroupAdmin::N6Click);
    PopupMenu_->addSeparator();
    item({}, QStringLiteral("添加新分组"), &TfrmGroupAdmin::AddClick_);
    item({}, QStringLiteral("修改分组"), &TfrmGroupAdmin::ModiClick_);
    PopupMenu_->addSeparator();
    item({}, QStringLiteral("删除分组"), &TfrmGroupAdmin::DelClick_);
    connect(RzListView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_->popup(RzListView_->viewport()->mapToGlobal(pos)); });
}

void TfrmGroupAdmin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded(this, [this] { FormShow(); });
}

void TfrmGroupAdmin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    static_cast<ProgressPanel*>(ProcessPanel_)->centreOver(rect());
}

void TfrmGroupAdmin::keyPressEvent(QKeyEvent* event)
{
    // Only "关闭" and the window's own close end it: closing reloads the main list, and a stray Esc
    // would drop its check marks.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmGroupAdmin::FormShow()
{
    RefreshData();
}

void TfrmGroupAdmin::RefreshData()
{
    ListModel* model = RzListView_->model();
    model->beginUpdate();
    {
        // Whatever happens, the list paints again.
        auto finish = qScopeGuard([model] { model->endUpdate(); });
        model->clear();
        MSQueryTmp.setLines(GroupListStatement());
        MSQueryTmp.open();
        for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
            ListItem item;
            item.caption = TrimText(MSQueryTmp.fieldByName(QStringLiteral("GroupName")).asString());
            item.subItems = {MSQueryTmp.fieldByName(QStringLiteral("TrainNumber")).asString(),
                             FourDigitDate(MSQueryTmp.fieldByName(QStringLiteral("nDate")).asString()),
                             MSQueryTmp.fieldByName(QStringLiteral("nFromStation")).asString(),
                             MSQueryTmp.fieldByName(QStringLiteral("nToStation")).asString(),
                             MSQueryTmp.fieldByName(QStringLiteral("Uniqid")).asString()};
            model->addItem(item);
        }
        MSQueryTmp.close();
    }
    StatusPane->setText(QStringLiteral(" 共 ") + QString::number(model->count()) + QStringLiteral(" 项"));
}

TfrmGroupModi* TfrmGroupAdmin::Editor()
{
    return GroupEditor(parentWidget() ? parentWidget() : this);
}

void TfrmGroupAdmin::EditGroup(TfrmGroupModi* editor)
{
    if (editor->exec() == QDialog::Accepted)
        RefreshData();
}

void TfrmGroupAdmin::AddClick_(QObject*)
{
    TfrmGroupModi* editor = Editor();
    editor->setWindowTitle(QStringLiteral("添加新分组"));
    editor->GroupName_->clear();
    editor->TrainNumber_->clear();
    editor->nDate_->clear();
    editor->nFromStation_->setValue(editor->nFromStation_->minimum());
    editor->nToStation_->setValue(editor->nToStation_->minimum());
    SetTag(editor, 0);
    EditGroup(editor);
}

void TfrmGroupAdmin::ModiClick_(QObject*)
{
    const int row = RzListView_->itemIndex();
    if (row < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择要修改的分组."), MsgIcon::Warning);
        return;
    }
    TfrmGroupModi* editor = Editor();
    editor->setWindowTitle(QStringLiteral("修改分组"));
    const ListItem& item = RzListView_->item(row);
    editor->GroupName_->setText(item.caption);
    editor->TrainNumber_->setText(item.subItem(0));
    editor->nDate_->setText(item.subItem(1));
    editor->nFromStation_->setValue(item.subItem(2).toInt());
    editor->nToStation_->setValue(item.subItem(3).toInt());
    SetTag(editor, item.subItem(4).toInt());
    EditGroup(editor);
}

void TfrmGroupAdmin::DelClick_(QObject*)
{
    const int index = RzListView_->itemIndex();
    if (index < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择要删除的项"), MsgIcon::Warning);
        RzListView_->setFocus();
        return;
    }
    const QString list = RzListView_->selectedKeys(4);
    const qsizetype count = RzListView_->selectedRows().size();

    QString question = count == 1
                           ? QStringLiteral("是否要删除: ") + RzListView_->item(index).caption
                           : QStringLiteral("是否要删除选中的 ") + QString::number(count) + QStringLiteral(" 个项?");
    question += QStringLiteral("\r\n(提示:删除组时将会一并该分组下的所有数据)");
    if (!AskYesNo(this, Caption, question))
        return;

    // The passengers go with their groups; their recordings stay on disk.
    DeleteGroups(MSQueryTmp.connection(), list);
    RefreshData();
}

void TfrmGroupAdmin::N6Click(QObject*)
{
    RzListView_->selectAllRows();
}

void TfrmGroupAdmin::CloseClick_(QObject*)
{
    close();
}
