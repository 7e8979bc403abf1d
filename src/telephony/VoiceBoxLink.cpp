#include "telephony/VoiceBoxLink.h"

#include "platform/pPublic.h"
#include "telephony/FarEndAudio.h"
#include "telephony/LineListener.h"
#include "telephony/VoiceBoxTexts.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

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
    // An open that answers at once (the simulated box) is waited for as a plain call.
    constexpr int QuickOpenMs = 100;
    m_receiver.hold(true);
    m_opening = true;
    std::promise<int> answered;
    std::future<int> result = answered.get_future();
    std::thread opener([&] { answered.set_value(ubox_open(UboxEventToUiThread, 0)); });
    const auto ready = [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    if (result.wait_for(std::chrono::milliseconds(QuickOpenMs)) != std::future_status::ready) {
        emit openingSlowly();
        // The window stays live meanwhile: its events, and a click that cancels the open.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ready())
                loop.quit();
        });
        poll.start();
        // A loop that returns at once (the program is quitting) waits here a little at a time.
        while (!ready()) {
            loop.exec();
            result.wait_for(std::chrono::milliseconds(20));
        }
    }
    opener.join();
    m_opening = false;
    m_receiver.hold(false);
    return result.get();
}

void VoiceBoxLink::cancelOpen()
{
    if (m_opening)
        ubox_cancel_open();
}

void VoiceBoxLink::close()
{
    // An open under way gives up first; closing then waits for it.
    cancelOpen();
    ubox_close();
    m_ringing = false;
}

FarEndAudio* VoiceBoxLink::farEndAudio() const
{
    return OpenedBoxFarEndAudio();
}

LineListener* VoiceBoxLink::lineSound() const
{
    return OpenedBoxLineSound();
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
        case UBOX_EVENT_FAR_END_ANSWERED: emit farEndAnswered(); break;
        case UBOX_EVENT_LINE_CLOSED: emit lineClosed(); break;
        case UBOX_EVENT_NOTICE: emit notice(QString::fromUtf8(event.text1)); break;
        default: break;
        }
        if (line && IsFarEndEvent(event.code))
            emit farEndLine(*line);
    } catch (...) {
    }
}
