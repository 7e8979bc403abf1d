// The SIP line's rules as a table: a script of what happens, with its times, and what the line does,
// with its times. No network and no stack: the rules alone.
#include "telephony/SipTexts.h"
#include "telephony/sip/SipLineState.h"

#include <QTest>

namespace {

// Each keys step fills in its own keys here, so 95105105 is dialed as sip:95105105@pbx, the
// address the expected traces show after "dial=".
const QString DialUri = QStringLiteral("sip:%1@pbx");

// The server and its key are what the line names in a reason when no server answers: the
// callsNoServerAnsweredNameTheServer rows expect "pbx" and "Sip/Account". Only those rows set
// stun.
SipLineState::Rules Rules(bool inband, const QString& callable, bool stun = false)
{
    SipLineState::Rules rules;
    rules.inbandDtmf = inband;
    rules.callable = callable;
    rules.server = QStringLiteral("pbx");
    rules.serverKey = QStringLiteral("Sip/Account");
    rules.stun = stun;
    return rules;
}

// The short words the expected traces use for each command. "?" puts any other action into the
// trace, so the comparison fails on it instead of passing over it.
QString ActionName(SipLineState::Command::Action action)
{
    switch (action) {
    case SipLineState::Command::Action::Dial: return QStringLiteral("dial");
    case SipLineState::Command::Action::HangUp: return QStringLiteral("hangup");
    case SipLineState::Command::Action::Unregister: return QStringLiteral("unregister");
    case SipLineState::Command::Action::SendKey: return QStringLiteral("key");
    }
    return QStringLiteral("?");
}

// Turns one step's actions into "t:word" parts in a fixed order: result, reason, commands, source,
// end of call, events. A step with no effect gives an empty string, as a second regok on an Idle
// line does.
QString Trace(qint64 at, const SipLineState::Actions& actions)
{
    QStringList parts;
    const QString time = QString::number(at) + QLatin1Char(':');
    // Only a failing result shows, as its number. A hook off on a line that is not registered
    // gives "200:r-2"; keys on a line that dials nothing give "10:r-4".
    if (actions.result != UBOX_SUCCESS)
        parts << time + QStringLiteral("r%1").arg(actions.result);
    // The reason is marked only by "why". Its wording is compared in the slots below, so a change
    // of wording breaks only those.
    if (!actions.reason.isEmpty())
        parts << time + QStringLiteral("why");
    for (const SipLineState::Command& command : actions.commands)
        parts << time + ActionName(command.action) +
                     (command.params.isEmpty() ? QString() : QLatin1Char('=') + command.params);
    // Tones win over silence: when in-band keys sound, "silence" is not written even if it is set.
    if (!actions.tones.isEmpty())
        parts << time + QStringLiteral("tones=") + actions.tones;
    else if (actions.silence)
        parts << time + QStringLiteral("silence");
    if (actions.callEnded)
        parts << time + QStringLiteral("ended");
    // An event's parameter, when it is not zero, is shown as the character it holds, so a far-end
    // key 5 reads "e22/5".
    for (const SipLineState::Event& event : actions.events)
        parts << time + QStringLiteral("e%1").arg(event.code) +
                     (event.param ? QLatin1Char('/') + QChar(char(event.param)) : QString());
    return parts.join(QLatin1Char(' '));
}

// Runs a script "t step; t step; …" and returns what the line did, in order: at each time, the result
// code, the commands, the source, the end of the call and the events. "t run" ticks the line's clock
// at the times it asks for, up to t. states gets the states the line went through, as its steps told
// them, from its first: "Starting>Idle>…" ("!" marks a change that did not start where the last ended).
QString Run(SipLineState& line, const QString& script, QString* states = nullptr)
{
    // path starts with the state the line has before the first step, Starting for a new line.
    QStringList out;
    QStringList path{QString::fromLatin1(SipLineState::name(line.state()))};
    // -1 means the line asked for no tick. Each step's nextTickAtMs replaces it, so the latest
    // step decides when "run" ticks next, and a step that asks for none cancels an earlier wish.
    qint64 nextTick = -1;
    auto record = [&](qint64 at, const SipLineState::Actions& actions) {
        nextTick = actions.nextTickAtMs;
        const QString trace = Trace(at, actions);
        // Steps that did nothing add no " | " entry, which keeps the expected strings to what
        // changed.
        if (!trace.isEmpty())
            out << trace;
        // Each transition is checked against the last state recorded. From Idle, a change told as
        // OffHook>Calling would read "Idle>!OffHook>Calling", showing a change that no step told.
        for (const SipLineState::Transition& change : actions.transitions) {
            const QString from = QString::fromLatin1(SipLineState::name(change.from));
            if (from != path.last())
                path << QLatin1Char('!') + from;
            path << QString::fromLatin1(SipLineState::name(change.to));
        }
    };
    // Each item is "t step" or "t step:arg". "900 closed:486 Busy Here" gives at 900, step
    // "closed" and arg "486 Busy Here", since the sections run to the end of the item. Items are
    // taken in script order, not sorted by time.
    for (const QString& item : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qint64 at = item.trimmed().section(QLatin1Char(' '), 0, 0).toLongLong();
        const QString what = item.trimmed().section(QLatin1Char(' '), 1);
        const QString step = what.section(QLatin1Char(':'), 0, 0);
        const QString arg = what.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("run")) {
            // Ticks come at the times the line asked for, and each is recorded at its own time:
            // with a key sent at 2100, "2999 run" records its tick as 2360. Each tick may ask for
            // the next; the loop ends when none is asked or the next lies past t.
            while (nextTick >= 0 && nextTick <= at) {
                const qint64 tickAt = nextTick;
                record(tickAt, line.tick(tickAt));
            }
        } else if (step == QLatin1String("open")) {
            record(at, line.opened(false, at));
        } else if (step == QLatin1String("openpeer")) {
            record(at, line.opened(true, at));
        } else if (step == QLatin1String("hookoff")) {
            record(at, line.hookOff(at));
        } else if (step == QLatin1String("keys")) {
            // The keys and the address come from the same arg.
            record(at, line.keys(arg, DialUri.arg(arg), at));
        } else if (step == QLatin1String("dialok")) {
            // The first flag says whether the stack took the dial. The second is false in every
            // step here.
            record(at, line.dialed(true, false, at));
        } else if (step == QLatin1String("dialfail")) {
            record(at, line.dialed(false, false, at));
        } else if (step == QLatin1String("regok")) {
            record(at, line.registered(at));
        } else if (step == QLatin1String("regfail")) {
            record(at, line.registrationFailed(arg, at));
        } else if (step == QLatin1String("incoming")) {
            record(at, line.callIncoming(at));
        } else if (step == QLatin1String("answered")) {
            record(at, line.callEstablished(at));
        } else if (step == QLatin1String("closed")) {
            record(at, line.callClosed(arg, at));
        } else if (step == QLatin1String("farkey")) {
            // Only the first character of the arg is given as the far end's key.
            record(at, line.farEndKey(arg.at(0).toLatin1(), at));
        } else if (step == QLatin1String("gone")) {
            record(at, line.stackGone(at));
        } else if (step == QLatin1String("sent")) {
            record(at, line.requestSent(at));
        } else if (step == QLatin1String("heard")) {
            record(at, line.requestAnswered(at));
        } else if (step == QLatin1String("speaker")) {
            record(at, line.speakerFailed(arg, at));
        } else {
            // A misspelt step stops the whole run rather than being skipped, so a row cannot pass
            // by doing less than it says.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    // states may be null, and then only the trace is returned.
    if (states)
        *states = path.join(QLatin1Char('>'));
    return out.join(QStringLiteral(" | "));
}

}

// Table-driven checks of SipLineState with no stack. Each row of rules feeds a script through Run
// and compares the trace and the states; the other slots check the emergency refusal and the
// wording of reasons.
class TestSipLineStateLogic : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<bool>("inband");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // The states the line went through, each change told by the step that made it.
        QTest::addColumn<QString>("states");

