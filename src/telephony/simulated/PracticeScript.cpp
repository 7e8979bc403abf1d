/*
 * Reads the practice line's script file, a JSON root with the booking number and a table of named
 * scripts. ParsePracticeScripts picks a script by name, reads the script it is like first and its
 * own keys over it, so a key missing from both keeps the PracticeScript default. Usable then
 * rejects a script whose steps could leave the menu without a step to go to. The booking number is
 * returned even when no script passes.
 */
#include "telephony/simulated/PracticeScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A missing key reads as empty, zero or false. digits and range count only as two-element arrays,
// so otherwise range stays -1 and is not checked. Only the first character of end counts.
PracticeStep ReadStep(const QJsonObject& o)
{
    PracticeStep step;
    step.id = o.value(QStringLiteral("id")).toString();
    step.say = o.value(QStringLiteral("say")).toString();
    step.keys = o.value(QStringLiteral("keys")).toString();
    const QJsonArray digits = o.value(QStringLiteral("digits")).toArray();
    if (digits.size() == 2) {
        step.minDigits = digits.at(0).toInt();
        step.maxDigits = digits.at(1).toInt();
    }
    const QString end = o.value(QStringLiteral("end")).toString();
    if (!end.isEmpty())
        step.endKey = end.at(0);
    step.star = o.value(QStringLiteral("star")).toBool();
    const QJsonArray range = o.value(QStringLiteral("range")).toArray();
    if (range.size() == 2) {
        step.rangeLow = range.at(0).toInt();
        step.rangeHigh = range.at(1).toInt();
    }
    step.next = o.value(QStringLiteral("next")).toString();
    step.repeat = o.value(QStringLiteral("repeat")).toString();
    step.then = o.value(QStringLiteral("then")).toString();
    step.hangUp = o.value(QStringLiteral("hangUp")).toBool();
    return step;
}

// A script's own keys over those of the script it is like.
void ReadScript(const QJsonObject& o, PracticeScript& script)
{
    // A number is set only when its key is present, and toInt(field) keeps the earlier value when
    // the entry is not an integer, so "tries": "three" leaves tries as it was.
    auto number = [&o](const char* key, int& field) {
        if (o.contains(QLatin1String(key)))
            field = o.value(QLatin1String(key)).toInt(field);
    };
    number("ringOnMs", script.ringOnMs);
    number("ringOffMs", script.ringOffMs);
    number("rings", script.rings);
    number("pauseMs", script.pauseMs);
    number("answerTimeoutMs", script.answerTimeoutMs);
    number("entryEndMs", script.entryEndMs);
    number("tries", script.tries);
    if (o.contains(QStringLiteral("typeAhead")))
        script.typeAhead = o.value(QStringLiteral("typeAhead")).toBool();
    if (o.contains(QStringLiteral("wrong")))
        script.wrong = o.value(QStringLiteral("wrong")).toString();
    if (o.contains(QStringLiteral("goodbye")))
        script.goodbye = o.value(QStringLiteral("goodbye")).toString();
    // The steps replace the whole list and are not merged one by one, so a variant that gives
    // steps must give all of them.
    if (o.contains(QStringLiteral("steps"))) {
        script.steps.clear();
        for (const auto& step : o.value(QStringLiteral("steps")).toArray())
            script.steps.append(ReadStep(step.toObject()));
    }
}

bool Usable(const PracticeScript& script)
{
    // With no steps there is nothing to start, and with tries below 1 the very first wrong answer
    // would end the call.
    if (script.steps.isEmpty() || script.tries < 1)
        return false;
    for (const PracticeStep& step : script.steps) {
        // An entry step needs at least one digit and a range that can be met; a hang-up step needs
        // neither keys nor next.
        const bool entry = step.keys.isEmpty() && !step.hangUp;
        if (entry && (step.maxDigits < 1 || step.minDigits > step.maxDigits))
            return false;
        if (!step.hangUp && script.indexOf(step.next) < 0)
            return false;
        // A repeating step must name both the step holding the count and the step to go to after
        // it.
        if (!step.repeat.isEmpty() && (script.indexOf(step.repeat) < 0 || script.indexOf(step.then) < 0))
            return false;
    }
    return true;
}

}

int PracticeScript::indexOf(const QString& id) const
{
    for (int i = 0; i < steps.size(); ++i) {
        // When ids repeat, the first step with that id wins; -1 means no step has it.
        if (steps.at(i).id == id)
            return i;
    }
    return -1;
}

PracticeScripts ParsePracticeScripts(const QByteArray& json, const QString& scriptName)
{
    PracticeScripts result;
    // Text that is not a JSON object gives an empty object, so the booking number is empty and no
    // script is found.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    result.bookingNumber = root.value(QStringLiteral("bookingNumber")).toString();
    const QJsonObject scripts = root.value(QStringLiteral("scripts")).toObject();
    if (!scripts.contains(scriptName))
        return result;
    // A script may be like another and change some of its keys; one level is enough for a variant.
    const QJsonObject own = scripts.value(scriptName).toObject();
    PracticeScript script;
    const QString like = own.value(QStringLiteral("like")).toString();
    // A like that names the script itself is ignored, one naming an absent script reads as empty,
    // and the like of the base is not followed.
    if (!like.isEmpty() && like != scriptName)
        ReadScript(scripts.value(like).toObject(), script);
    ReadScript(own, script);
    script.name = scriptName;
    // An unusable script leaves result.script empty, just as an unknown name does.
    if (Usable(script))
        result.script = script;
    return result;
}

PracticeScripts LoadPracticeScripts(const QString& scriptName)
{
    return ParsePracticeScripts(PracticeScriptFileText(), scriptName);
}
