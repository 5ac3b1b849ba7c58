/* 32-bit sample code for the differential test: the later extensions of the legacy opcode
   maps through intrinsics (tzcnt, lzcnt, SHA, MOVBE, RDRAND, RDSEED, RTM, cache-line writes,
   XSAVEC) and CET through -fcf-protection (endbr32 where a function's address can be taken). */
#include <immintrin.h>
#include <stdint.h>
#include <stdio.h>
#include <x86intrin.h>

static __attribute__((noinline)) unsigned bit_counts(unsigned x, uint64_t y) {
    /* The builtins are undefined for zero, so a bit is set in y first; the tzcnt and lzcnt
       intrinsics accept zero and return 32. With argc 1 the sum is 0 + 24 + 0 + 30 + 1 = 55. */
    return _tzcnt_u32(x) + _lzcnt_u32(x ^ 0x80u) + (unsigned)__builtin_ctzll(y | 1u) +
           (unsigned)__builtin_clzll(y | 2u) + (unsigned)_mm_popcnt_u32(x);
}

/* Each step takes an earlier result, so none of the SHA instructions can be dropped as unused. The
   chain mixes SHA-1 and SHA-256 steps and computes no real digest. */
static __attribute__((noinline)) __m128i sha_rounds(__m128i state0, __m128i state1, __m128i msg) {
    state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
    msg = _mm_sha256msg1_epu32(msg, state1);
    msg = _mm_sha256msg2_epu32(msg, state0);
    state0 = _mm_sha1rnds4_epu32(state0, msg, 3);
    state0 = _mm_sha1nexte_epu32(state0, msg);
    msg = _mm_sha1msg1_epu32(msg, state0);
    return _mm_sha1msg2_epu32(msg, state1);
}

static __attribute__((noinline)) unsigned randoms(void) {
    unsigned a = 0, b = 0;
    /* The step returns 0 when the hardware has no value ready, so both loops repeat until one is
       delivered. */
    while (!_rdrand32_step(&a)) {
    }
    while (!_rdseed32_step(&b)) {
    }
    return a ^ b;
}

static __attribute__((noinline)) unsigned big_endian(unsigned* p) {
    /* A byte swap joined to a load or store is what MOVBE does in one instruction. p needs four
       elements. */
    p[3] = __builtin_bswap32(p[1]);
    return __builtin_bswap32(*p);
}

static __attribute__((noinline)) unsigned transaction(volatile unsigned* p) {
    /* An abort also resumes here, with another status and the write to *p undone, so the code
       below must not assume the transaction started. */
    unsigned status = _xbegin();
    if (status == _XBEGIN_STARTED) {
        *p += 1;
        if (_xtest())
            _xend();
        else
            _xabort(0x2A);
    }
    return status;
}

static __attribute__((noinline)) void cache_lines(char* p, unsigned char* area) {
    _mm_clflushopt(p);
    _mm_clwb(p + 64);
    _cldemote(p + 128);
    __builtin_prefetch(p + 192, 1);
    /* The area must be aligned to 64 bytes, as main's is; the mask 3 selects the x87 and SSE
       state. */
    _xsavec(area, 3);
}

int main(int argc, char** argv) {
    unsigned words[4] = {(unsigned)argc, 7, 9, 11};
    __m128i s = _mm_loadu_si128((const __m128i*)argv[0]);
    s = sha_rounds(s, _mm_set1_epi32(argc), _mm_set1_epi32(3));
    printf("%u %u %u %u\n", bit_counts((unsigned)argc, (uint64_t)argc << 33), randoms(),
           big_endian(words), (unsigned)_mm_cvtsi128_si32(s));
    /* More than five arguments are needed to reach the transaction and the cache-line
       instructions, which also guarantees that argv[1] exists. */
    if (argc > 5) {
        static unsigned char area[4096] __attribute__((aligned(64)));
        printf("%u\n", transaction(words));
        cache_lines(argv[1], area);
    }
    return 0;
}
