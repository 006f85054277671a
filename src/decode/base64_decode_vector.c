/* The base64 body decoder's whole groups with SSSE3 or AVX2, 16 or 32
 * characters a step. Each character is checked against the alphabet by
 * two table looks, one by its high and one by its low four bits; the
 * step's groups before the first character outside the alphabet are
 * kept, an LF or CR LF right behind them passed over when the next
 * character is in the alphabet again, and the plain rules in
 * base64_body.c take over at anything else. A step
 * stores a whole register of bytes, of which its groups fill 12 a lane.
 * The loop in base64_body.c is the reference. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#include <immintrin.h>

/* A bit for each high half (0 to F): 2 to 7 are the rows of the ASCII
 * table that hold the alphabet, and everything else is refused by bit
 * 0x10, which every low half's entry holds. */
#define BY_HIGH 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, \
                0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10
/* By the low half, the rows in which it is no alphabet character. */
#define BY_LOW 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, \
               0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A
/* What to add to an alphabet character for its value, by its row; '/'
 * (row 2 like '+') looks one place before. */
#define SHIFTS 0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0
/* The 24 bits of each 32-bit group, high byte first. */
#define PACK 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

/* The length of an LF or CR LF at text whose next character is in the
 * alphabet, by valid, the step's bits from text on; else 0. Between
 * whole groups such a line end changes nothing the rules keep once that
 * character is taken, when the counts of line ends are 0 before it. The
 * bits reach 4 places past text at least. */
#define LINE_END(text, valid) \
    ((text)[0] == '\n' && ((valid) & 2) != 0 ? 1U \
     : (text)[0] == '\r' && (text)[1] == '\n' && ((valid) & 4) != 0 ? 2U : 0U)

/* Counts a step of size characters, of which valid marks those in the
 * alphabet (all: every one): the whole groups before the first other
 * character are kept, and an LF or CR LF behind them passed over where
 * the rules allow. Returns 0 where the plain rules must take over.
 * Inlined, so that the counts stay in registers. */
static __inline__ __attribute__((always_inline))
int count_step(const unsigned char *text, unsigned valid, unsigned all, unsigned size,
               unsigned *taken, unsigned char **out, unsigned *room, int *free_line_end)
{
    unsigned end, bytes, line_end;

    end = valid == all ? size : (unsigned)__builtin_ctz(~valid);
    bytes = end / 4 * 3;
    *taken += end / 4 * 4;
    *out += bytes;
    *room -= bytes;
    if (end >= 4)
        *free_line_end = 1;
    if (end == size)
        return 1;
    if (!*free_line_end || end % 4 != 0 || end > size - 4)
        return 0;
    line_end = LINE_END(text + *taken, valid >> end);
    *taken += line_end;
    return line_end != 0;
}

/* The twin of decode_avx2, 16 characters a step; the comments on the
 * steps are here. */
__attribute__((target("ssse3")))
static unsigned decode_ssse3(const unsigned char *text, unsigned length, unsigned char *out,
                             unsigned room, int free_line_end, unsigned *written)
{
    __m128i chars, high, low, values, mask_2f;
    const unsigned char *start;
    unsigned taken, valid;

    mask_2f = _mm_set1_epi8(0x2F);
    start = out;
    taken = 0;
    while (length - taken >= 16 && room >= 16) {
        chars = _mm_loadu_si128((const __m128i *)(text + taken));
        high = _mm_and_si128(_mm_srli_epi32(chars, 4), mask_2f);
        low = _mm_and_si128(chars, mask_2f);
        valid = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_and_si128(_mm_shuffle_epi8(_mm_setr_epi8(BY_HIGH), high),
                          _mm_shuffle_epi8(_mm_setr_epi8(BY_LOW), low)),
            _mm_setzero_si128()));
        values = _mm_add_epi8(chars, _mm_shuffle_epi8(_mm_setr_epi8(SHIFTS),
                              _mm_add_epi8(_mm_cmpeq_epi8(chars, mask_2f), high)));
        /* Pairs of 6 bits into 12, pairs of those into 24. */
        values = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        values = _mm_madd_epi16(values, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128((__m128i *)out, _mm_shuffle_epi8(values, _mm_setr_epi8(PACK)));
        if (!count_step(text, valid, 0xFFFFU, 16, &taken, &out, &room, &free_line_end))
            break;
    }
    *written = (unsigned)(out - start);
    return taken;
}

/* decode_ssse3's twin, 32 characters a step: the same steps on two
 * lanes, explained in decode_ssse3; only the lanes' joining is new. */
__attribute__((target("avx2")))
static unsigned decode_avx2(const unsigned char *text, unsigned length, unsigned char *out,
                            unsigned room, int free_line_end, unsigned *written)
{
    __m256i chars, high, low, values, mask_2f;
    const unsigned char *start;
    unsigned taken, valid;

    mask_2f = _mm256_set1_epi8(0x2F);
    start = out;
    taken = 0;
    while (length - taken >= 32 && room >= 32) {
        chars = _mm256_loadu_si256((const __m256i *)(text + taken));
        high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), mask_2f);
        low = _mm256_and_si256(chars, mask_2f);
        valid = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            _mm256_and_si256(_mm256_shuffle_epi8(_mm256_setr_epi8(BY_HIGH, BY_HIGH), high),
                             _mm256_shuffle_epi8(_mm256_setr_epi8(BY_LOW, BY_LOW), low)),
            _mm256_setzero_si256()));
        values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(_mm256_setr_epi8(SHIFTS, SHIFTS),
                                 _mm256_add_epi8(_mm256_cmpeq_epi8(chars, mask_2f), high)));
        values = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
        values = _mm256_madd_epi16(values, _mm256_set1_epi32(0x00011000));
        values = _mm256_shuffle_epi8(values, _mm256_setr_epi8(PACK, PACK));
        /* Each lane's 12 bytes side by side. */
        values = _mm256_permutevar8x32_epi32(values, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm256_storeu_si256((__m256i *)out, values);
        if (!count_step(text, valid, 0xFFFFFFFFU, 32, &taken, &out, &room, &free_line_end))
            break;
    }
    *written = (unsigned)(out - start);
    return taken;
}

unsigned vector_decode_groups(int path, const unsigned char *text, unsigned length,
                              unsigned char *out, unsigned room, int free_line_end,
                              unsigned *written)
{
    if (path == PATH_AVX2)
        return decode_avx2(text, length, out, room, free_line_end, written);
    return decode_ssse3(text, length, out, room, free_line_end, written);
}
#endif
