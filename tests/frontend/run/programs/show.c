/* A cc65 program that the tests start as an executable (atari and atarixl
   targets) and as a cartridge (atari target): it sets the border colour,
   prints one line through stdio (CIO) and then waits, or with SHOW_RETURNS
   returns to whatever started it. */
#include <atari.h>
#include <stdio.h>

#if defined(SHOW_CARTRIDGE)
#define SHOW_HOW "CARTRIDGE"
#elif defined(__ATARIXL__)
#define SHOW_HOW "ATARIXL"
#else
#define SHOW_HOW "ATARI"
#endif

int main(void) {
    OS.color4 = 0x34; /* border: red */
    printf("SHOWN BY CC65 AS %s\n", SHOW_HOW);
#ifndef SHOW_RETURNS
    for (;;) {
    }
#endif
    return 0;
}
