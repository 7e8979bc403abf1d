#include "telephony/sip/SipStackConfig.h"

#include <QFile>

SipStackConfig MakeSipStackConfig(const SipSettings& settings, const SipStackPlaces& places)
{
    SipStackConfig config;
    // The stack loads modules from one folder: the system's that the line uses and the program's own,
    // and no others.
    QStringList loaded{QStringLiteral("g711.so")};
    if (settings.hasSpeaker())
        loaded.append(QStringLiteral("alsa.so"));
    // The media's public address from a STUN server, only when the settings name one.
    if (!settings.stun.isEmpty())
        loaded.append(QStringLiteral("stun.so"));
    // SRTP for the call's audio, only when the settings ask for it (over TLS alone).
    if (!settings.mediaEncryption.isEmpty())
        loaded.append(QStringLiteral("srtp.so"));
    config.systemModules = loaded + QStringList{QStringLiteral("menu.so")};

    // G.711 only: the call's audio stays at 8 kHz, as the recordings are. Our module sends the call's
    // sounds, hands its audio to the program and plays the far end on the speaker of the settings
    // (ALSA's default device, which PipeWire and PulseAudio serve, or the one named), opening it without
    // holding up the call; with none, nothing is played.
    QByteArray& text = config.text;
    text += "poll_method\tepoll\n";
    // The line places one call at a time and takes none: others are turned away busy.
    text += "call_max_calls\t1\n";
    // No call status rewritten every tenth of a second into the line's log.
    text += "statmode_default\toff\n";
    if (!settings.listen.isEmpty())
        text += "sip_listen\t" + settings.listen.toUtf8() + "\n";
    // The stack's resolver asks the system's name servers, or (for tests) the one named.
    if (!places.dnsServer.isEmpty())
        text += "dns_server\t" + places.dnsServer + "\n";
    text += "audio_player\tvelmora," + (settings.hasSpeaker() ? settings.speaker.toUtf8() : QByteArray("none")) + "\n";
    text += "audio_alert\tvelmora,none\n";
    text += "audio_source\tvelmora,line\n";
    text += "velmora_audio\t" + QFile::encodeName(places.audioPipe) + "\n";
    text += "module_path\t" + QFile::encodeName(places.modulesFolder) + "\n";
    if (settings.rtpPortLow > 0)
        text += "rtp_ports\t" + QByteArray::number(settings.rtpPortLow) + '-' +
                QByteArray::number(settings.rtpPortHigh) + "\n";
    for (const QString& module : loaded)
        text += "module\t" + module.toUtf8() + "\n";
    text += "module_app\tmenu.so\nmodule_app\tvelmora_pipe.so\n";
    return config;
}
