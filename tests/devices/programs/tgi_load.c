/* The cc65 samples' way with drivers: tgi_load_driver by file name, found
   by D: beside the executable. Results in page 6; then a loop. */
#include <atari.h>
#include <tgi.h>

int main(void) {
    unsigned char err;
    tgi_load_driver("atr8.tgi");
    err = tgi_geterror();
    *(unsigned char *)0x0600 = err;
    if (err == TGI_ERR_OK) {
        tgi_init();
        tgi_clear();
        tgi_setcolor(1);
        tgi_line(0, 0, 319, 191);
        *(unsigned char *)0x0601 = tgi_getpixel(100, 60);
        *(unsigned char *)0x0603 = tgi_getpixel(100, 61);
    }
    *(unsigned char *)0x0602 = 0x5A;
    for (;;) {
    }
    return 0;
}
