/*
 * A baresip module that lets the program that started baresip, and only that program, drive it: long
 * commands come in on standard input and their answers and the stack's events go out on the original
 * standard output, each a netstring holding a JSON object:
 *
 *   in:     {"command":"dial","params":"sip:95105105@host","token":"7"}
 *   answer: {"response":true,"ok":true,"data":"…","token":"7"}
 *   event:  {"event":true,"class":"call","type":"CALL_CLOSED","param":"486 Busy Here",…}
 *
 * The module's own commands and events are in LineCommands.c, the call's audio in CallAudio.c and the
 * speaker in Speaker.c.
 *
 * Pipes belong to the two processes alone, so no other local user can send a command or read what
 * goes over them (a TCP port on the loopback interface is open to every user of the machine).
 *
 * The stack's own writes to standard output (its log, its menus) are moved to standard error, so
 * that the channel carries nothing but the frames; the first thing on the channel after the module
 * has loaded is a marker line, and whatever the stack wrote before it is to be skipped by the reader.
 * When standard input ends (the program closed it, or died), the stack hangs up, ends its
 * registration and ends, waiting a bounded time for the far ends to answer.
 *
 * The stack's log is the program's sip.log. Which keys went into a call is never in it: the stack's
 * lines that name a telephone event sent are cut to say that one was sent.
 */
#define _GNU_SOURCE
#include "Module.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

enum { MaxFrame = 65536, MaxCommand = 4096, ShutdownBoundMs = 2000 };

static const char Marker[] = "\nvelmora-pipe-ready\n";

static int channel = -1;   /* the original standard output */
static struct mbuf* input; /* bytes read from standard input, not yet a whole frame */

static void write_all(const char* p, size_t n)
{
    while (n > 0 && channel >= 0) {
        const ssize_t written = write(channel, p, n);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += written;
        n -= (size_t)written;
    }
}

static int print_to_mbuf(const char* p, size_t size, void* arg)
{
    return mbuf_write_mem(arg, (const uint8_t*)p, size);
}

/* Sends one JSON object as a netstring. */
static void send_object(const struct odict* od)
{
    struct mbuf* json = mbuf_alloc(512);
    struct re_printf pf = {print_to_mbuf, json};
    char head[32];
    int n;

    if (!json)
        return;
    if (json_encode_odict(&pf, od) == 0) {
        n = re_snprintf(head, sizeof(head), "%zu:", json->end);
        if (n > 0) {
            write_all(head, (size_t)n);
            write_all((const char*)json->buf, json->end);
            write_all(",", 1);
        }
    }
    mem_deref(json);
}

void channel_answer(int err, const char* data, const char* token)
{
    struct odict* od = NULL;
    char reason[128];

    if (odict_alloc(&od, 8))
        return;
    odict_entry_add(od, "response", ODICT_BOOL, true);
    odict_entry_add(od, "ok", ODICT_BOOL, err == 0);
    odict_entry_add(od, "data", ODICT_STRING,
                    err && str_len(data) == 0 ? str_error(err, reason, sizeof(reason)) : (data ? data : ""));
    if (token)
        odict_entry_add(od, "token", ODICT_STRING, token);
    send_object(od);
    mem_deref(od);
}

void channel_event(const char* type, const char* param)
{
    struct odict* od = NULL;

    if (odict_alloc(&od, 8))
        return;
    odict_entry_add(od, "event", ODICT_BOOL, true);
    odict_entry_add(od, "class", ODICT_STRING, "velmora");
    odict_entry_add(od, "type", ODICT_STRING, type);
    odict_entry_add(od, "param", ODICT_STRING, param ? param : "");
    send_object(od);
    mem_deref(od);
}

static void answer_buffer(int err, struct mbuf* out, const char* token)
{
    char* data = NULL;

    out->pos = 0;
    if (mbuf_strdup(out, &data, out->end) == 0)
        channel_answer(err, data, token);
    mem_deref(data);
}

static void run_command(const char* text, size_t len)
{
    struct odict* od = NULL;
    const struct odict_entry *cmd, *prm, *tok;
    struct mbuf* out = NULL;
    struct re_printf pf;
    char line[MaxCommand];
    int err;

    if (json_decode_odict(&od, 16, text, len, 4))
        return;
    cmd = odict_lookup(od, "command");
    prm = odict_lookup(od, "params");
    tok = odict_lookup(od, "token");
    if (!cmd || cmd->type != ODICT_STRING || (prm && prm->type != ODICT_STRING) || (tok && tok->type != ODICT_STRING))
        goto out;
    if (line_command(cmd->u.str, od, tok ? tok->u.str : NULL))
        goto out;
    out = mbuf_alloc(256);
    if (!out)
        goto out;
    pf.vph = print_to_mbuf;
    pf.arg = out;
    if (re_snprintf(line, sizeof(line), "%s%s%s", cmd->u.str, prm ? " " : "", prm ? prm->u.str : "") < 0)
        err = EOVERFLOW;
    else
        err = cmd_process_long(baresip_commands(), line, str_len(line), &pf, NULL);
    answer_buffer(err, out, tok ? tok->u.str : NULL);
out:
    mem_deref(out);
    mem_deref(od);
}

