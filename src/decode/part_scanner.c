/* The MIME part scanner: finds attachments by their header fields alone
 * and hands each body to the decoder of its transfer encoding. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "body_reader.h"
#include "boundaries.h"
#include "common.h"
#include "decode.h"
#include "file_name.h"
#include "header_field.h"
#include "host.h"
#include "report.h"
#include "tnef.h"
#include "vector.h"

#define NO_ENCODING ENCODING_NONE
#define BASE64 ENCODING_BASE64
#define QUOTED_PRINTABLE ENCODING_QUOTED_PRINTABLE

/* Which body a part found has. */
enum { BODY_BASE64, BODY_QUOTED_PRINTABLE, BODY_AS_IT_STANDS, BODY_UUENCODED };

/* How the body of a part found begins. */
enum { BODY_FOLLOWS, BODY_EMPTY, INPUT_ENDED };

/* What a part's header says: the one record scan_header gives back. */
typedef struct part_found {
    char name[NAME_SIZE];   /* UTF-8, as the mail gives it */
    int named;
    int from_disposition;   /* the name came from a disposition field */
    int encoding;
    int body;
    int decoder;            /* which body, once it is an attachment */
    int plain_since_name;   /* a line that is no header line followed the name */
    int tnef_type;          /* its last Content-Type is a TNEF stream's */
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
    int lead;              /* CR bytes before its text: each ends a line */
} line_read;

static int kind_of(const char *text, int length, int begins, int *lead)
{
    int n, at;

    *lead = 0;
    if (!begins)
        return LATER_PIECE;
    for (n = 0; n < length && (text[n] == '\r' || text[n] == '\n'); n++)
        ;
    if (n == length)
        return EMPTY_LINE;
    /* In mail whose lines end in LF CR, a line read begins with CR. */
    for (at = 0; text[at] == '\r'; at++)
        ;
    *lead = at;
    text += at;
    length -= at;
    if (text[0] == '-' && text[1] == '-')
        return BOUNDARY_LINE;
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
    line->kind = kind_of(line->text, line->length, begins, &line->lead);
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
    return line->kind == HEADER_LINE
        && (line->text[line->lead] == ' ' || line->text[line->lead] == '\t');
}

/* The fields the scanner reads; as the earlier rules examined each piece
 * of a long line on its own, a later piece that begins one of them begins
 * a field of its own too. */
