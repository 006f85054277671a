/* The sum of a TNEF attribute's bytes, 16 or 32 bytes a step on the SSSE3
 * and AVX2 paths (SSE2 and AVX2 sums of absolute differences against
 * zero). The loop in tnef.c (sum_of) is the reference. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#include <immintrin.h>
#include <stddef.h>

/* The twin of sum_avx2, and the one to read: four 8-byte sums a step. */
__attribute__((target("ssse3")))
static unsigned long sum_ssse3(const unsigned char *bytes, unsigned count, unsigned *taken)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i total;
    unsigned at;

    total = zero;
    for (at = 0; count - at >= 16; at += 16)
        total = _mm_add_epi64(total, _mm_sad_epu8(_mm_loadu_si128((const __m128i *)(bytes + at)),
                                                  zero));
    *taken = at;
    /* The low 32 bits of each half are enough: only the sum modulo
     * 65536 counts. */
    return (unsigned long)(unsigned)_mm_cvtsi128_si32(total)
         + (unsigned long)(unsigned)_mm_cvtsi128_si32(_mm_srli_si128(total, 8));
}

/* sum_ssse3's twin, with 32-byte steps: read sum_ssse3. */
__attribute__((target("avx2")))
static unsigned long sum_avx2(const unsigned char *bytes, unsigned count, unsigned *taken)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i total;
    __m128i half;
    unsigned at;

    total = zero;
    for (at = 0; count - at >= 32; at += 32)
        total = _mm256_add_epi64(total,
                                 _mm256_sad_epu8(_mm256_loadu_si256((const __m256i *)(bytes + at)),
                                                 zero));
    *taken = at;
    half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    return (unsigned long)(unsigned)_mm_cvtsi128_si32(half)
         + (unsigned long)(unsigned)_mm_cvtsi128_si32(_mm_srli_si128(half, 8));
}

unsigned long vector_sum_bytes(int path, const unsigned char *bytes, unsigned count,
                               unsigned *taken)
{
    if (path == PATH_AVX2)
        return sum_avx2(bytes, count, taken);
    return sum_ssse3(bytes, count, taken);
}
#endif
