// The group selector and the passenger list of the main window.
#include "app/pMain.h"
#include "groups/GroupStatements.h"
#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
#include "platform/pPublic.h"
#include "recordings/RecordingPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

// Fills the group combo and the four detail combos from one query, row for row. Index i therefore
// describes the same group in all five, which is what GrouplistChange_ relies on when it copies
// the group index to the others.
void TfrmMain::GetGroupList()
{
    for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
        field->clear();
    Grouplist_->clear();

    MSQueryTmp.setLines(GroupListStatement());
    MSQueryTmp.open();
    for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
        // The trimmed name is shown and the trimmed Uniqid is stored as item data; RefreshData
        // reads that data back through currentData.
        Grouplist_->addItem(TrimText(MSQueryTmp.fieldByName(QStringLiteral("GroupName")).asString()),
                            TrimText(MSQueryTmp.fieldByName(QStringLiteral("Uniqid")).asString()));
        TrainNumber_->addItem(MSQueryTmp.fieldByName(QStringLiteral("TrainNumber")).asString());
        nDate_->addItem(FourDigitDate(MSQueryTmp.fieldByName(QStringLiteral("nDate")).asString()));
        nFromStation_->addItem(MSQueryTmp.fieldByName(QStringLiteral("nFromStation")).asString());
        nToStation_->addItem(MSQueryTmp.fieldByName(QStringLiteral("nToStation")).asString());
    }
    MSQueryTmp.close();

    // The newest group; selecting in code raises no change handler.
    const int first = Grouplist_->count() > 0 ? 0 : -1;
    // No change handler runs here, so RecordPath and the passenger list stay as they were until
    // FollowSelectedGroup or RefreshData is called.
    Grouplist_->setCurrentIndex(first);
    for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
        field->setCurrentIndex(first);
}

void TfrmMain::GrouplistChange_(QObject*)
{
    const int index = Grouplist_->currentIndex();
    // The parallel order lets one index select the matching entry in each detail combo; an index
    // of -1 clears them all.
    for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
        field->setCurrentIndex(index);
    FollowSelectedGroup();
}

void TfrmMain::FollowSelectedGroup()
{
    // Always from the recording folder, never from the previous group's folder.
    RecordPath = GroupRecordFolder(Grouplist_->currentText());
    // The temporary recording is derived from RecordPath, so it must be set after RecordPath.
    RecordTmpFile = TemporaryRecording(RecordPath);
    RefreshData(Keyword_->text());
}

void TfrmMain::RefreshData(const QString& keyword)
{
    const QString group = Grouplist_->currentData().toString();
    // With no group, or a group whose key is empty, the list and the detail combos are cleared and
    // no query runs.
    if (group.isEmpty()) {
        RzListView_->model()->clear();
        for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
            field->setCurrentIndex(-1);
        return;
    }
    const QString key = GroupKeyForStatement(group);

    lblCaption_->setText(QStringLiteral("正在读取数据..."));
    ProcessPanel_->show();
    ListModel* model = RzListView_->model();
    model->beginUpdate();
    // Whatever happens, the list paints again and the progress panel does not stay over it.
    auto finish = qScopeGuard([&] {
        model->endUpdate();
        ProcessPanel_->hide();
    });
    model->clear();

    MSQueryTmp.setLines(PassengerListStatement(key, Status_->currentData().toString(), keyword));

    // Each row goes straight from the engine into the list, so that a large group is not held twice.
    const RecordingMarks marks(RecordPath);
    // Column indexes stay -1 until the first row arrives, when the result's columns can be looked
    // up. keyField, the last one looked up, serves as the "already resolved" test.
    int statusField = -1, orderField = -1, seqField = -1, nameField = -1, cardField = -1, remarkField = -1,
        keyField = -1;
    // Read anew for every row in the room of the row before; the list keeps its own copy.
    QString texts[PassengerRow::SubItemCount];
    const int total = MSQueryTmp.openEach([&](const SqlRowView& row) {
        if (keyField < 0) {
            statusField = MSQueryTmp.fieldIndex(QStringLiteral("Status"));
            orderField = MSQueryTmp.fieldIndex(QStringLiteral("OrderID"));
            seqField = MSQueryTmp.fieldIndex(QStringLiteral("Seq"));
            nameField = MSQueryTmp.fieldIndex(QStringLiteral("CustomerName"));
            cardField = MSQueryTmp.fieldIndex(QStringLiteral("CardID"));
            remarkField = MSQueryTmp.fieldIndex(QStringLiteral("Remark"));
            keyField = MSQueryTmp.fieldIndex(QStringLiteral("Uniqid"));
        }
        // The status is read as an integer and chooses both the row's caption and its image.
        const qint64 status = row.integer(statusField);
        row.readText(seqField, texts[PassengerRow::Seq]);
        row.readText(nameField, texts[PassengerRow::Name]);
        row.readText(cardField, texts[PassengerRow::Card]);
        row.readText(orderField, texts[PassengerRow::Order]);
        // The mark depends on the order number read just before it, so this read must follow that
        // one. marks is built once for the whole load from RecordPath.
        texts[PassengerRow::Mark] = marks.mark(texts[PassengerRow::Order]);
        row.readText(remarkField, texts[PassengerRow::Remark]);
        row.readText(keyField, texts[PassengerRow::Key]);
        model->addItem(StatusText(status), texts, StatusImage(status), false);
    });
    // Nothing is painted during the load (no events are handled), so the count is set once, at the end.
    if (total > 0)
        lblCaption_->setText(QStringLiteral("正在读取数据...(%1/%2)").arg(total).arg(total));
    // The count is taken from the model after the load, so an empty result shows zero.
    PanelDetail_->setText(QStringLiteral(" 共 ") + QString::number(model->count()) + QStringLiteral(" 项"));
}

