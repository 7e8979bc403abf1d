/*
 * One challenge answered once.
 *
 * A registrar or gateway that does not take the credentials may answer them with a new challenge
 * rather than a refusal (Kamailio answers a wrong password with 401 and a fresh nonce), and libre then
 * answers again, up to sixteen times within a few milliseconds: enough for a provider's guard against
 * password guessing to block the office's address after one typo. The line preloads this library into
 * the stack (LD_PRELOAD, that one process alone); its sip_auth_authenticate() runs the real one, except
 * for a challenge to the very request that carried the answer to the challenge before it: that one is
 * not answered (unless the server says the nonce was only stale), so the stack reports the refusal and
 * the line tells the user.
 *
 * The line's channel module looks for velmora_authguard_armed before it registers: a library that
 * the loader could not preload must not leave the stack guessing.
 */
#define _GNU_SOURCE
#include <re.h>

#include <ctype.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

int velmora_authguard_armed = 1;

typedef int(authenticate_h)(struct sip_auth* auth, const struct sip_msg* msg);

enum { Remembered = 16 };

/* The challenges answered last: by whom (the registration's or the call's credentials) and the
 * sequence number of the request they challenged. */
static struct
{
    const struct sip_auth* auth;
    uint32_t cseq;
} answered[Remembered];
static unsigned next_slot;

static bool says_stale(const struct sip_msg* msg)
{
    const struct sip_hdr* hdr = sip_msg_hdr(msg, SIP_HDR_WWW_AUTHENTICATE);
    static const char Stale[] = "stale=true";
    size_t i;

    if (!hdr)
        hdr = sip_msg_hdr(msg, SIP_HDR_PROXY_AUTHENTICATE);
    if (!hdr)
        return false;
    for (i = 0; i + sizeof(Stale) - 1 <= hdr->val.l; ++i) {
        size_t j = 0;
        while (j < sizeof(Stale) - 1 && tolower((unsigned char)hdr->val.p[i + j]) == Stale[j])
            ++j;
        if (j == sizeof(Stale) - 1)
            return true;
    }
    return false;
}

int sip_auth_authenticate(struct sip_auth* auth, const struct sip_msg* msg)
{
    authenticate_h* real = (authenticate_h*)dlsym(RTLD_NEXT, "sip_auth_authenticate");
    unsigned i;
    int err;

    if (!real)
        return ENOSYS;
    if (auth && msg && msg->cseq.num > 0 && !says_stale(msg)) {
        for (i = 0; i < Remembered; ++i) {
            if (answered[i].auth == auth && answered[i].cseq + 1 == msg->cseq.num) {
                fprintf(stderr, "authguard: %u %.*s to the request with the credentials: they are not sent again\n",
                        msg->scode, (int)msg->reason.l, msg->reason.p);
                return EAUTH;
            }
        }
    }
    err = real(auth, msg);
    if (!err && auth && msg) {
        for (i = 0; i < Remembered && answered[i].auth != auth; ++i)
            ;
        if (i == Remembered)
            i = next_slot++ % Remembered;
        answered[i].auth = auth;
        answered[i].cseq = msg->cseq.num;
    }
    return err;
}
