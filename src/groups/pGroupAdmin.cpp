/*
 * The group management window on ListWindow: a toolbar, a popup menu, a five-column list and a
 * status pane with the row count. RefreshData reloads every group through MSQueryTmp and keeps
 * each group's Uniqid as a fifth subitem with no column of its own. Add and Modify fill the kept
 * group editor and reload only when it saved; Delete removes the selected groups with their
 * passengers and reloads.
 */
#include "groups/pGroupAdmin.h"

#include "data/pADOMain.h"
#include "groups/GroupStatements.h"
#include "groups/SpinEdit.h"
#include "groups/pGroupModi.h"
#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TfrmGroupAdmin* frmGroupAdmin = nullptr;

TfrmGroupAdmin* GroupAdminWindow(QWidget* mainWindow)
{
    return KeptWindow(frmGroupAdmin, mainWindow);
}

TfrmGroupAdmin::TfrmGroupAdmin(QWidget* parent)
    : ListWindow(parent, {}, QStringLiteral("frmGroupAdmin"), FormFont::Owner), MSQueryTmp(AppConnection())
{
    setWindowTitle(QStringLiteral("分组管理"));
    resize(560, 420);
    BuildLayout();
    BuildPopupMenu();
}

void TfrmGroupAdmin::BuildLayout()
{
    const auto tools = [this](QToolBar* toolbar) {
        Add_ = AddTool(toolbar, QStringLiteral("_Add"), QStringLiteral("添加新分组"), QStyle::SP_FileDialogNewFolder,
                       &TfrmGroupAdmin::AddClick_);
        Modi_ = AddTool(toolbar, QStringLiteral("_Modi"), QStringLiteral("修改分组"), QStyle::SP_FileDialogDetailedView,
                        &TfrmGroupAdmin::ModiClick_);
        Del_ = AddTool(toolbar, QStringLiteral("_Del"), QStringLiteral("删除分组"), QStyle::SP_TrashIcon,
                       &TfrmGroupAdmin::DelClick_);
        toolbar->addSeparator();
        Import_ = AddTool(toolbar, QStringLiteral("_Import"), QStringLiteral("导入分组"), QStyle::SP_DialogOpenButton,
                          &TfrmGroupAdmin::ImportClick_);
        toolbar->addSeparator();
        Close_ = AddTool(toolbar, QStringLiteral("_Close"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton,
                         &TfrmGroupAdmin::CloseClick_);
    };
    const auto statusBar = [this](QVBoxLayout* column) {
        StatusBar_ = new QStatusBar(this);
        StatusBar_->setObjectName(QStringLiteral("_StatusBar"));
        StatusBar_->setSizeGripEnabled(false);
        StatusPane = new QLabel(StatusBar_);
        StatusPane->setObjectName(QStringLiteral("StatusPane"));
        StatusPane->setMinimumWidth(50);
        StatusBar_->addWidget(StatusPane);
        column->addWidget(StatusBar_);
    };
    // Five headed columns: the caption and the first four subitems; the Uniqid added as the fifth
    // subitem in RefreshData has no header.
    BuildFrame(24,
               {{QStringLiteral("分组名称"), 150, {}},
                {QStringLiteral("车次"), 80, {}},
                {QStringLiteral("日期"), 80, {}},
                {QStringLiteral("乘车站编号"), 80, {}},
                {QStringLiteral("到达站编号"), 148, {}}},
               tools, statusBar);
    // A custom policy makes the list emit customContextMenuRequested, which BuildPopupMenu
    // connects to PopupMenu_.
    RzListView_->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TfrmGroupAdmin::BuildPopupMenu()
{
    PopupMenu_ = BuildMenu<TfrmGroupAdmin>(QStringLiteral("_PopupMenu"),
                                           {{QStringLiteral("N6"), QStringLiteral("全选"), &TfrmGroupAdmin::N6Click},
                                            {},
                                            {{}, QStringLiteral("添加新分组"), &TfrmGroupAdmin::AddClick_},
                                            {{}, QStringLiteral("修改分组"), &TfrmGroupAdmin::ModiClick_},
                                            {},
                                            {{}, QStringLiteral("删除分组"), &TfrmGroupAdmin::DelClick_}});
    connect(RzListView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_->popup(RzListView_->viewport()->mapToGlobal(pos)); });
}

void TfrmGroupAdmin::keyPressEvent(QKeyEvent* event)
{
    // Only "关闭" and the window's own close end it: closing reloads the main list, and a stray Esc
    // would drop its check marks.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ListWindow::keyPressEvent(event);
}

void TfrmGroupAdmin::FormShow()
{
    RefreshData();
}

void TfrmGroupAdmin::RefreshData()
{
    ReplaceRows([this](ListModel* model) {
        // The statement is set again on each reload, because add, modify and delete share this
        // query with the import command.
        MSQueryTmp.setLines(GroupListStatement());
        MSQueryTmp.open();
        for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
            ListItem item;
            // Names are trimmed for display, and ModiClick_ fills the editor with this trimmed
            // caption.
            item.caption = TrimText(MSQueryTmp.fieldByName(QStringLiteral("GroupName")).asString());
            item.subItems = {MSQueryTmp.fieldByName(QStringLiteral("TrainNumber")).asString(),
                             FourDigitDate(MSQueryTmp.fieldByName(QStringLiteral("nDate")).asString()),
                             MSQueryTmp.fieldByName(QStringLiteral("nFromStation")).asString(),
                             MSQueryTmp.fieldByName(QStringLiteral("nToStation")).asString(),
                             MSQueryTmp.fieldByName(QStringLiteral("Uniqid")).asString()};
            model->addItem(item);
        }
        // Releases the result so the next statement on this query starts clean.
        MSQueryTmp.close();
    });
    // Counts the rows after the replace, e.g. " 共 3 项" for three groups.
    StatusPane->setText(QStringLiteral(" 共 ") + QString::number(RzListView_->count()) + QStringLiteral(" 项"));
}

