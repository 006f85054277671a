/* The arguments of a query: split at "+", %XX decoded. */
#include <stdlib.h>
#include "query.h"

/* 0 to 15, or -1 for a character that is no hex digit. */
static int hex_digit(int ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

/* Whether the "%" at escape begins the escape of a byte other than NUL.
 * A NUL behind the "%" is no hex digit, so nothing past it is read. */
static int is_escape(const char *escape)
{
    return hex_digit(escape[1]) >= 0 && hex_digit(escape[2]) >= 0
        && (escape[1] != '0' || escape[2] != '0');
}

int query_pieces(const char *query)
{
    int n;

    for (n = 1; *query != '\0'; query++)
        if (*query == '+')
            n++;
    return n;
}

int query_arguments(char *query, char **arguments)
{
    const char *from;
    char *to;
    int n;

    arguments[0] = NULL;
    if (*query == '\0')
        return 0;
    for (from = query; *from != '\0'; from++)
        if (*from == '=' || (*from == '%' && !is_escape(from)))
            return 0;

    /* Each escape shrinks the text, so "to" never passes "from". */
    n = 0;
    arguments[n++] = query;
    for (from = to = query; *from != '\0'; from++) {
        if (*from == '%') {
            *to++ = (char)(hex_digit(from[1]) * 16 + hex_digit(from[2]));
            from += 2;
        } else if (*from == '+') {
            *to++ = '\0';
            arguments[n++] = to;
        } else {
            *to++ = *from;
        }
    }
    *to = '\0';
    arguments[n] = NULL;
    return n;
}
