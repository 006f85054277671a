/* Text for the launcher's HTML answer. */
#include <stdio.h>
#include "answer.h"

/* Quotes pass unchanged, so the result suits text between tags, not attribute values. An empty
   text writes nothing. */
void put_html_text(const char *text, FILE *stream)
{
    for (; *text != '\0'; text++) {
        if (*text == '&')
            fputs("&amp;", stream);
        else if (*text == '<')
            fputs("&lt;", stream);
        else if (*text == '>')
            fputs("&gt;", stream);
        else
            putc(*text, stream);
    }
}
