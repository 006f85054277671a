/* Messages and the end of a run. */
#ifndef REPORT_H
#define REPORT_H

#define MESSAGE_SIZE 512

/* Prints format with its one string argument: to standard error with the
 * system's description when a library call of the run has failed (errno
 * set), else as a line of standard output. Ends the process with status
 * unless it is 0. */
void report_error(int status, const char *format, const char *argument);

/* Formats into message (size bytes, always terminated): format may hold
 * "%s", "%.Ns" and "%%"; anything past size - 1 characters is dropped. */
void format_message(char *message, int size, const char *format,
                    const char *argument);

#endif