        // A placed call that the server has heard but the far end has not yet answered: registered
        // at 100, off hook at 200, 95105105 dialed at 300 and taken at once, the request sent at
        // 310 and answered provisionally at 320.
        const QString call =
            QStringLiteral("0 open; 100 regok; 200 hookoff; 300 keys:95105105; 300 dialok; 310 sent; 320 heard; ");
        // What that prefix leaves in the trace: e1 at the registration, then the dial, silence and
        // e28 at 300. Sending the request and hearing its answer leave nothing.
        const QString placed = QStringLiteral("100:e1 | 300:dial=sip:95105105@pbx 300:silence | 300:e28");

        // Registration.
        QTest::newRow("granted") << false << "0 open; 100 regok; 150 regok"
                                 << "100:e1"
                                 << "Starting>Idle";
        // A refusal is not tried again behind the user's back.
        QTest::newRow("refused") << false << "0 open; 100 regfail:403; 200 hookoff; 300 keys:1; 400 regfail:401"
                                 << "100:why 100:unregister 100:e2 | 200:r-2 | 300:r-2 | "
                                    "400:why 400:unregister"
                                 << "Starting>Unavailable";
        // Before registration answers, the line is still Starting and refuses the hook off with
        // r-2, leaving its state unchanged.
        QTest::newRow("not yet answered") << false << "0 open; 50 hookoff"
                                          << "50:r-2"
                                          << "Starting";
        // A lost registration (408) moves Idle to Unavailable with e2 but sends no unregister,
        // unlike a refusal. The next regok brings back e1 and Idle, and a hook off then works.
        QTest::newRow("lost, then granted again")
            << false << "0 open; 100 regok; 5000 regfail:408; 5100 hookoff; 9000 regok; 9100 hookoff"
            << "100:e1 | 5000:why 5000:e2 | 5100:r-2 | 9000:e1"
            << "Starting>Idle>Unavailable>Idle>OffHook";
        // The 403 at 2000 sends unregister and makes the line Unavailable while the call goes on.
        // The key at 2100 is still sent, with e28 at 2360, 260 ms later. The end of the call at
        // 3000 tells ended and e30 but adds no transition, and the hook off after it is refused
        // with r-2.
        QTest::newRow("refresh failing in a call keeps the call, the line goes with it")
            << false << call + "1000 answered; 2000 regfail:403; 2100 keys:1; 2999 run; 3000 closed; 3100 hookoff"
            << placed + " | 1000:e12 | 2000:why 2000:unregister 2000:e2 | 2100:key=1 | 2360:e28 | "
                        "3000:ended 3000:e30 | 3100:r-2"
            << "Starting>Idle>OffHook>Calling>Talking>Unavailable";
        // A registrar close by may answer before the stack has confirmed the account.
        QTest::newRow("granted before the account was confirmed") << false << "0 regok; 10 open; 20 hookoff"
                                                                  << "0:e1"
                                                                  << "Starting>Idle>OffHook";
        // The state is Unavailable from the refusal at 0. The open at 10 changes nothing and adds
        // nothing to the trace.
        QTest::newRow("refused before the account was confirmed") << false << "0 regfail:403; 10 open; 20 hookoff"
                                                                  << "0:why 0:unregister 0:e2 | 20:r-2"
                                                                  << "Starting>Unavailable";
        // With a peer the line is Idle as soon as it opens, e1 included, with no registration to
        // wait for.
        QTest::newRow("a peer is there at once") << false << "0 openpeer; 10 hookoff"
                                                 << "0:e1"
                                                 << "Starting>Idle>OffHook";

