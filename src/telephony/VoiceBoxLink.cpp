#include "telephony/VoiceBoxLink.h"

#include "platform/pPublic.h"
#include "telephony/FarEndAudio.h"
#include "telephony/VoiceBoxTexts.h"

namespace {

// A text the box copies out zero-terminated, grown to its whole length when the first try was short.
template <typename Copy>
QString BoxText(Copy copy)
{
    QByteArray text(1024, '\0');
    const int length = copy(text.data(), int(text.size()));
    if (length <= 0)
        return {};
    if (length >= text.size()) {
        text.resize(length + 1);
        copy(text.data(), int(text.size()));
    }
    return QString::fromUtf8(text.constData(), qMin(length, int(text.size()) - 1));
}

}

VoiceBoxLink::VoiceBoxLink(QObject* parent) : QObject(parent)
{
    connect(&m_receiver, &UboxEventReceiver::eventReceived, this, &VoiceBoxLink::handleEvent);
}

int VoiceBoxLink::open()
{
    return ubox_open(UboxEventToUiThread, 0);
}

void VoiceBoxLink::close()
{
    ubox_close();
    m_ringing = false;
}

FarEndAudio* VoiceBoxLink::farEndAudio() const
{
    return OpenedBoxFarEndAudio();
}

QString VoiceBoxLink::lastReason() const
{
    return BoxText(ubox_get_last_reason);
}

bool VoiceBoxLink::isPracticeLine() const
{
    return ubox_get_line_kind() == UBOX_LINE_PRACTICE;
}

QString VoiceBoxLink::openNotice() const
{
    return BoxText(ubox_get_open_notice);
}

void VoiceBoxLink::handleEvent(const UboxEvent& event)
{
    // Whatever goes wrong with one event stays here: the box must never see an error of ours.
    try {
        if (event.code == UBOX_EVENT_DEVICE_FOUND)
            UboxHandle = event.handle;
        const auto line = EventDebugLine(event);
        if (line)
            emit debugLine(*line);
        if (event.code == UBOX_EVENT_FAR_END_RINGING)
            m_ringing = true;
        else if (event.code == UBOX_EVENT_FAR_END_ANSWERED || event.code == UBOX_EVENT_ON_HOOK ||
                 event.code == UBOX_EVENT_BUSY_TONE || event.code == UBOX_EVENT_DEVICE_REMOVED)
            m_ringing = false;
        switch (event.code) {
        case UBOX_EVENT_ON_HOOK: emit hungUp(); break;
        case UBOX_EVENT_BUSY_TONE: emit busyTone(); break;
        case UBOX_EVENT_DIALING_COMPLETE: emit dialingComplete(); break;
        case UBOX_EVENT_DEVICE_REMOVED: emit deviceRemoved(); break;
        case UBOX_EVENT_FAR_END_SPEAKS: emit farEndSpeaks(QString::fromUtf8(event.text1)); break;
        case UBOX_EVENT_FAR_END_LISTENS: emit farEndListens(); break;
        case UBOX_EVENT_FAR_END_ANSWERED: emit farEndAnswered(); break;
        default: break;
        }
        if (line && IsFarEndEvent(event.code))
            emit farEndLine(*line);
    } catch (...) {
    }
}
