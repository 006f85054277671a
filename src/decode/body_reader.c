/* Bodies told line by line: those written as they stand, and uuencoded
 * blocks. Between line starts the bytes are found with memchr; only the
 * first bytes of a line decide where a body ends. */
#include <string.h>
#include "boundaries.h"
#include "body_reader.h"
#include "header_field.h"
#include "reader.h"
#include "sink.h"

/* The first line end (LF or CR) from at on, or stop. */
static const unsigned char *find_line_end(const unsigned char *at, const unsigned char *stop)
{
    const unsigned char *lf;
    const unsigned char *cr;

    lf = (const unsigned char *)memchr(at, '\n', (size_t)(stop - at));
    if (lf == NULL)
        lf = stop;
    cr = (const unsigned char *)memchr(at, '\r', (size_t)(lf - at));
    return cr != NULL ? cr : lf;
}

/* The next byte, left unread; EOF at the end. */
static int peek_byte(reader *source)
{
    if (source->next < source->end)
        return source->data[source->next];
    if (reader_fill(source) == EOF)
        return EOF;
    source->next--;
    return source->data[source->next];
}

unsigned body_take_line(reader *source, unsigned char *line, int *whole)
{
    const unsigned char *from;
    const unsigned char *found;
    unsigned used, available;

    used = 0;
    *whole = 0;
    while (used < LINE_SIZE - 1) {
        if (peek_byte(source) == EOF) {
            *whole = 1;
            break;
        }
        from = source->data + source->next;
        available = source->end - source->next;
        if (available > LINE_SIZE - 1 - used)
            available = LINE_SIZE - 1 - used;
        found = find_line_end(from, from + available);
        memcpy(line + used, from, (size_t)(found - from));
        used += (unsigned)(found - from);
        source->next += (unsigned)(found - from);
        if (found < from + available) {
            line[used++] = *found;
            source->next++;
            if (*found == '\r' && used < LINE_SIZE - 1 && peek_byte(source) == '\n') {
                line[used++] = '\n';
                source->next++;
            }
            *whole = 1;
            break;
        }
    }
    return used;
}

/* Whether a line that begins with a and b is "--" and a byte other than
 * "-", a blank, a tab or a line end. */
static int is_dash_line(const unsigned char *line, unsigned length)
{
    return length >= 3 && line[0] == '-' && line[1] == '-' && line[2] != '-' && line[2] != ' '
        && line[2] != '\t' && line[2] != '\r' && line[2] != '\n';
}

/* Whether the line at a line start ends a body written as it stands. */
static int ends_identity_body(const unsigned char *line, unsigned length, int declared)
{
    if (declared)
        return is_closing_line(line, length);
    return is_dash_line(line, length)
        || names_field((const char *)line, length, "content-type")
        || names_field((const char *)line, length, "content-disposition")
        || names_field((const char *)line, length, "content-transfer-encoding");
}

int decode_identity_body(reader *source)
{
    unsigned char line[LINE_SIZE];
    unsigned char held[2];
    const unsigned char *at;
    const unsigned char *stop;
    const unsigned char *found;
    unsigned held_length, length;
    int declared, ch, whole;

    declared = boundaries_declared() > 0;
    held_length = 0;
    for (;;) {
        /* A line start: only a line that may end the body is looked at
         * whole, and left unread. */
        ch = peek_byte(source);
        if (ch == EOF)
            break;
        if (ch == '-' || (!declared && (ch == 'c' || ch == 'C'))) {
            length = body_take_line(source, line, &whole);
            reader_unread(source, line, length);
            if (ends_identity_body(line, length, declared)) {
                held_length = 0;    /* the line end belongs to that line */
                break;
            }
        }
        sink_write(held, held_length);
        held_length = 0;
        /* The line's bytes, then its line end, held. */
        for (;;) {
            if (peek_byte(source) == EOF)
                goto done;
            at = source->data + source->next;
            stop = source->data + source->end;
            found = find_line_end(at, stop);
            sink_write(at, (unsigned)(found - at));
            source->next += (unsigned)(found - at);
            if (found < stop)
                break;
        }
        held[held_length++] = (unsigned char)source->data[source->next++];
        if (held[0] == '\r' && peek_byte(source) == '\n') {
            held[held_length++] = '\n';
            source->next++;
        }
    }
done:
    sink_write(held, held_length);
    sink_flush();
    return 1;
}

