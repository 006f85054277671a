/* The decoders' one output block. */
#include <string.h>
#include "common.h"
#include "host.h"
#include "sink.h"
#include "tnef.h"

/* Gathers decoded bytes in one shared block and passes them on whenever it fills; a partly filled
   block waits for sink_flush. */
unsigned char sink_block[HOST_WRITE_SIZE];
/* Below HOST_WRITE_SIZE between calls, so sink_put can store before it checks. */
unsigned sink_used;

void sink_write(const unsigned char *data, unsigned length)
{
    unsigned room;

    while (length > 0) {
        room = HOST_WRITE_SIZE - sink_used;
        if (room > length)
            room = length;
        memcpy(sink_block + sink_used, data, room);
        sink_used += room;
        data += room;
        length -= room;
        if (sink_used == HOST_WRITE_SIZE)
            sink_flush();
    }
}

void sink_flush(void)
{
    unsigned used;

    used = sink_used;
    /* Only the count is reset; the bytes stay in place for sink_out to read. */
    sink_used = 0;
    sink_out(sink_block, used);
}

void sink_out(const unsigned char *data, unsigned length)
{
    host_write(data, length, output);
    /* tnef_read leaves errno as host_write left it. */
    if (tnef_reading)
        tnef_read(data, length);
}
