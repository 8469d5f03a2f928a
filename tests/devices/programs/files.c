/* D: as programs use it: stdio and raw CIO on a DOS 2 disk or a host folder.
   Each step leaves its result in page 6 for the test: a status number, or
   1 when the bytes read back were the ones written. Expects D:READ.ME
   (200 bytes, byte i = i * 3) and, on a disk the test filled up, runs into
   a full disk and (after deleting D:SPARE) a full directory. $063F = $5A
   at the end. */
#include <atari.h>
#include <dirent.h>
#include <stdio.h>
#include <string.h>

extern unsigned char __fastcall__ cio(unsigned char iocb);

#define R ((unsigned char *)0x0600)
#define LISTING ((char *)0x0680)
#define CH 5 /* raw calls on IOCB 5 */

static unsigned char buf[512];

static unsigned char call(unsigned char cmd, const void *p, unsigned len, unsigned char a1) {
    OS.iocb[CH].command = cmd;
    OS.iocb[CH].buffer = (void *)p;
    OS.iocb[CH].buflen = len;
    if (cmd == IOCB_OPEN) {
        OS.iocb[CH].aux1 = a1; /* the mode: CIO checks later transfers against it */
        OS.iocb[CH].aux2 = 0;
    }
    return cio(CH);
}
static unsigned char xopen(const char *name, unsigned char mode) {
    return call(IOCB_OPEN, name, 0, mode);
}
static unsigned char xclose(void) { return call(IOCB_CLOSE, 0, 0, 0); }
static unsigned char xio(unsigned char cmd, const char *name) { return call(cmd, name, 0, 0); }

static void fill(unsigned n, unsigned char mul, unsigned char add) {
    unsigned i;
    for (i = 0; i < n; i++) buf[i] = (unsigned char)(i * mul + add);
}
static unsigned char same(unsigned n, unsigned char mul, unsigned char add) {
    unsigned i;
    for (i = 0; i < n; i++)
        if (buf[i] != (unsigned char)(i * mul + add)) return 0;
    return 1;
}
static unsigned char readback(const char *name, unsigned n, unsigned char mul, unsigned char add) {
    FILE *f = fopen(name, "rb");
    size_t got;
    if (!f) return 0;
    memset(buf, 0, sizeof buf);
    got = fread(buf, 1, sizeof buf, f);
    fclose(f);
    return got == n && same(n, mul, add);
}

