/*
 * What the files of the line's baresip module share: the parts of baresip 1.0's interface they use,
 * declared as baresip 1.0 exports them (the packaged stack ships no headers), and the module's own
 * functions between its files.
 */
#ifndef VELMORA_BARESIP_MODULE_H
#define VELMORA_BARESIP_MODULE_H

#include <re.h>

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

struct ua;
struct call;
struct account;
struct commands;
struct audio;
struct media_ctx;
struct network;
struct menc;

/* baresip: user agents, calls, commands, events */
typedef void(ua_event_h)(struct ua* ua, int ev, struct call* call, const char* prm, void* arg);
typedef void(log_h)(uint32_t level, const char* msg);
struct log
{
    struct le le;
    log_h* h;
};

int uag_event_register(ua_event_h* eh, void* arg);
void uag_event_unregister(ua_event_h* eh);
int event_encode_dict(struct odict* od, struct ua* ua, int ev, struct call* call, const char* prm);
struct commands* baresip_commands(void);
int cmd_process_long(struct commands* commands, const char* str, size_t len, struct re_printf* pf_resp, void* data);
void log_enable_stdout(bool enable);
void log_register_handler(struct log* logh);
void log_unregister_handler(struct log* logh);
void ua_stop_all(bool forced);
int ua_alloc(struct ua** uap, const char* aor);
int ua_register(struct ua* ua);
void ua_unregister(struct ua* ua);
bool ua_isregistered(const struct ua* ua);
struct call* ua_call(const struct ua* ua);
void ua_hangup(struct ua* ua, struct call* call, uint16_t scode, const char* reason);
struct account* ua_account(const struct ua* ua);
int account_set_auth_pass(struct account* acc, const char* pass);
struct sip* uag_sip(void);
struct list* baresip_mencl(void);
const struct menc* menc_find(const struct list* mencl, const char* id);
struct network* baresip_network(void);
struct dnsc* net_dnsc(const struct network* net);
struct conf* conf_cur(void);

/* baresip: audio frames, sources, players and filters (librem's AUFMT_S16LE is 0) */
enum { AufmtS16le = 0 };

struct auframe
{
    int fmt;
    void* sampv;
    size_t sampc;
    uint64_t timestamp;
};

struct ausrc;
struct ausrc_st;
struct ausrc_prm
{
    uint32_t srate;
    uint8_t ch;
    uint32_t ptime;
    int fmt;
};
typedef void(ausrc_read_h)(struct auframe* af, void* arg);
typedef void(ausrc_error_h)(int err, const char* str, void* arg);
typedef int(ausrc_alloc_h)(struct ausrc_st** stp, const struct ausrc* ausrc, struct media_ctx** ctx,
                           struct ausrc_prm* prm, const char* device, ausrc_read_h* rh, ausrc_error_h* errh, void* arg);
int ausrc_register(struct ausrc** asp, struct list* ausrcl, const char* name, ausrc_alloc_h* alloch);
struct list* baresip_ausrcl(void);

struct auplay;
struct auplay_st;
struct auplay_prm
{
    uint32_t srate;
    uint8_t ch;
    uint32_t ptime;
    int fmt;
};
typedef void(auplay_write_h)(void* sampv, size_t sampc, void* arg);
typedef int(auplay_alloc_h)(struct auplay_st** stp, const struct auplay* ap, struct auplay_prm* prm, const char* device,
                            auplay_write_h* wh, void* arg);
int auplay_register(struct auplay** pp, struct list* auplayl, const char* name, auplay_alloc_h* alloch);
int auplay_alloc(struct auplay_st** stp, struct list* auplayl, const char* name, struct auplay_prm* prm,
                 const char* device, auplay_write_h* wh, void* arg);
struct list* baresip_auplayl(void);

struct aufilt;
struct aufilt_enc_st
{
    const struct aufilt* af;
    struct le le;
};
struct aufilt_dec_st
{
    const struct aufilt* af;
    struct le le;
};
struct aufilt_prm
{
    uint32_t srate;
    uint8_t ch;
    int fmt;
};
typedef int(aufilt_encupd_h)(struct aufilt_enc_st** stp, void** ctx, const struct aufilt* af, struct aufilt_prm* prm,
                             const struct audio* au);
typedef int(aufilt_encode_h)(struct aufilt_enc_st* st, struct auframe* af);
typedef int(aufilt_decupd_h)(struct aufilt_dec_st** stp, void** ctx, const struct aufilt* af, struct aufilt_prm* prm,
                             const struct audio* au);
typedef int(aufilt_decode_h)(struct aufilt_dec_st* st, struct auframe* af);
struct aufilt
{
    struct le le;
    const char* name;
    aufilt_encupd_h* encupdh;
    aufilt_encode_h* ench;
    aufilt_decupd_h* decupdh;
    aufilt_decode_h* dech;
};
void aufilt_register(struct list* aufiltl, struct aufilt* af);
void aufilt_unregister(struct aufilt* af);
struct list* baresip_aufiltl(void);

/* The channel to the program (PipeControl.c). An answer to a command whose token the program gave;
 * an event of the module's own, with a type and a parameter, as the stack's events are sent. Both
 * only on the stack's main thread. */
void channel_answer(int err, const char* data, const char* token);
void channel_event(const char* type, const char* param);

/* The module's own commands (LineCommands.c): true when name is one of them, which then answers it
 * (at once, or later for those that wait for the network). */
bool line_command(const char* name, const struct odict* od, const char* token);
int line_commands_init(void);
void line_commands_close(void);
/* Ends the stack as a line must: the call hung up and the registration ended, waiting at most
 * bound_ms for the far ends, then at once. A second call ends it at once. */
void line_shutdown(uint32_t bound_ms);

/* The call's audio (CallAudio.c): the source that sends the line's sounds at the call's own pace,
 * and the tap that hands both directions of the call to the program with their times. */
int call_audio_init(void);
void call_audio_close(void);
/* Queues the samples of a WAV file (16-bit mono at the call's rate) after those still to be sent. */
int call_audio_queue_file(const char* path);
/* Drops what is still to be sent: the source sends silence. */
void call_audio_silence(void);

/* The speaker (Speaker.c): a player that opens the desktop's device without holding up the call, and
 * tells the program when it cannot. */
int speaker_init(const char* module_folder);
void speaker_close(void);

#endif
