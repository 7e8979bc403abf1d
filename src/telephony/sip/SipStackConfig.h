#pragma once

#include "telephony/sip/SipSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the SIP stack (baresip) is started with for the line: the system's modules it may load, and the
// text of its configuration file. Made from the settings alone, so that the text can be checked without
// starting the stack.
struct SipStackConfig
{
    // The system's modules to put in the line's modules folder, in the order the configuration loads
    // them; the program's own module goes beside them.
    QStringList systemModules;
    QByteArray text;
};

struct SipStackPlaces
{
    QString modulesFolder;  // where the line's modules are
    QString audioPipe;      // where the stack hands the program the call's audio
    QByteArray dnsServer;   // the name server the stack asks; empty: the system's
};

SipStackConfig MakeSipStackConfig(const SipSettings& settings, const SipStackPlaces& places);
