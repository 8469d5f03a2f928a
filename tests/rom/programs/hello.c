/* A cc65 program for the built-in ROM test: stdout through CIO PUT
   CHARACTERS, stdin through GET RECORD on the editor, and then a loop (the
   test looks at the screen). Built for both the atari and atarixl targets. */
#include <stdio.h>

int main(void) {
    char buf[40];
    printf("HELLO FROM CC65\n");
    printf("NAME? ");
    if (fgets(buf, sizeof buf, stdin)) printf("HI %s", buf);
    printf("DONE\n");
    for (;;) {
    }
    return 0;
}
