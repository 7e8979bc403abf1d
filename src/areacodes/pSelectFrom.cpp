/*
 * The area-code directory: a kept list window that shows the rows of its current listing statement
 * and writes the user's pick back to the AreaCodeRow given to Choose. Choose holds that row only
 * while its modal exec runs, so the 确定, 不选 and 取消 buttons write back only while a caller waits and
 * otherwise just close. FormShow places the window near the cursor and reloads the list. The popup
 * menu adds, edits, deletes and imports rows through the shared editor and MSQueryTmp, then goes
 * back to the full listing. Each list item keeps the code as caption, the city and uniqid as
 * subitems.
 */
#include "areacodes/pSelectFrom.h"

#include "areacodes/AreaCodes.h"
#include "areacodes/pEditFrom.h"
#include "data/pADOMain.h"
#include "platform/ControlTag.h"
#include "platform/Keyboard.h"
#include "platform/ListView.h"
#include "widgets/ErrorGuard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSelectFrom* frmSelectFrom = nullptr;

namespace {
using Handler = void (TfrmSelectFrom::*)(QObject*);

namespace DirectoryRow {
// Indexes into each item's subItems, in the order RefreshData fills them: city first, uniqid
// second.
enum SubItem : int { City = 0, Key = 1 };
}
}

TfrmSelectFrom* SelectFromWindow(QWidget* mainWindow)
{
    return KeptWindow(frmSelectFrom, mainWindow);
}

TfrmSelectFrom::TfrmSelectFrom(QWidget* parent)
    : ListWindow(parent, TitleOnlyFrame, QStringLiteral("frmSelectFrom"), FormFont::Song), MSQueryTmp(AppConnection())
{
    setWindowTitle(QStringLiteral("选择区号"));
    resize(260, 360);
    BuildLayout();
    BuildPopupMenu();
    // The default listing, so a directory shown without Choose lists every code.
    Listing = AllAreaCodesStatement();
}

void TfrmSelectFrom::BuildLayout()
{
    const auto tools = [this](QToolBar* toolbar) {
        OP_ = AddTool(toolbar, QStringLiteral("_OP"), QStringLiteral("操作"), QStyle::SP_FileDialogDetailedView);
        OP_->setPopupMode(QToolButton::InstantPopup);
        RzToolButton1 = AddTool(toolbar, QStringLiteral("RzToolButton1"), QStringLiteral("刷新"),
                                QStyle::SP_BrowserReload, &TfrmSelectFrom::RzToolButton1Click);
    };
    const auto buttonRow = [this](QVBoxLayout* column) {
        auto button = [this](const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                             Handler handler) {
            auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
            b->setObjectName(name);
            b->setAutoDefault(false);
            // The handler is called through its member pointer with the button as sender.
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
        column->addLayout(buttons);
    };
    BuildFrame(16, {{QStringLiteral("区号"), 80, {}}, {QStringLiteral("城市"), 146, {}}}, tools, buttonRow);
    // Esc presses "取消", which gives the confirmed code back before the directory closes.
    setEscapeButton(Cancel_);

    RzListView_->model()->setImages({style()->standardIcon(QStyle::SP_FileIcon)});
    connect(RzListView_, &ListView::itemDoubleClicked, this,
            GuardedSlot(this, [this](int) { RzListViewDblClick_(RzListView_); }));
    OnKeyPress(RzListView_, [this](QChar& key) { Guarded(this, [&] { RzListViewKeyPress_(RzListView_, key); }); });
}

void TfrmSelectFrom::BuildPopupMenu()
{
    PopupMenu = BuildMenu<TfrmSelectFrom>(QStringLiteral("PopupMenu"),
                                          {{QStringLiteral("N1"), QStringLiteral("新增(&A)"), &TfrmSelectFrom::N1Click},
                                           {QStringLiteral("N2"), QStringLiteral("修改(&E)"), &TfrmSelectFrom::N2Click},
                                           {QStringLiteral("N3"), QStringLiteral("删除(&D)"), &TfrmSelectFrom::N3Click},
                                           {},
                                           {QStringLiteral("N5"), QStringLiteral("导入(&I)"), &TfrmSelectFrom::N5Click},
                                           {},
                                           {{}, QStringLiteral("退出(&X)"), &TfrmSelectFrom::CancelClick_}});
    OP_->setMenu(PopupMenu);
}

int TfrmSelectFrom::Choose(AreaCodeRow& row, const QStringList& listing)
{
    // The listing outlives the call, so the refresh button reruns the same search until an edit
    // switches back to all codes.
    Listing = listing;
    m_row = &row;
    // m_row is cleared whichever way exec returns, so clicks after the dialog closes never write
    // to a row that may be gone.
    auto forget = qScopeGuard([this] { m_row = nullptr; });
    return exec();
}

void TfrmSelectFrom::FormShow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The whole frame, title bar included, is kept inside the primary screen's size.
    move(DirectoryPosition(QCursor::pos(), frameGeometry().size(), screen->geometry().size()));
    RefreshData();
    RzListView_->setFocus();
}

