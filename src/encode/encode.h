/* Base64 encoding of one file. */
#ifndef ENCODE_H
#define ENCODE_H

#include <stdio.h>

extern const char base64_alphabet[];

/* Four base64 characters and a NUL for the first count (1 to 3) of the
 * three bytes; a static string, overwritten by the next call. */
char *encode_quantum(int count, const unsigned char *bytes);

/* Writes the open source to output as 76-character lines, behind a MIME
 * part header naming display_name when with_header is set; a read error
 * ends the run as a source_path that can't be read. */
void encode_file(FILE *source, const char *source_path, const char *display_name);

#endif
