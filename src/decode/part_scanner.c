/* The MIME part scanner: finds attachments by their header fields alone
 * and hands each body to the decoder of its transfer encoding. */
#include <stdio.h>
#include <string.h>
#include "boundaries.h"
#include "common.h"
#include "decode.h"
#include "file_name.h"
#include "header_field.h"
#include "host.h"
#include "report.h"

enum { NO_ENCODING, BASE64, QUOTED_PRINTABLE };

/* How the body of a part found begins. */
enum { BODY_FOLLOWS, BODY_EMPTY, INPUT_ENDED };

/* What a part's header says: the one record scan_header gives back. */
typedef struct part_found {
    char name[NAME_SIZE];   /* UTF-8, as the mail gives it */
    int named;
    int from_disposition;   /* the name came from a disposition field */
    int encoding;
    int body;
} part_found;

void strip_line_ends(char *line)
{
    char *kept;

    for (kept = line; *line != '\0'; line++)
        if (*line != '\r' && *line != '\n')
            *kept++ = *line;
    *kept = '\0';
}

/* What a line is to the rules that find where a part's header and body
 * begin. A line begins at the start of the input or right after an LF or
 * a CR; the later pieces of a line longer than 511 characters begin none.
 * A field is a header line with its continuation lines. */
enum { PLAIN_LINE, EMPTY_LINE, BOUNDARY_LINE, HEADER_LINE, LATER_PIECE, FIELD };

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

/* Whether the next byte read begins a line: the scanner's own state,
 * which each body's decoder tells it anew. */
static int line_begins;

static int read_line(line_read *line, reader *source)
{
    int begins;

    begins = line_begins;
    line->length = reader_line(line->text, LINE_SIZE, source);
    if (line->length == 0)
        return 0;
    line_begins = line->text[line->length - 1] == '\n';
    line->kind = kind_of(line->text, line->length, begins);
    return 1;
}

/* Leaves the line just read for the next read, as the line it was. */
static void unread_line(const line_read *line, reader *source, int begins)
{
    line_begins = begins;
    reader_unread(source, (const unsigned char *)line->text, (unsigned)line->length);
}

static int is_continuation(const line_read *line)
{
    return line->kind == HEADER_LINE && (line->text[0] == ' ' || line->text[0] == '\t');
}

/* The fields the scanner reads; as the earlier rules examined each piece
 * of a long line on its own, a later piece that begins one of them begins
 * a field of its own too. */
static int begins_known_field(const line_read *line)
{
    return names_field(line->text, (unsigned)line->length, "content-transfer-encoding")
        || names_field(line->text, (unsigned)line->length, "content-disposition")
        || names_field(line->text, (unsigned)line->length, "content-type");
}

/* Reads the next line; a header line (or a later piece that begins a
 * known field) is read on as a field, with its continuation lines and
 * later pieces, into field; the line after it stays unread. Returns 0 at
 * the end of the input. */
static int read_unit(line_read *line, header_field *field, reader *source)
{
    if (!read_line(line, source))
        return 0;
    if (!(line->kind == HEADER_LINE && !is_continuation(line))
        && !(line->kind == LATER_PIECE && begins_known_field(line)))
        return 1;
    field_start(field, line->text, (unsigned)line->length);
    line->kind = FIELD;
    while (read_line(line, source)) {
        if (is_continuation(line)
            || (line->kind == LATER_PIECE && !begins_known_field(line))) {
            field_add(field, line->text, (unsigned)line->length);
            continue;
        }
        unread_line(line, source, line->kind != LATER_PIECE);
        break;
    }
    line->kind = FIELD;
    return 1;
}

static int field_is(const header_field *field, const char *name)
{
    return names_field(field->text, field->length, name);
}

/* The encoding a Content-Transfer-Encoding field records: its first line,
 * made small, after blanks and tabs; NO_ENCODING for any other value. */
