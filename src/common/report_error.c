/* The one place that decides how a message looks and where it goes. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include "report.h"

#define TEXT_CHUNK 64

/* Needs size of at least 1, as the terminator is always written. Each "%s" in format takes the
   same argument. */
void format_message(char *message, int size, const char *format,
                    const char *argument)
{
    int used, precision;
    const char *text;

    used = 0;
    while (*format != '\0' && used < size - 1) {
        if (format[0] != '%') {
            message[used++] = *format++;
            continue;
        }
        format++;
        if (*format == '%') {
            message[used++] = *format++;
            continue;
        }
        /* Without a precision the count starts at -1 and moves away from 0, so only size limits
           the copy; "%.3s" counts 3, 2, 1 and stops after three characters. */
        precision = -1;
        if (*format == '.') {
            precision = 0;
            for (format++; *format >= '0' && *format <= '9'; format++)
                precision = precision * 10 + (*format - '0');
        }
        if (*format == 's')
            format++;
        for (text = argument; *text != '\0' && precision != 0
                              && used < size - 1; text++, precision--)
            message[used++] = *text;
    }
    message[used] = '\0';
}

static const char *entity(int ch)
{
    return ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : NULL;
}

void write_html_text(const char *text, FILE *stream)
{
    char chunk[TEXT_CHUNK + 1];
    const char *replacement;
    int used;

    /* In pieces, so that an unbuffered stream takes few writes. */
    used = 0;
    for (; *text != '\0'; text++) {
        /* The longest entity has 5 characters: from used at 59 it ends at 64, which leaves
           chunk[64] for the terminator. */
        if (used > TEXT_CHUNK - 5) {
            chunk[used] = '\0';
            fputs(chunk, stream);
            used = 0;
        }
        replacement = entity((unsigned char)*text);
        if (replacement == NULL)
            chunk[used++] = *text;
        else
            while (*replacement != '\0')
                chunk[used++] = *replacement++;
    }
    chunk[used] = '\0';
    fputs(chunk, stream);
}

/* Lets report hand a message with nothing to escape to perror whole. */
static int holds_markup(const char *text)
{
    for (; *text != '\0'; text++)
        if (entity((unsigned char)*text) != NULL)
            return 1;
    return 0;
}

static void report(const char *message, int escaped)
{
    int error;

    /* Taken before any output, since the stream calls below may change errno. */
    error = errno;
    if (error != 0) {
        /* perror can't escape, so the message and its ": " are written first, and perror("") adds
           just the description and the line's end. */
        if (escaped && holds_markup(message)) {
            write_html_text(message, stderr);
            fputs(": ", stderr);
            /* Windows' perror writes past the stream's buffer. */
            fflush(stderr);
            errno = error;
            perror("");
        } else {
            perror(message);
        }
        /* glibc's perror fails an fdopen of a write-only standard error,
         * which sets errno; later messages must name the failure itself. */
        errno = error;
    } else {
        if (escaped)
            write_html_text(message, stdout);
        else
            fputs(message, stdout);
        putc('\n', stdout);
    }
}

void report_error(int status, const char *format, const char *argument)
{
    char message[MESSAGE_SIZE];

    /* Cut to 511 characters before the escaping, so no entity is split and the output may be
       longer than the buffer. */
    format_message(message, MESSAGE_SIZE, format, argument);
    report(message, 1);
    /* With status 0 the caller goes on after the message. */
    if (status != 0)
        exit(status);
}

void report_notice(const char *format, const char *argument)
{
    char message[MESSAGE_SIZE];
    int error;

    /* Flushed at once: where standard error is buffered, perror's later
     * lines would come out first. */
    error = errno;
    format_message(message, MESSAGE_SIZE, format, argument);
    write_html_text(message, stderr);
    putc('\n', stderr);
    fflush(stderr);
    errno = error;
}

void report_name(const char *name)
{
    char message[MESSAGE_SIZE];

    /* The name goes in as the argument, so a "%" in it stays plain text. */
    format_message(message, MESSAGE_SIZE, "%s", name);
    report(message, 0);
}
