/* 32-bit sample code for the differential test: MMX, SSE to SSE4.2, AES and PCLMULQDQ
   through intrinsics, x87 through long double, and system instructions through inline asm. */
#include <immintrin.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wmmintrin.h>

static float dot(const float* a, const float* b, int n) {
    __m128 sum = _mm_setzero_ps();
    /* Works on whole groups of four only; up to three elements left over would be ignored. main
       passes 16. */
    for (int i = 0; i + 4 <= n; i += 4) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    }
    sum = _mm_hadd_ps(sum, sum);
    /* Multiplies the register by itself over four lanes and puts the total in lane 0, so the
       result is not a plain dot product. Lane sums 1, 2, 3, 4 become 3, 7, 3, 7 and return 9 + 49
       + 9 + 49 = 116. */
    return _mm_cvtss_f32(_mm_dp_ps(sum, sum, 0xF1));
}

static __m128i mix_bytes(__m128i value, __m128i key) {
    value = _mm_shuffle_epi8(value, key);
    value = _mm_aesenc_si128(value, key);
    value = _mm_aesdeclast_si128(value, key);
    /* The immediate picks the halves: 11h takes the high half of both, 01h below the high half of
       value and the low half of key. */
    value = _mm_clmulepi64_si128(value, key, 0x11);
    value = _mm_xor_si128(value, _mm_clmulepi64_si128(value, key, 0x01));
    value = _mm_max_epi32(value, _mm_cvtepu8_epi32(key));
    /* 5Ah has bits 1, 3, 4 and 6 set, so those 16-bit words come from key. */
    value = _mm_blend_epi16(value, key, 0x5A);
    return _mm_aeskeygenassist_si128(value, 0x1B);
}

static unsigned text_search(const char* text, const char* needle) {
    /* The load takes 16 bytes, which main's 15-character needle fills exactly with its terminator. */
    __m128i a = _mm_loadu_si128((const __m128i*)needle);
    __m128i b = _mm_loadu_si128((const __m128i*)text);
    /* Mode 0Ch searches for the needle as an ordered substring and returns the index of the first
       match, which may be cut off by the end of the register, or 16 for none. */
    unsigned crc = _mm_crc32_u32(0xFFFFFFFFu, (unsigned)_mm_cmpistri(a, b, 0x0C));
    return crc ^ (unsigned)_mm_popcnt_u32(crc) ^ (unsigned)_mm_cmpgt_epi64(a, b)[0];
}

static __m64 mmx_mix(__m64 a, __m64 b) {
    __m64 r = _mm_adds_pi16(a, b);
    r = _mm_madd_pi16(r, _mm_srli_pi16(a, 3));
    r = _mm_unpacklo_pi8(r, _mm_cmpeq_pi8(a, b));
    return _mm_avg_pu8(r, _mm_shuffle_pi16(b, 0x1B));
}

static double scalar_mix(double x, int n) {
    __m128d v = _mm_set_sd(x);
    v = _mm_sqrt_sd(v, _mm_add_sd(v, _mm_cvtsi32_sd(v, n)));
    v = _mm_round_sd(v, v, _MM_FROUND_TO_NEAREST_INT);
    /* The cast binds before the division, so n / 3 is computed in long double. With x and n both
       2, this is sqrt(4) + 2/3, about 2.667. */
    return _mm_cvtsd_f64(v) + (double)(long double)n / 3.0L;
}

static uint64_t system_probe(void) {
    unsigned a = 0, b = 0, c = 0, d = 0, aux = 0;
    uint64_t tsc;
    char area[512] __attribute__((aligned(64)));
    __asm__ volatile("cpuid" : "+a"(a), "=b"(b), "+c"(c), "=d"(d));
    /* On 32-bit x86, "A" names the pair edx:eax, which holds the whole 64-bit counter. */
    __asm__ volatile("rdtsc" : "=A"(tsc));
    __asm__ volatile("rdtscp" : "=a"(a), "=d"(d), "=c"(aux));
    __asm__ volatile("lfence; mfence; sfence; pause" ::: "memory");
    __asm__ volatile("clflush %0" : "+m"(area[0]));
    __asm__ volatile("prefetchnta %0; prefetcht0 %0; prefetcht1 %0; prefetcht2 %0" ::"m"(area[64]));
    /* fxsave writes 512 bytes and needs 16-byte alignment; area gives exactly that size and more
       alignment. */
    __asm__ volatile("fxsave %0; fxrstor %0" : "+m"(area));
    /* Stores the control register and loads the same value back, so the rounding mode and
       exception masks stay unchanged. */
    __asm__ volatile("stmxcsr %0; ldmxcsr %0" : "+m"(a));
    __asm__ volatile("xgetbv" : "=a"(b), "=d"(d) : "c"(0));
    __asm__ volatile("fninit; fldpi; fld1; fsincos; fpatan; fstp %%st(0); fnclex" ::: "st");
    return tsc ^ a ^ b ^ c ^ d ^ aux;
}

int main(int argc, char** argv) {
    float a[16], b[16];
    for (int i = 0; i < 16; ++i) a[i] = b[15 - i] = (float)(i * argc);
    __m128i key = _mm_set1_epi32(argc);
    __m128i mixed = mix_bytes(_mm_loadu_si128((const __m128i*)a), key);
    __m64 m = mmx_mix(_mm_set_pi32(argc, 7), _mm_set_pi32(3, argc));
    int low = _mm_cvtsi64_si32(m);
    /* MMX registers share the x87 register stack, so it must be marked empty before the long
       double arithmetic in scalar_mix. The result is moved to an integer first. */
    _mm_empty();
    unsigned found = text_search(argv[0], "needle-in-stack");
    /* The probe runs only with more than five arguments; otherwise 0 is printed in its place. */
    printf("%f %d %u %d %f %llu\n", dot(a, b, 16), _mm_extract_epi32(mixed, 2), found, low,
           scalar_mix(argc, argc), (unsigned long long)(argc > 5 ? system_probe() : 0));
    return (int)strlen(argv[0]);
}
