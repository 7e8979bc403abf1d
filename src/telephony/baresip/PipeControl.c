/*
 * A baresip module that lets the program that started baresip, and only that program, drive it: long
 * commands come in on standard input and their answers and the stack's events go out on the original
 * standard output, each a netstring holding a JSON object:
 *
 *   in:     {"command":"dial","params":"sip:95105105@host","token":"7"}
 *   answer: {"response":true,"ok":true,"data":"…","token":"7"}
 *   event:  {"event":true,"class":"call","type":"CALL_CLOSED","param":"486 Busy Here",…}
 *
 * One command is the module's own: {"command":"velmora_ua","params":"<sip:user@host>;regint=600",
 * "password":"…","register":true} adds the line's account with its password given apart from the
 * address, so that the password may hold any character (an account line cuts it at ";" or a blank),
 * and registers it when asked. With "tls":true it is refused unless the program's certificate check
 * (velmora_tlsguard.so, preloaded) has been turned on in this process.
 *
 * Pipes belong to the two processes alone, so no other local user can send a command or read what
 * goes over them (a TCP port on the loopback interface is open to every user of the machine).
 *
 * The stack's own writes to standard output (its log, its menus) are moved to standard error, so
 * that the channel carries nothing but the frames; the first thing on the channel after the module
 * has loaded is a marker line, and whatever the stack wrote before it is to be skipped by the reader.
 * When standard input ends (the program closed it, or died), the stack ends at once.
 *
 * The packaged baresip ships no headers, so the few functions used are declared here as baresip 1.0
 * exports them.
 */
#define _GNU_SOURCE
#include <re.h>

#include <dlfcn.h>

#include <errno.h>
#include <stdbool.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

struct ua;
struct call;
struct commands;
struct account;

typedef void(ua_event_h)(struct ua *ua, int ev, struct call *call, const char *prm, void *arg);
typedef void(log_h)(uint32_t level, const char *msg);
struct log {
	struct le le;
	log_h *h;
};

int uag_event_register(ua_event_h *eh, void *arg);
void uag_event_unregister(ua_event_h *eh);
int event_encode_dict(struct odict *od, struct ua *ua, int ev, struct call *call, const char *prm);
struct commands *baresip_commands(void);
int cmd_process_long(struct commands *commands, const char *str, size_t len, struct re_printf *pf_resp,
		     void *data);
void log_enable_stdout(bool enable);
void log_register_handler(struct log *logh);
void log_unregister_handler(struct log *logh);
void ua_stop_all(bool forced);
int ua_alloc(struct ua **uap, const char *aor);
int ua_register(struct ua *ua);
struct account *ua_account(const struct ua *ua);
int account_set_auth_pass(struct account *acc, const char *pass);

enum { MaxFrame = 65536, MaxCommand = 4096 };

static const char Marker[] = "\nvelmora-pipe-ready\n";

static int channel = -1;   /* the original standard output */
static struct mbuf *input; /* bytes read from standard input, not yet a whole frame */

static void write_all(const char *p, size_t n)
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

static int print_to_mbuf(const char *p, size_t size, void *arg)
{
	return mbuf_write_mem(arg, (const uint8_t *)p, size);
}

/* Sends one JSON object as a netstring. */
static void send_object(const struct odict *od)
{
	struct mbuf *json = mbuf_alloc(512);
	struct re_printf pf = {print_to_mbuf, json};
	char head[32];
	int n;

	if (!json)
		return;
	if (json_encode_odict(&pf, od) == 0) {
		n = re_snprintf(head, sizeof(head), "%zu:", json->end);
		if (n > 0) {
			write_all(head, (size_t)n);
			write_all((const char *)json->buf, json->end);
			write_all(",", 1);
		}
	}
	mem_deref(json);
}

static void answer(int err, struct mbuf *out, const char *token)
{
	struct odict *od = NULL;
	char *data = NULL;
	char reason[128];

	if (odict_alloc(&od, 8))
		return;
	out->pos = 0;
	if (mbuf_strdup(out, &data, out->end) == 0) {
		odict_entry_add(od, "response", ODICT_BOOL, true);
		odict_entry_add(od, "ok", ODICT_BOOL, err == 0);
		odict_entry_add(od, "data", ODICT_STRING,
				err && str_len(data) == 0 ? str_error(err, reason, sizeof(reason)) : data);
		if (token)
			odict_entry_add(od, "token", ODICT_STRING, token);
		send_object(od);
	}
	mem_deref(data);
	mem_deref(od);
}

