#pragma once

#include "telephony/UboxEventReceiver.h"

#include <QObject>
#include <QString>

class FarEndAudio;
class LineListener;

// The program's end of the voice box: opens and closes communication and turns the box's events,
// which arrive on the user-interface thread in the order the box reported them, into debug lines.
// Event 1 stores its device handle in UboxHandle before anything else; nothing here changes
// UboxOpened, which belongs to the commands that open and close.
class VoiceBoxLink : public QObject
{
    Q_OBJECT

public:
    explicit VoiceBoxLink(QObject* parent = nullptr);

    // ubox_open with the hand-off to this thread: 0 when open, otherwise a result code. An open that
    // takes its time (the SIP line waits for its registrar) runs on a thread of its own while this
    // thread handles its events (openingSlowly tells when); the box's events wait until it answered.
    int open();
    bool isOpening() const { return m_opening; }
    // Asks an open under way to give up (it then answers with a failure).
    void cancelOpen();
    void close();

    // Why the box's last operation failed, or the call did not get through, in words for the user;
    // empty when the box does not say.
    QString lastReason() const;
    // Whether the box opened last reaches only the practice line (the simulated box).
    bool isPracticeLine() const;
    // What the user should know of the last open that is no failure (the practice line will be
    // silent, and why); empty when nothing.
    QString openNotice() const;
    // The far end's audio of the box opened last, apart from our keys; null when the box cannot hear
    // the line.
    FarEndAudio* farEndAudio() const;
    // The open box's whole line for playing it live; null when the box plays it itself or not at all.
    LineListener* lineSound() const;
    // The number called rings and has not answered (the box reported both, or only the ringing).
    bool farEndRinging() const { return m_ringing; }

    // What one event does; called for every event that reaches this thread. Never throws.
    void handleEvent(const UboxEvent& event);

signals:
    void debugLine(const QString& line);
    // The line went on hook (event 30).
    void hungUp();
    // The far end's busy tone (event 27).
    void busyTone();
    // The last key of a send has sounded (event 28), one per send, in the order of the sends.
    void dialingComplete();
    // The device, or the line, went away (event 2).
    void deviceRemoved();
    // The far end answered the call.
    void farEndAnswered();
    // Every far end's event as a line for the monitor (the same line goes to the debug memo).
    void farEndLine(const QString& line);
    // The line is gone for good and must be opened again (the SIP line's stack ended).
    void lineClosed();
    // The line tells the user something that is no failure.
    void notice(const QString& text);
    // The open under way takes its time: the window may show so, and offer to cancel it.
    void openingSlowly();

private:
    UboxEventReceiver m_receiver;
    bool m_ringing = false;
    bool m_opening = false;
};
