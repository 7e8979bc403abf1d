#pragma once

#include "data/SqlQuery.h"
#include "widgets/ListWindow.h"

#include <QChar>
#include <QStringList>

class AreaCodeRow;
class QMenu;
class QPushButton;
class QToolButton;

// The area-code directory: lists codes and cities, gives the chosen code (or none) back to the
// area-code row it was opened for, and keeps the table (add, change, delete, import).
class TfrmSelectFrom : public ListWindow
{
    Q_OBJECT
public:
    explicit TfrmSelectFrom(QWidget* parent = nullptr);

    // Shows the directory modally for the row, listing what the statement selects; the directory
    // writes the user's answer into the row before it closes.
    int Choose(AreaCodeRow& row, const QStringList& listing);

    void FormShow() override;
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
    QPushButton* NULL_ = nullptr;
    QPushButton* Selected_ = nullptr;
    QPushButton* Cancel_ = nullptr;

    SqlQuery MSQueryTmp;

private:
    void BuildLayout();
    void BuildPopupMenu();
    // After a change (a save in the editor, a delete, an import) the directory lists every row again.
    void ListAll();

    AreaCodeRow* m_row = nullptr;  // the row a choice goes to while the directory is up
};

// The directory of the running program, null until first used.
extern TfrmSelectFrom* frmSelectFrom;

// The directory, made on first use as a child of the main window and kept from then on.
TfrmSelectFrom* SelectFromWindow(QWidget* mainWindow);
