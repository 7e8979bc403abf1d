/*
 * A kept dialog that edits one group. The management window fills the fields and the key; OKClick_
 * trims and checks the fields, puts back stored values the user left as shown, refuses a name
 * another group already has, then inserts or updates through SaveGroupStatement and accepts. Enter
 * in any field moves on as Tab does.
 */
#include "groups/pGroupModi.h"

#include "data/pADOMain.h"
#include "groups/GroupStatements.h"
#include "groups/SpinEdit.h"
#include "platform/ControlTag.h"
#include "platform/Keyboard.h"
#include "platform/pPublic.h"
#include "widgets/ErrorGuard.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

TfrmGroupModi* frmGroupModi = nullptr;

namespace {
bool IsDigits(const QString& text)
{
    // Only ASCII digits count; empty text is not a number.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The date as the booking line takes it: four digits, nothing else. "12.5" looks like a number but
// would reach the database, which refuses it with its own text.
bool IsFourDigitDate(const QString& text)
{
    return text.size() == 4 && IsDigits(text);
}
}

TfrmGroupModi* GroupEditor(QWidget* owner)
{
    return KeptWindow(frmGroupModi, owner);
}

TfrmGroupModi::TfrmGroupModi(QWidget* parent)
    : EditorDialog(parent, {}, QStringLiteral("frmGroupModi"), FormFont::Owner), MSQueryTmp(AppConnection())
{
    setWindowTitle(QStringLiteral("分组"));
    BuildLayout();
    ConnectHandlers();
}

void TfrmGroupModi::BuildLayout()
{
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(180);
        return e;
    };
    auto spin = [this](const QString& name) {
        auto* s = new SpinEdit(this);
        s->setObjectName(name);
        // The range 1 to 50 is what OKClick_ and KeepUntouchedValues rely on.
        s->setRange(1, 50);
        s->setValue(1);
        return s;
    };
    GroupName_ = edit(QStringLiteral("_GroupName"));
    TrainNumber_ = edit(QStringLiteral("_TrainNumber"));
    nDate_ = edit(QStringLiteral("_nDate"));
    // The field holds four characters at most, so a longer stored date cannot be shown whole;
    // KeepUntouchedValues keeps it when the field is left unchanged.
    nDate_->setMaxLength(4);
    nFromStation_ = spin(QStringLiteral("_nFromStation"));
    nToStation_ = spin(QStringLiteral("_nToStation"));
    AddField(QStringLiteral("分组名称:"), GroupName_);
    AddField(QStringLiteral("车次:"), TrainNumber_);
    AddField(QStringLiteral("日期"), nDate_);
    AddField(QStringLiteral("乘车站编号"), nFromStation_);
    AddField(QStringLiteral("到达站编号"), nToStation_);
    FinishForm();
    OK_->setDefault(true);
}

void TfrmGroupModi::ConnectHandlers()
{
    for (QLineEdit* field : {GroupName_, TrainNumber_, nDate_})
        OnKeyPress(field, [this, field](QChar& key) { Guarded(this, [&] { GroupNameKeyPress_(field, key); }); });
    OnKeyPress(nFromStation_,
               [this](QChar& key) { Guarded(this, [&] { nFromStationKeyPress_(nFromStation_, key); }); });
    OnKeyPress(nToStation_, [this](QChar& key) { Guarded(this, [&] { nToStationKeyPress_(nToStation_, key); }); });
}

void TfrmGroupModi::FormShow()
{
    GroupName_->setFocus();
}

void TfrmGroupModi::OKClick_(QObject*)
{
    GroupFields fields;
    fields.name = TrimText(GroupName_->text());
    fields.train = TrimText(TrainNumber_->text());
    // The date is not trimmed, so a space in it fails the four-digit check instead of being
    // dropped: " 123" is refused.
    fields.date = nDate_->text();
    // Whatever was typed last is taken in first, so both are whole numbers from 1 to 50.
    fields.from = nFromStation_->checkedValue();
    fields.to = nToStation_->checkedValue();

    if (fields.name.isEmpty())
        return Refuse(QStringLiteral("请输入分组名称."), GroupName_);
    if (fields.train.isEmpty())
        return Refuse(QStringLiteral("请输入车次."), TrainNumber_);
    // Blank text gets the "enter a date" message; any other wrong text gets the format message
    // below.
    if (TrimText(fields.date).isEmpty())
        return Refuse(QStringLiteral("请输入日期."), nDate_);
    // "12.5" has four characters but a dot, so it is refused here.
    if (!IsFourDigitDate(fields.date))
        return Refuse(QStringLiteral("输入日期格式不正确,要求必须是4位数字形式."), nDate_);

    // The tag is the group's key; 0 means a new group.
    const int key = Tag(this);
    if (key != 0)
        KeepUntouchedValues(key, fields);
    // The name check runs after the stored values are restored and excludes this group's own key,
    // so saving a group under its own name passes.
    MSQueryTmp.setLines(GroupNameCountStatement(fields.name, key));
    MSQueryTmp.open();
    // The count row has one column; any count other than 0 means the name is taken.
    const bool taken = MSQueryTmp.field(0).asInteger() != 0;
    MSQueryTmp.close();
    if (taken)
        return Refuse(QStringLiteral("分组名称:\"") + fields.name + QStringLiteral("\" 已存在,请重新输入."),
                      GroupName_);

    // Key 0 inserts, any other key updates that group.
    MSQueryTmp.setLines(SaveGroupStatement(fields, key));
    MSQueryTmp.execute();
    // The dialog accepts only after execute has returned.
    accept();
}

void TfrmGroupModi::KeepUntouchedValues(int key, GroupFields& fields)
{
    // The fields can show only four date digits and stations from 1 to 50, but an imported group may
    // hold more (12345, 60). A field that still shows the stored value as the editor showed it keeps
    // the stored value; only what the user changed is written.
    MSQueryTmp.setLines(
        {QStringLiteral("select nDate,nFromStation,nToStation from _Group where Uniqid=") + QString::number(key)});
    MSQueryTmp.open();
    // With no row, e.g. a group deleted meanwhile, the fields are written as typed.
    if (!MSQueryTmp.eof()) {
        // Columns by position follow the select: 0 date, 1 from station, 2 to station.
        const QString date = MSQueryTmp.field(0).asString();
        // Only digit dates are restored, since the date goes into the statement unquoted; a stored
        // date whose shown form the user left unchanged is written back whole.
        if (IsDigits(date) && fields.date == FourDigitDate(date))
            fields.date = date;
        const auto keep = [](int& value, int stored, const SpinEdit* spin) {
            // Stored 60 in the range 1 to 50 clamps to 50; a field still showing 50 keeps 60,
            // while 49 is written as 49. Stored 20 shown as 20 stays 20.
            if (value == std::clamp(stored, spin->minimum(), spin->maximum()))
                value = stored;
        };
        keep(fields.from, int(MSQueryTmp.field(1).asInteger()), nFromStation_);
        keep(fields.to, int(MSQueryTmp.field(2).asInteger()), nToStation_);
    }
    MSQueryTmp.close();
}

void TfrmGroupModi::GroupNameKeyPress_(QObject*, QChar& Key)
{
    // Enter moves the focus to the next field, as in the other two key handlers.
    EnterToTab(Key);
}

void TfrmGroupModi::nFromStationKeyPress_(QObject*, QChar& Key)
{
    EnterToTab(Key);
}

void TfrmGroupModi::nToStationKeyPress_(QObject*, QChar& Key)
{
    EnterToTab(Key);
}
