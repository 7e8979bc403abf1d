#pragma once

#include "platform/Dialogs.h"
#include "platform/ListModel.h"
#include "widgets/CsvImportCommand.h"
#include "widgets/ErrorGuard.h"
#include "widgets/FormDialog.h"
#include "widgets/MenuItem.h"

#include <QStyle>
#include <QToolButton>
#include <initializer_list>

class ListView;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QVBoxLayout;
class SqlQuery;

// One item of a window's menu: named name (when given), running the window's handler; an item without
// a caption is a separator.
template <typename Window>
struct MenuEntry
{
    QString name;
    QString caption;
    void (Window::*handler)(QObject*) = nullptr;
};

// The scaffold of the program's list windows: a toolbar over a list that fills the window, whatever the
// window adds under the list, and the progress panel that floats over them during an import; the menu
// builder, the delete question and the import command. What each window lists and does stays its own.
class ListWindow : public FormDialog
{
    Q_OBJECT
public:
    ListView* RzListView_ = nullptr;
    QFrame* ProcessPanel_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    FileDialogOptions OpenDialog_;

protected:
    ListWindow(QWidget* parent, Qt::WindowFlags flags, const QString& name, FormFont font);

    // Builds the window top to bottom: the toolbar "RzToolbar1" with icons of iconSize, filled by tools;
    // the list "_RzListView" with its columns; what below adds; then the progress panel over them all.
    void BuildFrame(int iconSize, const QList<ListColumn>& columns, const std::function<void(QToolBar*)>& tools,
                    const std::function<void(QVBoxLayout*)>& below);

    // A toolbar button: the icon with the caption beside it, raised only under the mouse.
    QToolButton* AddTool(QToolBar* toolbar, const QString& name, const QString& caption, QStyle::StandardPixmap icon);
    // The same, running the window's handler with the button as sender.
    template <typename Window>
    QToolButton* AddTool(QToolBar* toolbar, const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                         void (Window::*handler)(QObject*))
    {
        QToolButton* button = AddTool(toolbar, name, caption, icon);
        auto* window = static_cast<Window*>(this);
        connect(button, &QToolButton::clicked, this,
                GuardedSlot(this, [window, button, handler] { (window->*handler)(button); }));
        return button;
    }

    // The window's menu, named name, with its items in order.
    template <typename Window>
    QMenu* BuildMenu(const QString& name, std::initializer_list<MenuEntry<Window>> entries)
    {
        QMenu* menu = NewMenu(name);
        for (const MenuEntry<Window>& entry : entries) {
            if (entry.caption.isEmpty())
                menu->addSeparator();
            else
                AddMenuItem(menu, static_cast<Window*>(this), entry.name, entry.caption, entry.handler);
        }
        return menu;
    }

    // Empties the list and lets fill add the rows, in one update: whatever happens, the list paints again.
    void ReplaceRows(const std::function<void(ListModel*)>& fill);

    // The owner of the window's editor: the main window, like this window's, when there is one.
    QWidget* EditorOwner();
    // Shows the editor modally with the caption, editing the row with the key (0: a new row); true when
    // it saved. The caller has filled its fields.
    static bool EditorSaved(QDialog* editor, const QString& caption, int key);

    // The first selected row in list order; with none selected, warns with the text and gives -1.
    int SelectedRow(const QString& warning);

    // Asks whether to delete the selected rows, the one row named by its caption or the many counted,
    // with the note after the question. With none selected, warns and gives the list the focus instead.
    // True when the user said yes.
    bool ConfirmDelete(const QString& note = {});

    // The import command on the window's progress panel and open dialog, which shows title; true when
    // the import ran, whatever its outcome, so the caller reloads its list.
    bool RunImport(SqlQuery& query, const QString& title, const QString& question, ImportStatement statement);

    void resizeEvent(QResizeEvent* event) override;

private:
    QMenu* NewMenu(const QString& name);
};
