/*
 * The call's audio as the line needs it.
 *
 * The source "velmora" sends what the line queues (the tones of its keys, in band) and silence
 * otherwise, a frame every packet time on the system's monotonic clock: the audio we send is exactly
 * as long as the call, and queued tones start at the next frame. (The stack's file source ends the call
 * when its file runs out, and a change of file starts early or late by up to a frame.)
 *
 * The filter "velmora" hands every frame of both directions to the program as it passes, with the
 * monotonic time it passed: what we send as it goes out, what the far end sent as it is decoded. The
 * program places them on the call's time line for the recording, so nothing stretches or drifts, and
 * may listen to the far end as it speaks. They go through a pipe the program made in the line's private
 * folder (velmora_audio in the configuration). A frame the pipe has no room for is dropped and counted,
 * never waited for: the stack's audio must not wait for the program.
 */
#define _GNU_SOURCE
#include "Module.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

/* One frame on the pipe: this head, then the samples (16-bit, native order). */
struct frame_head
{
    uint32_t magic;
    uint16_t direction; /* 0: what we send, 1: what the far end sent */
    uint16_t samples;
    uint32_t stream;  /* changes with each call's audio */
    uint32_t dropped; /* frames of this direction the pipe had no room for, since the last one */
    uint64_t time_ns; /* CLOCK_MONOTONIC when its last sample passed */
};

enum {
    FrameMagic = 0x564c4d41,
    LongestChunk = 1024,            /* samples; a frame of the pipe stays one atomic write */
    LongestFile = 16 * 1024 * 1024, /* bytes of a sounds file */
    PipeBytes = 1024 * 1024,
};

static struct ausrc* source;
static int audio_pipe = -1;
static uint32_t dropped[2];
static const struct audio* current_audio;
static uint32_t stream;

static pthread_mutex_t queue_lock = PTHREAD_MUTEX_INITIALIZER;
static int16_t* queued;
static size_t queued_len, queued_pos, queued_cap;

