#pragma once

#include <QList>
#include <QString>

class QTime;

// A dial string of the quick-dial window: keys, and waits written "{s}" after the keys they follow.
// "95105105{8}1{3}" dials 95105105, waits 8 s, dials 1, waits 3 s. A wait written "{?s}" listens to the
// line instead: it ends once the line has been quiet for a moment after the keys before it, at most s
// seconds after they sounded ("{?12}1" waits for the line, then dials 1).

// One part of a dial string cut at "}": the keys to dial, then the wait.
struct DialSegment
{
    QString digits;
    int waitMs = 0;
    QString waitText;     // the wait in seconds in its shortest decimal form, as the monitor shows it
    bool listen = false;  // "{?s}": waitMs is the most it waits for the line to fall quiet
};

// How a wait for the line's quiet ended.
enum class QuietWaitEnd { Quiet, Ceiling, Stopped };

// The segment for the text between two "}": the keys before its first "{" and the seconds after it.
// A wait that is not a plain decimal number waits 0 s.
DialSegment ParseDialSegment(const QString& segment);

// True when the text is dialed as a run of segments rather than sent whole.
bool HasWaits(const QString& text);

// What a quick-dial run needs of its window.
class QuickDialHost
{
public:
    virtual ~QuickDialHost() = default;

    // Lets the window handle what is pending (other commands may run inside).
    virtual void processEvents() = 0;
    // True when the window is going away: the run ends at once, quietly.
    virtual bool isEnding() const = 0;
    // True (once) when the user asked the run to stop, or the line refused or ended the call.
    virtual bool takeStopRequest() = 0;
    // True while such a request waits to be taken.
    virtual bool stopRequested() const { return false; }
    virtual void monitor(const QString& message) = 0;
    virtual void dial(const QString& digits) = 0;
    // Returns once the keys just dialed have sounded on the line (or could have), the window live. A
    // host that cannot hear the line returns at once.
    virtual void waitForKeys(const QString& /*digits*/) {}
    // Waits while the window stays alive.
    virtual void wait(int ms) = 0;
    // Whether the line's far end can be heard; without it a wait for the line's quiet is a plain wait.
    virtual bool canHearLine() const { return false; }
    // Waits, the window live, until the line has been quiet for a moment counted from the end of the
    // keys sent last, at most ms.
    virtual QuietWaitEnd waitForQuiet(int ms)
    {
        wait(ms);
        return QuietWaitEnd::Ceiling;
    }
};

// Dials the segments of text in turn with their waits, telling the monitor each step; a wait counts
// from the moment the keys before it have sounded. Returns false when the run ended because the window
// is going away (nothing more may be touched then).
bool RunQuickDial(const QString& text, QuickDialHost& host);

// A line of the monitor box: "[hh:mm:ss] " and the message.
QString MonitorLine(const QTime& time, const QString& message);
