#pragma once

#include <QHostAddress>
#include <QString>

// Asks the STUN server at address for this machine's address once, as the SIP stack will before each
// call, sending again as STUN does while it waits. Empty when the server answered within timeoutMs;
// otherwise why not, in the system's words or as the time it kept silent.
QString ProbeStun(const QHostAddress& address, quint16 port, int timeoutMs);
