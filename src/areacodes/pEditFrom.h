#pragma once

#include "data/SqlQuery.h"

#include <QChar>
#include <QDialog>

class QLineEdit;
class QPushButton;

// The area-code editor. Its tag says which row it edits: 0 for a new one, otherwise the row's Uniqid.
// The caller sets the caption, the fields and the tag before every use; the dialog closes with
// Accepted only after it has saved.
class TfrmEditFrom : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditFrom(QWidget* parent = nullptr);
    ~TfrmEditFrom() override;

    void FormShow();
    void OKClick_(QObject* Sender = nullptr);
    void CancleClick_(QObject* Sender = nullptr);

    QLineEdit* CodeID_ = nullptr;
    QLineEdit* Tagname_ = nullptr;
    QPushButton* OK_ = nullptr;
    QPushButton* Cancle_ = nullptr;

    SqlQuery MSQueryTmp;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    // A refusal: the warning, then the focus in the field to correct.
    void Refuse(const QString& text, QWidget* field);
};

// The editor of the running program, null until first used.
extern TfrmEditFrom* frmEditFrom;

// The editor, made on first use as a child of owner and kept from then on.
TfrmEditFrom* AreaCodeEditor(QWidget* owner);
