/*
 * The speaker "velmora": the far end heard on the desktop's sound output, an ALSA device played by the
 * stack's own player "alsa". The stack starts its player when the call is answered, reports the answer
 * only after the player has started, and ends the call when it cannot start one. So the device is
 * opened on a thread of its own: the call never waits for a sound server (connecting to one may take
 * seconds) and never ends for want of a sound output. A device that cannot be opened leaves the call
 * without live sound, and the program is told with the device and the system's word (the event
 * VELMORA_SPEAKER). The device "none" plays nothing.
 */
#define _GNU_SOURCE
#include "Module.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* What the player and the thread that opens the device share; freed by the last of them. */
struct link
{
    pthread_mutex_t lock;
    int refs;
    bool wanted; /* the call still wants its sound */
    struct auplay_st* device;
    auplay_write_h* wh;
    void* arg;
    struct auplay_prm prm;
    char name[128];
};

struct auplay_st
{
    struct auplay* ap; /* base class */
    struct link* link;
    struct tmr start;
};

static struct auplay* player;
static struct mqueue* reports;

static void release(struct link* link)
{
    bool last;

    pthread_mutex_lock(&link->lock);
    last = --link->refs == 0;
    pthread_mutex_unlock(&link->lock);
    if (last) {
        pthread_mutex_destroy(&link->lock);
        free(link);
    }
}

/* Called by the device's own thread for each block it plays. */
static void play(void* sampv, size_t sampc, void* arg)
{
    struct link* link = arg;

    pthread_mutex_lock(&link->lock);
    if (link->wanted)
        link->wh(sampv, sampc, link->arg);
    else
        memset(sampv, 0, sampc * sizeof(int16_t));
    pthread_mutex_unlock(&link->lock);
}

static void* open_device(void* arg)
{
    struct link* link = arg;
    struct auplay_st* device = NULL;
    const int err = auplay_alloc(&device, baresip_auplayl(), "alsa", &link->prm, link->name, play, link);

    pthread_mutex_lock(&link->lock);
    if (!err && link->wanted) {
        link->device = device;
        device = NULL;
    }
    pthread_mutex_unlock(&link->lock);
    /* The call ended while the device opened. */
    mem_deref(device);
    if (err) {
        char* text = malloc(256);
        if (text) {
            snprintf(text, 256, "%s: %s", link->name, err > 0 ? strerror(err) : strerror(-err));
            if (mqueue_push(reports, 0, text))
                free(text);
        }
    }
    release(link);
    return NULL;
}

static void report(int id, void* data, void* arg)
{
    (void)id;
    (void)arg;
    channel_event("VELMORA_SPEAKER", data);
    free(data);
}

static void destructor(void* arg)
{
    struct auplay_st* st = arg;
    struct auplay_st* device;

    if (!st->link)
        return;
    /* The device was never to be opened after all: the thread's share goes too. */
    if (tmr_isrunning(&st->start)) {
        tmr_cancel(&st->start);
        release(st->link);
    }
    pthread_mutex_lock(&st->link->lock);
    st->link->wanted = false;
    device = st->link->device;
    st->link->device = NULL;
    pthread_mutex_unlock(&st->link->lock);
    mem_deref(device);
    release(st->link);
}

/* Starts opening the device once the stack's main thread is free again: the answer that started the
 * player is reported first, and the opening does not take the processor from it. */
static void start_opening(void* arg)
{
    struct auplay_st* st = arg;
    pthread_t thread;

    if (pthread_create(&thread, NULL, open_device, st->link) == 0)
        pthread_detach(thread);
    else
        release(st->link);
}

static int alloc(struct auplay_st** stp, const struct auplay* ap, struct auplay_prm* prm, const char* name,
                 auplay_write_h* wh, void* arg)
{
    struct auplay_st* st;
    struct link* link;

    if (!stp || !ap || !prm || !wh)
        return EINVAL;
    st = mem_zalloc(sizeof(*st), destructor);
    if (!st)
        return ENOMEM;
    st->ap = (struct auplay*)ap;
    *stp = st;
    if (!str_isset(name) || 0 == str_casecmp(name, "none"))
        return 0;
    link = calloc(1, sizeof(*link));
    if (!link)
        return 0;
    pthread_mutex_init(&link->lock, NULL);
    link->refs = 2;
    link->wanted = true;
    link->wh = wh;
    link->arg = arg;
    link->prm = *prm;
    str_ncpy(link->name, name, sizeof(link->name));
    st->link = link;
    tmr_start(&st->start, 20, start_opening, st);
    return 0;
}

/* A device may still be opening when the stack ends: the code it runs must stay in place until the
 * process has gone. */
static void keep_loaded(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    (void)handle;
}

int speaker_init(const char* module_folder)
{
    char path[600];
    Dl_info self;
    int err;

    if (module_folder && re_snprintf(path, sizeof(path), "%s/alsa.so", module_folder) > 0)
        keep_loaded(path);
    if (dladdr((void*)speaker_init, &self) && self.dli_fname)
        keep_loaded(self.dli_fname);
    err = mqueue_alloc(&reports, report, NULL);
    if (!err)
        err = auplay_register(&player, baresip_auplayl(), "velmora", alloc);
    return err;
}

void speaker_close(void)
{
    player = mem_deref(player);
    reports = mem_deref(reports);
}
