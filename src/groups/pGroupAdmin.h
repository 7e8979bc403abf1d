#pragma once

#include "data/SqlQuery.h"
#include "platform/Dialogs.h"

#include <QDialog>

class ListView;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class TfrmGroupModi;

// The group management window: lists every group, newest first, and adds, modifies, deletes and
// imports groups. Every showing reloads the list from the database.
class TfrmGroupAdmin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGroupAdmin(QWidget* parent = nullptr);
    ~TfrmGroupAdmin() override;

    void FormShow();
    void RefreshData();
    void AddClick_(QObject* Sender = nullptr);
    void ModiClick_(QObject* Sender = nullptr);
    void DelClick_(QObject* Sender = nullptr);
    void CloseClick_(QObject* Sender = nullptr);
    void N6Click(QObject* Sender = nullptr);
    // Group import (groups/GroupImportCommands.cpp).
    void ImportClick_(QObject* Sender = nullptr);

    QToolButton* Add_ = nullptr;
    QToolButton* Modi_ = nullptr;
    QToolButton* Del_ = nullptr;
    QToolButton* Import_ = nullptr;
    QToolButton* Close_ = nullptr;
    ListView* RzListView_ = nullptr;
    QMenu* PopupMenu_ = nullptr;
    QStatusBar* StatusBar_ = nullptr;
    QLabel* StatusPane = nullptr;  // the status bar's one pane: the row count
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
    // The editor, made on first use; like this window it belongs to the main window.
    TfrmGroupModi* Editor();
    // Shows the editor modally and reloads the list when it saved.
    void EditGroup(TfrmGroupModi* editor);
};

// The window of the running program, null until first used.
extern TfrmGroupAdmin* frmGroupAdmin;

// The window, made on first use as a child of the main window and kept from then on.
TfrmGroupAdmin* GroupAdminWindow(QWidget* mainWindow);
