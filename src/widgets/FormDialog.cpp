/*
 * Holds the shared window behaviour. The constructor sets the name and font, the destructor clears
 * the kept-window pointer, FormShow runs only on showings the program makes, and Esc goes to the
 * chosen button.
 */
#include "widgets/FormDialog.h"

#include "widgets/ErrorGuard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QShowEvent>

FormDialog::FormDialog(QWidget* parent, Qt::WindowFlags flags, const QString& name, FormFont font)
    : QDialog(parent, flags)
{
    setObjectName(name);
    if (font == FormFont::Song) {
        QFont song(QStringLiteral("宋体"));
        song.setPixelSize(12);
        setFont(song);
    } else if (parent) {
        setFont(parent->font());
    }
}

FormDialog::~FormDialog()
{
    // Only KeptWindow sets m_forget; for any other window it is empty and is skipped.
    if (m_forget)
        m_forget();
}

void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the desktop, such as restoring a minimised window.
    if (!event->spontaneous())
        Guarded(this, [this] { FormShow(); });
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // With no button set, or with a modifier held, Esc falls through to QDialog, which rejects the
    // dialog.
    if (m_escapeButton && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_escapeButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
