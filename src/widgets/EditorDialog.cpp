/*
 * Lays out an editor as a column that holds a two-column grid of captions and fields, with a row
 * of buttons added below it. The constructor makes the column and the grid. AddField fills one
 * grid row per call, in call order, and records the field. FinishForm adds the buttons and builds
 * the Tab order from the recorded fields, so it must come after the last AddField. OK_ goes to the
 * subclass's OKClick_, Cancle_ rejects the dialog, and Refuse is how a subclass turns down a
 * value.
 */
#include "widgets/EditorDialog.h"

#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "widgets/ErrorGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EditorDialog::EditorDialog(QWidget* parent, Qt::WindowFlags flags, const QString& name, FormFont font)
    : FormDialog(parent, flags, name, font), m_column(new QVBoxLayout(this)), m_grid(new QGridLayout)
{
    m_column->setContentsMargins(16, 16, 16, 12);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    m_column->addLayout(m_grid);
    // Until the list window sets the tag, the editor counts as editing a new row.
    SetTag(this, 0);
}

void EditorDialog::AddField(const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    // The row is the number of fields added so far, so the first field lands on row 0 and the
    // third on row 2.
    const int row = int(m_fields.size());
    m_grid->addWidget(label, row, 0, Qt::AlignRight);
    m_grid->addWidget(field, row, 1);
    m_fields.append(field);
}

void EditorDialog::FinishForm()
{
    OK_ = new QPushButton(QStringLiteral("确认"), this);
    OK_->setObjectName(QStringLiteral("_OK"));
    Cancle_ = new QPushButton(QStringLiteral("取消"), this);
    Cancle_->setObjectName(QStringLiteral("_Cancle"));
    // Both clicks run through GuardedSlot, so an exception thrown in the handler is shown in a box
    // and does not cross Qt's frames.
    connect(OK_, &QPushButton::clicked, this, GuardedSlot(this, [this] { OKClick_(OK_); }));
    connect(Cancle_, &QPushButton::clicked, this, GuardedSlot(this, [this] { CancleClick_(Cancle_); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_);
    buttons->addWidget(Cancle_);

    m_column->addSpacing(8);
    m_column->addLayout(buttons);
    // A fixed dialog border: the size follows the contents and the user cannot change it.
    m_column->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order is the fields in the order they were added, then OK_, then Cancle_. With two
    // fields the chain is f0→f1, f1→OK_, OK_→Cancle_.
    QList<QWidget*> order = m_fields;
    order << OK_ << Cancle_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void EditorDialog::Refuse(const QString& text, QWidget* field)
{
    ShowMessage(this, QStringLiteral("提示"), text, MsgIcon::Warning);
    // After the warning, focus goes to the field that needs correcting.
    field->setFocus();
}

void EditorDialog::CancleClick_(QObject*)
{
    reject();
}
