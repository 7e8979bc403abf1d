/*
 * The line's own commands over the channel, beside the stack's:
 *
 *   velmora_ua          adds the line's account: {"params":"<sip:user@host>;regint=600","password":"…",
 *                       "register":true,"tls":true,"mediaenc":"srtp-mand"}. The password is given apart
 *                       from the address, so that it may hold any character (an account line cuts it
 *                       at ";" or a blank). Refused, with a word in the answer's data, when what the
 *                       line promises cannot be kept: "tlsguard" when the account is over TLS and the
 *                       certificate check (velmora_tlsguard.so) is not on in this process, "authguard"
 *                       when the rule that answers a registrar's challenge once (velmora_authguard.so)
 *                       is not, "mediaenc" when the media encryption asked for is not in the stack.
 *   velmora_unregister  ends the account's registration and stops its retries.
 *   velmora_resolve     {"params":"host","service":"_sip._udp","port":0,"fallback":5060}: the address
 *                       the stack would reach, by SRV for the service when no port is given and then
 *                       A, as "address:port" (the fallback port when neither names one); refused with
 *                       the resolver's word when the name does not resolve.
 *   velmora_tones       queues the sounds of a WAV file for the call (CallAudio.c).
 *   velmora_silence     drops the sounds still queued.
 *   velmora_quit        ends the stack as a line must (line_shutdown).
 *
 * And the module's own events: VELMORA_INVITE_SENT when a call's request has gone out, and
 * VELMORA_INVITE_ANSWERED when the first answer to it came back, whatever it said; the line tells a
 * provider that is not there from a far end that does not answer by them.
 */
#define _GNU_SOURCE
#include "Module.h"

#include <dlfcn.h>
#include <errno.h>
#include <string.h>

static struct ua* line_ua;
static char invite_call_id[256];
static bool invite_answered;

/* The goodbye: the bound, and the far ends' answers still awaited (to the REGISTER that ends the
 * registration, to the BYE or CANCEL that ends the call). */
static struct tmr shutdown_bound;
static struct tmr shutdown_check;
static bool shutting_down;
static bool awaiting_unregister;
static bool awaiting_hangup;

/* A name the stack resolves, and the command that waits for it. */
struct lookup
{
    struct dns_query* query;
    char* token;
    char* name;
    uint16_t port;
    bool tried_aaaa;
};

static struct list lookups;
struct lookup_entry
{
    struct le le;
    struct lookup* lookup;
};

static const char* odict_str(const struct odict* od, const char* key)
{
    const struct odict_entry* e = odict_lookup(od, key);
    return e && e->type == ODICT_STRING ? e->u.str : NULL;
}

static bool odict_flag(const struct odict* od, const char* key)
{
    bool value = false;
    return odict_get_boolean(od, &value, key) && value;
}

static uint64_t odict_number(const struct odict* od, const char* key, uint64_t fallback)
{
    uint64_t value = 0;
    return odict_get_number(od, &value, key) ? value : fallback;
}

static bool armed(const char* symbol)
{
    const int* flag = dlsym(RTLD_DEFAULT, symbol);
    return flag && *flag;
}

static void add_account(const struct odict* od, const char* token)
{
    const char* aor = odict_str(od, "params");
    const char* pass = odict_str(od, "password");
    const char* mediaenc = odict_str(od, "mediaenc");
    struct ua* ua = NULL;
    int err;

    if (!aor || line_ua) {
        channel_answer(EINVAL, NULL, token);
        return;
    }
    if (odict_flag(od, "tls") && !armed("velmora_tlsguard_armed")) {
        channel_answer(EPROTO, "tlsguard", token);
        return;
    }
    if (odict_flag(od, "register") && !armed("velmora_authguard_armed")) {
        channel_answer(EPROTO, "authguard", token);
        return;
    }
    /* Encryption as asked or no call: the stack would offer plain audio without a word. */
    if (str_isset(mediaenc) && !menc_find(baresip_mencl(), mediaenc)) {
        channel_answer(ENOENT, "mediaenc", token);
        return;
    }
    err = ua_alloc(&ua, aor);
    if (!err && str_isset(pass))
        err = account_set_auth_pass(ua_account(ua), pass);
    if (!err && odict_flag(od, "register"))
        err = ua_register(ua);
    if (!err)
        line_ua = ua;
    channel_answer(err, NULL, token);
}

static void lookup_destructor(void* arg)
{
    struct lookup* l = arg;
    mem_deref(l->query);
    mem_deref(l->token);
    mem_deref(l->name);
}

static void finish_lookup(struct lookup* l, int err, const char* data)
{
    struct le* le;

    channel_answer(err, data, l->token);
    for (le = list_head(&lookups); le; le = le->next) {
        struct lookup_entry* entry = le->data;
        if (entry->lookup == l) {
            list_unlink(&entry->le);
            mem_deref(entry);
            break;
        }
    }
    mem_deref(l);
}

