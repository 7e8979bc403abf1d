#pragma once

#include "telephony/UboxU.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <deque>

// One event of the voice box, as it reaches the user-interface thread.
struct UboxEvent
{
    UBOX_HANDLE handle = 0;
    int code = 0;
    // For the caller-number event, a notice and the far end's events, parameters 1 and 2 are 0 here:
    // the texts they pointed to are copied into text1 (the number, the notice, the far end's words or
    // keys) and text2 (the call time, a second text), since the box's pointers die with its call.
    std::intptr_t param1 = 0;
    std::intptr_t param2 = 0;
    std::intptr_t param3 = 0;
    std::intptr_t param4 = 0;
    QByteArray text1;
    QByteArray text2;
};
Q_DECLARE_METATYPE(UboxEvent)

// Brings the voice box's events to the thread this object lives in (the user-interface thread), one
// eventReceived per event, in the order the box reported them. Pass UboxEventToUiThread to ubox_open.
//
// Creating a receiver makes it the one that UboxEventToUiThread delivers to; destroying it drops the
// events still on their way to it. Events that arrive while no receiver exists are dropped.
class UboxEventReceiver : public QObject
{
    Q_OBJECT

public:
    explicit UboxEventReceiver(QObject* parent = nullptr);
    ~UboxEventReceiver() override;

    // While held, events wait, in order, and are delivered once released: an open that lets the
    // window live meanwhile reports them after its own answer, as an open that returns at once does.
    void hold(bool held);

signals:
    void eventReceived(const UboxEvent& event);

private:
    friend void UBOX_CALL UboxEventToUiThread(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t,
                                              std::intptr_t);
    // Called through Qt's event queue, by name: the posted call is then made entirely inside Qt.
    Q_INVOKABLE void deliverPending();

    // Both guarded by the hand-off's lock, since the box's thread fills them.
    std::deque<UboxEvent> m_pending;
    bool m_deliveryPosted = false;
    bool m_held = false;
};

// The event function to give to ubox_open: copies the event and hands it to the current receiver.
// Safe on any thread; never throws.
void UBOX_CALL UboxEventToUiThread(UBOX_HANDLE handle, int eventCode, std::intptr_t param1, std::intptr_t param2,
                                   std::intptr_t param3, std::intptr_t param4);
