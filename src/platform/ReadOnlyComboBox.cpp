#include "platform/ReadOnlyComboBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

FocusWheelComboBox::FocusWheelComboBox(QWidget* parent) : QComboBox(parent)
{
    // A combo box normally takes the focus from the wheel, and then the turn too.
    setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelComboBox::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void ReadOnlyComboBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ReadOnlyComboBox::keyPressEvent(QKeyEvent* event)
{
    // Tab and the like still move the focus.
    event->ignore();
}

void ReadOnlyComboBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