        // The call.
        QTest::newRow("busy: it never got through")
            << false << call + "900 closed:486 Busy Here" << placed + " | 900:why 900:ended 900:e27 900:e30"
            << "Starting>Idle>OffHook>Calling>Idle";
        // A call that was answered and then ends tells only ended and e30. There is no reason and
        // no e27, unlike the busy row above.
        QTest::newRow("answered, then the far end hung up")
            << false << call + "900 answered; 5000 closed" << placed + " | 900:e12 | 5000:ended 5000:e30"
            << "Starting>Idle>OffHook>Calling>Talking>Idle";
        // A dial the stack refused gives r-4 and takes the line back to OffHook. The keys "1" that
        // follow are weighed as a new number and refused with a reason.
        QTest::newRow("the stack refused the dial")
            << false << "0 openpeer; 10 hookoff; 20 keys:95105105; 20 dialfail; 30 keys:1"
            << "0:e1 | 20:dial=sip:95105105@pbx 20:silence | 20:r-4 | 30:r-4 30:why"
            << "Starting>Idle>OffHook>Calling>OffHook";
        // On hook, keys are refused with r-4 but with no reason, unlike refused numbers, and the
        // line stays Idle.
        QTest::newRow("keys on a line on hook place no call") << false << "0 openpeer; 10 keys:110"
                                                              << "0:e1 | 10:r-4"
                                                              << "Starting>Idle";
        // Only meant calls: after a call ended, the keys meant for it (a batch's "1", an ID-card
        // number) are refused on the line that the program takes off hook again; the booking line, with
        // or without an area code, is called at once.
        QTest::newRow("after a call, stray keys are no call")
            << false
            << call + "900 closed:486; 1000 hookoff; 1000 keys:1; 1100 keys:110101199003070011#; 1200 keys:01095105105"
            << placed + " | 900:why 900:ended 900:e27 900:e30 | 1000:r-4 1000:why | 1100:r-4 1100:why | " +
                   "1200:dial=sip:01095105105@pbx 1200:silence"
            << "Starting>Idle>OffHook>Calling>Idle>OffHook>Calling";
        // All four numbers are refused with a reason under the default pattern, and none changes
        // the state. Other rows dial 95105105 and 01095105105.
        QTest::newRow("numbers the pattern does not allow")
            << false
            << "0 openpeer; 10 hookoff; 20 keys:12306; 30 keys:095105105; 40 keys:0101095105105; 50 keys:9510510"
            << "0:e1 | 20:r-4 20:why | 30:r-4 30:why | 40:r-4 40:why | 50:r-4 50:why"
            << "Starting>Idle>OffHook";
        // The call ringing in while the line is Idle is hung up. The one at 40, while the line is
        // Calling, leaves nothing in the trace.
        QTest::newRow("a call ringing in is turned away, unless ours is up")
            << false << "0 openpeer; 10 incoming; 20 hookoff; 30 keys:95105105; 30 dialok; 40 incoming"
            << "0:e1 | 10:hangup | 30:dial=sip:95105105@pbx 30:silence | 30:e28"
            << "Starting>Idle>OffHook>Calling";
        // The end of the call at 25 takes the line to Idle. The stack's late answer to the dial,
        // at 30, then does nothing.
        QTest::newRow("the call ended before the stack answered the dial")
            << false << "0 openpeer; 10 hookoff; 20 keys:95105105; 25 closed:Connection refused; 30 dialok"
            << "0:e1 | 20:dial=sip:95105105@pbx 20:silence | 25:why 25:ended 25:e27 25:e30"
            << "Starting>Idle>OffHook>Calling>Idle";
        // Far-end keys are only told as an event, with the key as its parameter.
        QTest::newRow("far-end keys during a call")
            << false << call + "900 answered; 1000 farkey:5" << placed + " | 900:e12 | 1000:e22/5"
            << "Starting>Idle>OffHook>Calling>Talking";
        // Gone ends the call (ended, e100, e30) and is never left. The hook off after it is
        // refused, and a later regok changes nothing.
        QTest::newRow("the stack gone during a call")
            << false << call + "900 answered; 1000 gone; 1100 hookoff; 1200 regok"
            << placed + " | 900:e12 | 1000:ended 1000:e100 1000:e30 | 1100:r-2"
            << "Starting>Idle>OffHook>Calling>Talking>Gone";
        // Gone while Idle still tells "ended" and e100, but no e30; e30 comes only where a call
        // was up.
        QTest::newRow("the stack gone while idle") << false << "0 openpeer; 10 gone; 20 hookoff"
                                                   << "0:e1 | 10:ended 10:e100 | 20:r-2"
                                                   << "Starting>Idle>Gone";

