#pragma once

#include <QChar>
#include <QObject>
#include <functional>

class QWidget;

// A key-press handler in the form the windows use: it receives the typed character (Enter as CR) and
// may change it; a character turned into the null character is swallowed, so the control never sees
// the key.
using KeyPressHandler = std::function<void(QChar& key)>;

// Calls handler for every key press that types a character in widget (and Enter on either key).
class KeyPressFilter : public QObject
{
    Q_OBJECT
public:
    KeyPressFilter(QWidget* widget, KeyPressHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyPressHandler m_handler;
};

// Installs a KeyPressFilter on widget, owned by it.
void OnKeyPress(QWidget* widget, KeyPressHandler handler);

// Posts a Tab key press to the widget with the focus, which moves the focus to the next control in
// tab order once the event is handled.
void PostTabKey();

// For a key-press handler: Enter (CR) is swallowed and the focus moves to the next control.
// Any other key is left unchanged. Always true.
bool EnterToTab(QChar& key);
