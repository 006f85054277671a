/* Where every decoder puts its bytes: one output block, handed to output
 * (common.h) when it is full and at the end of each body. */
#ifndef SINK_H
#define SINK_H

#include "host.h"

extern unsigned char sink_block[HOST_WRITE_SIZE];
extern unsigned sink_used;

/* One byte. */
#define sink_put(ch) \
    do { \
        sink_block[sink_used++] = (unsigned char)(ch); \
        if (sink_used == HOST_WRITE_SIZE) \
            sink_flush(); \
    } while (0)

/* length bytes at data. */
void sink_write(const unsigned char *data, unsigned length);

/* Hands what the block holds to output; it is empty again. */
void sink_flush(void);

/* Hands length bytes to output, and to the TNEF reading while a TNEF
 * part is written: every decoded byte goes this way. */
void sink_out(const unsigned char *data, unsigned length);

#endif
