/* A cc65 TGI program for the built-in ROM test: the graphics-8 driver opens
   its screen through CIO (S:), then draws into the memory the OS set up.
   Results in page 6 for the test; then a loop. Linked with 8 KiB reserved
   below the top of memory for the screen. */
#include <atari.h>
#include <tgi.h>

int main(void) {
    unsigned char err;
    tgi_install(atr8_tgi);
    err = tgi_geterror();
    tgi_init();
    err |= tgi_geterror();
    tgi_clear();
    tgi_setcolor(1);
    tgi_line(0, 0, 319, 191);
    tgi_line(0, 191, 319, 0);
    tgi_setpixel(160, 10);
    *(unsigned char *)0x0600 = err;
    *(unsigned char *)0x0601 = tgi_getpixel(160, 10);
    *(unsigned char *)0x0602 = 0x5A;
    for (;;) {
    }
    return 0;
}