/* Takes the whole frames off the front of the input; false when the input is not netstrings. */
static bool take_frames(void)
{
    for (;;) {
        const uint8_t* p = input->buf;
        size_t len = 0, i = 0;

        while (i < input->end && p[i] >= '0' && p[i] <= '9' && i < 6)
            len = len * 10 + (size_t)(p[i++] - '0');
        if (i == input->end)
            return input->end < 7;
        if (i == 0 || p[i] != ':' || len > MaxFrame)
            return false;
        if (input->end < i + 1 + len + 1)
            return true;
        if (p[i + 1 + len] != ',')
            return false;
        run_command((const char*)p + i + 1, len);
        memmove(input->buf, p + i + 2 + len, input->end - (i + 2 + len));
        input->end -= i + 2 + len;
    }
}

static void input_handler(int flags, void* arg)
{
    uint8_t chunk[4096];
    ssize_t n;
    (void)arg;

    /* A closed pipe may be told as an exception rather than as readable: read tells which. */
    if (!(flags & (FD_READ | FD_EXCEPT)))
        return;
    n = read(STDIN_FILENO, chunk, sizeof(chunk));
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    /* The program has gone (or closed the channel): nothing new may start without it, and what is
     * up with the far ends is ended as it should be. */
    if (n <= 0 || mbuf_write_mem(input, chunk, (size_t)n) || !take_frames()) {
        fd_close(STDIN_FILENO);
        line_shutdown(ShutdownBoundMs);
        return;
    }
    input->pos = input->end;
}

static void event_handler(struct ua* ua, int ev, struct call* call, const char* prm, void* arg)
{
    struct odict* od = NULL;
    (void)arg;

    if (odict_alloc(&od, 8))
        return;
    if (odict_entry_add(od, "event", ODICT_BOOL, true) == 0 && event_encode_dict(od, ua, ev, call, prm) == 0)
        send_object(od);
    mem_deref(od);
}

/* A line of the log that cannot be written is lost: there is nowhere else to say so. */
static void put_log(const char* text, size_t len)
{
    if (write(STDERR_FILENO, text, len) < 0)
        return;
}

/* The stack names each telephone event it sends ("audio: send DTMF digit: '7'"): the line's log says
 * that a key was sent, never which. */
static void log_to_stderr(uint32_t level, const char* msg)
{
    static const char Digit[] = "send DTMF digit";
    const char* at = strstr(msg, Digit);
    (void)level;

    if (!at) {
        put_log(msg, str_len(msg));
        return;
    }
    at += sizeof(Digit) - 1;
    put_log(msg, (size_t)(at - msg));
    if (0 == strncmp(at, " end", 4))
        put_log(" end", 4);
    put_log("\n", 1);
}

static struct log logger = {LE_INIT, log_to_stderr};

static int module_init(void)
{
    char folder[512] = "";
    int err;

    channel = dup(STDOUT_FILENO);
    if (channel < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return errno ? errno : EBADF;
    log_enable_stdout(false);
    log_register_handler(&logger);
    input = mbuf_alloc(4096);
    if (!input)
        return ENOMEM;
    (void)conf_get_str(conf_cur(), "module_path", folder, sizeof(folder));
    err = line_commands_init();
    if (!err)
        err = call_audio_init();
    if (!err)
        err = speaker_init(folder);
    if (!err)
        err = uag_event_register(event_handler, NULL);
    if (!err)
        err = fd_listen(STDIN_FILENO, FD_READ, input_handler, NULL);
    if (!err)
        write_all(Marker, sizeof(Marker) - 1);
    return err;
}

static int module_close(void)
{
    fd_close(STDIN_FILENO);
    uag_event_unregister(event_handler);
    call_audio_close();
    speaker_close();
    line_commands_close();
    log_unregister_handler(&logger);
    input = mem_deref(input);
    if (channel >= 0)
        close(channel);
    channel = -1;
    return 0;
}

EXPORT_SYM const struct mod_export exports = {
    "velmora_pipe",
    "application",
    module_init,
    module_close,
};
