#include "telephony/UboxEventReceiver.h"

#include <QPointer>

#include <mutex>
#include <utility>

namespace {

// The event function is a plain function, so the receiver it delivers to is found here. The lock is
// constant-initialised: it is usable however early or late the box's thread calls.
std::mutex HandOffLock;
UboxEventReceiver* CurrentReceiver = nullptr;

QByteArray CopyText(std::intptr_t pointer)
{
    return pointer ? QByteArray(reinterpret_cast<const char*>(pointer)) : QByteArray();
}

}

UboxEventReceiver::UboxEventReceiver(QObject* parent) : QObject(parent)
{
    std::lock_guard lock(HandOffLock);
    CurrentReceiver = this;
}

UboxEventReceiver::~UboxEventReceiver()
{
    // Once this returns the box's thread can no longer reach us; a delivery already posted is
    // removed with the object by QObject's own destructor.
    std::lock_guard lock(HandOffLock);
    if (CurrentReceiver == this)
        CurrentReceiver = nullptr;
    m_pending.clear();
}

void UboxEventReceiver::hold(bool held)
{
    std::lock_guard lock(HandOffLock);
    m_held = held;
    if (!held && !m_pending.empty() && !m_deliveryPosted) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
    }
}

void UboxEventReceiver::deliverPending()
{
    const QPointer<UboxEventReceiver> alive(this);
    // One event at a time, taken under the lock, so events the box reports meanwhile queue behind.
    for (;;) {
        UboxEvent event;
        {
            std::lock_guard lock(HandOffLock);
            if (m_pending.empty() || m_held) {
                m_deliveryPosted = false;
                return;
            }
            event = std::move(m_pending.front());
            m_pending.pop_front();
        }
        emit eventReceived(event);
        // A handler may have destroyed the receiver (the main window closing).
        if (!alive)
            return;
    }
}

void UBOX_CALL UboxEventToUiThread(UBOX_HANDLE handle, int eventCode, std::intptr_t param1, std::intptr_t param2,
                                   std::intptr_t param3, std::intptr_t param4)
{
    try {
        UboxEvent event;
        event.handle = handle;
        event.code = eventCode;
        event.param1 = param1;
        event.param2 = param2;
        event.param3 = param3;
        event.param4 = param4;
        if (eventCode == UBOX_EVENT_CALLER_NUMBER || eventCode == UBOX_EVENT_NOTICE || IsFarEndEvent(eventCode)) {
            // The box's texts are only valid during this call.
            event.text1 = CopyText(param1);
            event.text2 = eventCode == UBOX_EVENT_NOTICE ? QByteArray() : CopyText(param2);
            event.param1 = 0;
            event.param2 = 0;
        }

        std::lock_guard lock(HandOffLock);
        UboxEventReceiver* receiver = CurrentReceiver;
        if (!receiver)
            return;
        receiver->m_pending.push_back(std::move(event));
        // One posted delivery takes every event queued until it runs.
        if (!receiver->m_deliveryPosted) {
            receiver->m_deliveryPosted = true;
            QMetaObject::invokeMethod(receiver, "deliverPending", Qt::QueuedConnection);
        }
    } catch (...) {
        // Nothing may reach the box's thread; an event that cannot be copied is lost.
    }
}
