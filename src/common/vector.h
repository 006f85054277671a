/* The vector paths of the base64 loops, of the quoted-printable decoder's
 * plain bytes, of the text reading's search, of the scanner's passing
 * over of text and of the TNEF reading's checksums, where GCC or clang builds for x86 (HOST_VECTOR). The
 * plain code calls the steps at the end: each
 * takes what it can on the run's path and moves the variables it is given
 * past that, and the plain loop behind it goes on from there. Where the
 * build has no vector paths the steps are nothing at all, not even a test
 * (the 16-bit compiler keeps the code behind a test of a constant). */
#ifndef VECTOR_H
#define VECTOR_H

#include "host.h"

#define PATH_PLAIN 0
#define PATH_SSSE3 1     /* 16 characters a step */
#define PATH_AVX2 2      /* 32 characters a step */

#if HOST_VECTOR
/* The path of the run: -1 until vector_path first picks the widest the
 * CPU offers (vector_choose). Setting it is the one way to force a path:
 * a test sets it between calls (and -1 again for the CPU's choice); a
 * build for tests starts it at HOST_FORCE_PATH. */
extern int vector_run_path;
int vector_choose(void);
#define vector_path() (vector_run_path >= 0 ? vector_run_path : vector_choose())

/* Encodes count lines of 57 bytes at in as 76 characters and an LF each
 * at out, on path (not PATH_PLAIN). A line's bytes are all read before
 * its characters are written, and these stay within its 77 bytes, so out
 * may lie before in and overlap it as in the encoder's block, as long as
 * each line's characters end before the next line's bytes begin. */
void vector_encode_lines(int path, const unsigned char *in, char *out, unsigned count);

/* Decodes the whole groups of alphabet characters at the start of text,
 * on path (not PATH_PLAIN), into out; returns how many characters it
 * took and sets written to the bytes decoded, 3 for each group. Where
 * free_line_end is set (the body's counts of LF and CR are 0), or once
 * it has taken a group, it also takes an LF or CR LF that follows a
 * group when the character after it is in the alphabet, as the plain
 * rules would leave everything once they took that character too. It
 * reads only the length bytes at text and writes only the room bytes at
 * out, stops before the first other byte and may stop earlier (where
 * fewer than a step's bytes are left to read or room to write): the
 * plain loop goes on from there. */
unsigned vector_decode_groups(int path, const unsigned char *text, unsigned length,
                              unsigned char *out, unsigned room, int free_line_end,
                              unsigned *written);

/* Copies the quoted-printable text's plain bytes (printable but "=",
 * and TAB) at the start of text to out, while 16 bytes are left before
 * stop; returns how many. It may write up to 16 bytes past them, never
 * more bytes past out than it may read past text. */
unsigned vector_plain_run(const unsigned char *text, const unsigned char *stop,
                          unsigned char *out);

/* For the reader's text translation (HOST_TEXT_READ): the first CR or
 * Ctrl-Z from text on, or where fewer than a step's bytes are left
 * before stop with none among those passed; the plain loop goes on. */
const unsigned char *vector_find_controls(int path, const unsigned char *text,
                                          const unsigned char *stop);

/* For the scanner's passing over of a text: from the line start at text,
 * past every line that begins with a byte for which passes[byte] is
 * non-zero and has its LF fewer than longest bytes after its start, 64
 * bytes a step; returns the first line start it did not pass, where
 * fewer than a step's bytes are left before stop or a line runs on to
 * longest bytes: the plain loop goes on from there. */
const unsigned char *vector_pass_lines(int path, const unsigned char *text,
                                       const unsigned char *stop,
                                       const unsigned char *passes, unsigned longest);

/* For the TNEF reading's checksums: the sum of the bytes at the start of
 * the count at bytes, modulo 2^32 at least, 16 or 32 a step; taken is set
 * to how many it summed (the plain loop sums the rest). */
unsigned long vector_sum_bytes(int path, const unsigned char *bytes, unsigned count,
                               unsigned *taken);

/* The steps. A function that takes them first declares the run's path
 * with VECTOR_PATH(path), read once, and hands it to each. */
#define VECTOR_PATH(name) int name = vector_path()

/* Lines of 57 bytes from in into 77 characters at out: all count of
 * them, done set to count; in and out move past them. */
#define VECTOR_ENCODE_LINES(path, in, out, count, done) \
    do { \
        if ((path) != PATH_PLAIN) { \
            vector_encode_lines(path, in, out, count); \
            (done) = (count); \
            (in) += (size_t)57 * (count); \
            (out) += (size_t)77 * (count); \
        } \
    } while (0)

/* Whole groups from at up to stop into block, whose first used of size
 * bytes are taken; at and used move past what it took and wrote. */
#define VECTOR_DECODE_GROUPS(path, at, stop, block, used, size, free_line_end) \
    do { \
        unsigned vector_written; \
        if ((path) != PATH_PLAIN) { \
            (at) += vector_decode_groups(path, at, (unsigned)((stop) - (at)), \
                                         (block) + (used), (size) - (used), \
                                         free_line_end, &vector_written); \
            (used) += vector_written; \
        } \
    } while (0)

/* Plain quoted-printable bytes from at, before stop, to to; both move
 * past them. */
#define VECTOR_PLAIN_RUN(path, at, stop, to) \
    do { \
        unsigned vector_taken; \
        if ((path) != PATH_PLAIN) { \
            vector_taken = vector_plain_run(at, stop, to); \
            (at) += vector_taken; \
            (to) += vector_taken; \
        } \
    } while (0)

/* at moves on towards the first CR or Ctrl-Z before stop. */
#define VECTOR_FIND_CONTROL(path, at, stop) \
    do { \
        if ((path) != PATH_PLAIN) \
            (at) = vector_find_controls(path, at, stop); \
    } while (0)

/* at moves on past the lines of a text that passes lets it pass. */
#define VECTOR_PASS_LINES(path, at, stop, passes, longest) \
    do { \
        if ((path) != PATH_PLAIN) \
            (at) = vector_pass_lines(path, at, stop, passes, longest); \
    } while (0)
/* total adds the sum of the bytes at at (count of them) it takes; both
 * move past them. */
#define VECTOR_SUM_BYTES(path, at, count, total) \
    do { \
        unsigned vector_summed; \
        if ((path) != PATH_PLAIN) { \
            (total) += vector_sum_bytes(path, at, count, &vector_summed); \
            (at) += vector_summed; \
            (count) -= vector_summed; \
        } \
    } while (0)
#else
/* The path is a constant that costs nothing, and the steps are none. */
#define VECTOR_PATH(name) enum { name = PATH_PLAIN }
#define VECTOR_ENCODE_LINES(path, in, out, count, done) ((void)0)
#define VECTOR_DECODE_GROUPS(path, at, stop, block, used, size, free_line_end) ((void)0)
#define VECTOR_PLAIN_RUN(path, at, stop, to) ((void)0)
#define VECTOR_FIND_CONTROL(path, at, stop) ((void)0)
#define VECTOR_PASS_LINES(path, at, stop, passes, longest) ((void)0)
#define VECTOR_SUM_BYTES(path, at, count, total) ((void)0)
#endif

#endif
