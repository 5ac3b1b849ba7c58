/* A small console program, built in three variants as real-world comparison inputs:
 *   a: as written;
 *   b: SAMPLE_LIMIT changed (one immediate operand differs, nothing moves);
 *   c: SAMPLE_EXTRA_STATEMENT inserts a statement, shifting the code after it. */
#include <stdio.h>
#include <string.h>

#ifndef SAMPLE_LIMIT
#define SAMPLE_LIMIT 1000
#endif

static unsigned checksum(const char *text) {
    unsigned hash = 2166136261u;
    while (*text) {
        hash ^= (unsigned char)*text++;
        hash *= 16777619u;
    }
    return hash;
}

static int count_primes(int limit) {
    int count = 0;
    for (int n = 2; n < limit; ++n) {
        int prime = 1;
        for (int d = 2; d * d <= n; ++d) {
            if (n % d == 0) {
                prime = 0;
                break;
            }
        }
        count += prime;
    }
    return count;
}

int main(int argc, char **argv) {
    int total = count_primes(SAMPLE_LIMIT);
#ifdef SAMPLE_EXTRA_STATEMENT
    total += argc * 7 + (int)strlen(argv[0]);
#endif
    unsigned hash = checksum(argc > 1 ? argv[1] : "ferlo");
    printf("primes below %d: %d, checksum %08X\n", SAMPLE_LIMIT, total, hash);
    return 0;
}
