/* The boundaries the mail's Content-Type fields declare, kept for the
 * whole run, so that a body can tell the line that closes it. */
#ifndef BOUNDARIES_H
#define BOUNDARIES_H

#define BOUNDARY_MAX 200     /* longer values are not kept */
#define BOUNDARY_SLOTS 8     /* a ninth replaces the oldest ended one */

/* Forgets every boundary: the start of a run. */
void boundaries_forget(void);

/* Keeps value (length bytes, as it stands) when it is 1 to 200 long; one
 * kept already is open again. Where all slots are taken, the oldest
 * ended boundary gives way, and only where none has ended, the oldest. */
void boundary_declare(const char *value, unsigned length);

/* How many boundaries are kept. */
int boundaries_declared(void);

/* Non-zero when the length bytes at line, a line from its start, are a
 * closing line: "--", a declared boundary, optionally "--", blanks or
 * tabs, then the line end (LF, CR or the end of the bytes). */
int is_closing_line(const unsigned char *line, unsigned length);

/* A boundary line the scanner meets: where it is a final delimiter (its
 * boundary followed by "--"), that boundary has ended. */
void boundary_line_met(const unsigned char *line, unsigned length);

#endif
