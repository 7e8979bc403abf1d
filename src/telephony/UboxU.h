#pragma once

#include <cstdint>

// The voice box library's interface: its operations, result codes, event codes and event function.
// The program talks to the voice box only through these; which box answers them (the built-in
// simulated one, or the SIP line that Velmora.ini asks for) is decided behind them, at each open.
//
// Texts are zero-terminated 8-bit strings in UTF-8; results are 32-bit signed integers.

#if defined(_WIN32)
#define UBOX_CALL __stdcall
#else
#define UBOX_CALL
#endif

// The device handle, reported by event 1.
using UBOX_HANDLE = std::int32_t;

// The event function given to ubox_open: device handle, event code, parameters 1 to 4. The parameters
// are pointer-sized so that the caller-number event can carry two text pointers on 64-bit systems;
// such pointers are valid only while the function runs. It may be called on a thread of the box's own.
using UboxEventFunction = void(UBOX_CALL*)(UBOX_HANDLE handle, int eventCode, std::intptr_t param1,
                                           std::intptr_t param2, std::intptr_t param3, std::intptr_t param4);

// Result codes.
inline constexpr int UBOX_SUCCESS = 0;
inline constexpr int UBOX_ERR_SYSTEM = -1;
inline constexpr int UBOX_ERR_DEVICE_NOT_FOUND = -2;
inline constexpr int UBOX_ERR_INVALID_HANDLE = -3;
inline constexpr int UBOX_ERR_INVALID_ARGUMENT = -4;
inline constexpr int UBOX_ERR_EXCEPTION = -5;
inline constexpr int UBOX_ERR_WRONG_WORK_MODE = -6;
inline constexpr int UBOX_ERR_DEVICE_NOT_OPEN = -7;
inline constexpr int UBOX_ERR_CANNOT_CREATE_DIRECTORY = -10;
inline constexpr int UBOX_ERR_CANNOT_CREATE_FILE = -11;
inline constexpr int UBOX_ERR_UNSUPPORTED_CODING = -12;
inline constexpr int UBOX_ERR_DEVICE_BUSY = -13;
// Not the vendor's: a recording that ended with part of the call missing from its file.
inline constexpr int UBOX_ERR_RECORDING_INCOMPLETE = -14;

// Event codes.
inline constexpr int UBOX_EVENT_DEVICE_FOUND = 1;
inline constexpr int UBOX_EVENT_DEVICE_REMOVED = 2;
inline constexpr int UBOX_EVENT_DEVICE_ERROR = 3;
inline constexpr int UBOX_EVENT_RESET = 10;
inline constexpr int UBOX_EVENT_RINGING = 11;
inline constexpr int UBOX_EVENT_OFF_HOOK = 12;
inline constexpr int UBOX_EVENT_LINE_FLOATING = 13;
inline constexpr int UBOX_EVENT_RINGING_CANCELLED = 15;
inline constexpr int UBOX_EVENT_RECORDING = 20;
inline constexpr int UBOX_EVENT_CALLER_NUMBER = 21;  // parameter 1: the number, parameter 2: the call time
inline constexpr int UBOX_EVENT_DTMF_KEY = 22;       // low byte of parameter 1: the key character
inline constexpr int UBOX_EVENT_DEVICE_FAULT = 24;
inline constexpr int UBOX_EVENT_PLAYBACK_ENDED = 25;
inline constexpr int UBOX_EVENT_PLAYBACK_FILE_ERROR = 26;
inline constexpr int UBOX_EVENT_BUSY_TONE = 27;
inline constexpr int UBOX_EVENT_DIALING_COMPLETE = 28;
inline constexpr int UBOX_EVENT_POLARITY_REVERSED = 29;
inline constexpr int UBOX_EVENT_ON_HOOK = 30;
inline constexpr int UBOX_EVENT_RINGING_STOPPED = 31;
// Not the vendor's: the box's line has gone for good (the SIP line's stack ended); it must be opened
// again, and ubox_get_last_reason says why.
inline constexpr int UBOX_EVENT_LINE_CLOSED = 100;
// Not the vendor's: something the user is to be told that is no failure (a speaker that cannot be
// heard); parameter 1: the text (UTF-8), valid only while the event function runs.
inline constexpr int UBOX_EVENT_NOTICE = 108;