int main(void) {
    FILE *f;
    unsigned n;
    unsigned char s, sec_lo, sec_hi, byte;
    char name[12];

    /* 0-2: a new file by raw CIO: 300 bytes */
    fill(300, 7, 1);
    R[0] = xopen("D:SCORE.DAT", 8);
    R[1] = call(IOCB_PUTCHR, buf, 300, 0);
    R[2] = xclose();
    /* 3: the file the test put there */
    R[3] = readback("D:READ.ME", 200, 3, 0);
    /* 4: SCORE.DAT back through stdio */
    R[4] = readback("D:SCORE.DAT", 300, 7, 1);
    /* 5: appended: 50 more of the same series */
    f = fopen("D:SCORE.DAT", "ab");
    if (f) {
        fill(350, 7, 1);
        fwrite(buf + 300, 1, 50, f);
        R[5] = fclose(f) == 0 && readback("D:SCORE.DAT", 350, 7, 1);
    }
    /* 6: exactly two sectors' worth */
    f = fopen("D:EXACT.BIN", "wb");
    if (f) {
        fill(250, 5, 9);
        fwrite(buf, 1, 250, f);
        fclose(f);
        R[6] = readback("D:EXACT.BIN", 250, 5, 9);
    }
    /* 7-11: error numbers */
    R[7] = xopen("D:NOFILE", 4);
    xclose();
    R[8] = xopen("D2:SCORE.DAT", 4);
    xclose();
    R[9] = xopen("D:score.dat", 4);
    xclose();
    R[10] = xopen("D:*.DAT", 8);
    xclose();
    R[11] = xio(99, "D:SCORE.DAT");
    /* 12-13: rename */
    R[12] = xio(32, "D:EXACT.BIN,RENAMED.BIN");
    R[13] = xopen("D:EXACT.BIN", 4);
    xclose();
    /* 14-22: lock */
    R[14] = xio(35, "D:RENAMED.BIN");
    R[15] = xopen("D:RENAMED.BIN", 8);
    xclose();
    R[16] = xio(33, "D:RENAMED.BIN");
    R[17] = xio(32, "D:RENAMED.BIN,OTHER.BIN");
    R[18] = call(IOCB_STATIS, "D:RENAMED.BIN", 0, 0);
    R[19] = readback("D:RENAMED.BIN", 250, 5, 9); /* reading a locked file */
    R[20] = xio(36, "D:RENAMED.BIN");
    R[21] = xio(33, "D:RENAMED.BIN");
    R[22] = call(IOCB_STATIS, "D:RENAMED.BIN", 0, 0);
    /* 23-30: NOTE and POINT */
    R[23] = xopen("D:SCORE.DAT", 4);
    call(IOCB_GETCHR, buf, 130, 0);
    R[24] = call(38, 0, 0, 0); /* NOTE */
    sec_lo = OS.iocb[CH].aux3;
    sec_hi = OS.iocb[CH].aux4;
    byte = OS.iocb[CH].aux5;
    R[25] = sec_lo;
    R[26] = byte;
    call(IOCB_GETCHR, buf, 10, 0);
    OS.iocb[CH].aux3 = sec_lo;
    OS.iocb[CH].aux4 = sec_hi;
    OS.iocb[CH].aux5 = byte;
    s = call(37, 0, 0, 0); /* POINT back */
    R[27] = s == 1 && call(IOCB_GETCHR, buf, 1, 0) == 1 && buf[0] == (unsigned char)(130 * 7 + 1);
    OS.iocb[CH].aux5 = 125;
    R[28] = call(37, 0, 0, 0);
    OS.iocb[CH].aux3 = 0xE7; /* sector 999 */
    OS.iocb[CH].aux4 = 3;
    OS.iocb[CH].aux5 = 0;
    R[29] = call(37, 0, 0, 0);
    R[30] = xclose();
    R[31] = xclose(); /* a second close of the same channel */
    /* 32: update: the first three bytes replaced */
    xopen("D:SCORE.DAT", 12);
    call(IOCB_PUTCHR, "ABC", 3, 0);
    xclose();
    xopen("D:SCORE.DAT", 4);
    call(IOCB_GETCHR, buf, 4, 0);
    xclose();
    R[32] = buf[0] == 'A' && buf[1] == 'B' && buf[2] == 'C' && buf[3] == (unsigned char)(3 * 7 + 1);
    /* 33: the listing, line by line into $0680 */
    R[33] = xopen("D:*.*", 6);
    n = 0;
    while (n < 110 && call(IOCB_GETREC, LISTING + n, 127 - n, 0) < 128) {
        n += OS.iocb[CH].buflen;
        R[34]++;
    }
    xclose();
    /* 41-42: the same directory through cc65's dirent */
    {
        DIR *d = opendir("D:*.*");
        struct dirent *e;
        if (d) {
            while ((e = readdir(d)) != NULL) {
                R[41]++;
                if (strcmp(e->d_name, "SCORE.DAT") == 0) R[42] = 1;
            }
            closedir(d);
        }
    }
    /* 35-37: a big file until the disk is full (or 2 000 bytes) */
    R[35] = xopen("D:BIG.DAT", 8);
    fill(100, 1, 0);
    for (n = 0; n < 20; n++) {
        s = call(IOCB_PUTCHR, buf, 100, 0);
        if (s >= 128) break;
    }
    R[36] = s;
    R[37] = xclose();
    /* 40: room for the next step on a full disk: D:SPARE goes, if there */
    R[40] = xio(33, "D:SPARE");
    /* 38-39: new files until the directory is full (or 6) */
    strcpy(name, "D:FILEn");
    for (n = 0; n < 6; n++) {
        name[6] = (char)('A' + n);
        s = xopen(name, 8);
        xclose();
        if (s >= 128) break;
    }
    R[38] = s;
    R[39] = (unsigned char)n;
    R[63] = 0x5A;
    for (;;) {
    }
    return 0;
}
