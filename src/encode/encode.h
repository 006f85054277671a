/* Base64 encoding of one file. */
#ifndef ENCODE_H
#define ENCODE_H

extern const char base64_alphabet[];

/* Four base64 characters and a NUL for the first count (1 to 3) of the
 * three bytes; a static string, overwritten by the next call. */
char *encode_quantum(int count, const unsigned char *bytes);

/* Writes source_path to output as 76-character lines, behind a MIME part
 * header naming display_name when with_header is set. A source that
 * can't be opened ends the run with status 1. */
void encode_file(const char *source_path, const char *display_name);

#endif
