#include "platform/ReadOnlyComboBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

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
