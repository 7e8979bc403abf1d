/*
 * Runs the practice voice menu on a clock the caller supplies. answer() starts the first step,
 * while key() and advanceTo() move time forward, and each change is appended to a list that
 * takeActions() hands back and empties. Speech is queued back to back through m_speechEnd, and a
 * step starts listening only once its speech has ended. A key or a timeout then either completes
 * the step, which stores the answer and starts the next step after pauseMs, or counts a wrong try,
 * which repeats the step, or after the last try says goodbye and hangs up.
 */
#include "telephony/simulated/PracticeMenu.h"

#include <algorithm>
#include <utility>

PracticeMenu::PracticeMenu(PracticeScript script, SpeechLength speechMs, QString orderNumber)
    : m_script(std::move(script)), m_speechMs(std::move(speechMs)), m_orderNumber(std::move(orderNumber))
{}

void PracticeMenu::answer(std::int64_t atMs)
{
    m_now = atMs;
    m_speechEnd = atMs;
    // Resetting m_now and m_speechEnd to atMs makes the first prompt start exactly when the line
    // is answered.
    startStep(0, atMs, false);
}

QList<PracticeAction> PracticeMenu::takeActions()
{
    // The list is left empty, so each action is handed out only once.
    return std::exchange(m_actions, {});
}

void PracticeMenu::say(const QString& text, std::int64_t atMs)
{
    // Speech never overlaps: text asked for at 1000 while earlier speech runs to 1500 starts at
    // 1500, and a negative length from m_speechMs counts as zero.
    const std::int64_t start = std::max(atMs, m_speechEnd);
    m_actions.append({PracticeAction::Say, start, text});
    m_speechEnd = start + std::max<std::int64_t>(m_speechMs(text), 0);
}

