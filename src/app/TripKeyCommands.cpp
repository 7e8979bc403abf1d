// The booking-line call with its area code, the area-code field and its directory, the trip keys and
// the ID-card number of one passenger.
#include "app/pMain.h"
#include "areacodes/AreaCodeLibrary.h"
#include "areacodes/AreaCodes.h"
#include "areacodes/pSelectFrom.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
#include "platform/Dialogs.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/BatchDialing.h"
#include "telephony/TripKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {
const QString Prompt = QStringLiteral("提示");

// The area-code row of the main window; the confirmed area code is the field's hint.
class MainAreaCodeRow final : public AreaCodeRow
{
public:
    // Lets the shared area-code functions and the select window write back into the main window's
    // widgets through AreaCodeRow. It holds a reference to the window, so it must not outlive it;
    // here it is always a local of a handler.
    explicit MainAreaCodeRow(TfrmMain& window) : m_window(window) {}

    // The confirmed code lives in the field's tooltip, so it survives between exits of the field
    // without a member of its own.
    QString confirmedCode() const override { return m_window.CodeID_->toolTip(); }
    void setConfirmedCode(const QString& code) override { m_window.CodeID_->setToolTip(code); }
    void setCode(const QString& code) override { m_window.CodeID_->setText(code); }
    void setCity(const QString& city) override { m_window.Tagname_->setText(city); }
    void setCallCaption(const QString& caption) override { m_window.CALLNUMBER_->setText(caption); }

private:
    TfrmMain& m_window;
};
}

void TfrmMain::CALLNUMBERClick_(QObject*)
{
    // A code the user keeps that is no area code would reach some other number, or none.
    const QString code = CallCaptionCode(CALLNUMBER_->text());
    // A caption with no code gives an empty string and the call goes ahead; only a code that is
    // there and unknown stops it.
    if (!code.isEmpty() && !AreaCodeCity(code)) {
        ShowMessage(this, Prompt, FalseAreaCodeText(code), MsgIcon::Warning);
        return;
    }
    // The code is checked before the box, so a false code is reported even while the box is
    // closed.
    if (!UboxOpened) {
        AskToOpenVoiceBox();
        return;
    }
    CallNumber(CallDialString(CALLNUMBER_->text()), -1);
}

void TfrmMain::CodeIDExit_(QObject*)
{
    MainAreaCodeRow row(*this);
    const QString text = TrimText(CodeID_->text());
    if (text.isEmpty()) {
        GiveBackNone(row);
        return;
    }
    // Text equal to the confirmed code is not looked up again, so leaving the field twice runs no
    // second query.
    if (text == row.confirmedCode())
        return;

    MSQueryData.setLines(AreaCodeSearchStatement(text));
    // The statement is written to the debug memo only while the memo is shown.
    if (Debug_->isVisibleTo(this))
        AppendDebug(MSQueryData.text());
    MSQueryData.open();
    const int found = MSQueryData.recordCount();
    if (found == 0) {
        MSQueryData.close();
        // A real area code that the user's table lacks is offered; anything else is told.
        if (const std::optional<KnownAreaCode> known = KnownAreaCodeFor(text)) {
            // When the user accepts, the code is saved and taken, and the field is left as it is.
            if (TakeKnownAreaCode(row, *known))
                return;
        } else {
            ShowMessage(this, Prompt, NoMatchText(text), MsgIcon::Warning);
        }
        CodeID_->setFocus();
        // The field is still leaving: it drops its selection once this handler returns, so the text is
        // selected after that.
        QTimer::singleShot(0, CodeID_, [this] { CodeID_->selectAll(); });
        return;
    }
    // A single match is taken at once, and focus moves on to the city field.
    if (found == 1) {
        const QString code = MSQueryData.fieldByName(QStringLiteral("codeid")).asString();
        const QString city = MSQueryData.fieldByName(QStringLiteral("tagname")).asString();
        MSQueryData.close();
        GiveBackChoice(row, code, city);
        Tagname_->setFocus();
        return;
    }
    // The statement is copied before the query closes and is handed to the select window, which
    // lists every match.
    const QStringList statement = MSQueryData.lines();
    MSQueryData.close();
    SelectFromWindow(this)->Choose(row, statement);
}

