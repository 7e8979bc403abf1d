/*
 * Stops the box's recording and turns the result into text for the user: empty on success, a
 * refusal, or why the file is incomplete.
 */
#include "telephony/CallRecording.h"

#include "recordings/RecordingKeep.h"
#include "telephony/VoiceBoxTexts.h"

#include <array>

QString StopRecording(UBOX_HANDLE handle)
{
    const int result = ubox_stop_record(handle);
    // A closed box already ended its recording, so UBOX_ERR_DEVICE_NOT_OPEN counts as success,
    // like 0 and positive results.
    if (result < 0 && result != UBOX_ERR_RECORDING_INCOMPLETE && result != UBOX_ERR_DEVICE_NOT_OPEN)
        return QStringLiteral("停止录音失败 (") + ResultText(result) +
               QStringLiteral("),语音盒可能仍在录音.\r\n请点\"关闭语音盒通讯\"结束录音.");
    if (result != UBOX_ERR_RECORDING_INCOMPLETE)
        return {};
    // Zero-filled, so it reads as empty text when nothing is written.
    std::array<char, 512> reason{};
    ubox_get_record_fault(handle, reason.data(), int(reason.size()));
    return IncompleteRecordingText(QString::fromUtf8(reason.data()));
}
