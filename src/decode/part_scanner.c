/* The MIME part scanner: finds attachments by their header lines alone
 * and hands each body to the decoder of its transfer encoding. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "common.h"
#include "decode.h"
#include "host.h"
#include "report.h"

enum { NO_ENCODING, BASE64, QUOTED_PRINTABLE };

static const char encoding_field[] = "content-transfer-encoding:";
static const char disposition_field[] = "content-disposition:";

void strip_line_ends(char *line)
{
    char *kept;

    for (kept = line; *line != '\0'; line++)
        if (*line != '\r' && *line != '\n')
            *kept++ = *line;
    *kept = '\0';
}

char *extract_filename(const char *text)
{
    char name[LINE_SIZE];
    char *copy;
    int length;

    length = 0;
    for (; *text != '\0' && *text != ';' && length < LINE_SIZE - 1; text++) {
        if ((unsigned char)*text <= ' ' || (unsigned char)*text >= 0x80)
            break;
        if (*text != '"')
            name[length++] = *text;
    }
    name[length] = '\0';
    copy = (char *)malloc(length + 1);
    if (copy != NULL)
        strcpy(copy, name);
    return copy;
}

static void to_small_letters(char *line)
{
    for (; *line != '\0'; line++)
        if (*line >= 'A' && *line <= 'Z')
            *line = (char)(*line - 'A' + 'a');
}

static int begins_with(const char *text, const char *prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

/* Drops everything up to and including the last slash or backslash. */
static void keep_final_component(char *name)
{
    char *start;
    char *p;

    start = name;
    for (p = name; *p != '\0'; p++)
        if (*p == '/' || *p == '\\')
            start = p + 1;
    memmove(name, start, strlen(start) + 1);
}

/* What a line is to the rules that find where a part's header and body
 * begin. A line begins at the start of the input or right after an LF or
 * a CR; the later pieces of a line longer than 511 characters begin none. */
enum { PLAIN_LINE, EMPTY_LINE, BOUNDARY_LINE, HEADER_LINE, LATER_PIECE };

typedef struct line_read {
    char text[LINE_SIZE];
    int length;            /* it may hold NUL bytes */
    int kind;
} line_read;

static int kind_of(const char *text, int length, int begins)
{
    int n;

    if (!begins)
        return LATER_PIECE;
    if (text[0] == '-' && text[1] == '-')
        return BOUNDARY_LINE;
    for (n = 0; n < length && (text[n] == '\r' || text[n] == '\n'); n++)
        ;
    if (n == length)
        return EMPTY_LINE;
    if (text[0] == ' ' || text[0] == '\t')
        return HEADER_LINE;         /* a folded continuation */
    for (n = 0; n < length && (unsigned char)text[n] > ' ' && (unsigned char)text[n] < 0x7F
                && text[n] != ':'; n++)
        ;
    return n > 0 && n < length && text[n] == ':' ? HEADER_LINE : PLAIN_LINE;
}

static int read_line(line_read *line, reader *source)
{
    int begins;

    begins = source->line_begins;
    line->length = reader_line(line->text, LINE_SIZE, source);
    if (line->length == 0)
        return 0;
    source->line_begins = line->text[line->length - 1] == '\n';
    line->kind = kind_of(line->text, line->length, begins);
    return 1;
}

/* Reads header lines until an attachment's body begins, leaving the
 * recorded encoding in *encoding. Returns the attachment's name, or NULL
 * when the input ended first; *ended tells that the input ended, *empty
 * that a boundary line follows the header, so that the body is empty. */