void TfrmGroupAdmin::AddClick_(QObject*)
{
    // The editor is kept between uses, so every field is reset; otherwise it would show the
    // previously edited group.
    TfrmGroupModi* editor = GroupEditor(EditorOwner());
    editor->GroupName_->clear();
    editor->TrainNumber_->clear();
    editor->nDate_->clear();
    editor->nFromStation_->setValue(editor->nFromStation_->minimum());
    editor->nToStation_->setValue(editor->nToStation_->minimum());
    // The key 0 is the new-group key of GroupNameCountStatement and SaveGroupStatement; the list
    // reloads only when the editor reports a save.
    if (EditorSaved(editor, QStringLiteral("添加新分组"), 0))
        RefreshData();
}

void TfrmGroupAdmin::ModiClick_(QObject*)
{
    const int row = SelectedRow(QStringLiteral("请选择要修改的分组."));
    // A negative row means no group is selected, and nothing is opened.
    if (row < 0)
        return;
    TfrmGroupModi* editor = GroupEditor(EditorOwner());
    const ListItem& item = RzListView_->item(row);
    editor->GroupName_->setText(item.caption);
    editor->TrainNumber_->setText(item.subItem(0));
    editor->nDate_->setText(item.subItem(1));
    // A stored station outside 1 to 50 is clamped by setValue, e.g. 60 shows as 50;
    // KeepUntouchedValues writes 60 back if the user leaves 50.
    editor->nFromStation_->setValue(item.subItem(2).toInt());
    editor->nToStation_->setValue(item.subItem(3).toInt());
    // Subitem 4 holds the Uniqid that the editor saves under.
    if (EditorSaved(editor, QStringLiteral("修改分组"), item.subItem(4).toInt()))
        RefreshData();
}

void TfrmGroupAdmin::DelClick_(QObject*)
{
    if (!ConfirmDelete(QStringLiteral("\r\n(提示:删除组时将会一并该分组下的所有数据)")))
        return;
    // The passengers go with their groups; their recordings stay on disk.
    DeleteGroups(MSQueryTmp.connection(), RzListView_->selectedKeys(4));
    RefreshData();
}

void TfrmGroupAdmin::N6Click(QObject*)
{
    // Selecting every row lets one deletion take all groups.
    RzListView_->selectAllRows();
}

void TfrmGroupAdmin::CloseClick_(QObject*)
{
    close();
}
