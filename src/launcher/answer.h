/* The launcher's own answer, an HTML page like the program's. */
#ifndef PARTCODEC_LAUNCHER_ANSWER_H
#define PARTCODEC_LAUNCHER_ANSWER_H

#include <stdio.h>

/* Writes text to stream with "&", "<" and ">" as "&amp;", "&lt;" and
 * "&gt;". */
void put_html_text(const char *text, FILE *stream);

#endif
