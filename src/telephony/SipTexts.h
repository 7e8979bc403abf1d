#pragma once

#include <QString>

// The words the SIP line has for the user: why the line or a call failed, naming the setting to look
// at and ending with the stack's own word in brackets, and why keys were not dialed.

// Why a registration failed, from the stack's detail (a SIP status such as "403 Forbidden", or a
// system error).
QString SipRegistrationFailure(const QString& detail);
// The registrar gave no answer to the line's first registration within waitedSeconds.
QString SipRegistrationUnanswered(int waitedSeconds);

// Why a call did not get through, from the far end's answer ("486 Busy Here") or the system's word.
QString SipCallFailure(const QString& detail);
// Why a call that no server ever answered did not get through, in terms of the server and the
// setting that names it.
QString SipUnreachedFailure(const QString& server, const QString& serverKey, const QString& detail);
// The line ended a call whose request no server answered within seconds; with stun, the request never
// left because the STUN server did not answer.
QString SipRequestUnanswered(bool stun, const QString& server, const QString& serverKey, int seconds);

// Keys given while the call is not answered yet; the reason of a call that ended unanswered with
// count keys still waiting.
QString SipKeysAwaitAnswer();
QString SipWithKeysNeverSent(const QString& reason, qsizetype count);
// A new call refused: the number begins with an emergency number, or the settings do not allow it.
QString SipEmergencyRefused(const QString& emergency, const QString& keys);
QString SipNotCallable(const QString& keys);

// The notice of a speaker that cannot be opened (detail: the device and the system's word).
QString SipSpeakerFailure(const QString& detail);
