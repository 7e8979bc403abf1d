#pragma once

#include "telephony/simulated/PracticeScript.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// What the practice line does at a moment of its call.
struct PracticeAction
{
    enum Kind {
        Say,      // text: the prompt as subtitled (digits as digits); it starts at atMs
        Took,     // text: the keys of an answer the line accepted
        Dropped,  // text: a key pressed while the line spoke, which this script does not keep
        Order,    // text: the order number, as its announcement starts
        HangUp,
        Listen,  // the prompts are said: from atMs the line waits for the keys that answer them
    };
    Kind kind = Say;
    std::int64_t atMs = 0;
    QString text;

    bool operator==(const PracticeAction&) const = default;
};

// The voice menu of the practice line as a state machine on a clock given in: keys and times in,
// prompts, answers taken, keys dropped and the hang-up out. It knows nothing of audio; how long a
// prompt takes to say is asked of the function given.
//
// The caller moves time forward with advanceTo() and hands each key over at the time it was heard,
// never going back in time.
class PracticeMenu
{
public:
    using SpeechLength = std::function<std::int64_t(const QString& text)>;

    PracticeMenu(PracticeScript script, SpeechLength speechMs, QString orderNumber);

    // The line is answered: the first prompt starts.
    void answer(std::int64_t atMs);
    void advanceTo(std::int64_t atMs);
    void key(QChar key, std::int64_t atMs);

    // Actions since the last call, in time order.
    QList<PracticeAction> takeActions();

    bool hungUp() const { return m_hungUp; }
    const QString& orderNumber() const { return m_orderNumber; }
    // The answer a step took last, empty when none.
    QString answer(const QString& stepId) const { return m_answers.value(stepId); }

private:
    const PracticeStep& step() const { return m_script.steps.at(m_step); }
    void startStep(int index, std::int64_t atMs, bool afterWrong);
    void say(const QString& text, std::int64_t atMs);
    QString promptText(int index) const;
    void feed(QChar key, std::int64_t atMs);
    void complete(std::int64_t atMs, const QString& taken);
    void wrong(std::int64_t atMs);
    void hangUpAfterSpeech();
    void listen();

    PracticeScript m_script;
    SpeechLength m_speechMs;
    QString m_orderNumber;

    int m_step = -1;
    bool m_listening = false;  // the prompt is said and the line waits for keys
    bool m_hangingUp = false;  // the last words are said; the line hangs up when they end
    bool m_hungUp = false;
    std::int64_t m_now = 0;
    std::int64_t m_speechEnd = 0;
    std::int64_t m_deadline = -1;
    int m_tries = 0;
    QString m_entry;
    QString m_typedAhead;    // keys kept while the line spoke, for the question that follows
    bool m_flushed = false;  // a wrong answer threw away what was typed ahead
    QHash<QString, QString> m_answers;
    QHash<QString, int> m_repeats;
    QList<PracticeAction> m_actions;
};