        // A call's request that no server answers is the server's failure, said within seconds: the
        // line hangs up and tells why when the stack confirms the end. One that was answered (a
        // provisional answer is enough) waits for its far end as long as the far end takes.
        QTest::newRow("nobody answers the request")
            << false << "0 openpeer; 10 hookoff; 20 keys:95105105; 20 dialok; 30 sent; 6019 run; 6020 run; 6100 closed"
            << "0:e1 | 20:dial=sip:95105105@pbx 20:silence | 20:e28 | 6020:hangup | 6100:why 6100:ended 6100:e27 "
               "6100:e30"
            << "Starting>Idle>OffHook>Calling>Idle";
        // The request heard at 40 brings no hangup even at 30000. In the row before, the request
        // that was never heard was hung up at 6020, and not at 6019.
        QTest::newRow("an answered request waits for its far end")
            << false << "0 openpeer; 10 hookoff; 20 keys:95105105; 20 dialok; 30 sent; 40 heard; 30000 run"
            << "0:e1 | 20:dial=sip:95105105@pbx 20:silence | 20:e28"
            << "Starting>Idle>OffHook>Calling";
        // Keys given before the answer are no dialing yet: the line says so, and says so again when
        // the call ends without them.
        QTest::newRow("keys before the answer") << false << call + "400 keys:12; 500 closed:486 Busy Here"
                                                << placed + " | 400:why | 500:why 500:ended 500:e27 500:e30"
                                                << "Starting>Idle>OffHook>Calling>Idle";
        // The second failure of the same speaker, at 2300 on a new call, adds no e108.
        QTest::newRow("a speaker that cannot be heard is told once")
            << false
            << call + "900 answered; 900 speaker:default; 2000 closed; 2100 hookoff; 2200 keys:95105105; "
                      "2200 dialok; 2300 answered; 2300 speaker:default"
            << placed + " | 900:e12 | 900:e108 | 2000:ended 2000:e30 | 2200:dial=sip:95105105@pbx 2200:silence | "
                        "2200:e28 | 2300:e12"
            << "Starting>Idle>OffHook>Calling>Talking>Idle>OffHook>Calling>Talking";

