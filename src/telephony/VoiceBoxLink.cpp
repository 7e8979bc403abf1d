#include "telephony/VoiceBoxLink.h"

#include "platform/pPublic.h"
#include "telephony/PracticeLine.h"
#include "telephony/VoiceBoxTexts.h"

VoiceBoxLink::VoiceBoxLink(QObject* parent) : QObject(parent)
{
    connect(&m_receiver, &UboxEventReceiver::eventReceived, this, &VoiceBoxLink::handleEvent);
    // The practice line's subtitles come from whichever thread moves the simulated line, which may
    // hold the box's lock: they are always passed on later, here.
    connect(&PracticeLineSubtitles::instance(), &PracticeLineSubtitles::subtitle, this, &VoiceBoxLink::debugLine,
            Qt::QueuedConnection);
}

int VoiceBoxLink::open()
{
    return ubox_open(UboxEventToUiThread, 0);
}

void VoiceBoxLink::close()
{
    ubox_close();
}

QString VoiceBoxLink::lastReason() const
{
    QByteArray text(1024, '\0');
    const int length = ubox_get_last_reason(text.data(), int(text.size()));
    if (length <= 0)
        return {};
    if (length >= text.size()) {
        text.resize(length + 1);
        ubox_get_last_reason(text.data(), int(text.size()));
    }
    return QString::fromUtf8(text.constData(), qMin(length, int(text.size()) - 1));
}

void VoiceBoxLink::handleEvent(const UboxEvent& event)
{
    // Whatever goes wrong with one event stays here: the box must never see an error of ours.
    try {
        if (event.code == UBOX_EVENT_DEVICE_FOUND)
            UboxHandle = event.handle;
        if (const auto line = EventDebugLine(event))
            emit debugLine(*line);
        switch (event.code) {
        case UBOX_EVENT_ON_HOOK: emit hungUp(); break;
        case UBOX_EVENT_BUSY_TONE: emit busyTone(); break;
        case UBOX_EVENT_DIALING_COMPLETE: emit dialingComplete(); break;
        case UBOX_EVENT_DEVICE_REMOVED: emit deviceRemoved(); break;
        default: break;
        }
    } catch (...) {
    }
}
