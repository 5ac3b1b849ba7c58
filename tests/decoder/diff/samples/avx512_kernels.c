/* 64-bit sample code for the differential test, built with -O2 -march=sapphirerapids: loops
   the compiler vectorizes with AVX-512 (masked tails, broadcasts, gathers), and through
   intrinsics the forms it seldom picks itself: rounding and SAE, compress and expand, scatters,
   down-converts, the opmask instructions, and the later extensions (VNNI, BF16, FP16, VBMI,
   VBMI2, BITALG, VPOPCNTDQ, IFMA, GFNI, VAES, VPCLMULQDQ, AVX-VNNI, AMX). */
#include <immintrin.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* 1000 is not a multiple of 16: with 16 lanes of 32 bits, 62 full vectors leave 8 elements for the
   tail. */
#define N 1000

static float fa[N], fb[N], fc[N];
static double da[N], db[N];
static int32_t ia[N], ib[N];
static uint8_t bytes[N];
static int32_t index_table[N];

/* noinline keeps the loop in a function of its own instead of letting it be merged into main. */
static __attribute__((noinline)) void saxpy(float a, int n) {
    for (int i = 0; i < n; ++i) fc[i] = a * fa[i] + fb[i];
}

static __attribute__((noinline)) double dot(int n) {
    double sum = 0;
    /* Strict floating-point rules keep the additions in source order, so the products can be
       formed in lanes, but the sum may not be split into partial sums. */
    for (int i = 0; i < n; ++i) sum += da[i] * db[i];
    return sum;
}

static __attribute__((noinline)) void gather_add(int n) {
    /* The index comes from memory, which makes this a gather. main fills index_table with values
       from 0 to N - 1, so the reads stay inside ib. */
    for (int i = 0; i < n; ++i) ia[i] += ib[index_table[i]];
}

static __attribute__((noinline)) int count_above(int32_t limit, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += ia[i] > limit;
    return count;
}

static __attribute__((noinline)) void clamp_bytes(int n) {
    /* The clamp comes before the narrowing cast, which would otherwise wrap: 500 becomes 255 and
       -300 becomes 0. */
    for (int i = 0; i < n; ++i) bytes[i] = (uint8_t)(ia[i] > 255 ? 255 : ia[i] < 0 ? 0 : ia[i]);
}