// Not the vendor's: what the far end of a call does, so that the user can follow the call. Parameter 1
// points to a text (UTF-8) where the event has one, parameter 2 to a second; both are valid only while
// the event function runs. A box that cannot hear the far end reports none of them.
inline constexpr int UBOX_EVENT_FAR_END_RINGING = 101;    // the number called rings
inline constexpr int UBOX_EVENT_FAR_END_ANSWERED = 102;   // the call is answered
inline constexpr int UBOX_EVENT_FAR_END_SPEAKS = 103;     // a prompt starts; parameter 1: its words
inline constexpr int UBOX_EVENT_FAR_END_LISTENS = 104;    // the prompts are said: the far end waits for keys
inline constexpr int UBOX_EVENT_FAR_END_TOOK_KEYS = 105;  // parameter 1: the keys of an answer it took
// Parameter 1: keys it did not take, pressed one after another; parameter 2: when they came.
inline constexpr int UBOX_EVENT_FAR_END_DROPPED_KEYS = 106;
inline constexpr int UBOX_EVENT_FAR_END_NOTICE = 107;  // parameter 1: something the user should know
// Whether an event code is one of these, whose parameters 1 and 2 are texts.
constexpr bool IsFarEndEvent(int code)
{
    return code >= UBOX_EVENT_FAR_END_RINGING && code <= UBOX_EVENT_FAR_END_NOTICE;
}

// What the calls of a box reach, answered by ubox_get_line_kind.
inline constexpr int UBOX_LINE_TELEPHONE = 0;  // real telephones
inline constexpr int UBOX_LINE_PRACTICE = 1;   // only the built-in practice line: nothing is really booked

// Work modes answered by ubox_get_work_mode.
inline constexpr int UBOX_WORK_MODE_RECORD = 0;
inline constexpr int UBOX_WORK_MODE_DIAGNOSE = 1;
inline constexpr int UBOX_WORK_MODE_CONFIGURE = 2;

// Opens communication with the box; reserved is 0. 0 when open, otherwise a result code. The box then
// reports event 1 with the device handle.
int UBOX_CALL ubox_open(UboxEventFunction eventFunction, int reserved);
// Closes communication, whether or not it was open. Events reported before it have all been passed
// to the event function when it returns; none follow.
int UBOX_CALL ubox_close();
// The work mode (0, 1 or 2), or a negative result code.
int UBOX_CALL ubox_get_work_mode();
// The line state, or a negative result code.
int UBOX_CALL ubox_get_line_state(UBOX_HANDLE handle);
// Takes the line off hook.
int UBOX_CALL ubox_soft_hook_off(UBOX_HANDLE handle);
// The product model number, or a negative result code.
int UBOX_CALL ubox_get_product_ID(UBOX_HANDLE handle);
// Sends digits as DTMF tones after any still sounding; characters that are not keys are passed over.
// 0 when sent, otherwise a result code.
int UBOX_CALL ubox_send_dtmf(UBOX_HANDLE handle, const char* digits);
// Records the line to a WAV file, creating missing folders; reserved is 0. 1 when recording started,
// otherwise a negative result code.
int UBOX_CALL ubox_record_file(UBOX_HANDLE handle, const char* path, int reserved);
// Ends the recording and closes its file; harmless without one. UBOX_ERR_RECORDING_INCOMPLETE when a
// write to the file failed: the file then holds the call up to that moment, and
// ubox_get_record_fault tells why.
int UBOX_CALL ubox_stop_record(UBOX_HANDLE handle);

// Not in the vendor's library: why the last operation failed, in words for the user, as UTF-8 into text
// (at most size bytes, the last a zero). The length of the whole reason, 0 when there is none (the
// simulated box gives none; the SIP line names a refused registration, a number it will not call).
int UBOX_CALL ubox_get_last_reason(char* text, int size);
// Not in the vendor's library: how long one key of a send takes on the line, tone and gap, in ms (for
// a SIP telephone event, at least its least length), so that the program knows how long keys may sound.
int UBOX_CALL ubox_get_key_period();
// Not in the vendor's library: asks an open that is still waiting (the SIP line for its registrar) to
// give up; it then answers -2, and its reason says it was cancelled. Safe on any thread; nothing
// happens when no open is under way.
void UBOX_CALL ubox_cancel_open();
// Why the recording ended last was incomplete, in the system's words: copied zero-terminated into
// buffer (size bytes, cut to fit); the result is the whole text's length, 0 when nothing was missing.
int UBOX_CALL ubox_get_record_fault(UBOX_HANDLE handle, char* buffer, int size);
// Not in the vendor's library: what the calls of the box opened last reach (UBOX_LINE_TELEPHONE or
// UBOX_LINE_PRACTICE); before any open, the simulated box's.
int UBOX_CALL ubox_get_line_kind();
// Not in the vendor's library: what the user should know of the box opened last that is no failure
// (its practice line will be silent, and why), as UTF-8 into text, as ubox_get_last_reason copies; 0
// when there is nothing to say.
int UBOX_CALL ubox_get_open_notice(char* text, int size);
