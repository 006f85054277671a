/* The scanner's passing over of a text's lines, 64 bytes a step on the
 * SSSE3 and AVX2 paths (SSE2 and AVX2 compares): the line ends of a step
 * are one mask, and each line start behind one is looked at in turn. The
 * loop in part_scanner.c (pass_text_lines) is the reference. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#include <immintrin.h>
#include <stddef.h>

/* The twin of pass_avx2; the two differ only in how a step's mask is
 * made, and this one is the one to read. */
__attribute__((target("ssse3")))
static const unsigned char *pass_ssse3(const unsigned char *text, const unsigned char *stop,
                                       const unsigned char *passes, unsigned longest)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const unsigned char *line;
    const unsigned char *window;
    const unsigned char *end;
    unsigned long long ends;
    unsigned k;

    line = text;
    if (line >= stop || !passes[*line])
        return line;
    for (window = text; stop - window >= 64; window += 64) {
        ends = 0;
        for (k = 0; k < 4; k++)
            ends |= (unsigned long long)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(
                        _mm_loadu_si128((const __m128i *)(window + (size_t)16 * k)), lf))
                    << (16 * k);
        /* The line being passed began at or before the step, so each of
         * the step's line ends ends a line in turn. */
        for (; ends != 0; ends &= ends - 1) {
            end = window + __builtin_ctzll(ends);
            if ((unsigned)(end - line) >= longest)
                return line;
            line = end + 1;
            if (line >= stop || !passes[*line])
                return line;
        }
        if (window + 64 - line >= (long)longest)
            return line;            /* a line longer than the scanner takes whole */
    }
    return line;
}

/* pass_ssse3's twin, with two 32-byte compares a step: read pass_ssse3. */
__attribute__((target("avx2")))
static const unsigned char *pass_avx2(const unsigned char *text, const unsigned char *stop,
                                      const unsigned char *passes, unsigned longest)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const unsigned char *line;
    const unsigned char *window;
    const unsigned char *end;
    unsigned long long ends;

    line = text;
    if (line >= stop || !passes[*line])
        return line;
    for (window = text; stop - window >= 64; window += 64) {
        ends = (unsigned long long)(unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                   _mm256_loadu_si256((const __m256i *)window), lf))
             | (unsigned long long)(unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                   _mm256_loadu_si256((const __m256i *)(window + 32)), lf))
                   << 32;
        for (; ends != 0; ends &= ends - 1) {
            end = window + __builtin_ctzll(ends);
            if ((unsigned)(end - line) >= longest)
                return line;
            line = end + 1;
            if (line >= stop || !passes[*line])
                return line;
        }
        if (window + 64 - line >= (long)longest)
            return line;
    }
    return line;
}

const unsigned char *vector_pass_lines(int path, const unsigned char *text,
                                       const unsigned char *stop,
                                       const unsigned char *passes, unsigned longest)
{
    if (path == PATH_AVX2)
        return pass_avx2(text, stop, passes, longest);
    return pass_ssse3(text, stop, passes, longest);
}
#endif
