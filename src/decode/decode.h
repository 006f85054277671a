/* Taking a mail message apart. */
#ifndef DECODE_H
#define DECODE_H

#include <stdio.h>
#include "reader.h"     /* and LINE_SIZE: lines are read 511 characters at most */

/* Writes each base64 or quoted-printable attachment of the message at
 * path into a file of its own in the working directory (the first into
 * the target when output is one) and prints each name. */
void decode_source(const char *path);

/* The same for the message already open as stream, read from path. */
void decode_opened(FILE *stream, const char *path);

/* A heap copy of the value that begins at text (the rest of a line after
 * "name="): a quoted one to its closing quote, a bare one up to the first
 * ";", blank or control byte; NULL when no memory is left. */
char *extract_filename(const char *text);

/* Removes every CR and LF from line, in place. */
void strip_line_ends(char *line);

/* 0 to 15 for a hexadecimal digit in either letter case, -1 for any
 * other byte. */
int hex_value(int ch);

/* 0 to 63 for a base64 character, -1 for any other. */
int symbol_value(int ch);

/* Decodes four characters into decoded; the count of bytes (1 to 3), or
 * -1 for an invalid group, which writes nothing. */
int decode_quantum(const unsigned char *group, unsigned char *decoded);

/* Decode one body from source's current position to output, up to the
 * character that ends it; the reader stays just behind that. Each returns
 * non-zero where the next byte begins a line. */
int decode_base64_body(reader *source);
int decode_quoted_printable(reader *source);

/* The scanner's passing over of a text once a line of text has been met:
 * from the line start at on, past each line up to an LF within 511 bytes
 * that begins with none of a line end, "-", "b", "c" and "C"; returns the
 * first line start it did not pass. */
const unsigned char *pass_text_lines(const unsigned char *at, const unsigned char *stop);

#endif
