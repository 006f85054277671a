/* Quoted-printable decoder. With no boundary declared the body is one
 * logical line, continued by soft line breaks, ending at the first byte
 * that is neither printable nor TAB. Once a boundary is declared it runs
 * over hard line breaks up to a closing line or the end of the input. */
#include <stdio.h>
#include "boundaries.h"
#include "common.h"
#include "decode.h"
#include "host.h"
#include "reader.h"
#include "sink.h"
#include "vector.h"

enum { TEXT, EQUALS, LINE_BREAK, ESCAPE, LINE_START, DONE };

int hex_value(int ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

static int is_line_end(int ch)
{
    return ch == '\r' || ch == '\n';
}

/* Decoded bytes go to the stream a block at a time, in the sink. */
#define text_block sink_block
#define text_used sink_used

static void write_when_full(void)
{
    if (text_used == HOST_WRITE_SIZE)
        sink_flush();
}

static void put_byte(int ch)
{
    text_block[text_used++] = (unsigned char)ch;
    write_when_full();
}

/* Bytes that stand for themselves in the text: printable but "=", TAB. */
static int is_plain(unsigned ch)
{
    return (ch >= ' ' && ch <= '~' && ch != '=') || ch == '\t';
}

/* The value of each hex digit, NOT_HEX for any other byte; and which
 * bytes are plain. Unsigned: the 16-bit build took a signed table's -1,
 * compared as it stood, for a digit. */
#define NOT_HEX 16
static unsigned char hex_values[256];
static unsigned char plain_bytes[256];

static void make_tables(void)
{
    int ch;

    for (ch = 0; ch < 256; ch++) {
        hex_values[ch] = (unsigned char)(hex_value(ch) < 0 ? NOT_HEX : hex_value(ch));
        plain_bytes[ch] = (unsigned char)is_plain((unsigned)ch);
    }
}

/* Whether the bytes behind a soft line break go on as they would in the
 * text: a plain byte, or a whole escape (behind a break, an "=" starts an
 * escape at once, which for two hex digits is the same). Reads at most
 * three bytes. */
static int continues_text(const unsigned char *at)
{
    return plain_bytes[at[0]]
        || (at[0] == '=' && hex_values[at[1]] != NOT_HEX && hex_values[at[2]] != NOT_HEX);
}

/* Whether a line that begins at at may be a closing line. */
#define MAY_CLOSE(at) ((at)[0] == '-' && (at)[1] == '-')

/* Bytes that a body of several lines writes as they stand, of those that
 * are not plain: all but "=", the line ends and NUL, which ends a run. */
#define IS_DATA(ch) ((ch) != '=' && (ch) != '\n' && (ch) != '\r' && (ch) != 0)

/* Decodes straight from the reader's buffer what needs no look past it:
 * plain bytes and whole escapes of two hex digits, as far as the block
 * has room; for a body of several lines also every other byte written as
 * it stands, and soft and hard line breaks unless the line behind them
 * begins with "--". The state machine takes the rest. */
static void decode_run(reader *source, int several_lines)
{
    unsigned char *at;
    unsigned char *to;
    unsigned char *end_of_run;
    unsigned char kept;
    unsigned room, n;
    int high, low;
    VECTOR_PATH(path);

    at = source->data + source->next;
    to = text_block + text_used;
    /* As far as the buffer and the block both hold (no byte yields more
     * than one); a NUL put behind for the time ends the run there. */
    room = HOST_WRITE_SIZE - text_used;
    end_of_run = source->end - source->next < room ? source->data + source->end : at + room;
    kept = *end_of_run;
    *end_of_run = 0;
    for (;;) {
        VECTOR_PLAIN_RUN(path, at, end_of_run, to);
        if (*at == '=' && end_of_run - at >= 6) {
            if ((high = hex_values[at[1]]) != NOT_HEX && (low = hex_values[at[2]]) != NOT_HEX) {
                *to++ = (unsigned char)(high * 16 + low);
                at += 3;
            } else if (several_lines) {
                /* A soft line break: "=" and one line end. */
                if (at[1] == '\n')
                    n = 2;
                else if (at[1] == '\r')
                    n = at[2] == '\n' ? 3 : 2;
                else
                    break;
                if (MAY_CLOSE(at + n))
                    break;
                at += n;
            } else if (at[1] == '\n' && continues_text(at + 2)) {
                at += 2;            /* a soft line break */
            } else if (at[1] == '\r' && at[2] == '\n' && continues_text(at + 3)) {
                at += 3;
            } else {
                break;
            }
        } else if (plain_bytes[*at] || (several_lines && IS_DATA(*at))) {
            *to++ = *at++;
        } else if (several_lines && (*at == '\n' || *at == '\r') && end_of_run - at >= 6) {
            /* A hard line break, written as it stands. */
            n = *at == '\r' && at[1] == '\n' ? 2 : 1;
            if (MAY_CLOSE(at + n))
                break;
            while (n-- > 0)
                *to++ = *at++;
        } else {
            break;
        }
    }
    *end_of_run = kept;
    source->next = (unsigned)(at - source->data);
    text_used = (unsigned)(to - text_block);
    write_when_full();
}

/* "=" and the two bytes after it (EOF: none): the byte they name, else
 * "=" and the first as they stand, the second left to the caller.
 * Non-zero for an escape. */
static int put_escape(int first, int second)
{
    if (first != EOF && second != EOF && hex_value(first) >= 0 && hex_value(second) >= 0) {
        put_byte(hex_value(first) * 16 + hex_value(second));
        return 1;
    }
    put_byte('=');
    if (first != EOF)
        put_byte(first);
    return 0;
}

/* The body as one logical line; non-zero where the byte that ended it
 * was a line end. */
static int decode_one_line(reader *source)
{
    int state, ch, first, second, at_line_start;

    text_used = 0;
    at_line_start = 0;
    state = TEXT;
    first = EOF;
    while (state != DONE) {
        switch (state) {
        case TEXT:
            decode_run(source, 0);
            ch = reader_getc(source);
            if (ch == '=')
                state = EQUALS;
            else if ((ch >= ' ' && ch <= '~') || ch == '\t')
                put_byte(ch);
            else {
                state = DONE;           /* the end, or a byte that ends the body */
                at_line_start = is_line_end(ch);
            }
            break;
        case EQUALS:
            ch = reader_getc(source);
            if (is_line_end(ch)) {
                state = LINE_BREAK;
            } else {
                first = ch;
                state = ESCAPE;
            }
            break;
        case LINE_BREAK:
            ch = reader_getc(source);
            if (ch == EOF) {
                state = DONE;
            } else if (ch == '=') {
                first = reader_getc(source);
                state = ESCAPE;
            } else if (!is_line_end(ch)) {
                put_byte(ch);
                state = TEXT;
            }
            break;
        case ESCAPE:
            second = first == EOF ? EOF : reader_getc(source);
            if (put_escape(first, second)) {
                state = TEXT;
                break;
            }
            if (second != EOF)
                put_byte(second);
            state = first == EOF || second == EOF ? DONE : TEXT;
            break;
        }
    }
    sink_flush();
    return at_line_start;
}

/* At a line's start, with its first byte, "-", just read: whether the
 * line is a closing line. Reads it on to its first LF or CR (at most
 * LINE_SIZE - 1 bytes; a longer line is none) and leaves it unread. */
static int at_closing_line(reader *source)
{
    unsigned char line[LINE_SIZE];
    unsigned length;
    int ch, closing;

    line[0] = '-';
    length = 1;
    for (;;) {
        ch = reader_getc(source);
        if (ch == EOF)
            break;
        line[length++] = (unsigned char)ch;
        if (ch == '\n' || ch == '\r' || length == LINE_SIZE - 1 || (length == 2 && ch != '-'))
            break;
    }
    closing = (ch == EOF || ch == '\n' || ch == '\r') && is_closing_line(line, length);
    reader_unread(source, line, length);
    return closing;
}

/* Leaves the one byte just read unread. */
static void put_back(reader *source, int ch)
{
    unsigned char byte;

    byte = (unsigned char)ch;
    reader_unread(source, &byte, 1);
}

/* The body as lines, up to a closing line, which stays unread, or the
 * end. A hard line break waits in line_end until the next line shows
 * that it is no closing line, which takes it. */
static void decode_lines(reader *source)
{
    unsigned char line_end[2];
    unsigned line_end_length, n;
    int state, ch, first, second;

    text_used = 0;
    line_end_length = 0;
    state = LINE_START;
    first = EOF;
    while (state != DONE) {
        switch (state) {
        case LINE_START:
            ch = reader_getc(source);
            if (ch == '-' && at_closing_line(source)) {
                state = DONE;
                break;
            }
            for (n = 0; n < line_end_length; n++)
                put_byte(line_end[n]);
            line_end_length = 0;
            if (ch == EOF) {
                state = DONE;
            } else {
                if (ch != '-')
                    put_back(source, ch);
                state = TEXT;
            }
            break;
        case TEXT:
            decode_run(source, 1);
            ch = reader_getc(source);
            if (ch == EOF) {
                state = DONE;
            } else if (ch == '=') {
                state = EQUALS;
            } else if (ch == '\n' || ch == '\r') {
                line_end[0] = (unsigned char)ch;
                line_end_length = 1;
                if (ch == '\r') {
                    ch = reader_getc(source);
                    if (ch == '\n')
                        line_end[line_end_length++] = (unsigned char)ch;
                    else if (ch != EOF)
                        put_back(source, ch);
                }
                state = LINE_START;
            } else {
                put_byte(ch);
            }
            break;
        case EQUALS:
            first = reader_getc(source);
            if (first == '\n' || first == '\r') {
                /* A soft line break: removed, with one line end. */
                if (first == '\r' && (ch = reader_getc(source)) != '\n' && ch != EOF)
                    put_back(source, ch);
                state = LINE_START;
            } else {
                state = ESCAPE;
            }
            break;
        case ESCAPE:
            second = first == EOF ? EOF : reader_getc(source);
            if (put_escape(first, second)) {
                state = TEXT;
                break;
            }
            /* A line end after it is a hard line break all the same. */
            if (second == '\n' || second == '\r')
                put_back(source, second);
            else if (second != EOF)
                put_byte(second);
            state = first == EOF || second == EOF ? DONE : TEXT;
            break;
        }
    }
    sink_flush();
}

int decode_quoted_printable(reader *source)
{
    if (hex_values[0] != NOT_HEX)
        make_tables();
    if (!boundaries_declared())
        return decode_one_line(source);
    /* It stops before a closing line, left unread, or at the end. */
    decode_lines(source);
    return 1;
}
