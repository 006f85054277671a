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

static int read_line(char *line, reader *source)
{
    return reader_gets(line, LINE_SIZE, source) != NULL;
}

/* Reads header lines until an attachment's body begins, leaving the
 * recorded encoding in *encoding. Returns the attachment's name, or NULL
 * when the input ended first; *ended tells that. */
static char *scan_header(char *line, reader *source, int *encoding, int *ended)
{
    const char *value;
    const char *found;
    char *name;

    *encoding = NO_ENCODING;
    *ended = 0;
    if (!read_line(line, source))
        goto end;
    for (;;) {
        strip_line_ends(line);
        to_small_letters(line);
        if (begins_with(line, encoding_field)) {
            for (value = line + sizeof encoding_field - 1;
                 *value == ' ' || *value == '\t'; value++)
                ;
            if (begins_with(value, "base64"))
                *encoding = BASE64;
            else if (begins_with(value, "quoted-printable"))
                *encoding = QUOTED_PRINTABLE;
        } else if (*encoding != NO_ENCODING && begins_with(line, disposition_field)) {
            found = strstr(line, "name=");
            if (found == NULL) {
                /* The name may stand on the line after it, as it is. */
                if (!read_line(line, source))
                    goto end;
                found = strstr(line, "name=");
            }
            if (found != NULL) {
                name = extract_filename(found + 5);
                if (name != NULL) {
                    keep_final_component(name);
                    /* One more line, the one that ends the part's header. */
                    if (!read_line(line, source))
                        *ended = 1;
                    return name;
                }
            }
        }
        if (!read_line(line, source))
            goto end;
    }
end:
    *ended = 1;
    return NULL;
}

/* The mail's buffer: only one mail is read in a run. */
static unsigned char mail_buffer[HOST_READ_SIZE + 1];

void decode_source(const char *path)
{
    char line[LINE_SIZE];
    FILE *stream;
    reader mail;
    reader *source;
    FILE *attachment;
    char *name;
    unsigned cycles;
    int encoding, ended;

    stream = fopen(path, "r");
    if (stream == NULL)
        report_error(2, MSG_CANT_READ, path);
    host_unbuffered(stream);
    source = &mail;
    reader_start(source, stream, mail_buffer, HOST_READ_SIZE);
    cycles = 0;
    while (!reader_ended(source)) {
        name = scan_header(line, source, &encoding, &ended);
        if (ended && cycles == 0) {
            free(name);
            fclose(stream);
            report_error(4, "No header found in source [%s]", path);
        }
        if (name != NULL && output == stdout) {
            join_path(line, name);
            /* Writing over the message itself, or into a device, is
             * refused like a file that can't be created. */
            attachment = name_is_device(name) || same_file(line, path)
                ? NULL : host_open_write(line);
            if (attachment == NULL) {
                fclose(stream);
                report_error(4, "Can't open [%s] for write", line);
            }
            output = attachment;
        }
        if (name != NULL) {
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
