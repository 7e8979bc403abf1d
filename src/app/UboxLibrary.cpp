// The voice box library behind the declaration in UboxU.h: each operation goes to the box chosen at the
// last open, and nothing thrown inside crosses the library's boundary. The choice is made here, at the
// top, above both boxes, so that the declaration stays below everything that uses or implements it.
#include "telephony/UboxU.h"

#include "platform/pPublic.h"
#include "telephony/FarEndAudio.h"
#include "telephony/LineListener.h"
#include "telephony/UboxBackend.h"
#include "telephony/simulated/SimulatedUbox.h"
#include "telephony/sip/SipSettings.h"
#include "telephony/sip/SipUbox.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <type_traits>

// The application globals hold the device handle without depending on this interface.
static_assert(std::is_same_v<decltype(UboxHandle), UBOX_HANDLE>);

namespace {

// The box behind the operations: the simulated one unless Velmora.ini asks for the SIP line. Chosen
// at each open; the other operations, ubox_close included, go to the box opened last.
std::atomic<UboxBackend*> Chosen{nullptr};

UboxBackend& Backend()
{
    UboxBackend* box = Chosen.load();
    return box ? *box : SimulatedUbox::instance();
}

void ChooseBackend()
{
    UboxBackend* wanted = SipBackendChosen() ? static_cast<UboxBackend*>(&SipUbox::instance())
                                             : static_cast<UboxBackend*>(&SimulatedUbox::instance());
    UboxBackend* previous = Chosen.exchange(wanted);
    // A box left open under the other choice is closed, as a box that is unplugged for another.
    if (previous && previous != wanted)
        previous->close();
}

// Copies text zero-terminated into buffer (size bytes, cut to fit); the whole text's length.
int CopyText(const std::string& text, char* buffer, int size)
{
    if (buffer && size > 0) {
        const std::size_t n = std::min(text.size(), std::size_t(size - 1));
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    return int(text.size());
}

// A part of the box opened last that the program reaches beside the operations; null when that box
// has none, or asking for it failed.
template <typename Part>
Part* OpenedBoxPart(Part* (UboxBackend::*part)())
{
    try {
        return (Backend().*part)();
    } catch (...) {
        return nullptr;
    }
}

// A library boundary: nothing may be thrown across it, so any failure inside becomes a result code.
template <typename F>
int Answer(F&& operation) noexcept
{
    try {
        return operation(Backend());
    } catch (...) {
        return UBOX_ERR_EXCEPTION;
    }
}

}

int UBOX_CALL ubox_open(UboxEventFunction eventFunction, int reserved)
{
    try {
        ChooseBackend();
    } catch (...) {
        return UBOX_ERR_EXCEPTION;
    }
    return Answer([&](UboxBackend& box) { return box.open(eventFunction, reserved); });
}

int UBOX_CALL ubox_close()
{
    return Answer([](UboxBackend& box) { return box.close(); });
}

int UBOX_CALL ubox_get_work_mode()
{
    return Answer([](UboxBackend& box) { return box.getWorkMode(); });
}

int UBOX_CALL ubox_get_line_state(UBOX_HANDLE handle)
{
    return Answer([&](UboxBackend& box) { return box.getLineState(handle); });
}

int UBOX_CALL ubox_soft_hook_off(UBOX_HANDLE handle)
{
    return Answer([&](UboxBackend& box) { return box.softHookOff(handle); });
}

int UBOX_CALL ubox_get_product_ID(UBOX_HANDLE handle)
{
    return Answer([&](UboxBackend& box) { return box.getProductId(handle); });
}

int UBOX_CALL ubox_send_dtmf(UBOX_HANDLE handle, const char* digits)
{
    return Answer([&](UboxBackend& box) { return box.sendDtmf(handle, digits); });
}

int UBOX_CALL ubox_record_file(UBOX_HANDLE handle, const char* path, int reserved)
{
    return Answer([&](UboxBackend& box) { return box.recordFile(handle, path, reserved); });
}

int UBOX_CALL ubox_stop_record(UBOX_HANDLE handle)
{
    return Answer([&](UboxBackend& box) { return box.stopRecord(handle); });
}

int UBOX_CALL ubox_get_last_reason(char* text, int size)
{
    return Answer([&](UboxBackend& box) { return CopyText(box.lastReason().toStdString(), text, size); });
}

int UBOX_CALL ubox_get_key_period()
{
    return Answer([](UboxBackend& box) { return box.keyPeriodMs(); });
}

void UBOX_CALL ubox_cancel_open()
{
    Answer([](UboxBackend& box) {
        box.cancelOpen();
        return 0;
    });
}

int UBOX_CALL ubox_get_record_fault(UBOX_HANDLE handle, char* buffer, int size)
{
    return Answer([&](UboxBackend& box) { return CopyText(box.recordFault(handle), buffer, size); });
}

int UBOX_CALL ubox_get_line_kind()
{
    return Answer([](UboxBackend& box) { return box.lineKind(); });
}

int UBOX_CALL ubox_get_open_notice(char* text, int size)
{
    return Answer([&](UboxBackend& box) { return CopyText(box.openNotice().toStdString(), text, size); });
}

FarEndAudio* OpenedBoxFarEndAudio()
{
    return OpenedBoxPart(&UboxBackend::farEndAudio);
}

LineListener* OpenedBoxLineSound()
{
    return OpenedBoxPart(&UboxBackend::lineSound);
}
