/* cc65's 130XE extended-memory driver (atr130.emd, linked in): every page
   it offers gets a pattern of its own, then each is read back. */
#include <atari.h>
#include <em.h>
#include <stdio.h>
#include <string.h>

/* Writes all pages before checking any, so two page numbers that reach the same memory show up as
   a difference. */
static unsigned char buf[256];

/* Nonzero bTo sends buf to the page; zero overwrites buf from it. */
static void Copy(unsigned uPage, unsigned char bTo) {
    struct em_copy copy;
    copy.buf = buf;
    copy.offs = 0;
    copy.page = uPage;
    copy.count = sizeof buf;
    if (bTo)
        em_copyto(&copy);
    else
        em_copyfrom(&copy);
}

int main(void) {
    unsigned uPages, uPage;
    unsigned char i, cSeed;
    unsigned char cError = em_install(atr130_emd);
    if (cError != EM_ERR_OK) {
        printf("NO DRIVER %u\n", cError);
        for (;;) {}
    }
    uPages = em_pagecount();
    printf("PAGES %u\n", uPages);
    for (uPage = 0; uPage < uPages; ++uPage) {
        /* 7 is odd, so 256 consecutive pages get different seeds: page 37 gives 259, kept as 3. */
        cSeed = (unsigned char)(uPage * 7);
        i = 0;
        /* Ends when i wraps from 255 to 0, after 256 bytes. */
        do {
            buf[i] = (unsigned char)(cSeed + i);
        } while (++i != 0);
        Copy(uPage, 1);
    }
    for (uPage = 0; uPage < uPages; ++uPage) {
        /* A read that copies nothing then leaves zeros, which no pattern matches. */
        memset(buf, 0, sizeof buf);
        Copy(uPage, 0);
        cSeed = (unsigned char)(uPage * 7);
        i = 0;
        do {
            if (buf[i] != (unsigned char)(cSeed + i)) {
                printf("PAGE %u DIFFERS\n", uPage);
                /* Looping here keeps the first differing page as the last message. */
                for (;;) {}
            }
        } while (++i != 0);
    }
    printf("ALL %u PAGES READ BACK\n", uPages);
    for (;;) {}
    return 0;
}
