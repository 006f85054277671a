/* Quoted-printable decoder: one logical line, continued by soft line
 * breaks, ending at the first byte that is neither printable nor TAB. */
#include <stdio.h>
#include "common.h"
#include "decode.h"
#include "host.h"
#include "reader.h"
#if HOST_VECTOR
#include "vector.h"
#endif

enum { TEXT, EQUALS, LINE_BREAK, ESCAPE, DONE };

static int hex_value(int ch)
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

/* Decoded bytes are handed to the stream a block at a time. */
static unsigned char text_block[HOST_WRITE_SIZE];
static unsigned text_used;

static void write_when_full(void)
{
    if (text_used == HOST_WRITE_SIZE) {
        host_write(text_block, text_used, output);
        text_used = 0;
    }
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

/* Decodes straight from the reader's buffer what needs no look past it:
 * plain bytes and whole escapes of two hex digits, as far as the block
 * has room. The state machine takes the rest. */
static void decode_run(reader *source)
{
    unsigned char *at;
    unsigned char *to;
    unsigned char *end_of_run;
    unsigned char kept;
    unsigned room;
    int high, low;
#if HOST_VECTOR
    unsigned taken;
    int path;

    path = vector_path();
#endif

    at = source->data + source->next;
    to = text_block + text_used;
    /* As far as the buffer and the block both hold (no byte yields more
     * than one); a NUL put behind for the time ends the run there. */
    room = HOST_WRITE_SIZE - text_used;
    end_of_run = source->end - source->next < room ? source->data + source->end : at + room;
    kept = *end_of_run;
    *end_of_run = 0;
    for (;;) {
#if HOST_VECTOR
        if (path != PATH_PLAIN) {
            taken = vector_plain_run(at, end_of_run, to);
            at += taken;
            to += taken;
        }
#endif
        if (*at == '=' && end_of_run - at >= 6) {
            if ((high = hex_values[at[1]]) != NOT_HEX && (low = hex_values[at[2]]) != NOT_HEX) {
                *to++ = (unsigned char)(high * 16 + low);
                at += 3;
            } else if (at[1] == '\n' && continues_text(at + 2)) {
                at += 2;            /* a soft line break */
            } else if (at[1] == '\r' && at[2] == '\n' && continues_text(at + 3)) {
                at += 3;
            } else {
                break;
            }
        } else if (plain_bytes[*at]) {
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

void decode_quoted_printable(reader *source)
{
    int state, ch, first, second;

    if (hex_values[0] != NOT_HEX)
        make_tables();
    text_used = 0;
    source->line_begins = 0;
    state = TEXT;
    first = EOF;
    while (state != DONE) {
        switch (state) {
        case TEXT:
            decode_run(source);
            ch = reader_getc(source);
            if (ch == '=')
                state = EQUALS;
            else if ((ch >= ' ' && ch <= '~') || ch == '\t')
                put_byte(ch);
            else {
                state = DONE;           /* the end, or a byte that ends the body */
                source->line_begins = is_line_end(ch);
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
            if (first != EOF && second != EOF
                && hex_value(first) >= 0 && hex_value(second) >= 0) {
                put_byte(hex_value(first) * 16 + hex_value(second));
                state = TEXT;
                break;
            }
            /* Not an escape: written as it stands. */
            put_byte('=');
            if (first != EOF)
                put_byte(first);
            if (second != EOF)
                put_byte(second);
            state = first == EOF || second == EOF ? DONE : TEXT;
            break;
        }
    }
    host_write(text_block, text_used, output);
}
