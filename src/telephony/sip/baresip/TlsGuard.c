/*
 * Turns on the server certificate check for SIP over TLS in the packaged baresip.
 *
 * baresip 1.0 makes its SIP TLS context with libre's tls_alloc() and libre 1.1 starts every SIP TLS
 * connection from it without ever asking for the peer's certificate to be checked, so any certificate
 * would do. The line preloads this library into the stack (LD_PRELOAD, only when Sip/Transport=tls);
 * its tls_alloc() runs the real one and then, on the new OpenSSL context:
 *
 *   - asks for the server's certificate and fails the handshake when it does not verify;
 *   - trusts the system's certificate store, or only the file in VELMORA_TLS_CA_FILE when set;
 *   - allows chains of ordinary length;
 *   - expects the name (or IP address) in VELMORA_TLS_HOST: the registrar's, the outbound proxy's or
 *     the peer's, the only server the line talks to.
 *
 * Every connection made from the context inherits these. Whatever cannot be set up makes tls_alloc()
 * fail, so the stack never has a TLS transport without the check. A failed check is written to the
 * stack's log (standard error), which the line keeps in sip.log.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

/* As libre 1.1 declares them (its headers need its build's definitions to show the second). */
struct tls;
enum tls_method { TLS_METHOD_SSLV23 };
SSL_CTX* tls_openssl_context(const struct tls* tls);
void* mem_deref(void* data);

/* 1 once the check is on. The line's channel module looks for it before it adds an account over TLS:
 * a library that the loader could not preload (its path cut at a blank or ":") must not leave the
 * stack connecting unchecked. */
int velmora_tlsguard_armed;

typedef int(tls_alloc_h)(struct tls** tlsp, enum tls_method method, const char* keyfile, const char* pwd);

/* Deep enough for a server certificate, intermediates and a root. */
enum { VerifyDepth = 8 };

static int report_failure(int ok, X509_STORE_CTX* store)
{
    if (!ok) {
        char subject[256] = "?";
        X509* cert = X509_STORE_CTX_get_current_cert(store);
        if (cert)
            X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof(subject));
        fprintf(stderr, "tlsguard: server certificate refused: %s (%s)\n",
                X509_verify_cert_error_string(X509_STORE_CTX_get_error(store)), subject);
    }
    return ok;
}

static int guard(SSL_CTX* ctx)
{
    const char* host = getenv("VELMORA_TLS_HOST");
    const char* ca_file = getenv("VELMORA_TLS_CA_FILE");
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);

    if (!host || !*host)
        return EINVAL;
    if (ca_file && *ca_file) {
        if (SSL_CTX_load_verify_locations(ctx, ca_file, NULL) != 1)
            return EINVAL;
    } else if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
        return EINVAL;
    }
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    /* An address is matched against the certificate's IP entries, a name against its DNS names. */
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host) != 1 && X509_VERIFY_PARAM_set1_host(param, host, 0) != 1)
        return EINVAL;
    SSL_CTX_set_verify_depth(ctx, VerifyDepth);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, report_failure);
    velmora_tlsguard_armed = 1;
    fprintf(stderr, "tlsguard: server certificate checked for %s against %s\n", host,
            ca_file && *ca_file ? ca_file : "the system's certificate store");
    return 0;
}

int tls_alloc(struct tls** tlsp, enum tls_method method, const char* keyfile, const char* pwd)
{
    tls_alloc_h* real = (tls_alloc_h*)dlsym(RTLD_NEXT, "tls_alloc");
    int err;

    if (!real)
        return ENOSYS;
    err = real(tlsp, method, keyfile, pwd);
    /* The SIP context is the TLS one; DTLS contexts (media keys) are not ours to change. */
    if (err || method != TLS_METHOD_SSLV23 || !tlsp || !*tlsp)
        return err;
    err = guard(tls_openssl_context(*tlsp));
    if (err) {
        fprintf(stderr, "tlsguard: the server certificate check could not be set up; no TLS\n");
        /* libre's contexts are reference counted; the stack never sees this one. */
        *tlsp = mem_deref(*tlsp);
    }
    return err;
}
