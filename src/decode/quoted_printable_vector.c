/* The quoted-printable decoder's plain bytes 16 at a time, on the SSSE3
 * and AVX2 paths (it needs only SSE2, which both have). The loop in
 * quoted_printable.c is the reference. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#include <immintrin.h>

/* Copies the plain bytes at the start of text (printable but "=", and
 * TAB) to out while 16 bytes are left before stop, a whole register at
 * a time, and returns how many it copied. */
__attribute__((target("ssse3")))
unsigned vector_plain_run(const unsigned char *text, const unsigned char *stop,
                          unsigned char *out)
{
    __m128i chars, plain;
    unsigned taken, run;

    taken = 0;
    while (stop - (text + taken) >= 16) {
        chars = _mm_loadu_si128((const __m128i *)(text + taken));
        /* Signed: bytes from 0x80 on are below ' '. */
        plain = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8(0x1F)),
                              _mm_cmpgt_epi8(_mm_set1_epi8(0x7F), chars));
        plain = _mm_andnot_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('=')), plain);
        plain = _mm_or_si128(plain, _mm_cmpeq_epi8(chars, _mm_set1_epi8('\t')));
        _mm_storeu_si128((__m128i *)(out + taken), chars);
        run = (unsigned)_mm_movemask_epi8(plain);
        if (run != 0xFFFFU)
            return taken + (unsigned)__builtin_ctz(~run);
        taken += 16;
    }
    return taken;
}
#endif
