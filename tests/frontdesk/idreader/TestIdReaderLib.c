/* A card reader library of our own for the tests: the entry points of the CVR-100 reader library and of its
 * photo library, serving a card from files named by environment variables.
 *   VEXO_IDCARD_TEXT   the card's text block (as many bytes as the file holds, at most the asked length)
 *   VEXO_IDCARD_PHOTO  the card's raw photo block
 *   VEXO_IDCARD_BMP    the picture GetBmp writes beside the raw photo file
 *   VEXO_IDCARD_PORT   the one port number CVR_InitComm answers (default 1001, USB port 1)
 *   VEXO_IDCARD_NOCARD when set, no card is ever found
 *   VEXO_IDCARD_GETBMP the result GetBmp gives (default 1)
 *   VEXO_IDCARD_LOG    a file every call appends its name and argument to */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void log_call(const char *name, int arg)
{
    const char *path = getenv("VEXO_IDCARD_LOG");
    if (!path)
        return;
    FILE *f = fopen(path, "a");
    if (f) {
        fprintf(f, "%s %d\n", name, arg);
        fclose(f);
    }
}

static long read_file(const char *var, unsigned char *buf, long max)
{
    const char *path = getenv(var);
    if (!path)
        return -1;
    FILE *f = fopen(path, "rb");
    if (!f)
        return -1;
    long n = (long)fread(buf, 1, (size_t)max, f);
    fclose(f);
    return n;
}

int CVR_InitComm(int port)
{
    log_call("CVR_InitComm", port);
    const char *want = getenv("VEXO_IDCARD_PORT");
    return port == (want ? atoi(want) : 1001) ? 1 : 0;
}

int CVR_CloseComm(void)
{
    log_call("CVR_CloseComm", 0);
    return 1;
}

int CVR_Ant(int mode)
{
    log_call("CVR_Ant", mode);
    return 1;
}

int CVR_Authenticate(void)
{
    log_call("CVR_Authenticate", 0);
    return getenv("VEXO_IDCARD_NOCARD") ? 0 : 1;
}

int CVR_Read_Content(int active)
{
    log_call("CVR_Read_Content", active);
    return 1;
}

int CVR_ReadBaseMsg(unsigned char *text, unsigned int *textLen, unsigned char *photo, unsigned int *photoLen, int mode)
{
    log_call("CVR_ReadBaseMsg", mode);
    long t = read_file("VEXO_IDCARD_TEXT", text, (long)*textLen);
    long p = read_file("VEXO_IDCARD_PHOTO", photo, (long)*photoLen);
    if (t < 0 || p < 0)
        return 0;
    *textLen = (unsigned int)t;
    *photoLen = (unsigned int)p;
    return 1;
}

int GetBmp(char *file, int intf)
{
    log_call("GetBmp", intf);
    const char *r = getenv("VEXO_IDCARD_GETBMP");
    if (r && atoi(r) != 1)
        return atoi(r);
    const char *src = getenv("VEXO_IDCARD_BMP");
    if (!src)
        return -3;
    char out[4096];
    size_t n = strlen(file);
    if (n < 4 || n >= sizeof out)
        return -2;
    memcpy(out, file, n - 4);
    strcpy(out + n - 4, ".bmp");
    FILE *in = fopen(src, "rb");
    if (!in)
        return -3;
    FILE *o = fopen(out, "wb");
    if (!o) {
        fclose(in);
        return -3;
    }
    char buf[8192];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, in)) > 0)
        fwrite(buf, 1, got, o);
    fclose(in);
    fclose(o);
    return 1;
}