bool TfrmMain::TakeKnownAreaCode(AreaCodeRow& row, const KnownAreaCode& known)
{
    // A refusal returns false, and the caller then focuses the field again and selects its text.
    if (!AskYesNo(this, Prompt, AddKnownCodeQuestion(known.code, known.city)))
        return false;
    SqlQuery insert(AppConnection());
    // Code and city are escaped before they go into the statement.
    insert.setLines(SaveAreaCodeStatement(SqlEscape(known.code), SqlEscape(known.city), 0));
    insert.execute();
    GiveBackChoice(row, known.code, known.city);
    Tagname_->setFocus();
    return true;
}

void TfrmMain::CodeIDButtonClick_(QObject*)
{
    MainAreaCodeRow row(*this);
    // With the confirmed code cleared, the next exit from the field looks up its text again, even
    // when it is unchanged.
    row.setConfirmedCode({});
    SelectFromWindow(this)->Choose(row, AllAreaCodesStatement());
}

void TfrmMain::CodeIDDblClick_(QObject* Sender)
{
    CodeIDButtonClick_(Sender);
}

void TfrmMain::TB0Click_(QObject* Sender)
{
    ListModel* model = RzListView_->model();
    // Every row is unchecked first, so only this round's passengers stay checked.
    for (int row = 0; row < model->count(); ++row)
        model->setChecked(row, false);
    // At most the spin box's value of rows comes back, and only the first of them is selected.
    const QList<int> rows = FirstUnprocessedRows(*model, CustomerCountTxt_->value());
    for (const int row : rows) {
        model->setChecked(row, true);
        if (row == rows.first())
            RzListView_->setSelected(row, true);
    }
    const int count = int(rows.size());
    // With no rows, the key still shows "0" on the display before the warning.
    if (count == 0) {
        LoadDialString(TB0_->text(), QStringLiteral("0"), Qt::AlignCenter, 28);
        ShowMessage(this, Prompt, QStringLiteral("没有需要订票的乘客."), MsgIcon::Warning);
        return;
    }
    // The count actually found is sent, not the spin box value: a value of 5 with 3 rows found
    // sends "3".
    LoadTripKey(Sender, TB0_, QString::number(count));
}

void TfrmMain::TB1Click_(QObject* Sender)
{
    LoadTripKey(Sender, TB1_, TrainDigits(TrainNumber_->currentText()));
}

void TfrmMain::TB2Click_(QObject* Sender)
{
    LoadTripKey(Sender, TB2_, nDate_->currentText());
}

void TfrmMain::RzToolButton29Click(QObject* Sender)
{
    LoadTripKey(Sender, RzToolButton29, nFromStation_->currentText());
}

void TfrmMain::RzToolButton30Click(QObject* Sender)
{
    LoadTripKey(Sender, RzToolButton30, nToStation_->currentText());
}

void TfrmMain::LoadTripKey(QObject* sender, QToolButton* key, const QString& digits)
{
    // The caption of the key that was pressed; the handler's own key when called without one.
    const auto* pressed = qobject_cast<const QToolButton*>(sender);
    // A call whose sender is no tool button, such as a null sender, shows the caption of the key
    // passed in.
    LoadDialString((pressed ? pressed : key)->text(), digits, Qt::AlignCenter, 28);
    if (chkKeyPlaying->isChecked())
        PlayingClick_(Playing_);
}

void TfrmMain::RzListViewDblClick_(QObject*)
{
    const int row = RzListView_->itemIndex();
    // A row below 0 means nothing is selected, and nothing is shown.
    if (row < 0)
        return;
    const ListModel* rows = RzListView_->model();
    const QString title = QStringLiteral("身份证号码 (") + rows->subItem(row, PassengerRow::Name) + QStringLiteral(")");
    // The card number is shown left-aligned at size 18, where the trip keys use centred text at
    // size 28.
    LoadDialString(title, CardKeys(rows->subItem(row, PassengerRow::Card)), Qt::AlignLeft, 18);
    if (chkKeyPlaying->isChecked())
        PlayingClick_(Playing_);
}
