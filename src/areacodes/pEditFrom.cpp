/*
 * A single kept dialog that adds or edits one _AreaNumber row. Its caller fills the two fields and
 * sets the dialog's tag, 0 for a new row or the row's uniqid, before showing it. OK trims and
 * escapes both fields, runs CheckAreaCodeFields, then counts other rows that hold the same code,
 * and saves through SaveAreaCodeStatement only when none does. MSQueryTmp on the application
 * connection runs both the count and the save.
 */
#include "areacodes/pEditFrom.h"

#include "areacodes/AreaCodes.h"
#include "data/pADOMain.h"
#include "platform/ControlTag.h"
#include "platform/Keyboard.h"
#include "platform/pPublic.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TfrmEditFrom* frmEditFrom = nullptr;

TfrmEditFrom* AreaCodeEditor(QWidget* owner)
{
    return KeptWindow(frmEditFrom, owner);
}

TfrmEditFrom::TfrmEditFrom(QWidget* parent)
    : EditorDialog(parent, TitleOnlyFrame, QStringLiteral("frmEditFrom"), FormFont::Song), MSQueryTmp(AppConnection())
{
    BuildLayout();
}

void TfrmEditFrom::BuildLayout()
{
    auto field = [this](const QString& caption, const QString& name, int maxLength) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(maxLength);
        edit->setMinimumWidth(160);
        AddField(caption, edit);
        OnKeyPress(edit, [](QChar& key) { EnterToTab(key); });
        return edit;
    };
    // The code field takes at most 12 characters and the city field at most 64.
    CodeID_ = field(QStringLiteral("区号:"), QStringLiteral("_CodeID"), 12);
    Tagname_ = field(QStringLiteral("城市:"), QStringLiteral("_Tagname"), 64);
    FinishForm();
    OK_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Cancle_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    setEscapeButton(Cancle_);
}

void TfrmEditFrom::FormShow()
{
    CodeID_->setFocus();
}

void TfrmEditFrom::OKClick_(QObject*)
{
    // Escaped before the checks, so the duplicate count compares the same text that is stored.
    const QString code = SqlEscape(TrimText(CodeID_->text()));
    const QString city = SqlEscape(TrimText(Tagname_->text()));
    if (const auto refusal = CheckAreaCodeFields(code, city))
        return Refuse(refusal->text, refusal->field == AreaCodeRefusal::Code ? CodeID_ : Tagname_);

    // The tag set by the caller decides insert or update and which row the duplicate count leaves
    // out.
    const int id = Tag(this);
    MSQueryTmp.setLines(AreaCodeCountStatement(code, id));
    MSQueryTmp.open();
    const bool taken = MSQueryTmp.field(0).asInteger() != 0;
    MSQueryTmp.close();
    // A refusal returns without closing the dialog and focuses the field to correct.
    if (taken)
        return Refuse(AreaCodeTakenText(code), CodeID_);

    MSQueryTmp.setLines(SaveAreaCodeStatement(code, city, id));
    MSQueryTmp.execute();
    // Accepted only after the save has run, so the caller can treat an accepted editor as a
    // changed table.
    accept();
}
