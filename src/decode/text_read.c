/* The mail as a text stream, read from a stream that doesn't translate:
 * on DOS, whose library reads "r" streams as they stand, and on Windows,
 * whose C runtime's own text-mode reading cost more than the decoding. */
#include <stdio.h>
#include <string.h>
#include "host.h"
#include "reader.h"
#include "vector.h"

#if HOST_TEXT_READ

#define CTRL_Z 0x1A

/* The first CR or Ctrl-Z from at on, or end. */
static const unsigned char *find_control(const unsigned char *at, const unsigned char *end)
{
    VECTOR_PATH(path);

    VECTOR_FIND_CONTROL(path, at, end);
    while (at < end && *at != '\r' && *at != CTRL_Z)
        at++;
    return at;
}

/* Reads a block, behind one byte of room when a CR was held back from
 * the block before, so that it can go in front, and turns it in place
 * into what a text stream gives: CR LF as LF, nothing from Ctrl-Z on. A
 * CR at the end of a block waits for the next one to tell whether LF
 * follows. The runs between CRs move as a whole. */
unsigned text_read(reader *source)
{
    unsigned char *data;
    const unsigned char *at;
    const unsigned char *end;
    const unsigned char *next;
    unsigned count, out, start;

    data = source->data;
    start = source->held_cr ? 1U : 0U;
    count = (unsigned)fread(data + start, 1, source->size - 1, source->stream);
    if (feof(source->stream) || ferror(source->stream))
        source->last = 1;
    at = data + start;
    end = at + count;
    out = 0;
    if (source->held_cr) {
        source->held_cr = 0;
        if (count > 0 && *at == '\n') {
            data[out++] = '\n';
            at++;
        } else {
            data[out++] = '\r';
        }
    }
    while (at < end) {
        next = find_control(at, end);
        if (data + out != at)
            memmove(data + out, at, (size_t)(next - at));
        out += (unsigned)(next - at);
        if (next == end)
            break;
        if (*next == CTRL_Z) {
            source->last = 1;
            break;
        }
        if (next + 1 == end) {
            if (source->last)
                data[out++] = '\r';
            else
                source->held_cr = 1;
            break;
        }
        if (next[1] == '\n') {
            data[out++] = '\n';
            at = next + 2;
        } else {
            data[out++] = '\r';
            at = next + 1;
        }
    }
    return out;
}
#endif
