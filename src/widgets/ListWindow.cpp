/*
 * Builds and runs the shared list-window frame. BuildFrame must run first: it creates the list,
 * the progress panel and its caption, which ReplaceRows, SelectedRow, ConfirmDelete, RunImport and
 * resizeEvent all use. Toolbar buttons and menu items are wired through the header templates.
 * Import goes through the shared import command, using this window's panel and open-dialog
 * settings.
 */
#include "widgets/ListWindow.h"

#include "platform/ControlTag.h"
#include "platform/ListView.h"
#include "widgets/ProgressPanel.h"

#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("提示");
}

ListWindow::ListWindow(QWidget* parent, Qt::WindowFlags flags, const QString& name, FormFont font)
    : FormDialog(parent, flags, name, font)
{
    // Files picked in the open dialog default to the csv extension.
    OpenDialog_.defaultExt = QStringLiteral("csv");
}

void ListWindow::BuildFrame(int iconSize, const QList<ListColumn>& columns, const std::function<void(QToolBar*)>& tools,
                            const std::function<void(QVBoxLayout*)>& below)
{
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    toolbar->setIconSize(QSize(iconSize, iconSize));
    // The window fills the toolbar with its own buttons before the list is made.
    tools(toolbar);

    RzListView_ = new ListView(this);
    RzListView_->setObjectName(QStringLiteral("_RzListView"));
    RzListView_->setColumns(columns);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(RzListView_, 1);
    below(column);

    // The panel is created last and is not put in the layout, so it stacks above the toolbar and
    // list. resizeEvent positions it.
    auto* progress = new ProgressPanel(this);
    ProcessPanel_ = progress;
    // The import command writes its progress text into the panel's own caption label.
    lblCaption_ = progress->caption();
}

QToolButton* ListWindow::AddTool(QToolBar* toolbar, const QString& name, const QString& caption,
                                 QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(toolbar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    toolbar->addWidget(button);
    return button;
}

QMenu* ListWindow::NewMenu(const QString& name)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
}

void ListWindow::ReplaceRows(const std::function<void(ListModel*)>& fill)
{
    ListModel* model = RzListView_->model();
    model->beginUpdate();
    // The scope guard ends the update even if clear or fill throws, so the list never stays
    // frozen.
    auto finish = qScopeGuard([model] { model->endUpdate(); });
    model->clear();
    fill(model);
}

QWidget* ListWindow::EditorOwner()
{
    // Editors are owned by the parent when there is one, otherwise by this window.
    return parentWidget() ? parentWidget() : this;
}

bool ListWindow::EditorSaved(QDialog* editor, const QString& caption, int key)
{
    editor->setWindowTitle(caption);
    SetTag(editor, key);
    return editor->exec() == QDialog::Accepted;
}

int ListWindow::SelectedRow(const QString& warning)
{
    const int row = RzListView_->itemIndex();
    if (row < 0)
        ShowMessage(this, Caption, warning, MsgIcon::Warning);
    return row;
}

bool ListWindow::ConfirmDelete(const QString& note)
{
    const int index = SelectedRow(QStringLiteral("请选择要删除的项"));
    if (index < 0) {
        RzListView_->setFocus();
        return false;
    }
    // The question names the single row by its caption, or gives the count, for example "3", when
    // more than one row is selected.
    const qsizetype count = RzListView_->selectedRows().size();
    const QString question =
        count == 1 ? QString(QStringLiteral("是否要删除: ") + RzListView_->item(index).caption)
                   : QString(QStringLiteral("是否要删除选中的 ") + QString::number(count) + QStringLiteral(" 个项?"));
    return AskYesNo(this, Caption, question + note);
}

bool ListWindow::RunImport(SqlQuery& query, const QString& title, const QString& question, ImportStatement statement)
{
    // The filter and title are set again on every call, because the shared options are copied into
    // the command.
    OpenDialog_.filter = ImportFileFilter();
    OpenDialog_.title = title;
    const ImportCommand command{this, ProcessPanel_, lblCaption_, OpenDialog_, question, std::move(statement)};
    return RunImportCommand(query, command);
}

void ListWindow::resizeEvent(QResizeEvent* event)
{
    FormDialog::resizeEvent(event);
    // Keeps the panel centred. In a 600×400 window the rect's centre is (299,199) and the panel's
    // is (160,38), so the panel moves to (139,161).
    static_cast<ProgressPanel*>(ProcessPanel_)->centreOver(rect());
}
