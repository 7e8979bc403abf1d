#pragma once

#include "data/SqlQuery.h"
#include "widgets/EditorDialog.h"

class QLineEdit;

// The area-code editor of the directory: a code and its city; its tag is the row's Uniqid.
class TfrmEditFrom : public EditorDialog
{
    Q_OBJECT
public:
    explicit TfrmEditFrom(QWidget* parent = nullptr);

    void FormShow() override;
    void OKClick_(QObject* Sender = nullptr) override;

    QLineEdit* CodeID_ = nullptr;
    QLineEdit* Tagname_ = nullptr;

    SqlQuery MSQueryTmp;

private:
    void BuildLayout();
};

// The editor of the running program, null until first used.
extern TfrmEditFrom* frmEditFrom;

// The editor, made on first use as a child of owner and kept from then on.
TfrmEditFrom* AreaCodeEditor(QWidget* owner);
