// The group selector and the passenger list of the main window.
#include "app/pMain.h"
#include "app/pPublic.h"
#include "groups/GroupStatements.h"
#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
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

void TfrmMain::GetGroupList()
{
    // The four detail boxes hold one entry per group, in the same order as Grouplist_, so one
    // index selects a group together with its train, date and stations.
    for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
        field->clear();
    Grouplist_->clear();

    MSQueryTmp.setLines(GroupListStatement());
    MSQueryTmp.open();
    for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
        // The group key Uniqid becomes the item's data; RefreshData reads it back with
        // currentData().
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
    // With no groups the index is -1, which leaves all five boxes with nothing selected.
    Grouplist_->setCurrentIndex(first);
    for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
        field->setCurrentIndex(first);
}

void TfrmMain::GrouplistChange_(QObject*)
{
    const int index = Grouplist_->currentIndex();
    // The detail boxes follow the group box by index, which works only because GetGroupList fills
    // all five in the same order.
    for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
        field->setCurrentIndex(index);
    FollowSelectedGroup();
}

void TfrmMain::FollowSelectedGroup()
{
    // Always from the recording folder, never from the previous group's folder.
    RecordPath = GroupRecordFolder(Grouplist_->currentText());
    // RecordTmpFile is derived from RecordPath, so it must be set after it.
    RecordTmpFile = RecordPath + QStringLiteral("RecordWav.~tmp");
    // The passengers of the newly selected group are loaded with the keyword that is currently
    // typed.
    RefreshData(Keyword_->text());
}

void TfrmMain::RefreshData(const QString& keyword)
{
    const QString group = Grouplist_->currentData().toString();
    // With no group selected, the list is emptied and the details are unselected, and no query
    // runs.
    if (group.isEmpty()) {
        RzListView_->model()->clear();
        for (QComboBox* field : {TrainNumber_, nDate_, nFromStation_, nToStation_})
            field->setCurrentIndex(-1);
        return;
    }
    // GroupKeyForStatement can throw a DatabaseError; it runs before the panel is shown and before
    // beginUpdate, so a bad key leaves nothing to undo.
    const QString key = GroupKeyForStatement(group);

    lblCaption_->setText(QStringLiteral("正在读取数据..."));
    ProcessPanel_->show();
    ListModel* model = RzListView_->model();
    // beginUpdate is paired with the endUpdate in the guard below, which also runs when open() or
    // a field read throws.
    model->beginUpdate();
    // Whatever happens, the list paints again and the progress panel does not stay over it.
    auto finish = qScopeGuard([&] {
        model->endUpdate();
        ProcessPanel_->hide();
    });
    model->clear();

    // The status box's item data is the filter value, "-1" for all.
    MSQueryTmp.setLines(PassengerListStatement(key, Status_->currentData().toString(), keyword));
    MSQueryTmp.open();

    // The recording marks are read once from the group's folder, and each row's Mark is then
    // looked up by its order number.
    const RecordingMarks marks(RecordPath);
    const int total = MSQueryTmp.recordCount();
    const QString progress = QStringLiteral("正在读取数据...(%1/%2)");
    // The field indexes are looked up once, outside the loop, rather than by name for each row.
    const int statusField = MSQueryTmp.fieldIndex(QStringLiteral("Status"));
    const int orderField = MSQueryTmp.fieldIndex(QStringLiteral("OrderID"));
    const int seqField = MSQueryTmp.fieldIndex(QStringLiteral("Seq"));
    const int nameField = MSQueryTmp.fieldIndex(QStringLiteral("CustomerName"));
    const int cardField = MSQueryTmp.fieldIndex(QStringLiteral("CardID"));
    const int remarkField = MSQueryTmp.fieldIndex(QStringLiteral("Remark"));
    const int keyField = MSQueryTmp.fieldIndex(QStringLiteral("Uniqid"));
    for (; !MSQueryTmp.eof(); MSQueryTmp.next()) {
        // With 3000 records, the progress text is set at records 1024, 2048 and 3000.
        const int n = MSQueryTmp.recNo();
        // Nothing is painted during the load, so the text is set for the last row and now and then.
        if (n == total || n % 1024 == 0)
            lblCaption_->setText(progress.arg(n).arg(total));
        const qint64 status = MSQueryTmp.field(statusField).asInteger();
        const QString orderId = MSQueryTmp.field(orderField).asString();
        ListItem item;
        item.caption = StatusText(status);
        item.imageIndex = StatusImage(status);
        // After the resize Monitor is empty, so every checked row of a fresh load counts as
        // pending for NextPendingRow.
        item.subItems.resize(PassengerRow::SubItemCount);
        item.subItems[PassengerRow::Seq] = MSQueryTmp.field(seqField).asString();
        item.subItems[PassengerRow::Name] = MSQueryTmp.field(nameField).asString();
        item.subItems[PassengerRow::Card] = MSQueryTmp.field(cardField).asString();
        item.subItems[PassengerRow::Mark] = marks.mark(orderId);
        item.subItems[PassengerRow::Order] = orderId;
        item.subItems[PassengerRow::Remark] = MSQueryTmp.field(remarkField).asString();
        // Key is the last sub-item; PassengerExportLines writes one sub-item fewer than there are
        // columns, so the key never reaches an export.
        item.subItems[PassengerRow::Key] = MSQueryTmp.field(keyField).asString();
        model->addItem(std::move(item));
    }
    MSQueryTmp.close();
    // The total is taken from the model once all rows are in.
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
    // Only Enter reloads; every other key goes on to the field as typed.
    if (Key == QLatin1Char('\r'))
        RefreshData(Keyword_->text());
}

void TfrmMain::R2Click(QObject*)
{
    RefreshData(Keyword_->text());
}

void TfrmMain::RzListViewAdvancedCustomDrawItem_(int row, const ListItem& item, ListRowColors& colors) const
{
    // Checked rows are drawn in red text over the row's background colour.
    if (item.checked)
        colors.text = QColor(255, 0, 0);
    colors.background = SetFillColor(row);
}

QColor TfrmMain::SetFillColor(int index) const
{
    static const QColor fills[6] = {QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
                                    QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255)};
    // The double modulo keeps a negative index in range: -1 gives fills[5], and row 7 gives
    // fills[1].
    return fills[((index % 6) + 6) % 6];
}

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
    // The menu bar gets its own rules and also the menu scheme, so its drop-down menus match the
    // popup menus.
    MainMenu1->setStyleSheet(
        QStringLiteral("QMenuBar { background: rgb(246,246,246); }"
                       "QMenuBar::item:selected { background: rgb(185,200,229); border: 1px solid rgb(48,93,184); }") +
        menuStyle);
    PopupMenu_->setStyleSheet(menuStyle);
    PopupMenuTool->setStyleSheet(menuStyle);
    // Only the toolbar's tool buttons take the selection colours; labels and lists keep their looks.
    for (QObject* child : ObjectToolbar_->children()) {
        auto* button = qobject_cast<QToolButton*>(child);
        // The exact class check skips subclasses, which qobject_cast alone would accept; only the
        // toolbar's direct children are looked at.
        if (!button || button->metaObject() != &QToolButton::staticMetaObject)
            continue;
        button->setStyleSheet(
            QStringLiteral("QToolButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                           " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); }"));
    }
}
