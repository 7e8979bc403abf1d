#pragma once

#include <QtGlobal>

// Whether the process pid holds the socket listening on 127.0.0.1:port. A program that talks to a
// child over a loopback port asks this before it trusts what answers there: another program may have
// taken the port first. Where the system keeps no table of processes' sockets, the answer is true.
bool ListensOn(qint64 pid, quint16 port);
