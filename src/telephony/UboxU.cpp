#include "telephony/UboxU.h"

#include "app/pPublic.h"
#include "telephony/SimulatedUbox.h"
#include "telephony/UboxBackend.h"

#include <exception>
#include <type_traits>

// The application globals hold the device handle without depending on this interface.
static_assert(std::is_same_v<decltype(UboxHandle), UBOX_HANDLE>);

namespace {

// The one place that chooses the box behind the operations.
UboxBackend& Backend()
{
    return SimulatedUbox::instance();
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
