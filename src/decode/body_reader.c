/* Bodies told line by line: those written as they stand, and uuencoded
 * blocks. Between line starts the bytes are found with memchr; only the
 * first bytes of a line decide where a body ends. */
#include <string.h>
#include "boundaries.h"
#include "body_reader.h"
#include "common.h"
#include "host.h"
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

/* Whether the line is "--" and a byte other than "-", a blank, a tab or
 * a line end. */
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
    return is_dash_line(line, length) || names_read_field((const char *)line, length);
}

/* Whether a line that begins with ch may end a body written as it
 * stands: only such lines are read whole. */
#define MAY_END(ch, declared) \
    ((ch) == '-' || (!(declared) && ((ch) == 'c' || (ch) == 'C')))

/* Writes what a body's run holds: a long run straight from the read
 * buffer, behind what the sink holds. */
static void write_run(const unsigned char *from, const unsigned char *to)
{
    if ((unsigned)(to - from) < HOST_WRITE_SIZE / 4) {
        sink_write(from, (unsigned)(to - from));
        return;
    }
    sink_flush();
    sink_out(from, (unsigned)(to - from));
}

int decode_identity_body(reader *source)
{
    unsigned char line[LINE_SIZE];
    unsigned char held[2];
    const unsigned char *at;
    const unsigned char *run;
    const unsigned char *stop;
    const unsigned char *lf;
    const unsigned char *cr;
    const unsigned char *line_end;
    const unsigned char *after;
    unsigned held_length, length;
    int declared, at_start, whole;

    declared = boundaries_declared() > 0;
    held_length = 0;
    at_start = 1;
    while (peek_byte(source) != EOF) {
        if (at_start) {
            if (held_length == 1 && held[0] == '\r' && source->data[source->next] == '\n') {
                held[held_length++] = '\n';     /* a CR LF that two blocks split */
                source->next++;
                continue;
            }
            /* A line start: a line that may end the body is looked at
             * whole, and left unread; the line end before it belongs to
             * it. */
            if (MAY_END(source->data[source->next], declared)) {
                length = body_take_line(source, line, &whole);
                reader_unread(source, line, length);
                if (ends_identity_body(line, length, declared)) {
                    held_length = 0;
                    break;
                }
            }
            sink_write(held, held_length);
            held_length = 0;
            at_start = 0;
        }
        /* The lines of the block, as one run, up to a line end behind
         * which a line may end the body, or the block's end. */
        run = at = source->data + source->next;
        stop = source->data + source->end;
        cr = (const unsigned char *)memchr(at, '\r', (size_t)(stop - at));
        for (;;) {
            lf = (const unsigned char *)memchr(at, '\n', (size_t)(stop - at));
            if (lf == NULL)
                lf = stop;
            if (cr != NULL && cr < lf && cr + 1 < lf) {
                line_end = cr;          /* a lone CR */
                after = cr + 1;
            } else if (lf == stop) {
                if (cr != NULL && cr + 1 == stop) {
                    /* A CR at the block's end: LF may follow. */
                    write_run(run, cr);
                    held[0] = '\r';
                    held_length = 1;
                    source->next = source->end;
                    at_start = 1;
                } else {
                    write_run(run, stop);
                    source->next = source->end;
                }
                break;
            } else {
                line_end = cr != NULL && cr + 1 == lf ? cr : lf;
                after = lf + 1;
            }
            if (cr != NULL && cr < after)
                cr = (const unsigned char *)memchr(after, '\r', (size_t)(stop - after));
            if (after == stop || MAY_END(*after, declared)) {
                write_run(run, line_end);
                held_length = (unsigned)(after - line_end);
                memcpy(held, line_end, held_length);
                source->next = (unsigned)(after - source->data);
                at_start = 1;
                break;
            }
            at = after;
        }
    }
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

/* Each byte's six bits where it may stand in a data line, BAD_BYTE
 * where it may not. */
#define BAD_BYTE 0x80
static unsigned char uu_values[256];

static void make_uu_values(void)
{
    int ch;

    for (ch = 0; ch < 256; ch++)
        uu_values[ch] = (unsigned char)(is_uu_byte(ch) ? UU_VALUE(ch) : BAD_BYTE);
}

/* A whole data line that stands in the read buffer with all the bytes
 * its count needs, decoded straight from there into the sink; 0 for any
 * other line, which the line rules take. */
static int decode_line_in_buffer(reader *source, int declared)
{
    const unsigned char *at;
    const unsigned char *lf;
    const unsigned char *group;
    unsigned char *out;
    unsigned available, content, count, n, need;
    unsigned a, b, c, d, bad;

    if (HOST_WRITE_SIZE < 66)
        return 0;                   /* no room for a line's bytes */
    at = source->data + source->next;
    available = source->end - source->next;
    if (available > LINE_SIZE - 1)
        available = LINE_SIZE - 1;
    lf = (const unsigned char *)memchr(at, '\n', available);
    if (lf == NULL || (declared && at[0] == '-'))
        return 0;
    content = (unsigned)(lf - at);
    if (content > 0 && at[content - 1] == '\r')
        content--;
    if (content == 0)
        return 0;
    if (uu_values[0] != BAD_BYTE)
        make_uu_values();
    count = uu_values[at[0]];
    need = 1 + 4 * ((count + 2) / 3);
    if (count == 0 || count == BAD_BYTE || content < need)
        return 0;
    if (HOST_WRITE_SIZE - sink_used < 66)
        sink_flush();
    /* The bytes go into the sink's block, but count only once the whole
     * line has shown itself a data line. */
    out = sink_block + sink_used;
    bad = 0;
    for (n = 0, group = at + 1; n < count; n += 3, group += 4, out += 3) {
        a = uu_values[group[0]];
        b = uu_values[group[1]];
        c = uu_values[group[2]];
        d = uu_values[group[3]];
        bad |= a | b | c | d;
        out[0] = (unsigned char)(a << 2 | b >> 4);
        out[1] = (unsigned char)(b << 4 | c >> 2);
        out[2] = (unsigned char)(c << 6 | d);
    }
    for (n = need; n < content; n++)
        bad |= uu_values[at[n]];
    if (bad & BAD_BYTE)
        return 0;
    sink_used += count;
    source->next += (unsigned)(lf - at) + 1;
    return 1;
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
        if (decode_line_in_buffer(source, declared))
            continue;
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
