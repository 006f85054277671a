/* The encoder's lines with SSSE3 or AVX2: each step turns 12 bytes (a
 * 128-bit lane) into 16 characters. A line of 57 bytes takes 4 lanes at
 * bytes 0, 12, 24 and 36 and a fifth at byte 41 whose last 12 bytes
 * (45 to 56) give characters 60 to 75; the character of bytes 45 to 47
 * is made twice. No load reaches outside the line's bytes and no store
 * outside its 76 characters. The plain loop in base64_encode.c is the
 * reference. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#include <immintrin.h>

#define LINE_BYTES 57
#define LINE_CHARS 77

/* Each group of three bytes a b c of a lane as b a c b, the order in
 * which the 16-bit products below find the four 6-bit values; from the
 * lane's first byte, or from its fifth. */
#define SPREAD_0 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10
#define SPREAD_4 5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14
/* What to add to each 6-bit value, by the class below: a to z, 0 to 9,
 * +, /, A to Z. */
#define OFFSETS 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0

/* The twin of characters_avx2, one lane; the comments on the steps are
 * here. */
__attribute__((target("ssse3")))
static __m128i characters_ssse3(__m128i spread)
{
    __m128i high, low, values, classes, below_26;

    /* a >> 2 and (b & 15) << 2 | c >> 6 to the low bytes of the words,
     * (a & 3) << 4 | b >> 4 and c & 63 to the high bytes. */
    high = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)),
                           _mm_set1_epi32(0x04000040));
    low = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)),
                          _mm_set1_epi32(0x01000010));
    values = _mm_or_si128(high, low);
    /* Class 0 for 26 to 51, 1 to 12 for 52 to 63, 13 for 0 to 25. */
    classes = _mm_subs_epu8(values, _mm_set1_epi8(51));
    below_26 = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    classes = _mm_or_si128(classes, _mm_and_si128(below_26, _mm_set1_epi8(13)));
    return _mm_add_epi8(values, _mm_shuffle_epi8(_mm_setr_epi8(OFFSETS), classes));
}

/* The twin of encode_avx2, five lanes a line (the layout is in the
 * comment at the top). */
__attribute__((target("ssse3")))
static void encode_ssse3(const unsigned char *in, char *out, unsigned count)
{
    __m128i spread_0, spread_4, b0, b12, b24, b36, b41;

    spread_0 = _mm_setr_epi8(SPREAD_0);
    spread_4 = _mm_setr_epi8(SPREAD_4);
    for (; count > 0; count--, in += LINE_BYTES, out += LINE_CHARS) {
        b0 = _mm_loadu_si128((const __m128i *)in);
        b12 = _mm_loadu_si128((const __m128i *)(in + 12));
        b24 = _mm_loadu_si128((const __m128i *)(in + 24));
        b36 = _mm_loadu_si128((const __m128i *)(in + 36));
        b41 = _mm_loadu_si128((const __m128i *)(in + 41));
        _mm_storeu_si128((__m128i *)out, characters_ssse3(_mm_shuffle_epi8(b0, spread_0)));
        _mm_storeu_si128((__m128i *)(out + 16), characters_ssse3(_mm_shuffle_epi8(b12, spread_0)));
        _mm_storeu_si128((__m128i *)(out + 32), characters_ssse3(_mm_shuffle_epi8(b24, spread_0)));
        _mm_storeu_si128((__m128i *)(out + 48), characters_ssse3(_mm_shuffle_epi8(b36, spread_0)));
        _mm_storeu_si128((__m128i *)(out + 60), characters_ssse3(_mm_shuffle_epi8(b41, spread_4)));
        out[76] = '\n';
    }
}

/* characters_ssse3's twin on two lanes: its steps are explained there. */
__attribute__((target("avx2")))
static __m256i characters_avx2(__m256i spread)
{
    __m256i high, low, values, classes, below_26;

    high = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)),
                              _mm256_set1_epi32(0x04000040));
    low = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)),
                             _mm256_set1_epi32(0x01000010));
    values = _mm256_or_si256(high, low);
    classes = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    below_26 = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    classes = _mm256_or_si256(classes, _mm256_and_si256(below_26, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(values,
                           _mm256_shuffle_epi8(_mm256_setr_epi8(OFFSETS, OFFSETS), classes));
}

/* Two lanes, from a and from b. */
#define LANES(a, b) _mm256_inserti128_si256( \
    _mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)(a))), \
    _mm_loadu_si128((const __m128i *)(b)), 1)

/* encode_ssse3's twin, three steps of two lanes a line: characters 0 to
 * 31, 32 to 63 and 44 to 75 (the layout is explained at the top). */
__attribute__((target("avx2")))
static void encode_avx2(const unsigned char *in, char *out, unsigned count)
{
    __m256i spread_00, spread_04, first, second, third;

    spread_00 = _mm256_setr_epi8(SPREAD_0, SPREAD_0);
    spread_04 = _mm256_setr_epi8(SPREAD_0, SPREAD_4);
    for (; count > 0; count--, in += LINE_BYTES, out += LINE_CHARS) {
        first = LANES(in, in + 12);
        second = LANES(in + 24, in + 36);
        third = LANES(in + 33, in + 41);
        _mm256_storeu_si256((__m256i *)out, characters_avx2(_mm256_shuffle_epi8(first, spread_00)));
        _mm256_storeu_si256((__m256i *)(out + 32),
                            characters_avx2(_mm256_shuffle_epi8(second, spread_00)));
        _mm256_storeu_si256((__m256i *)(out + 44),
                            characters_avx2(_mm256_shuffle_epi8(third, spread_04)));
        out[76] = '\n';
    }
}

void vector_encode_lines(int path, const unsigned char *in, char *out, unsigned count)
{
    if (path == PATH_AVX2)
        encode_avx2(in, out, count);
    else
        encode_ssse3(in, out, count);
}
#endif
