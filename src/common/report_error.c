/* The one place that decides how a message looks and where it goes. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include "report.h"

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

void report_error(int status, const char *format, const char *argument)
{
    char message[MESSAGE_SIZE];
    int error;

    format_message(message, MESSAGE_SIZE, format, argument);
    error = errno;
    if (error != 0) {
        perror(message);
        /* glibc's perror fails an fdopen of a write-only standard error,
         * which sets errno; later messages must name the failure itself. */
        errno = error;
    } else {
        fputs(message, stdout);
        putc('\n', stdout);
    }
    if (status != 0)
        exit(status);
}
