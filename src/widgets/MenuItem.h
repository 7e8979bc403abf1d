#pragma once

#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QMenu>
#include <QString>

// Adds a menu item to a window's menu: named name (when given), so tests and code find it, and running
// the window's handler through the error guard with the item as sender.
template <typename Window>
QAction* AddMenuItem(QMenu* menu, Window* window, const QString& name, const QString& caption,
                     void (Window::*handler)(QObject*))
{
    QAction* action = menu->addAction(caption);
    if (!name.isEmpty())
        action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, window,
                     GuardedSlot(window, [window, handler, action] { (window->*handler)(action); }));
    return action;
}