void TfrmSelectFrom::RefreshData()
{
    // Reruns whatever Listing holds, all codes or the caller's search.
    MSQueryTmp.setLines(Listing);
    MSQueryTmp.open();
    ReplaceRows([this](ListModel* model) {
        const int code = MSQueryTmp.fieldIndex(QStringLiteral("codeid"));
        const int city = MSQueryTmp.fieldIndex(QStringLiteral("tagname"));
        const int key = MSQueryTmp.fieldIndex(QStringLiteral("uniqid"));
        for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
            ListItem item;
            item.caption = MSQueryTmp.field(code).asString();
            item.subItems = {MSQueryTmp.field(city).asString(), MSQueryTmp.field(key).asString()};
            model->addItem(item);
        }
    });
    MSQueryTmp.close();
}

void TfrmSelectFrom::ListAll()
{
    Listing = AllAreaCodesStatement();
    RefreshData();
}

void TfrmSelectFrom::SelectedClick_(QObject*)
{
    const int row = SelectedRow(QStringLiteral("请选择项"));
    // A negative row means nothing is selected; the directory stays open with focus back on the
    // list.
    if (row < 0) {
        RzListView_->setFocus();
        return;
    }
    const ListItem& item = RzListView_->item(row);
    // With no row from Choose the choice only closes the directory.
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

void TfrmSelectFrom::N1Click(QObject*)
{
    TfrmEditFrom* editor = AreaCodeEditor(EditorOwner());
    // The editor is kept between uses, so its fields are cleared of the last text; the id 0 makes
    // the save an insert.
    editor->CodeID_->clear();
    editor->Tagname_->clear();
    if (EditorSaved(editor, QStringLiteral("添加"), 0))
        ListAll();
}

void TfrmSelectFrom::N2Click(QObject*)
{
    const int row = SelectedRow(QStringLiteral("请选择要修改的项."));
    if (row < 0)
        return;
    const ListItem& item = RzListView_->item(row);
    TfrmEditFrom* editor = AreaCodeEditor(EditorOwner());
    editor->CodeID_->setText(item.caption);
    editor->Tagname_->setText(item.subItem(DirectoryRow::City));
    // The uniqid from the Key subitem becomes the editor's id, so the duplicate check skips this
    // row and the save updates it.
    if (EditorSaved(editor, QStringLiteral("修改"), item.subItem(DirectoryRow::Key).toInt()))
        ListAll();
}

void TfrmSelectFrom::N3Click(QObject*)
{
    if (!ConfirmDelete())
        return;
    // Every selected row is deleted in one statement by its uniqid.
    MSQueryTmp.setLines(DeleteAreaCodesStatement(RzListView_->selectedKeys(DirectoryRow::Key)));
    MSQueryTmp.execute();
    // After any change the list goes back to every code, dropping a search that may no longer
    // match.
    ListAll();
}

void TfrmSelectFrom::N5Click(QObject*)
{
    // The import turns each data line of the chosen file into an insert through
    // AreaCodeImportStatement.
    if (RunImport(MSQueryTmp, QStringLiteral("导入格式(带标题):区号,名称"),
                  QStringLiteral("请确认是否要从文件导入区号数据?"), AreaCodeImportStatement))
        ListAll();
}

void TfrmSelectFrom::RzListViewDblClick_(QObject*)
{
    // A double-click picks the selected row as 确定 does.
    SelectedClick_(RzListView_);
}

void TfrmSelectFrom::RzListViewKeyPress_(QObject*, QChar& Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    // Taken here: the dialog's default button must not answer it as well.
    Key = QChar();
    // Enter picks the selected row as 确定 does.
    SelectedClick_(RzListView_);
}

void TfrmSelectFrom::RzToolButton1Click(QObject*)
{
    // Unlike the menu actions, the refresh button keeps the current listing instead of going back
    // to all codes.
    RefreshData();
}
