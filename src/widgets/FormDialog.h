#pragma once

#include <QDialog>
#include <functional>

class QAbstractButton;

// The font a window wears: its owner's (a window does not inherit it by itself), or "宋体" at 12 pixels.
enum class FormFont { Owner, Song };

// A window frame with the title alone: no close, minimise or maximise button.
inline constexpr Qt::WindowFlags TitleOnlyFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// What the program's list windows and editors share as windows: the object name and font, the kept
// single instance that a global pointer names, and FormShow on every showing the program makes (not on
// the desktop's own, such as a restore), run under the error guard.
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    ~FormDialog() override;

    virtual void FormShow() = 0;

protected:
    FormDialog(QWidget* parent, Qt::WindowFlags flags, const QString& name, FormFont font);

    // Esc, with no other key held, presses the button, so its handler runs as for a click.
    void setEscapeButton(QAbstractButton* button) { m_escapeButton = button; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename Window>
    friend Window* KeptWindow(Window*& instance, QWidget* owner);

    QAbstractButton* m_escapeButton = nullptr;
    std::function<void()> m_forget;  // clears the global pointer that names this window
};

// The window of the program that instance names: made on first use as a child of owner and kept from
// then on; instance turns null when the window is destroyed.
template <typename Window>
Window* KeptWindow(Window*& instance, QWidget* owner)
{
    if (!instance) {
        instance = new Window(owner);
        instance->m_forget = [&instance] { instance = nullptr; };
    }
    return instance;
}
