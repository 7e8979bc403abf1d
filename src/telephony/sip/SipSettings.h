#pragma once

#include <QString>

#include <utility>

// How the SIP line is set up, from the [Sip] section of Velmora.ini (every key is listed in README.md).
//
// Either a peer address (Peer): calls go straight to that SIP address, nothing registers; or an account
// (Account user@host[:port], Password): the line registers there and calls go through it.
struct SipSettings
{
    QString peer;           // host:port of the peer; empty for an account
    QString account;        // user@host[:port]
    QString password;       // kept only in Velmora.ini; never logged
    QString listen;         // local SIP address host:port; empty for the stack's default
    QString authUser;       // the name the digest is made for, when it is not the account's (or peer's) user
    QString outboundProxy;  // host[:port] every request goes through; empty: straight to the host
    QString peerUser = QStringLiteral("velmora");  // the caller's user towards a peer (From)
    QString displayName;                           // the caller's name shown by the far end; may be empty
    int registerSeconds = 600;                     // how often the registration is renewed
    QString codec;                                 // "pcma" or "pcmu" alone; empty: both, PCMU first
    int rtpPortLow = 0;                            // the call's media ports, an even range; 0: the system chooses
    int rtpPortHigh = 0;
    QString stun;  // host[:port] of a STUN server that tells the media's public address; empty: none
    QString transport = QStringLiteral("udp");  // "udp", "tcp" or "tls"
    // "srtp" (offered) or "srtp-mand" (required) when the call's audio is encrypted; empty: plain RTP.
    QString mediaEncryption;
    // The certificates that a TLS server's must chain to; empty: the system's certificate store.
    QString tlsCaFile;
    bool inbandDtmf = false;
    int toneOnMs = 100;
    int toneOffMs = 100;
    QString callable;  // the pattern of the numbers a new call may go to (Sip/Callable)
    // Where the far end is heard: "default" (the desktop's sound output), an ALSA device name, or
    // "none".
    QString speaker = QStringLiteral("default");

    // True when the far end is to be heard.
    bool hasSpeaker() const { return speaker.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0; }
    // The first key whose value cannot be taken as it was read (too long, out of its range, not one of
    // its words, a file that is not there); empty when every value read is usable.
    QString invalidKey;
    // The rule it broke, as the user reads it after the key.
    QString invalidReason;

    // The ranges of the numeric keys.
    static constexpr int MinToneMs = 40;
    static constexpr int MaxToneMs = 2000;
    static constexpr int MinRegisterSeconds = 60;
    static constexpr int MaxRegisterSeconds = 86400;

    // True when calls go to the peer without registering.
    bool isPeerToPeer() const { return !peer.isEmpty(); }
    bool usesTls() const { return transport == QLatin1String("tls"); }
};

// The settings of the application folder's Velmora.ini.
SipSettings ReadSipSettings();

// True when Velmora.ini asks for the SIP line rather than the simulated box (VoiceBox/Backend=sip).
bool SipBackendChosen();

// A voice box result code: 0 when the settings can be handed to the SIP stack, or
// UBOX_ERR_INVALID_ARGUMENT when a value is missing, too long, out of its range, or not what its key
// names: the account is user@host[:port] and the peer and the listening address host[:port], each part
// as a SIP address allows it and no more (no parameters, headers or a second "@"). So no setting can
// change what a line of the stack's configuration or of its account says. The password may hold
// anything: it goes to the stack apart from the account's address. A refusal names the key and the
// rule it broke.
int CheckSipSettings(const SipSettings& settings, QString* key = nullptr, QString* rule = nullptr);

// The server a call's or a registration's request goes to first, and the setting that names it: the
// outbound proxy, else the peer or the account's host.
struct SipServer
{
    QString key;
    QString hostPort;
};
SipServer SipFirstServer(const SipSettings& settings);

// A checked host[:port] as its host (an IPv6 address without brackets) and its port (0 when none).
std::pair<QString, int> SipHostAndPort(const QString& hostPort);

// The SIP address a dial string's keys are called at: the keys as the user part ("#" escaped), at the
// peer or at the account's host.
QString SipDialUri(const SipSettings& settings, const QString& keys);

// The host whose certificate a TLS server must show: the outbound proxy's when there is one (every
// request goes there), else the peer's or the account's, without port or brackets.
QString SipTlsHost(const SipSettings& settings);

// The stack's account line for the settings: the address and how often to register (the password goes
// apart).
QString SipAccountLine(const SipSettings& settings);

// The DTMF keys of a dial string in order; other characters are passed over, as a line would.
QString DtmfKeysOf(const char* digits);