static __attribute__((noinline)) __m512 rounding(__m512 x, __m512 y, __mmask16 k) {
    __m512 r = _mm512_add_round_ps(x, y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    /* Merge masking: lanes whose bit in k is clear keep r from the addition. The maskz form in the
       next step sets such lanes to zero instead. */
    r = _mm512_mask_mul_round_ps(r, k, r, y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    r = _mm512_maskz_max_round_ps(k, r, x, _MM_FROUND_NO_EXC);
    /* The casts reinterpret bits without converting, so each double is made of two neighbouring
       floats. */
    __m512d d =
        _mm512_sqrt_round_pd(_mm512_castps_pd(r), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    __mmask16 c = _mm512_cmp_round_ps_mask(r, x, _CMP_LT_OQ, _MM_FROUND_NO_EXC);
    /* Lanes with a set bit in c take the exponent, the others the square root's bits. */
    return _mm512_mask_blend_ps(c, _mm512_castpd_ps(d), _mm512_getexp_ps(r));
}

static __attribute__((noinline)) int compress(const int32_t* in, int32_t* out, __mmask16 k) {
    __m512i v = _mm512_loadu_si512(in);
    /* Packs the selected lanes together from out[0] on and writes no more than those: mask 3E8h (n
       = 1000) has bits 3 and 5 to 9 set, so six integers are stored. */
    _mm512_mask_compressstoreu_epi32(out, k, v);
    /* The reverse of the compress: consecutive integers from in + 16 are dealt out to the set
       lanes, and the other lanes become zero. */
    __m512i e = _mm512_maskz_expandloadu_epi32(k, in + 16);
    _mm512_mask_i32scatter_epi32(out + 32, k, _mm512_loadu_si512(index_table), e, 4);
    /* This down-convert saturates, so 500 is stored as 127; the 16-bit one in the next step just
       drops the upper half. */
    _mm_storeu_si128((__m128i*)(out + 64), _mm512_cvtsepi32_epi8(_mm512_add_epi32(v, e)));
    _mm256_mask_storeu_epi16(out + 80, (__mmask16)k, _mm512_cvtepi32_epi16(e));
    /* Counts the bits of k whose neighbour three places up is clear. For 3E8h, bits 7, 8 and 9
       remain, giving 3. */
    return _mm_popcnt_u32(_cvtmask16_u32(_kand_mask16(k, _knot_mask16(k >> 3))));
}

static __attribute__((noinline)) __m512i later_integers(__m512i a, __m512i b, __m512i c,
                                                        __mmask64 k) {
    /* The first argument is the accumulator: each 32-bit lane of a gains four products of unsigned
       bytes of b and signed bytes of c. */
    __m512i r = _mm512_dpbusd_epi32(a, b, c);             /* VNNI */
    /* Here r supplies the indexes and b the data; the low six bits of each index byte choose one
       of 64 bytes. */
    r = _mm512_permutexvar_epi8(r, b);                    /* VBMI */
    r = _mm512_mask_shldi_epi64(r, (__mmask8)k, r, c, 7); /* VBMI2 */
    r = _mm512_maskz_popcnt_epi8(k, r);                   /* BITALG */
    r = _mm512_popcnt_epi64(r);                           /* VPOPCNTDQ */
    r = _mm512_madd52lo_epu64(r, a, b);                   /* IFMA */
    r = _mm512_gf2p8affine_epi64_epi8(r, c, 0x1B);        /* GFNI */
    r = _mm512_aesenc_epi128(r, a);                       /* VAES */
    r = _mm512_clmulepi64_epi128(r, b, 0x11);             /* VPCLMULQDQ */
    /* The immediate is a truth table over three input bits. 96h has bits 1, 2, 4 and 7 set, the
       cases with an odd number of ones, so this is a three-way XOR. */
    r = _mm512_ternarylogic_epi32(r, a, b, 0x96);
    /* The shifted mask has its low three bits clear, so bytes 0 to 2 always keep their value. */
    r = _mm512_mask_mov_epi8(r, _kshiftli_mask64(k, 3), _mm512_set1_epi8(7));
    /* Lanes 3 to 15 of the broadcast move down to 0 to 12, and the low three lanes of r fill the
       top. */
    return _mm512_alignr_epi32(r, _mm512_broadcast_i32x4(_mm512_castsi512_si128(a)), 3);
}

static __attribute__((noinline)) __m512 half_and_brain(__m512 x, __m512 y, __m512h h) {
    __m512bh b = _mm512_cvtne2ps_pbh(x, y); /* BF16 */
    __m512 dp = _mm512_dpbf16_ps(x, b, b);
    __m512h s = _mm512_add_ph(h, _mm512_set1_ph((_Float16)1.5)); /* FP16 */
    /* Treats neighbouring half floats as the real and imaginary parts of complex numbers. */
    s = _mm512_fmadd_pch(s, h, s);
    s = _mm512_mul_round_ph(s, h, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm512_add_ps(dp, _mm512_cvtph_ps(_mm512_cvtps_ph(_mm512_castph_ps(s), 0)));
}

static __attribute__((noinline)) int vex_later(__m256i a, __m256i b, uint64_t x, uint64_t y) {
    /* The avx form of the intrinsic asks for the VEX encoding, not the EVEX one. */
    __m256i r = _mm256_dpbusd_avx_epi32(a, b, a); /* AVX-VNNI */
    uint64_t bits = _pdep_u64(x, y) ^ _pext_u64(y, x) ^ _bzhi_u64(x, 17) ^ _blsr_u64(y);
    return _mm256_extract_epi32(r, 3) + (int)(bits ^ _andn_u64(x, y) ^ _bextr_u64(y, 3, 9));
}

/* The 64-byte memory layout that the tile configuration load reads, so field order and sizes must
   stay as they are: 1 + 1 + 14 + 32 + 16 bytes. */
struct tile_config {
    uint8_t palette;
    uint8_t start_row;
    uint8_t reserved[14];
    uint16_t colsb[16];
    uint8_t rows[16];
};

static __attribute__((noinline)) void tiles(const int8_t* a, const int8_t* b, int32_t* c) {
    /* Zeroing matters beyond the three tiles set below: the load faults if reserved bytes are not
       zero. */
    struct tile_config config = {0};
    config.palette = 1;
    /* Each tile gets 16 rows of 64 bytes, 1024 bytes in all, the size of each array main passes. */
    for (int t = 0; t < 3; ++t) {
        config.colsb[t] = 64;
        config.rows[t] = 16;
    }
    /* The row stride is a 64-bit register; mingw's _tile_loadd casts it to a 32-bit long. */
    const long long stride = 64;
    /* The configuration must be loaded before any tile is touched, and the release comes last
       because it discards the tiles. Tile 0 is cleared first since the dot product adds to it. */
    _tile_loadconfig(&config);
    _tile_zero(0);
    __asm__ volatile("tileloadd (%0,%1,1), %%tmm1" ::"r"(a), "r"(stride));
    __asm__ volatile("tileloadd (%0,%1,1), %%tmm2" ::"r"(b), "r"(stride));
    _tile_dpbssd(0, 1, 2);
    __asm__ volatile("tilestored %%tmm0, (%0,%1,1)" ::"r"(c), "r"(stride) : "memory");
    _tile_release();
}

int main(int argc, char** argv) {
    const int n = argc > 1 ? atoi(argv[1]) : N;
    for (int i = 0; i < N; ++i) {
        fa[i] = (float)i;
        fb[i] = (float)(N - i);
        da[i] = i * 0.5;
        db[i] = i * 0.25;
        ia[i] = i * 7 - 300;
        ib[i] = i;
        /* 31 and 1000 share no factor, so the first N products give each index exactly once, in
           scattered order. */
        index_table[i] = (i * 31) % N;
    }
    saxpy(2.0f, n);
    gather_add(n);
    clamp_bytes(n);
    int32_t out[128] = {0};
    int8_t tile_a[1024] = {1}, tile_b[1024] = {2};
    int32_t tile_c[256];
    const __m512 x = _mm512_loadu_ps(fa), y = _mm512_loadu_ps(fb);
    const __m512i a = _mm512_loadu_si512(ia), b = _mm512_loadu_si512(ib);
    const __m512 r = rounding(x, y, (__mmask16)argc);
    const __m512i later = later_integers(a, b, a, (__mmask64)n);
    const __m512 half = half_and_brain(x, y, _mm512_castps_ph(y));
    /* Runs without a second argument never reach the AMX instructions. */
    if (argc > 2) tiles(tile_a, tile_b, tile_c);
    printf("%f %d %d %f %d %d %d\n", dot(n), count_above(100, n), compress(ia, out, (__mmask16)n),
           _mm512_reduce_add_ps(_mm512_add_ps(r, half)), _mm512_reduce_add_epi32(later),
           vex_later(_mm512_castsi512_si256(a), _mm512_castsi512_si256(b), (uint64_t)n, 77),
           out[5]);
    return 0;
}