static int begins_known_field(const line_read *line)
{
    return names_read_field(line->text, (unsigned)line->length);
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

/* A name the disposition gives replaces any other; one from Content-Type
 * only one from Content-Type. */
static void take_name(part_found *part, const char *name, int from_disposition)
{
    if (part->named && part->from_disposition && !from_disposition)
        return;
    strcpy(part->name, name);
    part->named = 1;
    part->from_disposition = from_disposition;
    part->plain_since_name = 0;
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

/* A uuencoded part waits for its begin line while the scan goes on,
 * across cycles, until a boundary line or a base64 or quoted-printable
 * part; named, it names the block's file. */
static int uu_waiting;
static int uu_named;
static int uu_tnef;
static char uu_name[NAME_SIZE];

/* The line after a begin line, looked at and left unread. */
static line_read next_line;

/* Whether the plain line just read is a begin line that begins a block:
 * for a uuencoded part that waits, any; else one whose next line is a
 * block's first data line, while neither base64 nor quoted-printable is
 * recorded. The block's file takes the part's name, else the begin
 * line's. */
static int begins_block(part_found *part, const line_read *line, reader *source)
{
    const char *text;
    unsigned name_at, name_length;
    int waiting;

    text = line->text + line->lead;
    if (text[0] != 'b'
        || !is_begin_line(text, (unsigned)(line->length - line->lead), &name_at, &name_length))
        return 0;
    waiting = uu_waiting;
    if (!waiting) {
        if (part->encoding == BASE64 || part->encoding == QUOTED_PRINTABLE)
            return 0;
        if (!read_line(&next_line, source))
            return 0;
        unread_line(&next_line, source, 1);
        if (!is_first_data_line(next_line.text, (unsigned)next_line.length))
            return 0;
    }
    uu_waiting = 0;
    /* A block in text is known by its name alone. */
    part->tnef_type = waiting && uu_tnef;
    if (waiting && uu_named)
        strcpy(part->name, uu_name);
    else
        name_append(part->name, 0, (const unsigned char *)text + name_at, name_length,
                    CHARSET_NONE);
    part->named = 1;
    part->decoder = BODY_UUENCODED;
    part->body = BODY_FOLLOWS;
    return 1;
}

/* The empty line that ends a header, where no base64 or quoted-printable
 * attachment was found in it: a named part sent as it stands is one (but
 * a container, or one whose name a line of text followed); a uuencoded
 * part waits for its begin line. Non-zero for an attachment. */
static int header_ends(part_found *part, int type_multipart, int plain_since_uu)
{
    int name_counts;

    name_counts = part->named && !part->plain_since_name;
    if (name_counts && !type_multipart
        && (part->encoding == NO_ENCODING || part->encoding == ENCODING_IDENTITY)) {
        part->decoder = BODY_AS_IT_STANDS;
        part->body = BODY_FOLLOWS;
        return 1;
    }
    if (part->encoding == ENCODING_UUENCODE && (name_counts || !plain_since_uu)) {
        uu_waiting = 1;
        uu_named = name_counts;
        uu_tnef = part->tnef_type;
        if (name_counts)
            strcpy(uu_name, part->name);
    }
    part->named = 0;        /* a waiting name ends with its header */
    if (part->encoding != BASE64 && part->encoding != QUOTED_PRINTABLE)
        part->encoding = NO_ENCODING;
    return 0;
}

/* Whether a named part is known by its encoding, base64 or
 * quoted-printable: then its header is read to its end, and a uuencoded
 * part that waits is dropped. */
static int recognise(part_found *part)
{
    if (part->encoding != BASE64 && part->encoding != QUOTED_PRINTABLE)
        return 0;
    part->decoder = part->encoding == BASE64 ? BODY_BASE64 : BODY_QUOTED_PRINTABLE;
    uu_waiting = 0;
    return 1;
}

/* Per byte: PASSES where a line may begin with it and be passed over,
 * TOKEN where it may stand in a header line's name; and where, once a
 * line of text has been met, a line that begins with it is passed over
 * (no field the scan reads begins with it either). */
#define PASSES 1
#define TOKEN 2
static unsigned char byte_kinds[256];
static unsigned char text_passes[256];

static void make_byte_kinds(void)
{
    int ch;

    for (ch = 0; ch < 256; ch++) {
        byte_kinds[ch] = (unsigned char)(ch > ' ' && ch < 0x7F && ch != ':' ? TOKEN : 0);
        if (ch != '\n' && ch != '\r' && ch != '-' && ch != 'b')
            byte_kinds[ch] |= PASSES;
        text_passes[ch] = (unsigned char)((byte_kinds[ch] & PASSES) && ch != 'c' && ch != 'C');
    }
}

/* The LF of the line that begins at at, where it lies within the bytes
 * a line read takes (LINE_SIZE - 1) and before stop; else NULL. */
static const unsigned char *lf_within_a_line(const unsigned char *at, const unsigned char *stop)
{
    return (const unsigned char *)memchr(at, '\n', (size_t)(stop - at < LINE_SIZE - 1
                                                            ? stop - at : LINE_SIZE - 1));
}

const unsigned char *pass_text_lines(const unsigned char *at, const unsigned char *stop)
{
    const unsigned char *lf;
    VECTOR_PATH(path);

    if (!(byte_kinds[0] & PASSES))
        make_byte_kinds();
    for (;;) {
        VECTOR_PASS_LINES(path, at, stop, text_passes, LINE_SIZE - 1);
        if (at == stop || !text_passes[*at])
            return at;
        lf = lf_within_a_line(at, stop);
        if (lf == NULL)
            return at;
        at = lf + 1;
    }
}

/* Passes over, straight in the read buffer, the lines that stand whole
 * in it (up to an LF within 511 bytes) and change nothing but whether a
 * line of text was met: continuation lines, fields whose name begins
 * with neither "c" nor "C", and plain lines that begin with neither a
 * line end, "-" nor "b". Returns non-zero where it passed a plain line. */
static int pass_plain_lines(reader *source, int text_met)
{
    const unsigned char *at;
    const unsigned char *stop;
    const unsigned char *lf;
    const unsigned char *name_end;
    int passed;

    if (!(byte_kinds[0] & PASSES))
        make_byte_kinds();
    passed = 0;
    at = source->data + source->next;
    stop = source->data + source->end;
    while (at < stop && (byte_kinds[*at] & PASSES)) {
        if (text_met) {
            /* Only a field the scan reads matters any more. */
            at = pass_text_lines(at, stop);
            break;
        }
        lf = lf_within_a_line(at, stop);
        if (lf == NULL)
            break;
        if (*at != ' ' && *at != '\t') {
            for (name_end = at; name_end < lf && (byte_kinds[*name_end] & TOKEN); name_end++)
                ;
            if (name_end == at || *name_end != ':')
                passed = text_met = 1;      /* a line of text */
            else if (*at == 'c' || *at == 'C')
                break;          /* a field the scan may read */
        }
        at = lf + 1;
    }
    source->next = (unsigned)(at - source->data);
    return passed;
}

/* Reads a part's header up to its body: the encoding from the encoding
 * field, the name from a disposition field (from any of its lines, else
 * from the line after it) or else from Content-Type, and how its body
 * begins; or a uuencoded block's begin line. Ends at the end of the
 * input with part->body INPUT_ENDED. */
static void scan_header(part_found *part, reader *source)
{
    static line_read line;
    static header_field field;
    static char name[NAME_SIZE];
    int recognised, after_nameless, type_multipart, plain_since_uu, encoding;

    part->named = 0;
    part->from_disposition = 0;
    part->plain_since_name = 0;
    part->tnef_type = 0;
    part->encoding = NO_ENCODING;
    part->body = INPUT_ENDED;
    recognised = 0;
    after_nameless = 0;
    type_multipart = 0;
    plain_since_uu = 1;
    for (;;) {
        if (!recognised && !after_nameless && line_begins
            && pass_plain_lines(source, part->plain_since_name && plain_since_uu))
            part->plain_since_name = plain_since_uu = 1;
        if (!read_unit(&line, &field, source))
            break;
        if (after_nameless) {
            /* The line after a nameless disposition gives a name by its
             * first "name=". Before the part is known, with an encoding
             * recorded, it is searched for that alone (a Content-Type
             * there still counts as one). */
            after_nameless = 0;
            if (name_in_line(line.kind == FIELD ? field.text : line.text,
                             line.kind == FIELD ? field.length : (unsigned)line.length, name)) {
                take_name(part, name, 1);
                if (line.kind == FIELD && field_is(&field, "content-type")) {
                    declare_boundary(&field);
                    type_multipart = field_is_multipart(&field);
                    part->tnef_type = field_is_tnef(&field);
                }
                if (!recognised)
                    recognised = recognise(part);
                continue;
            }
            if (!recognised && (part->encoding == BASE64 || part->encoding == QUOTED_PRINTABLE)) {
                if (line.kind == FIELD && field_is(&field, "content-type")) {
                    read_type(part, &field, name);
                    type_multipart = field_is_multipart(&field);
                    part->tnef_type = field_is_tnef(&field);
                }
                if (line.kind != FIELD && !is_continuation(&line))
                    part->plain_since_name = plain_since_uu = 1;
                continue;
            }
        }
        switch (line.kind) {
        case BOUNDARY_LINE:
            boundary_line_met((const unsigned char *)line.text + line.lead,
                              (unsigned)(line.length - line.lead));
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
            type_multipart = 0;
            part->tnef_type = 0;
            uu_waiting = 0;
            break;
        case EMPTY_LINE:
            if (recognised) {
                begin_body(part, &line, source);
                return;
            }
            if (header_ends(part, type_multipart, plain_since_uu))
                return;
            type_multipart = 0;
            part->tnef_type = 0;
            break;
        case PLAIN_LINE:
            if (recognised) {
                /* A header without its empty line: the body begins here. */
                unread_line(&line, source, 1);
                part->body = BODY_FOLLOWS;
                return;
            }
            if (begins_block(part, &line, source))
                return;
            part->plain_since_name = 1;
            plain_since_uu = 1;
            break;
        case FIELD:
            if (field_is(&field, "content-transfer-encoding")) {
                encoding = field_encoding(&field);
                /* Base64 and quoted-printable, once recorded, stay; the
                 * other values replace each other. */
                if (!recognised && (encoding == BASE64 || encoding == QUOTED_PRINTABLE
                                    || (part->encoding != BASE64
                                        && part->encoding != QUOTED_PRINTABLE))) {
                    part->encoding = encoding;
                    if (encoding == ENCODING_UUENCODE)
                        plain_since_uu = 0;
                }
            } else if (field_is(&field, "content-type")) {
                type_multipart = field_is_multipart(&field);
                part->tnef_type = field_is_tnef(&field);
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
                    /* Once the part is known by a disposition's name, the
                     * line after a nameless one gives none. */
                    after_nameless = !(recognised && part->from_disposition);
                }
            }
            break;
        case LATER_PIECE:
            part->plain_since_name = 1;
            plain_since_uu = 1;
            break;
        default:
            break;                  /* continuations */
        }
        if (!recognised && part->named)
            recognised = recognise(part);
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
    static char host_name[NAME_SIZE];   /* the name before its number */
    static part_found part;
    static reader mail;    /* only one mail is read in a run */
    reader *source;
    FILE *attachment;
    unsigned cycles;
    int failed, written_before, tnef;

    host_unbuffered(stream);
    source = &mail;
    reader_start(source, stream, mail_buffer, HOST_READ_SIZE);
    source->name = path;
    line_begins = 1;
    uu_waiting = 0;
    boundaries_forget();
    names_start();
    if (target_name != NULL && output != stdout)
        name_of_target(target_name);
    if (output != stdout && host_written_room() == 0)
        host_written_add(output);           /* the target counts as written */
    cycles = 0;
    while (!reader_ended(source)) {
        scan_header(&part, source);
        if (part.body == INPUT_ENDED && cycles == 0) {
            fclose(stream);
            report_error(4, "No header found in source [%s]", path);
        }
        tnef = 0;
        if (part.named) {
            host_file_name(part.name);
            tnef = part.tnef_type || name_is_tnef(part.name);
            if (output == stdout) {
                /* A file written before in the run, under another name of
                 * it, is left as it is: the name takes the next number. */
                strcpy(host_name, part.name);
                do {
                    strcpy(part.name, host_name);
                    if (!name_make_unique(part.name) || host_written_room() != 0) {
                        join_path(joined, part.name);
                        fclose(stream);
                        if (HOST_NO_MEMORY != 0)
                            errno = HOST_NO_MEMORY;
                        report_error(4, "Can't open [%s] for write", joined);
                    }
                    join_path(joined, part.name);
                    /* Writing over the message itself is refused like a
                     * file that can't be created. */
                    written_before = 0;
                    attachment = same_file(joined, path) ? NULL
                                 : host_open_attachment(joined, stream, &written_before);
                    if (written_before == HOST_OPENED_DEVICE)
                        name_of_no_device(host_name);   /* a driver's device */
                } while (attachment == NULL && written_before);
                if (attachment == NULL) {
                    fclose(stream);
                    report_error(4, "Can't open [%s] for write", joined);
                }
                output = attachment;
                output_status = 4;
                output_format = MSG_WRITE_ATTACHMENT;
                output_name = joined;
            }
            if (tnef)
                tnef_start(part.name, stream, path);
            if (part.body == BODY_FOLLOWS) {
                switch (part.decoder) {
                case BODY_BASE64:
                    line_begins = decode_base64_body(source);
                    break;
                case BODY_QUOTED_PRINTABLE:
                    line_begins = decode_quoted_printable(source);
                    break;
                case BODY_AS_IT_STANDS:
                    line_begins = decode_identity_body(source);
                    break;
                default:
                    line_begins = decode_uu_block(source);
                    break;
                }
            }
            if (tnef)
                tnef_end();
        }
        if (output != stdout) {
            /* Closed before its name is printed: a file that failed is
             * not named as written. */
            attachment = output;
            output = stdout;
            failed = ferror(attachment);
            if (fclose(attachment) != 0 || failed)
                report_error(output_status, output_format, output_name);
            /* A TNEF part's name came before the first file inside it. */
            if (!tnef || !tnef_part_printed)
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
    host_written_forget();
}
