/*
 * Narrows QSpinBox to typed digits: other printable keys beep and are dropped, validate lets any
 * digit string stay in the field while typing, and fixup turns text that is not acceptable into
 * the nearest bound or the minimum. checkedValue lets a caller read the value as leaving the field
 * would leave it.
 */
#include "groups/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isDigit);
}
}

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int SpinEdit::checkedValue()
{
    // Takes in the text now in the field, so value() reflects digits typed since the focus last
    // moved.
    interpretText();
    return value();
}

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return QValidator::Intermediate;
    if (!allDigits(input))
        return QValidator::Invalid;
    bool ok = false;
    const qlonglong v = input.toLongLong(&ok);
    // For the range 1 to 50, "60" and "0" are Intermediate, not Invalid, so the user can still
    // edit them; "12" is Acceptable.
    return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& input) const
{
    // Empty text starts from the minimum. With 1 to 50: "60" becomes "50", "0" becomes "1", ""
    // becomes "1".
    qlonglong v = minimum();
    if (allDigits(input)) {
        bool ok = false;
        const qlonglong typed = input.toLongLong(&ok);
        // Digits too many for a number are past any bound.
        v = ok ? std::clamp<qlonglong>(typed, minimum(), maximum()) : maximum();
    }
    input = QString::number(v);
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Keys with no text (arrows) and control characters (Backspace as 8, DEL as 127) pass on to
    // QSpinBox; only printable non-digits are refused.
    if (!text.isEmpty() && text.front().unicode() >= 32 && text.front().unicode() != 127 && !isDigit(text.front())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}
