#pragma once

#include "widgets/FormDialog.h"

#include <QList>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

// The scaffold of the program's editor dialogs: a form of captioned fields over "确认" and "取消", a
// size that follows the contents, Tab through the fields and then the buttons, and the refusal of a
// field's value. The tag says which row the editor edits: 0 for a new one, otherwise the row's key.
// The list window that opens it sets the caption, the fields and the tag before every use; the dialog
// closes with Accepted only after it has saved. What each editor shows, checks and saves stays its own.
class EditorDialog : public FormDialog
{
    Q_OBJECT
public:
    virtual void OKClick_(QObject* Sender = nullptr) = 0;
    void CancleClick_(QObject* Sender = nullptr);

    QPushButton* OK_ = nullptr;
    QPushButton* Cancle_ = nullptr;

protected:
    EditorDialog(QWidget* parent, Qt::WindowFlags flags, const QString& name, FormFont font);

    // The next row of the form: the caption, right-aligned, names the field beside it.
    void AddField(const QString& caption, QWidget* field);
    // Ends the form with its buttons (every editor calls it once, after its fields): OK_ runs OKClick_,
    // Cancle_ CancleClick_.
    void FinishForm();

    // A refusal: the warning, then the focus in the field to correct.
    void Refuse(const QString& text, QWidget* field);

private:
    QVBoxLayout* m_column;
    QGridLayout* m_grid;
    QList<QWidget*> m_fields;
};
