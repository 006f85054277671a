/* Messages and the end of a run. */
#ifndef REPORT_H
#define REPORT_H

#include <stdio.h>

#define MESSAGE_SIZE 512

/* Prints format with its one string argument: to standard error with the
 * system's description when a library call of the run has failed (errno
 * set), else as a line of standard output. The output is an HTML page, so
 * "&", "<" and ">" leave as entities. Ends the process with status unless
 * it is 0. */
void report_error(int status, const char *format, const char *argument);

/* Prints format with its one string argument as a line of standard
 * error, "&", "<" and ">" as entities, whatever errno holds (which it
 * keeps): a notice that ends nothing and changes no status. */
void report_notice(const char *format, const char *argument);

/* The line of an attachment's name, where report_error would put it, as
 * it stands: a line of the result, not a message. */
void report_name(const char *name);

/* Writes text to stream with "&", "<" and ">" as "&amp;", "&lt;" and
 * "&gt;". */
void write_html_text(const char *text, FILE *stream);

/* Formats into message (size bytes, always terminated): format may hold
 * "%s", "%.Ns" and "%%"; anything past size - 1 characters is dropped. */
void format_message(char *message, int size, const char *format,
                    const char *argument);

#endif
