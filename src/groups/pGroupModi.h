#pragma once

#include "data/SqlQuery.h"
#include "widgets/EditorDialog.h"

#include <QChar>

class QLineEdit;
class SpinEdit;
struct GroupFields;

// The group editor of the group management window: name, train, date and stations; its tag is the
// group's key.
class TfrmGroupModi : public EditorDialog
{
    Q_OBJECT
public:
    explicit TfrmGroupModi(QWidget* parent = nullptr);

    void FormShow() override;
    void OKClick_(QObject* Sender = nullptr) override;
    void GroupNameKeyPress_(QObject* Sender, QChar& Key);
    void nFromStationKeyPress_(QObject* Sender, QChar& Key);
    void nToStationKeyPress_(QObject* Sender, QChar& Key);

    QLineEdit* GroupName_ = nullptr;
    QLineEdit* TrainNumber_ = nullptr;
    QLineEdit* nDate_ = nullptr;
    SpinEdit* nFromStation_ = nullptr;
    SpinEdit* nToStation_ = nullptr;

    SqlQuery MSQueryTmp;

private:
    void BuildLayout();
    void ConnectHandlers();
    // For the group with the key: a date or station the user left as shown keeps its stored value.
    void KeepUntouchedValues(int key, GroupFields& fields);
};

// The editor of the running program, null until first used.
extern TfrmGroupModi* frmGroupModi;

// The editor, made on first use as a child of owner and kept from then on.
TfrmGroupModi* GroupEditor(QWidget* owner);
