#pragma once

#include "data/SqlQuery.h"
#include "widgets/ListWindow.h"

class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;

// The group management window: lists every group, newest first, and adds, modifies, deletes and
// imports groups. Every showing reloads the list from the database.
class TfrmGroupAdmin : public ListWindow
{
    Q_OBJECT
public:
    explicit TfrmGroupAdmin(QWidget* parent = nullptr);

    void FormShow() override;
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
    QMenu* PopupMenu_ = nullptr;
    QStatusBar* StatusBar_ = nullptr;
    QLabel* StatusPane = nullptr;  // the status bar's one pane: the row count

    SqlQuery MSQueryTmp;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void BuildPopupMenu();
};

// The window of the running program, null until first used.
extern TfrmGroupAdmin* frmGroupAdmin;

// The window, made on first use as a child of the main window and kept from then on.
TfrmGroupAdmin* GroupAdminWindow(QWidget* mainWindow);