static uint64_t monotonic_ns(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

/* --- the tap --- */

static void send_frames(int direction, uint32_t srate, const int16_t* samples, size_t count)
{
    const uint64_t now = monotonic_ns();
    size_t done = 0;

    if (audio_pipe < 0 || srate == 0)
        return;
    while (done < count) {
        const size_t n = count - done < LongestChunk ? count - done : LongestChunk;
        /* The frame's last sample passed now; an earlier chunk of it ended before. */
        struct frame_head head = {FrameMagic,         (uint16_t)direction,
                                  (uint16_t)n,        stream,
                                  dropped[direction], now - (uint64_t)(count - done - n) * 1000000000u / srate};
        struct iovec parts[2] = {{&head, sizeof(head)}, {(void*)(samples + done), n * sizeof(int16_t)}};
        if (writev(audio_pipe, parts, 2) < 0)
            ++dropped[direction];
        else
            dropped[direction] = 0;
        done += n;
    }
}

struct tap_enc
{
    struct aufilt_enc_st af; /* base class */
    uint32_t srate;
};

struct tap_dec
{
    struct aufilt_dec_st af; /* base class */
    uint32_t srate;
};

static void enc_destructor(void* arg)
{
    struct tap_enc* st = arg;
    list_unlink(&st->af.le);
}

static void dec_destructor(void* arg)
{
    struct tap_dec* st = arg;
    list_unlink(&st->af.le);
}

static void follow_audio(const struct audio* au)
{
    if (au != current_audio) {
        current_audio = au;
        ++stream;
    }
}

static int encode_update(struct aufilt_enc_st** stp, void** ctx, const struct aufilt* af, struct aufilt_prm* prm,
                         const struct audio* au)
{
    struct tap_enc* st;
    (void)ctx;
    (void)af;

    if (!stp || !prm)
        return EINVAL;
    st = mem_zalloc(sizeof(*st), enc_destructor);
    if (!st)
        return ENOMEM;
    st->srate = prm->fmt == AufmtS16le && prm->ch == 1 ? prm->srate : 0;
    follow_audio(au);
    *stp = (struct aufilt_enc_st*)st;
    return 0;
}

static int decode_update(struct aufilt_dec_st** stp, void** ctx, const struct aufilt* af, struct aufilt_prm* prm,
                         const struct audio* au)
{
    struct tap_dec* st;
    (void)ctx;
    (void)af;

    if (!stp || !prm)
        return EINVAL;
    st = mem_zalloc(sizeof(*st), dec_destructor);
    if (!st)
        return ENOMEM;
    st->srate = prm->fmt == AufmtS16le && prm->ch == 1 ? prm->srate : 0;
    follow_audio(au);
    *stp = (struct aufilt_dec_st*)st;
    return 0;
}

static int encode(struct aufilt_enc_st* st, struct auframe* af)
{
    if (st && af && af->fmt == AufmtS16le)
        send_frames(0, ((struct tap_enc*)st)->srate, af->sampv, af->sampc);
    return 0;
}

static int decode(struct aufilt_dec_st* st, struct auframe* af)
{
    if (st && af && af->fmt == AufmtS16le)
        send_frames(1, ((struct tap_dec*)st)->srate, af->sampv, af->sampc);
    return 0;
}

static struct aufilt tap = {
    LE_INIT, "velmora", encode_update, encode, decode_update, decode,
};

/* --- the source --- */

struct ausrc_st
{
    const struct ausrc* as; /* base class */
    pthread_t thread;
    int run;
    ausrc_read_h* rh;
    void* arg;
    uint32_t ptime;
    size_t sampc;
};

/* The next samples to send: what is queued, then silence. */
static void take(int16_t* out, size_t n)
{
    size_t have;

    pthread_mutex_lock(&queue_lock);
    have = queued_len - queued_pos < n ? queued_len - queued_pos : n;
    memcpy(out, queued + queued_pos, have * sizeof(int16_t));
    queued_pos += have;
    if (queued_pos == queued_len)
        queued_pos = queued_len = 0;
    pthread_mutex_unlock(&queue_lock);
    memset(out + have, 0, (n - have) * sizeof(int16_t));
}

static void* source_thread(void* arg)
{
    struct ausrc_st* st = arg;
    const uint64_t period = (uint64_t)st->ptime * 1000000u;
    int16_t* frame = calloc(st->sampc, sizeof(int16_t));
    uint64_t next = monotonic_ns();

    if (!frame)
        return NULL;
    while (__atomic_load_n(&st->run, __ATOMIC_ACQUIRE)) {
        struct timespec at;
        struct auframe af;
        uint64_t now;

        next += period;
        at.tv_sec = (time_t)(next / 1000000000u);
        at.tv_nsec = (long)(next % 1000000000u);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR)
            ;
        /* Frames late by a little are sent at once, so the count keeps the time; a stall of a second
         * or more (a suspended machine) is not made up. */
        now = monotonic_ns();
        if (now > next + 1000000000u)
            next = now;
        take(frame, st->sampc);
        af.fmt = AufmtS16le;
        af.sampv = frame;
        af.sampc = st->sampc;
        af.timestamp = next / 1000u;
        st->rh(&af, st->arg);
    }
    free(frame);
    return NULL;
}

static void source_destructor(void* arg)
{
    struct ausrc_st* st = arg;

    if (__atomic_load_n(&st->run, __ATOMIC_ACQUIRE)) {
        __atomic_store_n(&st->run, 0, __ATOMIC_RELEASE);
        pthread_join(st->thread, NULL);
    }
}

