#pragma once

#include "data/SqlQuery.h"

#include <QChar>
#include <QDialog>

class QLineEdit;
class QPushButton;
class SpinEdit;
struct GroupFields;

// The group editor. Its tag says which group it edits: 0 for a new one, otherwise the group's key.
// The caller sets the caption, the fields and the tag before every use; the dialog closes with
// Accepted only after it has saved.
class TfrmGroupModi : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGroupModi(QWidget* parent = nullptr);
    ~TfrmGroupModi() override;

    void FormShow();
    void OKClick_(QObject* Sender = nullptr);
    void CancleClick_(QObject* Sender = nullptr);
    void GroupNameKeyPress_(QObject* Sender, QChar& Key);
    void nFromStationKeyPress_(QObject* Sender, QChar& Key);
    void nToStationKeyPress_(QObject* Sender, QChar& Key);

    QLineEdit* GroupName_ = nullptr;
    QLineEdit* TrainNumber_ = nullptr;
    QLineEdit* nDate_ = nullptr;
    SpinEdit* nFromStation_ = nullptr;
    SpinEdit* nToStation_ = nullptr;
    QPushButton* OK_ = nullptr;
    QPushButton* Cancle_ = nullptr;

    SqlQuery MSQueryTmp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void ConnectHandlers();
    // A refusal: the warning, then the focus in the field to correct.
    void Refuse(const QString& text, QWidget* field);
    // For the group with the key: a date or station the user left as shown keeps its stored value.
    void KeepUntouchedValues(int key, GroupFields& fields);
};

// The editor of the running program, null until first used.
extern TfrmGroupModi* frmGroupModi;

// The editor, made on first use as a child of owner and kept from then on.
TfrmGroupModi* GroupEditor(QWidget* owner);