QString PracticeMenu::promptText(int index) const
{
    QString text = m_script.steps.at(index).say;
    // The passengers added so far are counted by the step that repeats back to this one.
    int added = 0;
    // The counter comes from the repeating step whose next is this step, and if several do, the
    // last in the script wins; after two passengers are taken, {passenger} reads 3.
    for (const PracticeStep& other : m_script.steps) {
        if (!other.repeat.isEmpty() && m_script.indexOf(other.next) == index)
            added = m_repeats.value(other.id);
    }
    text.replace(QStringLiteral("{passenger}"), QString::number(added + 1));
    text.replace(QStringLiteral("{order}"), m_orderNumber);
    // Each answer taken so far fills its {id}; placeholders of steps not yet answered stay in the
    // text.
    for (auto it = m_answers.constBegin(); it != m_answers.constEnd(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

void PracticeMenu::startStep(int index, std::int64_t atMs, bool afterWrong)
{
    // Starting a step, including a repeat after a wrong answer, clears the partial entry and the
    // timeout; listening begins only when advanceTo sees the speech end.
    m_step = index;
    m_listening = false;
    m_deadline = -1;
    m_entry.clear();
    if (afterWrong)
        say(m_script.wrong, atMs);
    const QString prompt = promptText(index);
    // The Order action is timed where the prompt will start, and only for a final step whose text
    // really contains the order number.
    if (step().hangUp && !m_orderNumber.isEmpty() && prompt.contains(m_orderNumber))
        m_actions.append({PracticeAction::Order, std::max(atMs, m_speechEnd), m_orderNumber});
    say(prompt, atMs);
    if (step().hangUp)
        hangUpAfterSpeech();
}

void PracticeMenu::hangUpAfterSpeech()
{
    m_hangingUp = true;
    m_listening = false;
    m_deadline = -1;
}

void PracticeMenu::listen()
{
    // Listening and the answer timeout both count from where the speech ends, not from the current
    // time.
    m_actions.append({PracticeAction::Listen, m_speechEnd, {}});
    m_listening = true;
    m_deadline = m_speechEnd + m_script.answerTimeoutMs;
    // Keys kept while the line spoke answer now, in the order they came.
    const QString kept = std::exchange(m_typedAhead, {});
    m_flushed = false;
    // Replay stops at a wrong answer, because wrong() sets m_flushed, and keys after a completed
    // answer wait again because the next step is speaking.
    for (const QChar k : kept) {
        if (m_flushed)
            break;
        if (!m_listening || m_hangingUp) {
            // An answer completed part-way: the rest waits for the next question.
            m_typedAhead += k;
            continue;
        }
        feed(k, m_speechEnd);
    }
}

void PracticeMenu::advanceTo(std::int64_t atMs)
{
    // Events due up to atMs are settled in time order: speech can end, listening start and its
    // timeout fire, all in one call.
    while (!m_hungUp && m_step >= 0) {
        if (!m_listening && m_speechEnd <= atMs) {
            if (m_hangingUp) {
                m_hungUp = true;
                m_actions.append({PracticeAction::HangUp, m_speechEnd, {}});
                break;
            }
            m_now = m_speechEnd;
            listen();
            continue;
        }
        if (m_listening && m_deadline >= 0 && m_deadline <= atMs) {
            // The timeout acts at the deadline itself, not at atMs, so the pause and prompt that
            // follow are timed from when the wait ran out.
            const std::int64_t at = m_deadline;
            m_now = at;
            m_deadline = -1;
            // An entry without its end key ends when no key follows; with nothing typed, or an end key
            // still missing, the answer is wrong.
            if (!m_entry.isEmpty() && step().endKey.isNull())
                complete(at, m_entry);
            else
                wrong(at);
            continue;
        }
        break;
    }
    m_now = std::max(m_now, atMs);
}

void PracticeMenu::key(QChar k, std::int64_t atMs)
{
    // Due speech ends and timeouts are settled first, so a key after a deadline does not answer
    // the question that timed out.
    advanceTo(atMs);
    if (m_hungUp || m_step < 0)
        return;
    if (!m_listening) {
        if (m_script.typeAhead && !m_hangingUp)
            m_typedAhead += k;
        else
            m_actions.append({PracticeAction::Dropped, atMs, QString(k)});
        return;
    }
    feed(k, atMs);
}

void PracticeMenu::feed(QChar k, std::int64_t atMs)
{
    const PracticeStep& s = step();
    // A choice step is decided by one key; any key outside the set is wrong.
    if (!s.keys.isEmpty()) {
        if (s.keys.contains(k))
            complete(atMs, QString(k));
        else
            wrong(atMs);
        return;
    }
    if (!s.endKey.isNull() && k == s.endKey) {
        complete(atMs, m_entry + k);
        return;
    }
    // Only ASCII digits are taken; QChar::isDigit alone would also accept digits of other scripts.
    const bool digit = k.isDigit() && k.unicode() < 128;
    if (!digit && !(s.star && k == u'*')) {
        wrong(atMs);
        return;
    }
    m_entry += k;
    // Without an end key the entry completes at maxDigits (with maxDigits 4, at the fourth digit);
    // otherwise each key restarts the gap timeout.
    if (s.endKey.isNull() && m_entry.size() >= s.maxDigits) {
        complete(atMs, m_entry);
        return;
    }
    m_deadline = atMs + m_script.entryEndMs;
}

void PracticeMenu::complete(std::int64_t atMs, const QString& taken)
{
    const PracticeStep& s = step();
    QString value = taken;
    // Took reports the keys with the end key, but the stored answer is without it.
    if (!s.endKey.isNull() && value.endsWith(s.endKey))
        value.chop(1);
    if (s.keys.isEmpty()) {
        // A value that is not a plain number fails a range check, and with range [1, 9] an entry
        // of 12 is wrong.
        bool valid = value.size() >= s.minDigits && value.size() <= s.maxDigits;
        if (valid && s.rangeLow >= 0) {
            const int n = value.toInt(&valid);
            valid = valid && n >= s.rangeLow && n <= s.rangeHigh;
        }
        if (!valid) {
            wrong(atMs);
            return;
        }
    }
    m_actions.append({PracticeAction::Took, atMs, taken});
    m_answers.insert(s.id, value);
    m_tries = 0;
    QString next = s.next;
    // With repeat answered as 2, the first completion goes to next and the second to then; an
    // unanswered repeat step reads as 0, so the first completion goes to then.
    if (!s.repeat.isEmpty()) {
        const int done = ++m_repeats[s.id];
        if (done >= m_answers.value(s.repeat).toInt())
            next = s.then;
    }
    startStep(m_script.indexOf(next), atMs + m_script.pauseMs, false);
}

void PracticeMenu::wrong(std::int64_t atMs)
{
    // What was typed ahead belonged to the answer that went wrong.
    m_typedAhead.clear();
    m_flushed = true;
    // m_tries counts wrong answers since the last one taken; reaching tries ends the call with
    // goodbye after pauseMs.
    if (++m_tries >= m_script.tries) {
        m_listening = false;
        say(m_script.goodbye, atMs + m_script.pauseMs);
        hangUpAfterSpeech();
        return;
    }
    startStep(m_step, atMs + m_script.pauseMs, true);
}
