// Passenger editing, status and deletion: commands of the list menu that act on the selected rows,
// write the database and change the rows in place without reloading the list.
#include "app/pMain.h"
#include "app/pPublic.h"
#include "passengers/PassengerList.h"
#include "platform/ControlTag.h"
#include "recordings/RecordingPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {
const QString Caption = QStringLiteral("提示");

// Sub-items of a passenger row.
constexpr int NameItem = 1;
constexpr int CardItem = 2;
constexpr int MarkItem = 3;
constexpr int OrderItem = 4;
constexpr int RemarkItem = 5;
constexpr int KeyItem = 7;

// The first selected row, its field before the edit and the text the user confirmed.
struct FieldInput
{
    int row = -1;
    QString before;
    QString value;
};

// Asks for a new text of one field of the first selected row. False when nothing is selected (after
// the warning) or the user cancels. The text is taken exactly as typed, empty included.
bool AskField(TfrmMain& main, int subItem, const QString& caption, const QString& prompt, FieldInput& input)
{
    input.row = main.RzListView_->itemIndex();
    if (input.row < 0) {
        ShowMessage(&main, Caption, QStringLiteral("请选择要修改的乘客"), MsgIcon::Warning);
        return false;
    }
    input.before = main.RzListView_->item(input.row).subItem(subItem);
    input.value = input.before;
    return AppDialogs().inputQuery(&main, caption, prompt, input.value);
}

// Stores the field of the row's passenger, then shows it in the row: a failing statement leaves the row.
void WriteField(TfrmMain& main, const FieldInput& input, int subItem, const QString& column)
{
    main.MSQueryTmp.clear();
    main.MSQueryTmp.add(QStringLiteral("update _Customer set ") + column + QStringLiteral("='") +
                        SqlEscape(input.value) + QLatin1Char('\''));
    main.MSQueryTmp.add(QStringLiteral("where uniqid=") + main.RzListView_->item(input.row).subItem(KeyItem));
    main.MSQueryTmp.execute();
    main.RzListView_->model()->setSubItem(input.row, subItem, input.value);
}

void EditField(TfrmMain& main, int subItem, const QString& caption, const QString& prompt, const QString& column)
{
    FieldInput input;
    if (AskField(main, subItem, caption, prompt, input))
        WriteField(main, input, subItem, column);
}

// As the list marks recordings: an order number has one when its file exists; an empty one has none.
bool HasRecording(const QString& orderId)
{
    return !orderId.isEmpty() && QFileInfo(RecordingFile(RecordPath, orderId)).isFile();
}
}

void TfrmMain::N23Click(QObject*)
{
    EditField(*this, NameItem, QStringLiteral("请输入姓名"), QStringLiteral("请输入姓名:"),
              QStringLiteral("CustomerName"));
}

void TfrmMain::N24Click(QObject*)
{
    EditField(*this, CardItem, QStringLiteral("请输入身份证号"), QStringLiteral("请输入身份证号:"),
              QStringLiteral("CardID"));
}

void TfrmMain::N25Click(QObject*)
{
    FieldInput input;
    if (!AskField(*this, OrderItem, QStringLiteral("请输入订单号"), QStringLiteral("请输入订单号:"), input))
        return;
    // The recording follows its order number. Both names go through the path routine, so an order
    // number such as "../x" names a file inside the group's folder.
    if (HasRecording(input.before)) {
        if (!AskYesNo(this, Caption,
                      QStringLiteral("警告:手动修改订单号,将一并对对应的录音文件进行更名,是否确定?"),
                      MsgIcon::Warning))
            return;
        QFile::rename(RecordingFile(RecordPath, input.before), RecordingFile(RecordPath, input.value));
    }
    WriteField(*this, input, OrderItem, QStringLiteral("OrderId"));
    if (HasRecording(input.value))
        RzListView_->model()->setSubItem(input.row, MarkItem, QStringLiteral("有"));
}

void TfrmMain::N26Click(QObject*)
{
    EditField(*this, RemarkItem, QStringLiteral("请输入备注"), QStringLiteral("请输入备注:"),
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
    // Command 3 stores "unprocessed" and also empties the order number; the recording mark stays.
    const bool clearOrder = status == 3;
    const int stored = clearOrder ? 0 : status;
    const QString text = StatusText(stored);
    const QString addition = clearOrder ? QStringLiteral(",并清空订单号") : QString();
    if (!AskYesNo(this, Caption, QStringLiteral("是否要将选中项设为 ") + text + addition + QStringLiteral(" 状态?")))
        return;

    const QString keys = RzListView_->selectedKeys(KeyItem);
    ListModel* model = RzListView_->model();
    for (int row : RzListView_->selectedRows()) {
        model->setChecked(row, false);
        ListItem item = model->item(row);
        item.caption = text;
        item.imageIndex = StatusImage(stored);
        model->setItem(row, item);
        if (clearOrder)
            model->setSubItem(row, OrderItem, QString());
    }

    MSQueryTmp.clear();
    MSQueryTmp.add(clearOrder ? QStringLiteral("Update _Customer Set Status=0,OrderID=''")
                              : QStringLiteral("Update _Customer Set Status=") + QString::number(status));
    MSQueryTmp.add(QStringLiteral(" where Uniqid in (") + keys + QLatin1Char(')'));
    MSQueryTmp.execute();
    MSQueryTmp.close();
}

void TfrmMain::N2Click(QObject*)
{
    if (RzListView_->itemIndex() < 0) {
        ShowMessage(this, Caption, QStringLiteral("请选择要删除的项"), MsgIcon::Warning);
        RzListView_->setFocus();
        return;
    }
    const QList<int> rows = RzListView_->selectedRows();
    const QString keys = RzListView_->selectedKeys(KeyItem);
    QString question;
    if (rows.size() == 1) {
        const ListItem& item = RzListView_->item(rows.first());
        question = QStringLiteral("是否要删除: ") + item.subItem(NameItem) + QStringLiteral(" (") +
                   item.subItem(CardItem) + QLatin1Char(')');
    } else {
        question = QStringLiteral("是否要删除选中的 ") + QString::number(rows.size()) + QStringLiteral(" 个项?");
    }
    if (!AskYesNo(this, Caption, question))
        return;

    MSQueryTmp.clear();
    MSQueryTmp.add(QStringLiteral("Delete From _Customer where Uniqid in (") + keys + QLatin1Char(')'));
    MSQueryTmp.execute();
    MSQueryTmp.close();

    RzListView_->model()->removeRowsAt(rows);
    PanelDetail_->setText(QStringLiteral(" 共 ") + QString::number(RzListView_->count()) + QStringLiteral(" 项"));
}