void TfrmMain::StatusChange_(QObject*)
{
    RefreshData(Keyword_->text());
}

void TfrmMain::SourceSearchClick_(QObject*)
{
    RefreshData(Keyword_->text());
}

void TfrmMain::KeywordKeyPress_(QObject*, QChar& Key)
{
    // Only Enter, arriving as a carriage return, reloads the list; every other key passes through
    // untouched.
    if (Key == QLatin1Char('\r'))
        RefreshData(Keyword_->text());
}

void TfrmMain::R2Click(QObject*)
{
    RefreshData(Keyword_->text());
}

void TfrmMain::RzListViewAdvancedCustomDrawItem_(int row, bool checked, ListRowColors& colors) const
{
    // Checked rows get red text, and every row's background comes from SetFillColor.
    if (checked)
        colors.text = QColor(255, 0, 0);
    colors.background = SetFillColor(row);
}

QColor TfrmMain::SetFillColor(int index) const
{
    static const QColor fills[6] = {QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
                                    QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255)};
    // The double modulo keeps negative indexes in range. For example, -1 % 6 gives -1; adding 6
    // gives 5, and 5 % 6 is 5. A row index of 7 gives 1.
    return fills[((index % 6) + 6) % 6];
}

// MainMenu1, PopupMenu_ and PopupMenuTool are used without checks, so BuildMenus must run first.
void TfrmMain::SetColor()
{
    // The menu painter's scheme: icon bar, background, selection gradient and frame.
    const QString menuStyle = QStringLiteral(
        "QMenu { background: rgb(246,246,246); border: 1px solid rgb(160,160,160); }"
        "QMenu::icon { background: rgb(233,238,238); }"
        "QMenu::item { padding: 4px 24px 4px 28px; }"
        "QMenu::item:selected { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
        " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); color: black; }"
        "QMenu::separator { height: 1px; background: rgb(200,200,200); margin: 2px 4px 2px 28px; }");
    // The menu bar's own rules are joined with menuStyle so that its drop-down menus are styled
    // too. The two popup menus below get menuStyle separately.
    MainMenu1->setStyleSheet(
        QStringLiteral("QMenuBar { background: rgb(246,246,246); }"
                       "QMenuBar::item:selected { background: rgb(185,200,229); border: 1px solid rgb(48,93,184); }") +
        menuStyle);
    PopupMenu_->setStyleSheet(menuStyle);
    PopupMenuTool->setStyleSheet(menuStyle);
    // Only the toolbar's tool buttons take the selection colours; labels and lists keep their looks.
    for (QObject* child : ObjectToolbar_->children()) {
        auto* button = qobject_cast<QToolButton*>(child);
        // The exact-type test skips classes derived from QToolButton as well as every other
        // widget.
        if (!button || button->metaObject() != &QToolButton::staticMetaObject)
            continue;
        button->setStyleSheet(
            QStringLiteral("QToolButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                           " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); }"));
    }
}
