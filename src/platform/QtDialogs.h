#pragma once

#include "platform/Dialogs.h"

#include <memory>

class QMessageBox;

// The real dialogs, on Qt's message box, input dialog and file dialog.
class QtDialogs : public Dialogs
{
public:
    MsgAnswer message(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                      MsgButtons buttons) override;
    bool inputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;
    QString openFileName(QWidget* owner, const FileDialogOptions& options) override;
    QString saveFileName(QWidget* owner, const FileDialogOptions& options) override;

    // The message box as message() shows it, before its loop runs (the user guide's pictures grab it).
    static std::unique_ptr<QMessageBox> messageBox(QWidget* owner, const QString& caption, const QString& text,
                                                   MsgIcon icon, MsgButtons buttons);

    // Qt's own Chinese texts for the buttons and words of its dialogs (是/否, 确定, 取消, the file
    // dialog's labels). Installs them on the application; false when they are not installed.
    static bool installChineseQtTexts();

    // "csv 文件(*.csv)|*.csv" becomes "csv 文件(*.csv) (*.csv)": Qt wants the patterns in parentheses.
    static QString toQtFilter(const QString& filter);
};