/* A uuencoded byte's six bits. */
#define UU_VALUE(byte) (((unsigned)(byte) - 0x20U) & 0x3FU)

static int is_uu_byte(int byte)
{
    return byte >= 0x20 && byte <= 0x60;
}

/* The length of a line without its line end. */
static unsigned without_line_end(const unsigned char *line, unsigned length)
{
    if (length > 0 && line[length - 1] == '\n')
        length--;
    if (length > 0 && line[length - 1] == '\r')
        length--;
    return length;
}

static int is_data_line(const unsigned char *line, unsigned length)
{
    unsigned n;

    if (length == 0)
        return 0;
    for (n = 0; n < length; n++)
        if (!is_uu_byte(line[n]))
            return 0;
    return 1;
}

/* "end", then blanks or tabs, then the line end or the end of the input. */
static int is_end_line(const unsigned char *line, unsigned length, int whole)
{
    unsigned n;

    length = without_line_end(line, length);
    if (!whole || length < 3 || memcmp(line, "end", 3) != 0)
        return 0;
    for (n = 3; n < length && (line[n] == ' ' || line[n] == '\t'); n++)
        ;
    return n == length;
}

/* Passes over the rest of a line longer than a take. */
static void pass_line_over(reader *source, unsigned char *line)
{
    int whole;

    whole = 0;
    while (!whole && body_take_line(source, line, &whole) > 0)
        ;
}

int decode_uu_block(reader *source)
{
    unsigned char line[LINE_SIZE];
    unsigned char bytes[3];
    unsigned length, content, count, n, at, k;
    unsigned long bits;
    int declared, whole;

    declared = boundaries_declared() > 0;
    for (;;) {
        length = body_take_line(source, line, &whole);
        if (length == 0)
            break;
        content = whole ? without_line_end(line, length) : length;
        if ((declared && is_closing_line(line, length)) || !is_data_line(line, content)) {
            reader_unread(source, line, length);
            break;
        }
        count = UU_VALUE(line[0]);
        if (count == 0) {
            if (!whole)
                pass_line_over(source, line);
            length = body_take_line(source, line, &whole);
            if (!is_end_line(line, length, whole))
                reader_unread(source, line, length);
            break;
        }
        /* Each four bytes give three; a byte missing at the line's end
         * counts as 0. */
        for (n = 0, at = 1; n < count; n += 3, at += 4) {
            bits = 0;
            for (k = 0; k < 4; k++)
                bits = bits << 6 | (at + k < content ? UU_VALUE(line[at + k]) : 0U);
            bytes[0] = (unsigned char)(bits >> 16);
            bytes[1] = (unsigned char)(bits >> 8);
            bytes[2] = (unsigned char)bits;
            sink_write(bytes, count - n < 3 ? count - n : 3);
        }
        if (!whole)
            pass_line_over(source, line);
    }
    sink_flush();
    return 1;
}

static int is_octal(int ch)
{
    return ch >= '0' && ch <= '7';
}

int is_begin_line(const char *line, unsigned length, unsigned *name_at, unsigned *name_length)
{
    unsigned n, end;

    if (length == 0 || (line[length - 1] != '\n' && length >= LINE_SIZE - 1))
        return 0;                   /* not whole within its 511 characters */
    end = without_line_end((const unsigned char *)line, length);
    if (end < 11 || memcmp(line, "begin ", 6) != 0)
        return 0;
    for (n = 6; n < end && n < 10 && is_octal((unsigned char)line[n]); n++)
        ;
    if (n < 9 || n >= end || line[n] != ' ')
        return 0;
    n++;
    while (end > n && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        end--;
    if (end == n || memchr(line + n, '\r', end - n) != NULL)
        return 0;
    *name_at = n;
    *name_length = end - n;
    return 1;
}

int is_first_data_line(const char *line, unsigned length)
{
    unsigned count, need, n;

    if (length == 0 || (unsigned char)line[0] < 0x21 || (unsigned char)line[0] > 0x5F)
        return 0;
    count = UU_VALUE((unsigned char)line[0]);
    need = 1 + 4 * ((count + 2) / 3);
    if (length < need)
        return 0;
    for (n = 1; n < need; n++)
        if (!is_uu_byte((unsigned char)line[n]))
            return 0;
    return need == length || line[need] == '\n' || line[need] == '\r';
}
