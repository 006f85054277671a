/* The vector paths of the base64 loops, where GCC or clang builds for
 * x86 (HOST_VECTOR). The run picks the widest path the CPU offers; a
 * test build fixes one with HOST_FORCE_PATH. */
#ifndef VECTOR_H
#define VECTOR_H

#include "host.h"

#if HOST_VECTOR
#define PATH_PLAIN 0
#define PATH_SSSE3 1     /* 16 characters a step */
#define PATH_AVX2 2      /* 32 characters a step */

/* The path of this run, found once. */
int vector_path(void);

/* Encodes count lines of 57 bytes at in as 76 characters and an LF each
 * at out, on path (not PATH_PLAIN). A line's bytes are all read before
 * its characters are written, and these stay within its 77 bytes, so out
 * may lie before in and overlap it as in the encoder's block, as long as
 * each line's characters end before the next line's bytes begin. */
void vector_encode_lines(int path, const unsigned char *in, char *out, unsigned count);

/* Decodes the whole groups of alphabet characters at the start of text,
 * on path (not PATH_PLAIN), into out; returns how many characters it
 * took, a multiple of 4, each 4 written as 3 bytes. It reads only the
 * length bytes at text and writes only the room bytes at out, stops
 * before the first byte outside the alphabet and may stop earlier (where
 * fewer than a step's bytes are left to read or room to write): the
 * plain loop goes on from there. */
unsigned vector_decode_groups(int path, const unsigned char *text, unsigned length,
                              unsigned char *out, unsigned room);
#endif

#endif
