// The group selector and the passenger list of the main window.
#include "app/pMain.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

void TfrmMain::GetGroupList() {}
void TfrmMain::RefreshData(const QString&) {}
void TfrmMain::GrouplistChange_(QObject*) {}
void TfrmMain::StatusChange_(QObject*) {}
void TfrmMain::SourceSearchClick_(QObject*) {}
void TfrmMain::KeywordKeyPress_(QObject*, QChar&) {}
void TfrmMain::R2Click(QObject*) {}

void TfrmMain::RzListViewAdvancedCustomDrawItem_(int row, const ListItem& item, ListRowColors& colors) const
{
    if (item.checked)
        colors.text = QColor(255, 0, 0);
    colors.background = SetFillColor(row);
}

QColor TfrmMain::SetFillColor(int index) const
{
    static const QColor fills[6] = {QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
                                    QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255)};
    return fills[((index % 6) + 6) % 6];
}

void TfrmMain::SetColor()
{
    // The menu painter's scheme: icon bar, background, selection gradient and frame.
    const QString menuStyle = QStringLiteral(
        "QMenu { background: rgb(246,246,246); border: 1px solid rgb(160,160,160); }"
        "QMenu::icon { background: rgb(233,238,238); }"
        "QMenu::item { padding: 4px 24px 4px 28px; }"
        "QMenu::item:selected { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
        " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); color: black; }"
        "QMenu::separator { height: 1px; background: rgb(200,200,200); margin: 2px 4px 2px 28px; }");
    MainMenu1->setStyleSheet(QStringLiteral(
        "QMenuBar { background: rgb(246,246,246); }"
        "QMenuBar::item:selected { background: rgb(185,200,229); border: 1px solid rgb(48,93,184); }") +
        menuStyle);
    PopupMenu_->setStyleSheet(menuStyle);
    PopupMenuTool->setStyleSheet(menuStyle);
    // Only the toolbar's tool buttons take the selection colours; labels and lists keep their looks.
    for (QObject* child : ObjectToolbar_->children()) {
        auto* button = qobject_cast<QToolButton*>(child);
        if (!button || button->metaObject() != &QToolButton::staticMetaObject)
            continue;
        button->setStyleSheet(QStringLiteral(
            "QToolButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
            " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); }"));
    }
}
