#pragma once

#include "data/SqlQuery.h"
#include "platform/Dialogs.h"

#include <QChar>
#include <QDialog>
#include <QStringList>

class AreaCodeRow;
class ListView;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TfrmEditFrom;

// The area-code directory: lists codes and cities, gives the chosen code (or none) back to the
// area-code row it was opened for, and keeps the table (add, change, delete, import).
class TfrmSelectFrom : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectFrom(QWidget* parent = nullptr);
    ~TfrmSelectFrom() override;

    // Shows the directory modally for the row, listing what the statement selects; the directory
    // writes the user's answer into the row before it closes.
    int Choose(AreaCodeRow& row, const QStringList& listing);

    void FormShow();
    void RefreshData();
    void SelectedClick_(QObject* Sender = nullptr);
    void NULLClick_(QObject* Sender = nullptr);
    void CancelClick_(QObject* Sender = nullptr);
    void N1Click(QObject* Sender = nullptr);
    void N2Click(QObject* Sender = nullptr);
    void N3Click(QObject* Sender = nullptr);
    // Import (areacodes/pSelectFrom.cpp, through the shared CSV import).
    void N5Click(QObject* Sender = nullptr);
    void RzListViewDblClick_(QObject* Sender = nullptr);
    void RzListViewKeyPress_(QObject* Sender, QChar& Key);
    void RzToolButton1Click(QObject* Sender = nullptr);

    // The listing statement: whoever opens the directory sets it; every change sets it back to all rows.
    QStringList Listing;

    QToolButton* OP_ = nullptr;
    QToolButton* RzToolButton1 = nullptr;
    QMenu* PopupMenu = nullptr;
    ListView* RzListView_ = nullptr;
    QPushButton* NULL_ = nullptr;
    QPushButton* Selected_ = nullptr;
    QPushButton* Cancel_ = nullptr;
    QFrame* ProcessPanel_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    FileDialogOptions OpenDialog_;

    SqlQuery MSQueryTmp;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void BuildPopupMenu();
    TfrmEditFrom* Editor();
    // Shows the editor modally; after a save the directory lists every row again.
    void EditAreaCode(TfrmEditFrom* editor);
    void ListAll();

    AreaCodeRow* m_row = nullptr;  // the row a choice goes to while the directory is up
};

// The directory of the running program, null until first used.
extern TfrmSelectFrom* frmSelectFrom;

// The directory, made on first use as a child of the main window and kept from then on.
TfrmSelectFrom* SelectFromWindow(QWidget* mainWindow);
