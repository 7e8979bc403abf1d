/*
 * Stands in for the real dialogs without showing any window. Each call appends a Request
 * describing what was asked to m_requests, then takes its answer from the front of a queue filled
 * beforehand. Open and save dialogs share m_files, so queued names are used in call order
 * whichever kind asks. An empty queue gives the cancelling answer.
 */
#include "platform/ScriptedDialogs.h"

namespace {
ScriptedDialogs::Request makeRequest(ScriptedDialogs::Kind kind, QWidget* owner, const QString& caption,
                                     const QString& text)
{
    ScriptedDialogs::Request r;
    r.kind = kind;
    r.owner = owner;
    // The QPointer turns null once the owner widget is destroyed, so this flag still records that
    // an owner was passed.
    r.hadOwner = owner != nullptr;
    r.caption = caption;
    r.text = text;
    return r;
}
}

MsgAnswer ScriptedDialogs::message(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                                   MsgButtons buttons)
{
    Request r = makeRequest(Kind::Message, owner, caption, text);
    r.icon = icon;
    r.buttons = buttons;
    m_requests.append(r);
    // An Ok-only box asks nothing, so it takes no queued answer and leaves the queue matched to
    // the real questions.
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return m_answers.isEmpty() ? MsgAnswer::No : m_answers.dequeue();
}

bool ScriptedDialogs::inputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    Request r = makeRequest(Kind::Input, owner, caption, prompt);
    r.value = value;
    m_requests.append(r);
    if (m_inputs.isEmpty())
        return false;
    const std::optional<QString> answer = m_inputs.dequeue();
    // A queued nullopt stands for a cancel, and value keeps its initial text.
    if (!answer)
        return false;
    value = *answer;
    return true;
}

QString ScriptedDialogs::openFileName(QWidget* owner, const FileDialogOptions& options)
{
    Request r = makeRequest(Kind::OpenFile, owner, options.title, QString());
    r.file = options;
    m_requests.append(r);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedDialogs::saveFileName(QWidget* owner, const FileDialogOptions& options)
{
    Request r = makeRequest(Kind::SaveFile, owner, options.title, QString());
    r.file = options;
    m_requests.append(r);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QList<ScriptedDialogs::Request> ScriptedDialogs::messages() const
{
    QList<Request> result;
    for (const Request& r : m_requests)
        if (r.kind == Kind::Message)
            result.append(r);
    return result;
}

void ScriptedDialogs::clear()
{
    m_requests.clear();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
}

ScriptedDialogs* InstalledScriptedDialogs()
{
    return dynamic_cast<ScriptedDialogs*>(InstalledDialogs());
}