static void a_handler(int err, const struct dnshdr* hdr, struct list* ansl, struct list* authl, struct list* addl,
                      void* arg);

static int query(struct lookup* l, const char* name, uint16_t type, dns_query_h* handler)
{
    l->query = mem_deref(l->query);
    return dnsc_query(&l->query, net_dnsc(baresip_network()), name, type, DNS_CLASS_IN, true, handler, l);
}

static void fail_lookup(struct lookup* l, int err, const struct dnshdr* hdr)
{
    char text[128];

    if (!err && hdr && hdr->rcode == DNS_RCODE_NAME_ERR)
        re_snprintf(text, sizeof(text), "%s: no such name (NXDOMAIN)", l->name);
    else if (!err)
        re_snprintf(text, sizeof(text), "%s: no address", l->name);
    else
        re_snprintf(text, sizeof(text), "%s: %m", l->name, err);
    finish_lookup(l, err ? err : ENOENT, text);
}

static void a_handler(int err, const struct dnshdr* hdr, struct list* ansl, struct list* authl, struct list* addl,
                      void* arg)
{
    struct lookup* l = arg;
    struct le* le;
    (void)authl;
    (void)addl;

    for (le = err ? NULL : list_head(ansl); le; le = le->next) {
        const struct dnsrr* rr = le->data;
        struct sa sa;
        char text[80];
        if (rr->type == DNS_TYPE_A)
            sa_set_in(&sa, rr->rdata.a.addr, l->port);
        else if (rr->type == DNS_TYPE_AAAA)
            sa_set_in6(&sa, rr->rdata.aaaa.addr, l->port);
        else
            continue;
        re_snprintf(text, sizeof(text), "%J", &sa);
        finish_lookup(l, 0, text);
        return;
    }
    /* A name with an IPv6 address alone is there too. */
    if (!err && !l->tried_aaaa) {
        l->tried_aaaa = true;
        err = query(l, l->name, DNS_TYPE_AAAA, a_handler);
        if (!err)
            return;
    }
    fail_lookup(l, err, hdr);
}

static void srv_handler(int err, const struct dnshdr* hdr, struct list* ansl, struct list* authl, struct list* addl,
                        void* arg)
{
    struct lookup* l = arg;
    const struct dnsrr* best = NULL;
    struct le* le;
    (void)hdr;
    (void)authl;
    (void)addl;

    for (le = err ? NULL : list_head(ansl); le; le = le->next) {
        const struct dnsrr* rr = le->data;
        if (rr->type == DNS_TYPE_SRV && (!best || rr->rdata.srv.pri < best->rdata.srv.pri))
            best = rr;
    }
    /* No service record: the stack takes the name's own address, as this does now. */
    if (best) {
        char* target = NULL;
        if (str_dup(&target, best->rdata.srv.target) == 0) {
            l->name = mem_deref(l->name);
            l->name = target;
            l->port = best->rdata.srv.port;
        }
    }
    err = query(l, l->name, DNS_TYPE_A, a_handler);
    if (err)
        fail_lookup(l, err, NULL);
}

static void resolve(const struct odict* od, const char* token)
{
    const char* host = odict_str(od, "params");
    const char* service = odict_str(od, "service");
    const uint16_t port = (uint16_t)odict_number(od, "port", 0);
    struct lookup_entry* entry;
    struct lookup* l;
    struct sa sa;
    char name[300];
    int err;

    if (!str_isset(host)) {
        channel_answer(EINVAL, NULL, token);
        return;
    }
    l = mem_zalloc(sizeof(*l), lookup_destructor);
    entry = mem_zalloc(sizeof(*entry), NULL);
    if (!l || !entry || str_dup(&l->token, token ? token : "") || str_dup(&l->name, host)) {
        mem_deref(l);
        mem_deref(entry);
        channel_answer(ENOMEM, NULL, token);
        return;
    }
    l->port = port ? port : (uint16_t)odict_number(od, "fallback", 0);
    entry->lookup = l;
    list_append(&lookups, &entry->le, entry);
    if (0 == sa_set_str(&sa, host, l->port)) {
        char text[64];
        re_snprintf(text, sizeof(text), "%J", &sa);
        finish_lookup(l, 0, text);
        return;
    }
    if (str_isset(service) && port == 0 && re_snprintf(name, sizeof(name), "%s.%s", service, host) > 0)
        err = query(l, name, DNS_TYPE_SRV, srv_handler);
    else
        err = query(l, host, DNS_TYPE_A, a_handler);
    if (err)
        fail_lookup(l, err, NULL);
}