static int encoding_of(const header_field *field)
{
    static const char encoding_field[] = "content-transfer-encoding:";
    char first[LINE_SIZE];
    const char *value;
    unsigned length, n;

    for (length = 0; length < field->length && length < LINE_SIZE - 1
                     && field->text[length] != '\n'; length++)
        first[length] = field->text[length];
    first[length] = '\0';
    strip_line_ends(first);
    for (n = 0; first[n] != '\0'; n++)
        if (first[n] >= 'A' && first[n] <= 'Z')
            first[n] = (char)(first[n] - 'A' + 'a');
    if (n < sizeof encoding_field - 1)
        return NO_ENCODING;
    for (value = first + sizeof encoding_field - 1; *value == ' ' || *value == '\t'; value++)
        ;
    if (strncmp(value, "base64", 6) == 0)
        return BASE64;
    if (strncmp(value, "quoted-printable", 16) == 0)
        return QUOTED_PRINTABLE;
    return NO_ENCODING;
}

/* A name the disposition gives replaces any other; one from Content-Type
 * only one from Content-Type. */
static void take_name(part_found *part, const char *name, int from_disposition)
{
    if (part->named && part->from_disposition && !from_disposition)
        return;
    strcpy(part->name, name);
    part->named = 1;
    part->from_disposition = from_disposition;
}

/* Content-Type: the boundary it declares, and the name it gives. */
static void read_type(part_found *part, const header_field *field, char *name)
{
    declare_boundary(field);
    if (type_name(field, name))
        take_name(part, name, 0);
}

/* After the empty line that ends the header: the body's first line. A
 * base64 body passes over further empty lines, and is empty where a
 * header line or a boundary follows them. */
static void begin_body(part_found *part, line_read *line, reader *source)
{
    int ch, n;

    part->body = BODY_FOLLOWS;
    if (part->encoding != BASE64)
        return;
    /* Byte by byte, so that what a failed read cut short still reaches
     * the decoder: the line ends of empty lines go, the start of the next
     * line is looked at and left unread. */
    while ((ch = reader_getc(source)) == '\n' || ch == '\r')
        ;
    if (ch == EOF)
        return;
    n = 0;
    line->text[n++] = (char)ch;
    if (ch == '-') {
        if ((ch = reader_getc(source)) != EOF)
            line->text[n++] = (char)ch;
        if (ch == '-')
            part->body = BODY_EMPTY;
    } else {
        while (ch > ' ' && ch < 0x7F && ch != ':' && n < LINE_SIZE - 1
               && (ch = reader_getc(source)) != EOF)
            line->text[n++] = (char)ch;
        if (ch == ':' && n > 1)
            part->body = BODY_EMPTY;    /* a header line */
    }
    line->length = n;
    unread_line(line, source, 1);
}

/* Reads a part's header up to its body: the encoding from the encoding
 * field, the name from a disposition field (from any of its lines, else
 * from the line after it) or else from Content-Type, and how its body
 * begins. Ends at the end of the input with part->body INPUT_ENDED. */
