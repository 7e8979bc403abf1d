#pragma once

#include "data/CsvImport.h"
#include "platform/Dialogs.h"

class QLabel;
class QWidget;

// The whole command: the open dialog, the question, the progress panel while the file is read and its
// lines run, and the closing box. Returns false when the user cancelled at the dialog or the question;
// true when the import ran, whether it succeeded or failed (the caller then reloads its list).
struct ImportCommand
{
    QWidget* owner = nullptr;
    QWidget* progressPanel = nullptr;
    QLabel* progressLabel = nullptr;
    FileDialogOptions dialog;  // filter and title as the caller sets them
    QString question;
    ImportStatement statement;
};

bool RunImportCommand(SqlQuery& query, const ImportCommand& command);
