// Passenger editing, status and deletion: commands of the list menu that act on the selected rows,
// write the database and change the rows in place without reloading the list.
#include "app/pMain.h"
#include "passengers/PassengerEdit.h"
#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/pPublic.h"
#include "recordings/RecordingKeep.h"
#include "recordings/RecordingPaths.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>

namespace {
const QString Caption = QStringLiteral("提示");

// The first selected row, its field before the edit and the text the user confirmed.
struct FieldInput
{
    int row = -1;
    QString before;
    QString value;
};

// Asks for a new text of one field of the first selected row. False when nothing is selected (after
// the warning) or the user cancels. The text is taken as typed, empty included, less NUL and line
// breaks.
bool AskField(TfrmMain& main, int subItem, const QString& caption, const QString& prompt, FieldInput& input)
{
    input.row = main.RzListView_->itemIndex();
    if (input.row < 0) {
        ShowMessage(&main, Caption, QStringLiteral("请选择要修改的乘客"), MsgIcon::Warning);
        return false;
    }
    input.before = main.RzListView_->model()->subItem(input.row, subItem);
    input.value = input.before;
    if (!AppDialogs().inputQuery(&main, caption, prompt, input.value))
        return false;
    input.value = SingleLineText(input.value);
    return true;
}

// Stores the field of the row's passenger, then shows it in the row: a failing statement leaves the row.
void WriteField(TfrmMain& main, const FieldInput& input, int subItem, const QString& column)
{
    main.MSQueryTmp.setLines(
        PassengerFieldStatement(column, input.value, main.RzListView_->model()->subItem(input.row, PassengerRow::Key)));
    main.MSQueryTmp.execute();
    main.RzListView_->model()->setSubItem(input.row, subItem, input.value);
}

void EditField(TfrmMain& main, int subItem, const QString& caption, const QString& prompt, const QString& column)
{
    FieldInput input;
    if (AskField(main, subItem, caption, prompt, input))
        WriteField(main, input, subItem, column);
}
}

void TfrmMain::N23Click(QObject*)
{
    EditField(*this, PassengerRow::Name, QStringLiteral("请输入姓名"), QStringLiteral("请输入姓名:"),
              QStringLiteral("CustomerName"));
}

void TfrmMain::N24Click(QObject*)
{
    EditField(*this, PassengerRow::Card, QStringLiteral("请输入身份证号"), QStringLiteral("请输入身份证号:"),
              QStringLiteral("CardID"));
}

void TfrmMain::N25Click(QObject*)
{
    FieldInput input;
    if (!AskField(*this, PassengerRow::Order, QStringLiteral("请输入订单号"), QStringLiteral("请输入订单号:"), input))
        return;
    // The recording follows its order number. Both names go through the path routine, so an order
    // number such as "../x" names a file inside the group's folder. An emptied number has no recording:
    // the file keeps its name rather than becoming a hidden ".wav".
    const QString from = RecordingFile(RecordPath, input.before);
    const QString to = RecordingFile(RecordPath, input.value);
    const bool renames = HasRecording(RecordPath, input.before) && !input.value.isEmpty() && from != to;
    if (renames) {
        if (!AskYesNo(this, Caption, QStringLiteral("警告:手动修改订单号,将一并对对应的录音文件进行更名,是否确定?"),
                      MsgIcon::Warning))
            return;
        const QString failure = RenameRecording(from, to);
        if (!failure.isEmpty()) {
            ShowMessage(this, Caption, failure, MsgIcon::Warning);
            return;
        }
    }
    // A failing update puts the file's name back, so that disk and database agree.
    auto undoRename = qScopeGuard([&] {
        if (renames)
            QFile::rename(to, from);
    });
    WriteField(*this, input, PassengerRow::Order, QStringLiteral("OrderId"));
    undoRename.dismiss();
    RzListView_->model()->setSubItem(input.row, PassengerRow::Mark,
                                     HasRecording(RecordPath, input.value) ? QStringLiteral("有")
                                                                           : QStringLiteral("无"));
}

void TfrmMain::N26Click(QObject*)
{
    EditField(*this, PassengerRow::Remark, QStringLiteral("请输入备注"), QStringLiteral("请输入备注:"),
              QStringLiteral("Remark"));
}

void TfrmMain::NSetStatus0Click(QObject* Sender)
{
    SetStatus(Tag(Sender));
}

void TfrmMain::SetStatus(int status)
{
    if (RzListView_->itemIndex() < 0) {
        ShowMessage(this, Caption, QStringLiteral("未选中任何项."), MsgIcon::Warning);
        return;
    }
    if (!AskYesNo(this, Caption, StatusQuestion(status)))
        return;

    // The statement first: after a database error the rows still show what is stored, check marks included.
    const QString keys = RzListView_->selectedKeys(PassengerRow::Key);
    MSQueryTmp.setLines(StatusStatement(status, keys));
    MSQueryTmp.execute();
    MSQueryTmp.close();

    const int stored = StoredStatus(status);
    ListModel* model = RzListView_->model();
    for (int row : RzListView_->selectedRows()) {
        model->setChecked(row, false);
        ListItem item = model->item(row);
        item.caption = StatusText(stored);
        item.imageIndex = StatusImage(stored);
        model->setItem(row, item);
        if (StatusCommandClearsOrder(status))
            model->setSubItem(row, PassengerRow::Order, QString());
    }
}

void TfrmMain::N2Click(QObject*)
{
    if (RzListView_->itemIndex() < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择要删除的项"), MsgIcon::Warning);
        RzListView_->setFocus();
        return;
    }
    const QList<int> rows = RzListView_->selectedRows();
    const QString keys = RzListView_->selectedKeys(PassengerRow::Key);
    if (!AskYesNo(this, Caption, DeletePassengersQuestion(RzListView_->item(rows.first()), rows.size())))
        return;

    MSQueryTmp.setLines(DeletePassengersStatement(keys));
    MSQueryTmp.execute();
    MSQueryTmp.close();

    RzListView_->model()->removeRowsAt(rows);
    PanelDetail_->setText(QStringLiteral(" 共 ") + QString::number(RzListView_->count()) + QStringLiteral(" 项"));
}
