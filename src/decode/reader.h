/* The mail, read through a buffer of the program's own: the stream is
 * read a block at a time, and the scanner and the body decoders take
 * characters and lines from the block. */
#ifndef READER_H
#define READER_H

#include <stdio.h>

/* The longest line the scanner and the decoders take as one is
 * LINE_SIZE - 1 bytes (reader_line into LINE_SIZE); no more is ever left
 * unread. */
#define LINE_SIZE 512
#define READER_BACK_SIZE (LINE_SIZE - 1)

typedef struct reader {
    FILE *stream;
    const char *name;     /* the path a read error names ("" unless set) */
    unsigned char *data;
    unsigned size;        /* bytes the buffer holds */
    unsigned next;        /* the next byte to hand out */
    unsigned end;         /* one past the last byte read */
    int last;             /* the stream has ended or failed: no more reads */
    int failed;           /* it failed; error is the errno it left */
    int error;
    int ended;            /* a read found nothing more */
    int held_cr;          /* a CR kept back for the next read (text reading) */
    /* Bytes left unread that the block no longer holds are handed out
     * from back first, on every host; block_next and block_end then keep
     * the block's place until back is used up. Like the buffer, back has
     * a byte more for the decoders' mark. */
    unsigned char *block;
    unsigned block_next;
    unsigned block_end;
    unsigned char back[READER_BACK_SIZE + 1];
} reader;

/* Reads stream through buffer, which holds size bytes (at least 2) and
 * one more, behind the data, for the decoders to mark its end. */
void reader_start(reader *source, FILE *stream, unsigned char *buffer, unsigned size);

/* Reads the next block; returns its first byte, taken, or EOF at the end.
 * A read error, once the bytes before it have all been taken, ends the
 * run with status 2 and "Can't open file for read [name]". */
int reader_fill(reader *source);

/* One byte, or EOF. */
#define reader_getc(source) \
    ((source)->next < (source)->end ? (int)(source)->data[(source)->next++] \
                                    : reader_fill(source))

/* As fgets: at most size - 1 bytes, up to and with the first LF; returns
 * the line's length (it may hold NUL bytes), or 0 at the end. */
int reader_line(char *line, int size, reader *source);

/* Leaves the length bytes at text, the last ones handed out, unread:
 * the next reads give them again. They must be bytes taken since the last
 * unread, at most READER_BACK_SIZE of them, and text must hold a copy of
 * them unless they are the ones right behind the reader's place; asking
 * for more is a program error: an assertion, and where assertions are
 * left out (release builds) the run ends with status 2 as for a mail that
 * can't be read. */
void reader_unread(reader *source, const unsigned char *text, unsigned length);

/* The bytes read from the stream and not yet handed out. */
#define reader_held(source) \
    ((source)->end - (source)->next \
     + ((source)->data == (source)->back ? (source)->block_end - (source)->block_next : 0))

/* Non-zero once a read has found the end. */
#define reader_ended(source) ((source)->ended)

/* Where the host's stream gives the bytes as they stand (HOST_TEXT_READ),
 * the reader reads each block through this (text_read.c): the bytes a
 * text stream would give, CR LF as LF and nothing from Ctrl-Z on; returns
 * how many it put at the start of the buffer. */
unsigned text_read(reader *source);

#endif
