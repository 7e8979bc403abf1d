#pragma once

#include <QComboBox>

// A drop-down that takes the mouse wheel only while it has the focus: a wheel turn meant for the
// window around it must not change the choice (and with it what the window shows).
class FocusWheelComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FocusWheelComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A drop-down that shows the item code selects and refuses the user's changes.
class ReadOnlyComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showPopup() override {}
};
