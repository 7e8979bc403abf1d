// The SIP line's rules as a table: a script of what happens, with its times, and what the line does,
// with its times. No network and no stack: the rules alone.
#include "telephony/SipLineState.h"

#include <QTest>

namespace {

// The dialled keys replace %1, so "keys:123" dials "sip:123@pbx".
const QString DialUri = QStringLiteral("sip:%1@pbx");

// Each piece of the result is prefixed "time:". A result other than success shows as "r" plus its
// code, each command as name or name=params, tones in preference to silence, then "ended", then
// "e" plus the code with "/" and the key for events that carry one, giving for example
// "300:dial=sip:95105105@pbx 300:silence". A step that did nothing gives an empty string.
QString Trace(qint64 at, const SipLineState::Actions& actions)
{
    QStringList parts;
    const QString time = QString::number(at) + QLatin1Char(':');
    if (actions.result != UBOX_SUCCESS)
        parts << time + QStringLiteral("r%1").arg(actions.result);
    for (const SipLineState::Command& command : actions.commands)
        parts << time + command.name + (command.params.isEmpty() ? QString() : QLatin1Char('=') + command.params);
    if (!actions.tones.isEmpty())
        parts << time + QStringLiteral("tones=") + actions.tones;
    else if (actions.silence)
        parts << time + QStringLiteral("silence");
    if (actions.callEnded)
        parts << time + QStringLiteral("ended");
    for (const SipLineState::Event& event : actions.events)
        parts << time + QStringLiteral("e%1").arg(event.code) +
                     (event.param ? QLatin1Char('/') + QChar(char(event.param)) : QString());
    return parts.join(QLatin1Char(' '));
}

// Runs a script "t step; t step; …" and returns what the line did, in order: at each time, the result
// code, the commands, the source, the end of the call and the events. "t run" ticks the line's clock
// at the times it asks for, up to t.
QString Run(SipLineState& line, const QString& script)
{
    QStringList out;
    // -1 means the line has asked for no tick; every action overwrites it with the next time the
    // line wants.
    qint64 nextTick = -1;
    auto record = [&](qint64 at, const SipLineState::Actions& actions) {
        nextTick = actions.nextTickAtMs;
        const QString trace = Trace(at, actions);
        if (!trace.isEmpty())
            out << trace;
    };
    for (const QString& item : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = item.trimmed().split(QLatin1Char(' '));
        const qint64 at = words.at(0).toLongLong();
        // "keys:95105105" splits into step "keys" and arg "95105105"; a step without a colon has
        // an empty arg.
        const QString step = words.at(1).section(QLatin1Char(':'), 0, 0);
        const QString arg = words.at(1).section(QLatin1Char(':'), 1);
        if (step == QLatin1String("run")) {
            // Ticks happen at the times the line asked for, not at the script's time, and each
            // tick may ask for another; the loop stops at the first request later than t, or when
            // there is none.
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
            record(at, line.keys(arg, DialUri.arg(arg), at));
        } else if (step == QLatin1String("dialok")) {
            record(at, line.dialed(true, false, at));
        } else if (step == QLatin1String("dialfail")) {
            record(at, line.dialed(false, false, at));
        } else if (step == QLatin1String("regok")) {
            record(at, line.registered(at));
        } else if (step == QLatin1String("regfail")) {
            record(at, line.registrationFailed(at));
        } else if (step == QLatin1String("incoming")) {
            record(at, line.callIncoming(at));
        } else if (step == QLatin1String("answered")) {
            record(at, line.callEstablished(at));
        } else if (step == QLatin1String("closed")) {
            record(at, line.callClosed(at));
        } else if (step == QLatin1String("farkey")) {
            record(at, line.farEndKey(arg.at(0).toLatin1(), at));
        } else if (step == QLatin1String("gone")) {
            record(at, line.stackGone(at));
        } else {
            // An unknown step aborts the run, so a mistyped script cannot pass by doing nothing.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    // Each " | "-separated part holds what one call on the line did, and steps that did nothing
    // leave no part.
    return out.join(QStringLiteral(" | "));
}

}

class TestSipLineStateLogic : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<bool>("inband");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("state");

        // Every call row starts with this prefix: open, register, lift the hook, dial 95105105,
        // dial accepted. "placed" is the trace the prefix must give.
        const QString call = QStringLiteral("0 open; 100 regok; 200 hookoff; 300 keys:95105105; 300 dialok; ");
        const QString placed = QStringLiteral("100:e1 | 300:dial=sip:95105105@pbx 300:silence | 300:e28");

        // Registration.
        QTest::newRow("granted") << false << "0 open; 100 regok; 150 regok"
                                 << "100:e1"
                                 << "Idle";
        // Once refused, lifting the hook and keys both return -2 with no events, and a second
        // refusal adds nothing.
        QTest::newRow("refused") << false << "0 open; 100 regfail; 200 hookoff; 300 keys:1; 400 regfail"
                                 << "100:e2 | 200:r-2 | 300:r-2"
                                 << "Unavailable";
        QTest::newRow("not yet answered") << false << "0 open; 50 hookoff"
                                          << "50:r-2"
                                          << "Starting";
        QTest::newRow("lost, then granted again")
            << false << "0 open; 100 regok; 5000 regfail; 5100 hookoff; 9000 regok; 9100 hookoff"
            << "100:e1 | 5000:e2 | 5100:r-2 | 9000:e1"
            << "OffHook";
        QTest::newRow("refresh failing in a call keeps the call, the line goes with it")
            << false << call + "1000 answered; 2000 regfail; 2100 keys:1; 2999 run; 3000 closed; 3100 hookoff"
            << placed + " | 1000:e12 | 2000:e2 | 2100:sndcode=1 | 2360:e28 | 3000:ended 3000:e30 | 3100:r-2"
            << "Unavailable";
        QTest::newRow("a peer is there at once") << false << "0 openpeer; 10 hookoff"
                                                 << "0:e1"
                                                 << "OffHook";

        // The call.
        QTest::newRow("busy: it never got through")
            << false << call + "900 closed" << placed + " | 900:ended 900:e27 900:e30"
            << "Idle";
        QTest::newRow("answered, then the far end hung up")
            << false << call + "900 answered; 5000 closed" << placed + " | 900:e12 | 5000:ended 5000:e30"
            << "Idle";
        QTest::newRow("the stack refused the dial")
            << false << "0 openpeer; 10 hookoff; 20 keys:123; 20 dialfail; 30 keys:1"
            << "0:e1 | 20:dial=sip:123@pbx 20:silence | 20:r-4 | 30:dial=sip:1@pbx 30:silence"
            << "Calling";
        QTest::newRow("keys on a line on hook place no call") << false << "0 openpeer; 10 keys:110"
                                                              << "0:e1 | 10:r-4"
                                                              << "Idle";
        // After the call ends at 900, keys at 5000 and 14000 are turned away with -13, while at
        // 24001 they place a new call.
        QTest::newRow("no redial while the ended call's keys may still come")
            << false << call + "900 closed; 1000 hookoff; 5000 keys:1; 14000 keys:1; 24001 keys:95105105"
            << placed + " | 900:ended 900:e27 900:e30 | 5000:r-13 | 14000:r-13 | " +
                   "24001:dial=sip:95105105@pbx 24001:silence"
            << "Calling";
        QTest::newRow("a call ringing in is turned away, unless ours is up")
            << false << "0 openpeer; 10 incoming; 20 hookoff; 30 keys:1; 30 dialok; 40 incoming"
            << "0:e1 | 10:hangup | 30:dial=sip:1@pbx 30:silence | 30:e28"
            << "Calling";
        QTest::newRow("far-end keys during a call")
            << false << call + "900 answered; 1000 farkey:5" << placed + " | 900:e12 | 1000:e22/5"
            << "Talking";
        QTest::newRow("the stack gone during a call")
            << false << call + "900 answered; 1000 gone; 1100 hookoff; 1200 regok"
            << placed + " | 900:e12 | 1000:ended 1000:e30 1000:e2 | 1100:r-2"
            << "Gone";

        // The key schedule: telephone events, one per 260 ms at least, keys given before the answer
        // going out at the answer, later ones keeping their distance; 28 when a send has sounded.
        QTest::newRow("telephone events")
            << false << call + "500 keys:12; 800 keys:3; 1000 answered; 3999 run; 4000 keys:45; 6000 run"
            << placed + " | 1000:sndcode=1 1000:e12 | 1260:sndcode=2 | 1520:sndcode=3 1520:e28 | 1780:e28 | " +
                   "4000:sndcode=4 | 4260:sndcode=5 | 4520:e28"
            << "Talking";
        QTest::newRow("a wait between sends stays a wait")
            << false << call + "1000 answered; 1000 keys:1; 8999 run; 9000 keys:2; 12000 run"
            << placed + " | 1000:e12 | 1000:sndcode=1 | 1260:e28 | 9000:sndcode=2 | 9260:e28"
            << "Talking";
        QTest::newRow("in band") << true << call + "1000 answered; 1000 keys:12#; 1499 run; 1500 keys:9; 3000 run"
                                 << placed +
                                        " | 1000:e12 | 1000:tones=12# | 1660:tones=9 1660:e28 | 1920:e28 | 2120:silence"
                                 << "Talking";
    }

    void rules()
    {
        QFETCH(bool, inband);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(QString, state);
        // Only the in-band choice varies by row; the other two settings are 100 in every row.
        SipLineState line({inband, 100, 100});
        QCOMPARE(Run(line, script), expected);
        // The line's final state, by name, must match the row's state column as well as its trace.
        QCOMPARE(QString::fromLatin1(SipLineState::name(line.state())), state);
    }
};

QTEST_GUILESS_MAIN(TestSipLineStateLogic)
#include "tst_siplinestatelogic.moc"
