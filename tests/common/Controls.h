#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// The control named name (its objectName) of type T inside window, found as a user finds it, by what
// it is and not through the window's members. Without it the test cannot go on: the program ends,
// naming what it looked for.
template <typename T>
T* Control(const QObject* window, const QString& name)
{
    T* control = window->findChild<T*>(name);
    if (!control)
        qFatal("%s has no %s named %s", qPrintable(window->objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return control;
}
