#include "telephony/CallRecording.h"

#include "recordings/RecordingKeep.h"

#include <array>

QString StopRecording(UBOX_HANDLE handle)
{
    if (ubox_stop_record(handle) != UBOX_ERR_RECORDING_INCOMPLETE)
        return {};
    std::array<char, 512> reason{};
    ubox_get_record_fault(handle, reason.data(), int(reason.size()));
    return IncompleteRecordingText(QString::fromUtf8(reason.data()));
}
