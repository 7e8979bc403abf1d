#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QWidget>

#include <optional>

// Dialogs without windows: every request is recorded, and answers come from queues filled in advance.
// Used by the tests and by the benchmarks, which run unattended.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, Input, OpenFile, SaveFile };

    struct Request
    {
        Kind kind = Kind::Message;
        QPointer<QWidget> owner;
        bool hadOwner = false;
        QString caption;
        QString text;  // message text, or the input box's prompt
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        QString value;  // the input box's initial value
        FileDialogOptions file;
    };

    MsgAnswer message(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                      MsgButtons buttons) override;
    bool inputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;
    QString openFileName(QWidget* owner, const FileDialogOptions& options) override;
    QString saveFileName(QWidget* owner, const FileDialogOptions& options) override;

    // Answers for the next boxes with Yes and No; without one queued, a question is answered No.
    void queueAnswer(MsgAnswer answer) { m_answers.enqueue(answer); }
    // Answers for the next input boxes; without one queued, the input box is cancelled.
    void queueInput(const QString& text) { m_inputs.enqueue(text); }
    void queueInputCancel() { m_inputs.enqueue(std::nullopt); }
    // Answers for the next file dialogs; an empty name cancels. Without one queued, cancelled.
    void queueFileName(const QString& path) { m_files.enqueue(path); }

    const QList<Request>& requests() const { return m_requests; }
    // The message boxes only, in order.
    QList<Request> messages() const;
    void clear();

private:
    QList<Request> m_requests;
    QQueue<MsgAnswer> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
};

// The installed dialogs as the scripted implementation, or null when the Qt one or none is installed.
ScriptedDialogs* InstalledScriptedDialogs();
