#include "areacodes/pEditFrom.h"

#include "areacodes/AreaCodes.h"
#include "data/pADOMain.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "platform/Keyboard.h"
#include "platform/pPublic.h"
#include "widgets/ErrorGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TfrmEditFrom* frmEditFrom = nullptr;

TfrmEditFrom* AreaCodeEditor(QWidget* owner)
{
    if (!frmEditFrom)
        frmEditFrom = new TfrmEditFrom(owner);
    return frmEditFrom;
}

TfrmEditFrom::TfrmEditFrom(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), MSQueryTmp(AppConnection())
{
    setObjectName(QStringLiteral("frmEditFrom"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    BuildLayout();
    SetTag(this, 0);
}

TfrmEditFrom::~TfrmEditFrom()
{
    if (frmEditFrom == this)
        frmEditFrom = nullptr;
}

void TfrmEditFrom::BuildLayout()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto row = [&](int r, const QString& caption, const QString& name, int maxLength) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setMaxLength(maxLength);
        field->setMinimumWidth(160);
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, r, 0, Qt::AlignRight);
        grid->addWidget(field, r, 1);
        OnKeyPress(field, [](QChar& key) { EnterToTab(key); });
        return field;
    };
    CodeID_ = row(0, QStringLiteral("区号:"), QStringLiteral("_CodeID"), 12);
    Tagname_ = row(1, QStringLiteral("城市:"), QStringLiteral("_Tagname"), 64);

    OK_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认"), this);
    OK_->setObjectName(QStringLiteral("_OK"));
    Cancle_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消"), this);
    Cancle_->setObjectName(QStringLiteral("_Cancle"));
    connect(OK_, &QPushButton::clicked, this, GuardedSlot(this, [this] { OKClick_(OK_); }));
    connect(Cancle_, &QPushButton::clicked, this, GuardedSlot(this, [this] { CancleClick_(Cancle_); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_);
    buttons->addWidget(Cancle_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->addLayout(grid);
    column->addSpacing(8);
    column->addLayout(buttons);
    // A fixed dialog border: the size follows the contents and the user cannot change it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(CodeID_, Tagname_);
    setTabOrder(Tagname_, OK_);
    setTabOrder(OK_, Cancle_);
}

void TfrmEditFrom::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded(this, [this] { FormShow(); });
}

void TfrmEditFrom::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Cancle_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmEditFrom::FormShow()
{
    CodeID_->setFocus();
}

void TfrmEditFrom::Refuse(const QString& text, QWidget* field)
{
    ShowMessage(this, QStringLiteral("提示"), text, MsgIcon::Warning);
    field->setFocus();
}

void TfrmEditFrom::OKClick_(QObject*)
{
    const QString code = SqlEscape(TrimText(CodeID_->text()));
    const QString city = SqlEscape(TrimText(Tagname_->text()));
    if (const auto refusal = CheckAreaCodeFields(code, city))
        return Refuse(refusal->text, refusal->field == AreaCodeRefusal::Code ? CodeID_ : Tagname_);

    const int id = Tag(this);
    MSQueryTmp.setLines(AreaCodeCountStatement(code, id));
    MSQueryTmp.open();
    const bool taken = MSQueryTmp.field(0).asInteger() != 0;
    MSQueryTmp.close();
    if (taken)
        return Refuse(AreaCodeTakenText(code), CodeID_);

    MSQueryTmp.setLines(SaveAreaCodeStatement(code, city, id));
    MSQueryTmp.execute();
    accept();
}

void TfrmEditFrom::CancleClick_(QObject*)
{
    reject();
}
