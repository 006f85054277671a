/* The mail, read through a buffer of the program's own: the stream is
 * read a block at a time, and the scanner and the body decoders take
 * characters and lines from the block. */
#ifndef READER_H
#define READER_H

#include <stdio.h>

typedef struct reader {
    FILE *stream;
    unsigned char *data;
    unsigned size;        /* bytes the buffer holds */
    unsigned next;        /* the next byte to hand out */
    unsigned end;         /* one past the last byte read */
    int last;             /* the stream has ended or failed: no more reads */
    int failed;           /* it failed; error is the errno it left */
    int error;
    int ended;            /* a read found nothing more */
    int held_cr;          /* a CR kept back for the next read (DOS) */
} reader;

/* Reads stream through buffer, which holds size bytes (at least 2) and
 * one more, behind the data, for the decoders to mark its end. */
void reader_start(reader *source, FILE *stream, unsigned char *buffer, unsigned size);

/* Reads the next block; returns its first byte, taken, or EOF at the end.
 * A read error counts as the end and leaves errno set only when the
 * bytes before it have all been taken, as a read of one byte would. */
int reader_fill(reader *source);

/* One byte, or EOF. */
#define reader_getc(source) \
    ((source)->next < (source)->end ? (int)(source)->data[(source)->next++] \
                                    : reader_fill(source))

/* As fgets: at most size - 1 bytes, up to and with the first LF; NULL at
 * the end, or when the read of this line failed. */
char *reader_gets(char *line, int size, reader *source);

/* Non-zero once a read has found the end (or an error). */
#define reader_ended(source) ((source)->ended)

#endif