/* Adds the line's account; its password (optional) is set apart from the address. */
static int add_account(const struct odict *od)
{
	const struct odict_entry *aor = odict_lookup(od, "params");
	const struct odict_entry *pass = odict_lookup(od, "password");
	const struct odict_entry *reg = odict_lookup(od, "register");
	const struct odict_entry *tls = odict_lookup(od, "tls");
	const int *armed = dlsym(RTLD_DEFAULT, "velmora_tlsguard_armed");
	struct ua *ua = NULL;
	int err;

	if (!aor || aor->type != ODICT_STRING || (pass && pass->type != ODICT_STRING) ||
	    (reg && reg->type != ODICT_BOOL) || (tls && tls->type != ODICT_BOOL))
		return EINVAL;
	if (tls && tls->u.boolean && !(armed && *armed))
		return EPROTO;
	err = ua_alloc(&ua, aor->u.str);
	if (!err && pass && str_isset(pass->u.str))
		err = account_set_auth_pass(ua_account(ua), pass->u.str);
	if (!err && reg && reg->u.boolean)
		err = ua_register(ua);
	return err;
}

static void run_command(const char *text, size_t len)
{
	struct odict *od = NULL;
	const struct odict_entry *cmd, *prm, *tok;
	struct mbuf *out = NULL;
	struct re_printf pf;
	char line[MaxCommand];
	int err;

	if (json_decode_odict(&od, 16, text, len, 4))
		return;
	cmd = odict_lookup(od, "command");
	prm = odict_lookup(od, "params");
	tok = odict_lookup(od, "token");
	if (!cmd || cmd->type != ODICT_STRING || (prm && prm->type != ODICT_STRING) ||
	    (tok && tok->type != ODICT_STRING))
		goto out;
	out = mbuf_alloc(256);
	if (!out)
		goto out;
	pf.vph = print_to_mbuf;
	pf.arg = out;
	if (0 == str_cmp(cmd->u.str, "velmora_ua"))
		err = add_account(od);
	else if (re_snprintf(line, sizeof(line), "%s%s%s", cmd->u.str, prm ? " " : "", prm ? prm->u.str : "") < 0)
		err = EOVERFLOW;
	else
		err = cmd_process_long(baresip_commands(), line, str_len(line), &pf, NULL);
	answer(err, out, tok ? tok->u.str : NULL);
out:
	mem_deref(out);
	mem_deref(od);
}

/* Takes the whole frames off the front of the input; false when the input is not netstrings. */
static bool take_frames(void)
{
	for (;;) {
		const uint8_t *p = input->buf;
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
		run_command((const char *)p + i + 1, len);
		memmove(input->buf, p + i + 2 + len, input->end - (i + 2 + len));
		input->end -= i + 2 + len;
	}
}

static void end_stack(void)
{
	fd_close(STDIN_FILENO);
	ua_stop_all(true);
	re_cancel();
}

static void input_handler(int flags, void *arg)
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
	/* The program has gone (or closed the channel): nothing may go on without it. */
	if (n <= 0 || mbuf_write_mem(input, chunk, (size_t)n) || !take_frames()) {
		end_stack();
		return;
	}
	input->pos = input->end;
}

static void event_handler(struct ua *ua, int ev, struct call *call, const char *prm, void *arg)
{
	struct odict *od = NULL;
	(void)arg;

	if (odict_alloc(&od, 8))
		return;
	if (odict_entry_add(od, "event", ODICT_BOOL, true) == 0 && event_encode_dict(od, ua, ev, call, prm) == 0)
		send_object(od);
	mem_deref(od);
}

static void log_to_stderr(uint32_t level, const char *msg)
{
	(void)level;
	(void)write(STDERR_FILENO, msg, str_len(msg));
}

static struct log logger = {LE_INIT, log_to_stderr};

static int module_init(void)
{
	int err;

	channel = dup(STDOUT_FILENO);
	if (channel < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
		return errno ? errno : EBADF;
	log_enable_stdout(false);
	log_register_handler(&logger);
	input = mbuf_alloc(4096);
	if (!input)
		return ENOMEM;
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
