/* The vector paths of the base64 loops and of the quoted-printable
 * decoder's plain bytes, where GCC or clang builds for x86
 * (HOST_VECTOR). The run picks the widest path the CPU offers; a test
 * build fixes one with HOST_FORCE_PATH. */
#ifndef VECTOR_H
#define VECTOR_H

#include "host.h"

#if HOST_VECTOR
#define PATH_PLAIN 0
#define PATH_SSSE3 1     /* 16 characters a step */
#define PATH_AVX2 2      /* 32 characters a step */

/* The path of this run, found once. */
int vector_path(void);

#ifdef HOST_PATH_VARIABLE
/* A test build that compares the paths in one process names a variable
 * that, from 0 on, overrides the choice at each call. */
extern int HOST_PATH_VARIABLE;
#endif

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
#endif

#endif
