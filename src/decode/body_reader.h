/* Bodies read line by line from their line starts: a line end is LF,
 * CR LF or a lone CR, and where a body ends is told at the start of each
 * line. Parts sent as they stand (7bit, 8bit, binary or no encoding) and
 * uuencoded blocks are read here. */
#ifndef BODY_READER_H
#define BODY_READER_H

#include "reader.h"

/* Takes the next line into line (LINE_SIZE bytes): up to and with its
 * line end, at most LINE_SIZE - 1 bytes. whole is set where the line end
 * or the end of the input came within them. Returns the length, 0 at the
 * end of the input. */
unsigned body_take_line(reader *source, unsigned char *line, int *whole);

/* A body written as it stands, from the reader's place, which is a line
 * start, to a closing line of a declared boundary, or where none is
 * declared to a line that begins a Content-Type, Content-Disposition or
 * Content-Transfer-Encoding field or "--" and a byte other than "-", a
 * blank, a tab or a line end; that line and the line end before it stay
 * unread. Else to the end of the input. Returns non-zero: the next byte
 * begins a line. */
int decode_identity_body(reader *source);

/* A uuencoded block's data lines from the reader's place, which is the
 * line after its begin line, to its count-0 line (and an "end" line
 * after it), to a closing line, a line that is no data line, or the end
 * of the input. Returns non-zero as above. */
int decode_uu_block(reader *source);

/* Whether the length bytes at line, a line as the scanner reads it (up
 * to its LF), are a begin line: "begin", a blank, three or four octal
 * digits, a blank and a name. name_at and name_length give the name,
 * without the line end and trailing blanks and tabs. */
int is_begin_line(const char *line, unsigned length, unsigned *name_at,
                  unsigned *name_length);

/* Whether the line read after a begin line is a block's first data
 * line: a count of 1 to 63 and exactly the bytes it needs, then its line
 * end or the end of the input. */
int is_first_data_line(const char *line, unsigned length);

#endif
