#pragma once

#include "telephony/UboxU.h"

#include <QByteArray>
#include <string>

class FarEndAudio;
class LineListener;

// What answers the voice box operations of UboxU: the built-in simulated box, or the SIP line (a vendor's
// own library loaded at run time could be a third). Each operation has the meaning and the
// result codes given in UboxU.h. An implementation may throw; the operations of UboxU turn that into
// a result code so that nothing escapes to the caller.
class UboxBackend
{
public:
    virtual ~UboxBackend() = default;

    virtual int open(UboxEventFunction eventFunction, int reserved) = 0;
    virtual int close() = 0;
    virtual int getWorkMode() = 0;
    virtual int getLineState(UBOX_HANDLE handle) = 0;
    virtual int softHookOff(UBOX_HANDLE handle) = 0;
    virtual int getProductId(UBOX_HANDLE handle) = 0;
    virtual int sendDtmf(UBOX_HANDLE handle, const char* digits) = 0;
    virtual int recordFile(UBOX_HANDLE handle, const char* path, int reserved) = 0;
    virtual int stopRecord(UBOX_HANDLE handle) = 0;
    // How long one key of a send takes on the line, tone and gap, in ms: what a send's keys are given to
    // sound before they are given up.
    virtual int keyPeriodMs() = 0;
    // Why the last operation failed, in words for the user (UTF-8); empty when the box does not say.
    virtual QByteArray lastReason() { return {}; }
    // Why the recording that stopRecord ended last was incomplete (UTF-8); empty when it was whole or
    // the box cannot tell.
    virtual std::string recordFault(UBOX_HANDLE /*handle*/) { return {}; }
    // What the box's calls reach: UBOX_LINE_TELEPHONE or UBOX_LINE_PRACTICE.
    virtual int lineKind() { return UBOX_LINE_TELEPHONE; }
    // What the user should know of the last open that is no failure (UTF-8); empty when nothing.
    virtual QByteArray openNotice() { return {}; }
    // The far end's audio of its calls, apart from our keys; null for a box that cannot hear the line.
    virtual FarEndAudio* farEndAudio() { return nullptr; }
    // The whole line's sound (far end and our keys) for playing it live; null for a box that plays its
    // calls itself, or not at all.
    virtual LineListener* lineSound() { return nullptr; }
    // Asks an open that is still under way to give up; called on any thread, while open runs.
    virtual void cancelOpen() {}
};