static int source_alloc(struct ausrc_st** stp, const struct ausrc* as, struct media_ctx** ctx, struct ausrc_prm* prm,
                        const char* device, ausrc_read_h* rh, ausrc_error_h* errh, void* arg)
{
    struct ausrc_st* st;
    int err;
    (void)ctx;
    (void)device;
    (void)errh;

    if (!stp || !as || !prm || !rh || prm->ptime == 0)
        return EINVAL;
    if (prm->fmt != AufmtS16le || prm->ch != 1)
        return ENOTSUP;
    st = mem_zalloc(sizeof(*st), source_destructor);
    if (!st)
        return ENOMEM;
    st->as = as;
    st->rh = rh;
    st->arg = arg;
    st->ptime = prm->ptime;
    st->sampc = prm->srate * prm->ptime / 1000;
    st->run = 1;
    err = pthread_create(&st->thread, NULL, source_thread, st);
    if (err) {
        st->run = 0;
        mem_deref(st);
        return err;
    }
    *stp = st;
    return 0;
}

/* The samples of a 16-bit PCM WAV file's data chunk; the caller frees them. */
static int16_t* read_wav(const char* path, size_t* count)
{
    FILE* file = fopen(path, "rb");
    uint8_t* bytes = NULL;
    int16_t* samples = NULL;
    long size;
    size_t at = 12;

    *count = 0;
    if (!file)
        return NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (size = ftell(file)) > 12 && size <= LongestFile &&
        fseek(file, 0, SEEK_SET) == 0 && (bytes = malloc((size_t)size)) &&
        fread(bytes, 1, (size_t)size, file) == (size_t)size && !memcmp(bytes, "RIFF", 4) &&
        !memcmp(bytes + 8, "WAVE", 4)) {
        while (at + 8 <= (size_t)size) {
            const size_t length = (size_t)bytes[at + 4] | (size_t)bytes[at + 5] << 8 | (size_t)bytes[at + 6] << 16 |
                                  (size_t)bytes[at + 7] << 24;
            if (!memcmp(bytes + at, "data", 4)) {
                const size_t available = (size_t)size - at - 8 < length ? (size_t)size - at - 8 : length;
                size_t i;
                *count = available / 2;
                samples = malloc(*count * sizeof(int16_t) + 1);
                for (i = 0; samples && i < *count; ++i)
                    samples[i] = (int16_t)(bytes[at + 8 + 2 * i] | bytes[at + 9 + 2 * i] << 8);
                break;
            }
            at += 8 + length + (length & 1);
        }
    }
    free(bytes);
    fclose(file);
    return samples;
}

int call_audio_queue_file(const char* path)
{
    size_t count = 0;
    int16_t* samples = read_wav(path, &count);
    int err = 0;

    if (!samples)
        return ENOENT;
    pthread_mutex_lock(&queue_lock);
    if (queued_len + count > queued_cap) {
        int16_t* grown = realloc(queued, (queued_len + count) * sizeof(int16_t));
        if (grown) {
            queued = grown;
            queued_cap = queued_len + count;
        } else {
            err = ENOMEM;
        }
    }
    if (!err) {
        memcpy(queued + queued_len, samples, count * sizeof(int16_t));
        queued_len += count;
    }
    pthread_mutex_unlock(&queue_lock);
    free(samples);
    return err;
}

void call_audio_silence(void)
{
    pthread_mutex_lock(&queue_lock);
    queued_len = queued_pos = 0;
    pthread_mutex_unlock(&queue_lock);
}

int call_audio_init(void)
{
    char path[512] = "";

    /* A program that has gone must not take the stack with it while it ends its calls. */
    signal(SIGPIPE, SIG_IGN);
    if (0 == conf_get_str(conf_cur(), "velmora_audio", path, sizeof(path)) && path[0]) {
        audio_pipe = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (audio_pipe < 0)
            fprintf(stderr, "velmora: the call's audio pipe cannot be opened (%s)\n", strerror(errno));
        else
            (void)fcntl(audio_pipe, F_SETPIPE_SZ, PipeBytes);
    }
    aufilt_register(baresip_aufiltl(), &tap);
    return ausrc_register(&source, baresip_ausrcl(), "velmora", source_alloc);
}

void call_audio_close(void)
{
    aufilt_unregister(&tap);
    source = mem_deref(source);
    if (audio_pipe >= 0)
        close(audio_pipe);
    audio_pipe = -1;
    call_audio_silence();
    free(queued);
    queued = NULL;
    queued_cap = 0;
}
