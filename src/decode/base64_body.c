/* Base64 body decoder: groups of four characters until an empty line. */
#include <stdio.h>
#include "common.h"
#include "decode.h"
#include "host.h"

#define PAD '='

int symbol_value(int ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

int decode_quantum(const unsigned char *group, unsigned char *decoded)
{
    int p, q, r, t, count;

    p = symbol_value(group[0]);
    q = symbol_value(group[1]);
    if (p < 0 || q < 0)
        return -1;
    r = 0;
    t = 0;
    if (group[2] == PAD) {
        count = 1;
    } else {
        r = symbol_value(group[2]);
        if (r < 0)
            return -1;
        if (group[3] == PAD) {
            count = 2;
        } else {
            t = symbol_value(group[3]);
            if (t < 0)
                return -1;
            count = 3;
        }
    }
    decoded[0] = (unsigned char)(p << 2 | q >> 4);
    if (count > 1)
        decoded[1] = (unsigned char)((q & 0x0F) << 4 | r >> 2);
    if (count > 2)
        decoded[2] = (unsigned char)((r & 0x03) << 6 | t);
    return count;
}

void decode_base64_body(FILE *source)
{
    unsigned char group[4];
    unsigned char decoded[3];
    int ch, fill, lf_count, cr_count, count, n;

    fill = 0;
    lf_count = 0;
    cr_count = 0;
    while ((ch = host_text_getc(source)) != EOF) {
        if (ch == '\n') {
            if (++lf_count == 2)
                break;
        } else if (ch == '\r') {
            if (++cr_count == 2)
                break;
        } else if (ch > ' ') {
            lf_count = 0;
            cr_count = 0;
            group[fill++] = (unsigned char)ch;
            if (fill == 4) {
                count = decode_quantum(group, decoded);
                for (n = 0; n < count; n++)
                    host_putc(decoded[n], output);
                fill = 0;
            }
        }
    }
    if (fill != 0)
        fputs("Character count illegal!\n", stderr);
}
