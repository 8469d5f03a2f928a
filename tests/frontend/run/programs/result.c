/* A test program as a cc65 project writes one: it prints what it does
   through stdio (CIO on E:) and writes its result to a fixed address, 0 for
   success, for korvex-run --exit-on-write. Built with -DRESULT_FAILS it
   reports 7; with -DRESULT_ASKS it first reads a line from the keyboard. */
#include <stdio.h>

#define RESULT (*(volatile unsigned char *)0x0600)

int main(void) {
    unsigned i;
    unsigned sum = 0;
#ifdef RESULT_ASKS
    char line[40];
    printf("NAME?\n");
    if (fgets(line, sizeof line, stdin) != NULL) printf("HELLO %s", line);
#endif
    for (i = 1; i <= 10; ++i) sum += i;
    printf("SUM %u\n", sum);
#ifdef RESULT_FAILS
    RESULT = 7;
#else
    RESULT = sum == 55 ? 0 : 1;
#endif
    for (;;) {
    }
    return 0;
}
