#pragma once

#include <QComboBox>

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
