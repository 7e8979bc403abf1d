#pragma once

#include <QSpinBox>

// A spin edit for whole numbers in a range, as the group editor's station numbers need. Keys that
// cannot form a number are refused with a beep, any digits may be typed, and when the focus leaves, a
// value outside the range goes to the nearest bound and an empty one to the minimum. (QSpinBox would
// refuse some digits while typing and put the previous value back.)
class SpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The value after the text as it stands has been taken in, as leaving the field does.
    int checkedValue();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
};