        // The key schedule: telephone events, one per 260 ms at least, keys given before the answer
        // going out at the answer, later ones keeping their distance; 28 when a send has sounded.
        QTest::newRow("telephone events")
            << false << call + "500 keys:12; 800 keys:3; 1000 answered; 3999 run; 4000 keys:45; 6000 run"
            << placed + " | 500:why | 800:why | 1000:key=1 1000:e12 | 1260:key=2 | 1520:key=3 1520:e28 | " +
                   "1780:e28 | " + "4000:key=4 | 4260:key=5 | 4520:e28"
            << "Starting>Idle>OffHook>Calling>Talking";
        // Keys go out at most one per 260 ms: in the row before, 1, 2 and 3 went at 1000, 1260 and
        // 1520. Here the 2 given at 9000 goes out at once, since far more than 260 ms have passed
        // since the 1, and its e28 follows at 9260.
        QTest::newRow("a wait between sends stays a wait")
            << false << call + "1000 answered; 1000 keys:1; 8999 run; 9000 keys:2; 12000 run"
            << placed + " | 1000:e12 | 1000:key=1 | 1260:e28 | 9000:key=2 | 9260:e28"
            << "Starting>Idle>OffHook>Calling>Talking";
        // In band, the three keys go as one tones string at 1000. The 9 given at 1500 waits until
        // 1660 rather than sounding at once, and e28 follows 260 ms later, at 1920.
        QTest::newRow("in band") << true << call + "1000 answered; 1000 keys:12#; 1499 run; 1500 keys:9; 3000 run"
                                 << placed + " | 1000:e12 | 1000:tones=12# | 1660:tones=9 1660:e28 | 1920:e28"
                                 << "Starting>Idle>OffHook>Calling>Talking";
    }

    void rules()
    {
        QFETCH(bool, inband);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(QString, states);
        // The shipped default pattern, so the rows check which numbers a line with Callable unset
        // will dial.
        SipLineState line(Rules(inband, QString::fromLatin1(SipLineState::DefaultCallable)));
        QString went;
        // went is filled only because it is passed. Without it, Run would leave the states alone.
        QCOMPARE(Run(line, script, &went), expected);
        QCOMPARE(went, states);
        // The line's state at the end must be the last state its steps told, so a change made
        // without a transition fails here even where the path looks right.
        QCOMPARE(QString::fromLatin1(SipLineState::name(line.state())), states.section(QLatin1Char('>'), -1));
    }

    // An emergency number is never dialed, whatever the pattern allows.
    void emergencyNumbersEvenWhenThePatternAllowsAll()
    {
        // With ".*" the pattern allows every number, so any refusal below comes from the emergency
        // check alone.
        SipLineState line(Rules(false, QStringLiteral(".*")));
        line.opened(true, 0);
        // The line is open with a peer, so Idle at once, and off hook before keys are weighed. On
        // hook, keys would be refused with no reason at all.
        line.hookOff(0);
        for (const QString& number : SipLineState::emergencyNumbers()) {
            // Digits after the emergency number do not help: "0101" follows it and the number is
            // still refused, and the reason names it.
            const SipLineState::Actions refused = line.keys(number + QStringLiteral("0101"), DialUri, 10);
            QCOMPARE(refused.result, UBOX_ERR_INVALID_ARGUMENT);
            QVERIFY(refused.commands.isEmpty());
            QVERIFY2(refused.reason.contains(number), qPrintable(refused.reason));
        }
        // The line still dials after these refusals. 12306, refused under the default pattern,
        // gives one command under ".*".
        QCOMPARE(line.keys(QStringLiteral("12306"), DialUri, 20).commands.size(), 1);
    }

    // What the user reads: the setting to look at, and the stack's own words.
    void reasonsNameWhatToCheck_data()
    {
        // detail is the stack's own words, and each expected text ends with them in parentheses.
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        // 403 and 401 get the same wording, naming both Sip/Account and Sip/Password. 404 names
        // the account only, and the two network failures name the network and the server address
        // in Sip/Account.
        QTest::newRow("wrong password")
            << "403 Forbidden"
            << "SIP 注册失败: 注册服务器拒绝了账号或密码,请检查 Sip/Account 和 Sip/Password "
               "(403 Forbidden)";
        QTest::newRow("challenge not met") << "401 Unauthorized"
                                           << "SIP 注册失败: 注册服务器拒绝了账号或密码,请检查 Sip/Account 和 "
                                              "Sip/Password (401 Unauthorized)";
        QTest::newRow("no such account") << "404 Not Found"
                                         << "SIP 注册失败: 注册服务器上没有这个账号,请检查 Sip/Account (404 Not Found)";
        QTest::newRow("no answer") << "Connection timed out"
                                   << "SIP 注册失败: 注册服务器没有回答,请检查网络和 Sip/Account 中的服务器地址 "
                                      "(Connection timed out)";
        QTest::newRow("unreachable") << "Connection refused"
                                     << "SIP 注册失败: 无法连接注册服务器,请检查网络和 Sip/Account 中的服务器地址 "
                                        "(Connection refused)";
    }

    void reasonsNameWhatToCheck()
    {
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        // The wording depends on the detail alone; no line state is involved.
        QCOMPARE(SipRegistrationFailure(detail), expected);
    }

    void callFailuresAreWorded_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        // Each SIP status gets its own words after one shared prefix, with the stack's detail kept
        // in parentheses.
        QTest::newRow("busy") << "486 Busy Here"
                              << "呼叫失败: 对方忙 (486 Busy Here)";
        QTest::newRow("declined") << "603 Decline"
                                  << "呼叫失败: 对方拒绝了呼叫 (603 Decline)";
        QTest::newRow("not found") << "404 Not Found"
                                   << "呼叫失败: 号码不存在 (404 Not Found)";
        QTest::newRow("authentication") << "407 Proxy Authentication Required"
                                        << "呼叫失败: 认证被拒绝 (407 Proxy Authentication Required)";
        QTest::newRow("no answer") << "480 Temporarily Unavailable"
                                   << "呼叫失败: 无人接听 (480 Temporarily Unavailable)";
        QTest::newRow("unavailable") << "503 Service Unavailable"
                                     << "呼叫失败: 无法连接对方 (503 Service Unavailable)";
    }

    void callFailuresAreWorded()
    {
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        QCOMPARE(SipCallFailure(detail), expected);
    }

    // A call that no server answered is told in terms of the server and the setting that names it,
    // not of the far end; a STUN server that kept the request from leaving is named as such. Keys
    // that waited for an answer that never came are counted, never shown.
    void callsNoServerAnsweredNameTheServer_data()
    {
        // stun goes to Rules. The pattern is ".*", so every number here is dialed.
        QTest::addColumn<bool>("stun");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        // Dialed and taken by the stack at 20, with the same number in every row.
        const QString dialed = QStringLiteral("0 openpeer; 10 hookoff; 20 keys:95105105; 20 dialok; ");
        // A refused connection at the close names the server pbx and the key Sip/Account rather
        // than the far end, and keeps the detail in parentheses.
        QTest::newRow("refused at once") << false << dialed + "30 closed:Connection refused"
                                         << "呼叫失败: 无法连接 SIP 服务器 pbx,请检查网络和 Sip/Account "
                                            "(Connection refused)";
        // The tick at 6020 finds the request sent at 30 still unheard. The close at 6100 carries
        // no detail, so the reason speaks only of the server's silence within 6 seconds.
        QTest::newRow("no answer") << false << dialed + "30 sent; 6020 tick; 6100 closed"
                                   << "呼叫失败: SIP 服务器 pbx 在 6 秒内没有回答,请检查网络和 Sip/Account";
        // With STUN on and the request never sent, the same wait is blamed on the STUN server and
        // the key Sip/Stun.
        QTest::newRow("STUN kept the request") << true << dialed + "6020 tick; 6100 closed"
                                               << "呼叫未能发出: STUN 服务器在 6 秒内没有回答,请检查网络和 Sip/Stun";
        // Keys given after the provisional answer wait for the far end. When the call ends busy,
        // the reason adds their count, 19 for the 18 digits and the "#", but not the keys
        // themselves.
        QTest::newRow("busy, with keys waiting")
            << false << dialed + "30 sent; 40 heard; 50 keys:110105198001010011#; 60 closed:486 Busy Here"
            << "呼叫失败: 对方忙 (486 Busy Here); 等待接听的 19 个按键未发出";
    }

    void callsNoServerAnsweredNameTheServer()
    {
        QFETCH(bool, stun);
        QFETCH(QString, script);
        QFETCH(QString, reason);
        SipLineState line(Rules(false, QStringLiteral(".*"), stun));
        QString last;
        // Scripts are parsed as in Run, but "tick" calls the line at the given time itself, not at
        // the times the line asks for. A step not listed calls nothing.
        for (const QString& item : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qint64 at = item.trimmed().section(QLatin1Char(' '), 0, 0).toLongLong();
            const QString what = item.trimmed().section(QLatin1Char(' '), 1);
            const QString arg = what.section(QLatin1Char(':'), 1);
            SipLineState::Actions actions;
            if (what == QLatin1String("openpeer"))
                actions = line.opened(true, at);
            else if (what == QLatin1String("hookoff"))
                actions = line.hookOff(at);
            else if (what.startsWith(QLatin1String("keys")))
                actions = line.keys(arg, DialUri.arg(arg), at);
            else if (what == QLatin1String("dialok"))
                actions = line.dialed(true, false, at);
            else if (what == QLatin1String("sent"))
                actions = line.requestSent(at);
            else if (what == QLatin1String("heard"))
                actions = line.requestAnswered(at);
            else if (what == QLatin1String("tick"))
                actions = line.tick(at);
            else if (what.startsWith(QLatin1String("closed")))
                actions = line.callClosed(arg, at);
            // Only the last non-empty reason counts, so the one told at the close replaces any
            // told before it.
            if (!actions.reason.isEmpty())
                last = actions.reason;
        }
        QCOMPARE(last, reason);
        // The waiting keys must not appear whole anywhere in the reason.
        QVERIFY(!last.contains(QStringLiteral("110105198001010011")));
    }

    void aRefusedNumberNamesTheSetting()
    {
        // A line with default rules, the same pattern the rules rows use.
        SipLineState line;
        line.opened(true, 0);
        line.hookOff(0);
        // "1" is not a number the default pattern allows. No call is placed, and the reason names
        // the setting Sip/Callable and where to change it.
        const QString reason = line.keys(QStringLiteral("1"), DialUri, 10).reason;
        // Here the refused number is shown whole. The next one starts with the emergency number
        // and is masked: its first six and last four characters stay, and the nine between become
        // stars, 19 characters as typed.
        QCOMPARE(reason, QStringLiteral("号码 1 不在设置 Sip/Callable 允许拨打的号码之内,线路未拨出。"
                                        "如需拨打此号码,请在 Velmora.ini 的 [Sip] 中修改 Callable"));
        // An ID-card number meant for a call that has ended is no number to show whole.
        QCOMPARE(line.keys(QStringLiteral("110105198001010011#"), DialUri, 20).reason,
                 QStringLiteral("线路不拨打以紧急号码 110 开头的号码 (110105*********011#)"));
    }
};

// Runs the slots with a QCoreApplication only, since the line's rules need no window.
QTEST_GUILESS_MAIN(TestSipLineStateLogic)
#include "tst_siplinestatelogic.moc"