static char *scan_header(line_read *line, reader *source, int *encoding, int *ended,
                         int *empty)
{
    const char *value;
    const char *found;
    char *name;            /* the attachment's, or one waiting for its encoding */
    char *taken;

    *encoding = NO_ENCODING;
    *ended = 0;
    *empty = 0;
    name = NULL;
    if (!read_line(line, source))
        goto end;
    for (;;) {
        /* A boundary starts a part of its own: nothing found before it
         * holds for it. An empty line ends the header a name waits in. */
        if (line->kind == BOUNDARY_LINE)
            *encoding = NO_ENCODING;
        if (line->kind == BOUNDARY_LINE || line->kind == EMPTY_LINE) {
            free(name);
            name = NULL;
        }
        strip_line_ends(line->text);
        to_small_letters(line->text);
        if (begins_with(line->text, encoding_field)) {
            for (value = line->text + sizeof encoding_field - 1;
                 *value == ' ' || *value == '\t'; value++)
                ;
            if (begins_with(value, "base64"))
                *encoding = BASE64;
            else if (begins_with(value, "quoted-printable"))
                *encoding = QUOTED_PRINTABLE;
            if (name != NULL && *encoding != NO_ENCODING)
                break;
        } else if (begins_with(line->text, disposition_field)) {
            found = strstr(line->text, "name=");
            if (found == NULL) {
                /* The name may stand on the line after it, as it is. */
                if (!read_line(line, source))
                    goto end;
                found = strstr(line->text, "name=");
                /* Nameless before any encoding: the line is as any other. */
                if (found == NULL && *encoding == NO_ENCODING)
                    continue;
            }
            if (found != NULL && (taken = extract_filename(found + 5)) != NULL) {
                keep_final_component(taken);
                free(name);
                name = taken;
                if (*encoding != NO_ENCODING)
                    break;
            }
        }
        if (!read_line(line, source))
            goto end;
    }
    /* The rest of the header up to the body: header lines and the rest of
     * a long line are passed over, an empty line ends it; a boundary or
     * any other line is the body's first, left for the decoder. */
    for (;;) {
        if (!read_line(line, source)) {
            *ended = 1;
            return name;
        }
        if (line->kind == EMPTY_LINE)
            return name;
        if (line->kind == BOUNDARY_LINE || line->kind == PLAIN_LINE) {
            *empty = line->kind == BOUNDARY_LINE;
            source->line_begins = 1;
            reader_unread(source, (const unsigned char *)line->text, (unsigned)line->length);
            return name;
        }
    }
end:
    free(name);
    *ended = 1;
    return NULL;
}

/* The mail's buffer: only one mail is read in a run. */
static unsigned char mail_buffer[HOST_READ_SIZE + 1];

void decode_source(const char *path)
{
    line_read line;
    FILE *stream;
    static reader mail;    /* only one mail is read in a run */
    reader *source;
    FILE *attachment;
    char *name;
    unsigned cycles;
    int encoding, ended, empty;

    stream = fopen(path, HOST_MAIL_MODE);
    if (stream == NULL)
        report_error(2, MSG_CANT_READ, path);
    host_unbuffered(stream);
    source = &mail;
    reader_start(source, stream, mail_buffer, HOST_READ_SIZE);
    cycles = 0;
    while (!reader_ended(source)) {
        name = scan_header(&line, source, &encoding, &ended, &empty);
        if (ended && cycles == 0) {
            free(name);
            fclose(stream);
            report_error(4, "No header found in source [%s]", path);
        }
        if (name != NULL && output == stdout) {
            join_path(line.text, name);
            /* Writing over the message itself, or into a device, is
             * refused like a file that can't be created. */
            attachment = name_is_device(name) || same_file(line.text, path)
                ? NULL : host_open_write(line.text);
            if (attachment == NULL) {
                fclose(stream);
                report_error(4, "Can't open [%s] for write", line.text);
            }
            output = attachment;
        }
        if (name != NULL && !empty) {
            if (encoding == BASE64)
                decode_base64_body(source);
            else
                decode_quoted_printable(source);
        }
        fflush(output);
        if (output != stdout) {
            report_error(0, "%s", name);
            fclose(output);
            output = stdout;
        }
        free(name);
        if (cycles < (unsigned)-1)
            cycles++;
    }
    fclose(stream);
}