/* The first answer to the call's INVITE tells that the provider (or the peer) is there. */
static void trace_handler(bool tx, enum sip_transp tp, const struct sa* src, const struct sa* dst, const uint8_t* pkt,
                          size_t len, void* arg)
{
    struct pl callid, cseq_method;
    struct pl msg = {(const char*)pkt, len};
    char id[sizeof(invite_call_id)];
    (void)tp;
    (void)src;
    (void)dst;
    (void)arg;

    if (re_regex(msg.p, msg.l, "\nCall-ID:[ \t]*[^\r\n]+", NULL, &callid) &&
        re_regex(msg.p, msg.l, "\ni:[ \t]*[^\r\n]+", NULL, &callid))
        return;
    if (re_regex(msg.p, msg.l, "\nCSeq:[ \t]*[0-9]+[ \t]+[A-Z]+", NULL, NULL, NULL, &cseq_method))
        return;
    /* A final answer to the goodbye's requests; a challenge is answered by the stack and waited out. */
    if (shutting_down && !tx && 0 == strncmp(msg.p, "SIP/2.0 ", 8)) {
        const uint32_t status = pl_u32(&(struct pl){msg.p + 8, 3});
        if (status >= 200 && status != 401 && status != 407) {
            if (0 == pl_strcmp(&cseq_method, "REGISTER"))
                awaiting_unregister = false;
            else if (0 == pl_strcmp(&cseq_method, "BYE") || 0 == pl_strcmp(&cseq_method, "CANCEL"))
                awaiting_hangup = false;
        }
    }
    if (pl_strcmp(&cseq_method, "INVITE"))
        return;
    if (pl_strcpy(&callid, id, sizeof(id)))
        return;
    if (tx && 0 == strncmp(msg.p, "INVITE ", 7)) {
        if (strcmp(id, invite_call_id)) {
            str_ncpy(invite_call_id, id, sizeof(invite_call_id));
            invite_answered = false;
            channel_event("VELMORA_INVITE_SENT", "");
        }
    } else if (!tx && 0 == strncmp(msg.p, "SIP/2.0 ", 8) && !strcmp(id, invite_call_id) && !invite_answered) {
        invite_answered = true;
        channel_event("VELMORA_INVITE_ANSWERED", "");
    }
}

static void force_end(void* arg)
{
    (void)arg;
    tmr_cancel(&shutdown_bound);
    tmr_cancel(&shutdown_check);
    ua_stop_all(true);
    re_cancel();
}

static void check_goodbye(void* arg)
{
    (void)arg;
    if (awaiting_unregister || awaiting_hangup)
        tmr_start(&shutdown_check, 20, check_goodbye, NULL);
    else
        force_end(NULL);
}

void line_shutdown(uint32_t bound_ms)
{
    if (shutting_down) {
        force_end(NULL);
        return;
    }
    shutting_down = true;
    /* The call is hung up (BYE, or CANCEL for one still ringing) and the registration ended, each
     * challenge of the far ends answered; the stack ends once they have answered, or at the bound.
     * (The stack's own way to quit ends the moment the requests are sent, before any challenge.) */
    if (line_ua) {
        awaiting_hangup = ua_call(line_ua) != NULL;
        awaiting_unregister = ua_isregistered(line_ua);
        if (awaiting_hangup)
            ua_hangup(line_ua, NULL, 0, NULL);
        ua_unregister(line_ua);
    }
    tmr_start(&shutdown_bound, bound_ms, force_end, NULL);
    tmr_start(&shutdown_check, 0, check_goodbye, NULL);
}

bool line_command(const char* name, const struct odict* od, const char* token)
{
    if (0 == strcmp(name, "velmora_ua")) {
        add_account(od, token);
    } else if (0 == strcmp(name, "velmora_unregister")) {
        if (line_ua)
            ua_unregister(line_ua);
        channel_answer(0, NULL, token);
    } else if (0 == strcmp(name, "velmora_resolve")) {
        resolve(od, token);
    } else if (0 == strcmp(name, "velmora_tones")) {
        const char* path = odict_str(od, "params");
        channel_answer(path ? call_audio_queue_file(path) : EINVAL, NULL, token);
    } else if (0 == strcmp(name, "velmora_silence")) {
        call_audio_silence();
        channel_answer(0, NULL, token);
    } else if (0 == strcmp(name, "velmora_quit")) {
        channel_answer(0, NULL, token);
        line_shutdown((uint32_t)odict_number(od, "bound", 2000));
    } else {
        return false;
    }
    return true;
}

int line_commands_init(void)
{
    list_init(&lookups);
    tmr_init(&shutdown_bound);
    tmr_init(&shutdown_check);
    sip_set_trace_handler(uag_sip(), trace_handler);
    return 0;
}

void line_commands_close(void)
{
    sip_set_trace_handler(uag_sip(), NULL);
    tmr_cancel(&shutdown_bound);
    tmr_cancel(&shutdown_check);
    while (!list_isempty(&lookups)) {
        struct lookup_entry* entry = list_head(&lookups)->data;
        list_unlink(&entry->le);
        mem_deref(entry->lookup);
        mem_deref(entry);
    }
}
