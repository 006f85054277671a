/* The text reading's search for the next CR or Ctrl-Z, 16 or 32 bytes at
 * a time on the SSSE3 and AVX2 paths (SSE2 and AVX2 compares). The loop
 * in text_read.c is the reference. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR && HOST_TEXT_READ
#include <immintrin.h>

#define CTRL_Z 0x1A

/* The twin of find_avx2, 16 bytes a step; the two are the same
 * compares, and this one is the one to read. */
__attribute__((target("ssse3")))
static const unsigned char *find_ssse3(const unsigned char *text, const unsigned char *stop)
{
    __m128i chars;
    unsigned hits;

    while (stop - text >= 16) {
        chars = _mm_loadu_si128((const __m128i *)text);
        hits = (unsigned)_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(chars, _mm_set1_epi8('\r')),
            _mm_cmpeq_epi8(chars, _mm_set1_epi8(CTRL_Z))));
        if (hits != 0)
            return text + __builtin_ctz(hits);
        text += 16;
    }
    return text;
}

/* find_ssse3's twin, 32 bytes a step: read find_ssse3. */
__attribute__((target("avx2")))
static const unsigned char *find_avx2(const unsigned char *text, const unsigned char *stop)
{
    __m256i chars;
    unsigned hits;

    while (stop - text >= 32) {
        chars = _mm256_loadu_si256((const __m256i *)text);
        hits = (unsigned)_mm256_movemask_epi8(_mm256_or_si256(
            _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('\r')),
            _mm256_cmpeq_epi8(chars, _mm256_set1_epi8(CTRL_Z))));
        if (hits != 0)
            return text + __builtin_ctz(hits);
        text += 32;
    }
    return text;
}

const unsigned char *vector_find_controls(int path, const unsigned char *text,
                                          const unsigned char *stop)
{
    if (path == PATH_AVX2)
        return find_avx2(text, stop);
    return find_ssse3(text, stop);
}
#endif
