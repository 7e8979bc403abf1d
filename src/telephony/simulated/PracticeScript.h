#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One question of the practice line's voice menu, as its script file gives it.
struct PracticeStep
{
    QString id;
    QString say;        // the prompt; {id} reads a step's answer, {passenger} and {order} as named
    QString keys;       // one of these keys answers it; empty for a digit entry
    int minDigits = 0;  // a digit entry: how many digits, closed by endKey when there is one
    int maxDigits = 0;
    QChar endKey;       // null: the entry ends at maxDigits or after entryEndMs without a key
    bool star = false;  // "*" stands for the letter X
    int rangeLow = -1;  // the number entered must lie in [rangeLow, rangeHigh] when given
    int rangeHigh = -1;
    QString next;
    QString repeat;  // the step whose number says how often next is taken before then
    QString then;
    bool hangUp = false;  // the line hangs up once the prompt is said
};

// A whole menu: its timing, its texts for wrong answers, its questions in order.
struct PracticeScript
{
    QString name;
    int ringOnMs = 1000;
    int ringOffMs = 4000;
    int rings = 2;
    bool typeAhead = true;
    int pauseMs = 300;
    int answerTimeoutMs = 10000;
    int entryEndMs = 3000;
    int tries = 3;
    QString wrong;
    QString goodbye;
    QList<PracticeStep> steps;

    int indexOf(const QString& id) const;
};

// The number the practice line answers, and its scripts, from the script file's text. The script is
// looked up by name; nothing when the text or the script is not usable.
struct PracticeScripts
{
    QString bookingNumber;
    std::optional<PracticeScript> script;
};
PracticeScripts ParsePracticeScripts(const QByteArray& json, const QString& scriptName);

// The script file's text, built into the program so the line needs no file beside it.
QByteArray PracticeScriptFileText();
// The built-in script file's scripts.
PracticeScripts LoadPracticeScripts(const QString& scriptName);
