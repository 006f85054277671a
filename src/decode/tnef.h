/* The files inside a TNEF stream (winmail.dat), read from a part's bytes
 * as they are written: each attachment stored by value goes into a file
 * of its own in the working directory, under a temporary name until its
 * attachment's end names it. */
#ifndef TNEF_H
#define TNEF_H

#include <stdio.h>

/* Non-zero while a part's bytes are read as a TNEF stream. */
extern int tnef_reading;

/* Non-zero once the part's own name has been printed, which comes right
 * before the first file from inside it. */
extern int tnef_part_printed;

/* Starts reading the bytes of the part printed as name (kept until
 * tnef_end) in the mail open as mail, from mail_path. */
void tnef_start(const char *name, FILE *mail, const char *mail_path);

/* The part's next length bytes, as they were written. */
void tnef_read(const unsigned char *data, unsigned length);

/* The part's end: the open attachment ends, its file is named. */
void tnef_end(void);

#endif
