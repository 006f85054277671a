/* Base64 body decoder: groups of four characters until an empty line.
 * Bytes outside the alphabet but the pad are passed over like blanks; a
 * last group of two or three characters is decoded as if padded. */
#include <stdio.h>
#include "common.h"
#include "decode.h"
#include "host.h"
#include "reader.h"
#include "report.h"
#include "sink.h"
#include "vector.h"

#define PAD '='

/* The inverse of the base64 alphabet: -1 for every byte outside it. */
static const signed char symbol_values[256] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 62, -1, -1, -1, 63,
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, -1, -1, -1, -1, -1, -1,
    -1,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, -1, -1, -1, -1, -1,
    -1, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
};

int symbol_value(int ch)
{
    return ch >= 0 && ch <= 255 ? symbol_values[ch] : -1;
}

int decode_quantum(const unsigned char *group, unsigned char *decoded)
{
    int p, q, r, t;

    p = symbol_values[group[0]];
    q = symbol_values[group[1]];
    r = symbol_values[group[2]];
    t = symbol_values[group[3]];
    if ((p | q | r | t) >= 0) {
        decoded[0] = (unsigned char)(p << 2 | q >> 4);
        decoded[1] = (unsigned char)((q & 0x0F) << 4 | r >> 2);
        decoded[2] = (unsigned char)((r & 0x03) << 6 | t);
        return 3;
    }
    /* Behind a pad in the third place the fourth is not looked at. */
    if ((p | q) < 0)
        return -1;
    if (group[2] == PAD) {
        decoded[0] = (unsigned char)(p << 2 | q >> 4);
        return 1;
    }
    if (r < 0 || group[3] != PAD)
        return -1;
    decoded[0] = (unsigned char)(p << 2 | q >> 4);
    decoded[1] = (unsigned char)((q & 0x0F) << 4 | r >> 2);
    return 2;
}

/* Decoded bytes go to the stream a block at a time, through the sink's
 * block, which every body begins empty. */
#define decoded_block sink_block

/* Each character's six bits already in their place in the 24 bits of
 * its group, one table for each place; INVALID marks what is not in the
 * alphabet. */
#define INVALID 0x1000000UL
static unsigned long placed[4][256];

static void make_placed(void)
{
    int ch, value;

    for (ch = 0; ch < 256; ch++) {
        value = symbol_values[ch];
        placed[0][ch] = value < 0 ? INVALID : (unsigned long)value << 18;
        placed[1][ch] = value < 0 ? INVALID : (unsigned long)value << 12;
        placed[2][ch] = value < 0 ? INVALID : (unsigned long)value << 6;
        placed[3][ch] = value < 0 ? INVALID : (unsigned long)value;
    }
}

static const unsigned char boundary_start[] = "--";

int decode_base64_body(reader *source)
{
    const unsigned char *at;
    const unsigned char *stop;
    unsigned char group[4];
    unsigned long bits;
    unsigned used;
    int ch, value, fill, lf_count, cr_count, count, line_begins, left;
    VECTOR_PATH(path);

    if (placed[0][0] == 0)
        make_placed();
    fill = 0;
    lf_count = 0;
    cr_count = 0;
    used = 0;
    line_begins = 1;
    for (;;) {
        if (fill == 0) {
            /* Whole groups of four alphabet characters straight from the
             * buffer; anything else takes the character rules below. */
            at = source->data + source->next;
            stop = source->data + source->end;
            VECTOR_DECODE_GROUPS(path, at, stop, decoded_block, used, HOST_WRITE_SIZE,
                                 lf_count == 0 && cr_count == 0);
            while (stop - at >= 4 && used <= HOST_WRITE_SIZE - 3) {
                bits = placed[0][at[0]] | placed[1][at[1]] | placed[2][at[2]]
                     | placed[3][at[3]];
                if (bits & INVALID)
                    break;
                decoded_block[used] = (unsigned char)(bits >> 16);
                decoded_block[used + 1] = (unsigned char)(bits >> 8);
                decoded_block[used + 2] = (unsigned char)bits;
                used += 3;
                at += 4;
            }
            if (at != source->data + source->next) {
                lf_count = 0;
                cr_count = 0;
                line_begins = 0;
                source->next = (unsigned)(at - source->data);
            }
            if (used > HOST_WRITE_SIZE - 3) {
                sink_out(decoded_block, used);
                used = 0;
                continue;
            }
        }
        ch = reader_getc(source);
        if (ch == '-' && line_begins) {
            /* A boundary line ends the body; both dashes stay unread. */
            ch = reader_getc(source);
            if (ch == '-') {
                reader_unread(source, boundary_start, 2);
                break;
            }
            if (ch != EOF)
                reader_unread(source, source->data + source->next - 1, 1);
            ch = '-';
        }
        if (ch == EOF)
            break;
        /* Any byte but a line end, one passed over too, leaves the line's
         * start behind; bytes outside the alphabet but the pad join no
         * group and leave the counts of line ends as they are. The value
         * goes through an int: bcc compares a signed char with 0 as if it
         * were unsigned. */
        line_begins = ch == '\n' || ch == '\r';
        value = symbol_values[ch];
        if (value >= 0 || ch == PAD) {
            lf_count = 0;
            cr_count = 0;
            group[fill++] = (unsigned char)ch;
            if (fill == 4) {
                fill = 0;
                count = decode_quantum(group, decoded_block + used);
                if (count > 0)
                    used += (unsigned)count;
                if (used > HOST_WRITE_SIZE - 3) {
                    sink_out(decoded_block, used);
                    used = 0;
                }
            }
        } else if (ch == '\n') {
            if (++lf_count == 2)
                break;
        } else if (ch == '\r') {
            if (++cr_count == 2)
                break;
        }
    }
    left = fill;
    if (left > 1) {
        /* The last group, as if pads filled it. */
        while (fill < 4)
            group[fill++] = PAD;
        count = decode_quantum(group, decoded_block + used);
        if (count > 0)
            used += (unsigned)count;
    }
    sink_out(decoded_block, used);
    /* errno stays as it was, or the names printed later would go to
     * standard error as messages after a failed call. */
    if (left != 0)
        report_notice("Character count illegal!", "");
    /* It stopped before a boundary line, behind a line end or at the end. */
    return 1;
}
