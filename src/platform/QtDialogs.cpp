/*
 * Implements Dialogs with Qt's modal dialogs: each call builds a QMessageBox, QInputDialog or
 * QFileDialog, runs it with exec and maps the result to the interface's answer. File filters are
 * converted from the "description|pattern" form to Qt's form. installChineseQtTexts loads Qt's own
 * Chinese translation, so that standard buttons and dialogs show Chinese text.
 */
#include "platform/QtDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTranslator>

bool QtDialogs::installChineseQtTexts()
{
    // The program speaks Chinese whatever the system's language, and so do Qt's dialogs.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // A translator that fails to load is deleted at once; otherwise the application object owns it
    // until exit.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

std::unique_ptr<QMessageBox> QtDialogs::messageBox(QWidget* owner, const QString& caption, const QString& text,
                                                   MsgIcon icon, MsgButtons buttons)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case MsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case MsgIcon::Warning: qtIcon = QMessageBox::Warning; break;
    case MsgIcon::Question: qtIcon = QMessageBox::Question; break;
    case MsgIcon::Error: qtIcon = QMessageBox::Critical; break;
    }
    const auto qtButtons = buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    auto box = std::make_unique<QMessageBox>(qtIcon, caption, text, qtButtons, owner);
    // Yes is the default button, so Enter answers Yes.
    if (buttons == MsgButtons::YesNo)
        box->setDefaultButton(QMessageBox::Yes);
    return box;
}

MsgAnswer QtDialogs::message(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                             MsgButtons buttons)
{
    const std::unique_ptr<QMessageBox> box = messageBox(owner, caption, text, icon, buttons);
    switch (box->exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    // Any other result counts as No for a Yes/No box and as Cancel otherwise.
    default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
}

bool QtDialogs::inputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
    // value keeps its starting text when the user cancels.
    if (ok)
        value = answer;
    return ok;
}

QString QtDialogs::toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Example: "Text|*.txt;*.csv|All|*" becomes "Text (*.txt *.csv);;All (*)". A last description
    // that has no pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result.join(QStringLiteral(";;"));
}

namespace {
QString runFileDialog(QWidget* owner, const FileDialogOptions& options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner, options.title, options.initialDir, QtDialogs::toQtFilter(options.filter));
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!options.defaultExt.isEmpty())
        dialog.setDefaultSuffix(options.defaultExt);
    // Overwrite confirmation is off, as saveFileName's contract says an existing file is replaced
    // without asking.
    if (mode == QFileDialog::AcceptSave)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    // An empty string means the user cancelled, and only the first selected file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
}

QString QtDialogs::openFileName(QWidget* owner, const FileDialogOptions& options)
{
    return runFileDialog(owner, options, QFileDialog::AcceptOpen);
}

QString QtDialogs::saveFileName(QWidget* owner, const FileDialogOptions& options)
{
    return runFileDialog(owner, options, QFileDialog::AcceptSave);
}
