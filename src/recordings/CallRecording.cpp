/*
 * Wraps the box's record calls for the batch window. StopRecording turns the stop result into text
 * for the user. StartBatchRecording first moves a temporary recording left from before, using
 * RecordingKeep, and only then records over that file.
 */
#include "recordings/CallRecording.h"

#include "recordings/RecordingKeep.h"
#include "telephony/VoiceBoxTexts.h"

#include <array>
#include <exception>

QString StopRecording(UBOX_HANDLE handle)
{
    const int result = ubox_stop_record(handle);
    // Any failure other than an incomplete file or a closed box gets the refusal text; a closed
    // box has already ended its recording, so there is nothing to report.
    if (result < 0 && result != UBOX_ERR_RECORDING_INCOMPLETE && result != UBOX_ERR_DEVICE_NOT_OPEN)
        return QStringLiteral("停止录音失败 (") + ResultText(result) +
               QStringLiteral("),语音盒可能仍在录音.\r\n请点\"关闭语音盒通讯\"结束录音.");
    // Success and a closed box both reach this point and return empty.
    if (result != UBOX_ERR_RECORDING_INCOMPLETE)
        return {};
    // The buffer starts zero-filled, so the text read back ends at the first zero byte even when
    // the box writes nothing.
    std::array<char, 512> reason{};
    ubox_get_record_fault(handle, reason.data(), int(reason.size()));
    return IncompleteRecordingText(QString::fromUtf8(reason.data()));
}

BatchRecordingStart StartBatchRecording(UBOX_HANDLE handle, const QString& tmpFile,
                                        const std::function<bool(const QString&)>& orderStored)
{
    const QString failedText = QStringLiteral("录音失败,出现异常错误.Err.");
    try {
        // An empty path means there was no mark, or the mark was dropped; only then is the file
        // treated as an unnamed call. A failed relink keeps the temporary path and stops at the
        // check below.
        KeptRecording stale = RelinkMarkedRecording(tmpFile, orderStored);
        if (stale.path.isEmpty())
            stale = KeepStaleRecording(tmpFile);
        if (stale.failed)
            return {failedText + stale.message, true, {}};
        // A result of 1 or more counts as started.
        const int result = ubox_record_file(handle, tmpFile.toUtf8().constData(), 0);
        return {result >= 1 ? QStringLiteral("完成拨号,并开始录音中...") : QStringLiteral("完成拨号,开始录音出现错误"),
                false, stale.message};
    } catch (const std::exception& error) {
        // An exception marks the row failed and puts its text into the message shown.
        return {failedText + QString::fromUtf8(error.what()), true, {}};
    }
}
