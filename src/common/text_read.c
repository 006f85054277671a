/* The mail as a text stream, read from a stream that doesn't translate:
 * on DOS, whose library reads "r" streams as they stand, and on Windows,
 * whose C runtime's own text-mode reading cost more than the decoding. */
#include <stdio.h>
#include "host.h"
#include "reader.h"

#if HOST_TEXT_READ

#define CTRL_Z 0x1A

/* Reads a block behind one byte of room, so that a CR held back from the
 * block before can go in front, and turns it in place into what a text
 * stream gives: CR LF as LF, nothing from Ctrl-Z on. A CR at the end of a
 * block waits for the next one to tell whether LF follows. */
unsigned text_read(struct reader *source)
{
    unsigned char *data;
    unsigned count, in, out;
    int ch;

    data = source->data;
    count = (unsigned)fread(data + 1, 1, source->size - 1, source->stream);
    if (feof(source->stream) || ferror(source->stream))
        source->last = 1;
    in = 1;
    out = 0;
    if (source->held_cr) {
        source->held_cr = 0;
        if (count > 0 && data[1] == '\n') {
            data[out++] = '\n';
            in = 2;
        } else {
            data[out++] = '\r';
        }
    }
    while (in <= count) {
        ch = data[in++];
        if (ch == CTRL_Z) {
            source->last = 1;
            break;
        }
        if (ch == '\r' && in > count && !source->last) {
            source->held_cr = 1;
            break;
        }
        if (ch == '\r' && in <= count && data[in] == '\n') {
            ch = '\n';
            in++;
        }
        data[out++] = (unsigned char)ch;
    }
    return out;
}
#endif
