#pragma once

#include <QString>
#include <memory>

class QWidget;

// Every message box, question, input box and file dialog of the program goes through this one
// interface. The program installs the Qt implementation; tests install a scripted one.

enum class MsgIcon { None, Information, Warning, Question, Error };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct FileDialogOptions
{
    QString title;
    // As the program writes it: "description|pattern", more pairs joined by "|".
    QString filter;
    QString defaultExt;
    QString initialDir;
    QString fileName;
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // owner may be null: an application box.
    virtual MsgAnswer message(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                              MsgButtons buttons) = 0;
    // Returns false when the user cancels; value holds the text to start with and, on OK, the answer.
    virtual bool inputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(QWidget* owner, const FileDialogOptions& options) = 0;
    // Empty when the user cancels. An existing file is replaced without asking.
    virtual QString saveFileName(QWidget* owner, const FileDialogOptions& options) = 0;
};

// The installed implementation; start-up installs the Qt one unless a test or a tool installed its own
// before. Installing replaces (and destroys) the previous one. AppDialogs() throws std::logic_error
// while none is installed; InstalledDialogs() returns null then.
Dialogs& AppDialogs();
Dialogs* InstalledDialogs();
void InstallDialogs(std::unique_ptr<Dialogs> dialogs);

// Shorthands for the common boxes.
MsgAnswer ShowMessage(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok);
// A question with Yes and No; true only for Yes.
bool AskYesNo(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon = MsgIcon::Question);