static void scan_header(part_found *part, reader *source)
{
    static line_read line;
    static header_field field;
    static char name[NAME_SIZE];
    int recognised, after_nameless;

    part->named = 0;
    part->from_disposition = 0;
    part->encoding = NO_ENCODING;
    part->body = INPUT_ENDED;
    recognised = 0;
    after_nameless = 0;
    while (read_unit(&line, &field, source)) {
        if (after_nameless) {
            /* The line after a nameless disposition gives a name by its
             * first "name=". Before the part is known, with an encoding
             * recorded, it is searched for that alone (a Content-Type
             * there still counts as one). */
            after_nameless = 0;
            if (name_in_line(line.kind == FIELD ? field.text : line.text,
                             line.kind == FIELD ? field.length : (unsigned)line.length, name)) {
                take_name(part, name, 1);
                if (line.kind == FIELD && field_is(&field, "content-type"))
                    declare_boundary(&field);
                if (!recognised && part->encoding != NO_ENCODING)
                    recognised = 1;
                continue;
            }
            if (!recognised && part->encoding != NO_ENCODING) {
                if (line.kind == FIELD && field_is(&field, "content-type"))
                    read_type(part, &field, name);
                continue;
            }
        }
        switch (line.kind) {
        case BOUNDARY_LINE:
            if (recognised) {
                /* A boundary right behind the header: the body is empty. */
                unread_line(&line, source, 1);
                part->body = BODY_EMPTY;
                return;
            }
            /* A boundary starts a part of its own: nothing found before
             * it holds for it. */
            part->encoding = NO_ENCODING;
            part->named = 0;
            break;
        case EMPTY_LINE:
            if (recognised) {
                begin_body(part, &line, source);
                return;
            }
            part->named = 0;        /* a waiting name ends with its header */
            break;
        case PLAIN_LINE:
            if (recognised) {
                /* A header without its empty line: the body begins here. */
                unread_line(&line, source, 1);
                part->body = BODY_FOLLOWS;
                return;
            }
            break;
        case FIELD:
            if (field_is(&field, "content-transfer-encoding")) {
                if (!recognised && encoding_of(&field) != NO_ENCODING)
                    part->encoding = encoding_of(&field);
            } else if (field_is(&field, "content-type")) {
                if (recognised)
                    declare_boundary(&field);
                else
                    read_type(part, &field, name);
            } else if (field_is(&field, "content-disposition")) {
                if (disposition_name(&field, name)) {
                    /* Over a name from Content-Type, also once the part
                     * is known. */
                    if (!recognised || !part->from_disposition)
                        take_name(part, name, 1);
                } else {
                    after_nameless = 1;
                }
            }
            break;
        default:
            break;                  /* continuations, later pieces */
        }
        if (!recognised && part->named && part->encoding != NO_ENCODING)
            recognised = 1;
    }
    if (!recognised)
        part->named = 0;
}

/* The mail's buffer: only one mail is read in a run. */
static unsigned char mail_buffer[HOST_READ_SIZE + 1];

void decode_source(const char *path)
{
    FILE *stream;
    int not_file;

    stream = host_open_read(path, HOST_MAIL_MODE, &not_file);
    if (stream == NULL)
        report_error(2, MSG_CANT_READ, path);
    else
        decode_opened(stream, path);
}

void decode_opened(FILE *stream, const char *path)
{
    static char joined[JOINED_SIZE];
    static part_found part;
    static reader mail;    /* only one mail is read in a run */
    reader *source;
    FILE *attachment;
    unsigned cycles;
    int failed;

    host_unbuffered(stream);
    source = &mail;
    reader_start(source, stream, mail_buffer, HOST_READ_SIZE);
    source->name = path;
    line_begins = 1;
    boundaries_forget();
    names_start();
    if (target_name != NULL && output != stdout)
        name_of_target(target_name);
    cycles = 0;
    while (!reader_ended(source)) {
        scan_header(&part, source);
        if (part.body == INPUT_ENDED && cycles == 0) {
            fclose(stream);
            report_error(4, "No header found in source [%s]", path);
        }
        if (part.named) {
            host_file_name(part.name);
            if (output == stdout) {
                name_make_unique(part.name);
                join_path(joined, part.name);
                /* Writing over the message itself is refused like a file
                 * that can't be created. */
                attachment = same_file(joined, path) ? NULL
                             : host_open_write(joined, stream);
                if (attachment == NULL) {
                    fclose(stream);
                    report_error(4, "Can't open [%s] for write", joined);
                }
                output = attachment;
                output_status = 4;
                output_format = MSG_WRITE_ATTACHMENT;
                output_name = joined;
            }
            if (part.body == BODY_FOLLOWS) {
                if (part.encoding == BASE64)
                    line_begins = decode_base64_body(source);
                else
                    line_begins = decode_quoted_printable(source);
            }
        }
        if (output != stdout) {
            /* Closed before its name is printed: a file that failed is
             * not named as written. */
            attachment = output;
            output = stdout;
            failed = ferror(attachment);
            if (fclose(attachment) != 0 || failed)
                report_error(output_status, output_format, output_name);
            report_name(part.name);
            if (ferror(stdout))
                write_failed(stdout);
        } else {
            check_flushed(stdout);
        }
        if (cycles < (unsigned)-1)
            cycles++;
    }
    fclose(stream);
    /* The names written are kept for this run only. */
    name_of_target(NULL);
    names_forget();
}
