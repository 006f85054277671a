/* Quoted-printable decoder: one logical line, continued by soft line
 * breaks, ending at the first byte that is neither printable nor TAB. */
#include <stdio.h>
#include "common.h"
#include "decode.h"
#include "host.h"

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

void decode_quoted_printable(FILE *source)
{
    FILE *out;
    int state, ch, first, second;

    out = output;
    state = TEXT;
    first = EOF;
    while (state != DONE) {
        switch (state) {
        case TEXT:
            ch = host_text_getc(source);
            if (ch == '=')
                state = EQUALS;
            else if ((ch >= ' ' && ch <= '~') || ch == '\t')
                host_putc(ch, out);
            else
                state = DONE;           /* the end, or a byte that ends the body */
            break;
        case EQUALS:
            ch = host_text_getc(source);
            if (is_line_end(ch)) {
                state = LINE_BREAK;
            } else {
                first = ch;
                state = ESCAPE;
            }
            break;
        case LINE_BREAK:
            ch = host_text_getc(source);
            if (ch == EOF) {
                state = DONE;
            } else if (ch == '=') {
                first = host_text_getc(source);
                state = ESCAPE;
            } else if (!is_line_end(ch)) {
                host_putc(ch, out);
                state = TEXT;
            }
            break;
        case ESCAPE:
            second = first == EOF ? EOF : host_text_getc(source);
            if (first != EOF && second != EOF
                && hex_value(first) >= 0 && hex_value(second) >= 0) {
                host_putc(hex_value(first) * 16 + hex_value(second), out);
                state = TEXT;
                break;
            }
            /* Not an escape: written as it stands. */
            host_putc('=', out);
            if (first != EOF)
                host_putc(first, out);
            if (second != EOF)
                host_putc(second, out);
            state = first == EOF || second == EOF ? DONE : TEXT;
            break;
        }
    }
}
