/*
 * Turns Qt key presses into the one-character form a KeyPressHandler takes and lets the handler
 * swallow a key by setting it to null; EnterToTab relies on PostTabKey to turn Enter into a move
 * to the next control.
 */
#include "platform/Keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPressFilter::KeyPressFilter(QWidget* widget, KeyPressHandler handler)
    : QObject(widget), m_handler(std::move(handler))
{
    widget->installEventFilter(this);
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    QChar key;
    // A key that types no text, such as an arrow or a bare modifier, never reaches the handler and
    // goes on to the control unchanged.
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QLatin1Char('\r');
    else if (!keyEvent->text().isEmpty())
        key = keyEvent->text().front();
    else
        return false;
    m_handler(key);
    // Returning true stops the event, so the control loses only the keys the handler set to null.
    return key.isNull();
}

void OnKeyPress(QWidget* widget, KeyPressHandler handler)
{
    new KeyPressFilter(widget, std::move(handler));
}

void PostTabKey()
{
    if (QWidget* target = QApplication::focusWidget())
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

bool EnterToTab(QChar& key)
{
    if (key == QLatin1Char('\r')) {
        key = QChar();
        PostTabKey();
    }
    return true;
}
