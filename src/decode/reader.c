/* Reading the mail a block at a time. */
#include <assert.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "common.h"
#include "host.h"
#include "reader.h"
#include "report.h"

void reader_start(reader *source, FILE *stream, unsigned char *buffer, unsigned size)
{
    source->stream = stream;
    source->name = "";
    source->data = buffer;
    source->size = size;
    source->next = 0;
    source->end = 0;
    source->last = 0;
    source->failed = 0;
    source->error = 0;
    source->ended = 0;
    source->held_cr = 0;
    source->block = buffer;
    source->block_next = 0;
    source->block_end = 0;
}

#if HOST_TEXT_READ
/* The stream gives the bytes as they stand: the reader translates them. */
#define read_block(source) text_read(source)
#else
/* The stream does the text translation itself where the host has one. */
static unsigned read_block(reader *source)
{
    unsigned count;

    count = (unsigned)fread(source->data, 1, source->size, source->stream);
    if (feof(source->stream) || ferror(source->stream))
        source->last = 1;
    return count;
}
#endif

int reader_fill(reader *source)
{
    int saved_errno;

    if (source->data != source->block) {
        /* What was left unread is used up: back to the block. */
        source->data = source->block;
        source->next = source->block_next;
        source->end = source->block_end;
        if (source->next < source->end)
            return source->data[source->next++];
    }
    source->next = 0;
    source->end = 0;
    while (source->end == 0 && !source->last) {
        saved_errno = errno;
        source->end = read_block(source);
        if (ferror(source->stream) && !source->failed) {
            /* Told when the bytes before the error have been taken. */
            source->failed = 1;
            source->error = errno;
            errno = saved_errno;
        }
    }
    if (source->end == 0) {
        /* A read error is no end of the mail: the run ends as for a mail
         * that can't be read. */
        if (source->failed) {
            errno = source->error;
            report_error(2, MSG_CANT_READ, source->name);
        }
        source->ended = 1;
        return EOF;
    }
    return source->data[source->next++];
}

int reader_line(char *line, int size, reader *source)
{
    const unsigned char *from;
    const unsigned char *lf;
    unsigned available, wanted;
    int used;

    used = 0;
    while (used < size - 1) {
        if (source->next == source->end) {
            if (reader_fill(source) == EOF)
                break;
            source->next--;
        }
        from = source->data + source->next;
        available = source->end - source->next;
        wanted = (unsigned)(size - 1 - used);
        if (available > wanted)
            available = wanted;
        lf = (const unsigned char *)memchr(from, '\n', available);
        if (lf != NULL)
            available = (unsigned)(lf - from) + 1;
        memcpy(line + used, from, available);
        used += (int)available;
        source->next += available;
        if (lf != NULL)
            break;
    }
    line[used] = '\0';
    return used;
}

void reader_unread(reader *source, const unsigned char *text, unsigned length)
{
    assert(length <= READER_BACK_SIZE);
    if (length == 0)
        return;
    /* Unread bytes wait for their reads as a stream's pushed-back ones do. */
    source->ended = 0;
    if (length <= source->next) {
        /* Still in the buffer, just behind the place. */
        source->next -= length;
        return;
    }
    /* From back, only bytes taken from it since it was filled come back,
     * and those are all behind the place. */
    assert(source->data != source->back);
    /* Where assertions are left out, a broken promise still neither
     * writes past back nor loses bytes unsaid: the run ends as for a mail
     * that can't be read. */
    if (length > READER_BACK_SIZE || source->data == source->back) {
        errno = ERANGE;
        report_error(2, MSG_CANT_READ, source->name);
    }
    memcpy(source->back, text, length);
    source->block_next = source->next;
    source->block_end = source->end;
    source->data = source->back;
    source->next = 0;
    source->end = length;
}
