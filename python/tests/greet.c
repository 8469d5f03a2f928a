/* The program under test: asks for a name, greets it, checks a sum and
   writes its verdict to $0600 (0: passed). */
#include <stdio.h>
#include <string.h>

#define VERDICT (*(volatile unsigned char *)0x0600)

int main(void) {
    char name[40];
    unsigned i, sum = 0;
    printf("NAME?\n");
    if (fgets(name, sizeof name, stdin) == NULL) {
        VERDICT = 2;
        return 0;
    }
    printf("HELLO %s", name);
    for (i = 1; i <= 100; ++i) sum += i;
    VERDICT = sum == 5050 && strcmp(name, "ATARI\n") == 0 ? 0 : 1;
    return 0;
}
