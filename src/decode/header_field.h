/* A header field read as a unit: its line and the continuation lines
 * after it, as they stand, and the parameters it holds: plain and quoted
 * values, RFC 2231 pieces and encoded words. */
#ifndef HEADER_FIELD_H
#define HEADER_FIELD_H

#include "file_name.h"
#include "host.h"

/* A field longer than this keeps its first FIELD_SIZE - 1 bytes. */
#ifndef HOST_FIELD_SIZE
#define HOST_FIELD_SIZE 4096U
#endif
#define FIELD_SIZE HOST_FIELD_SIZE

typedef struct header_field {
    char text[FIELD_SIZE];  /* its lines, each up to and with its LF */
    unsigned length;
} header_field;

/* Starts the field with its first line (length bytes). */
void field_start(header_field *field, const char *line, unsigned length);

/* Adds a continuation line, or a later piece of a long line. */
void field_add(header_field *field, const char *line, unsigned length);

/* Non-zero when the length bytes at text begin with the field name
 * "name:" (given in small letters), in any letter case. */
int names_field(const char *text, unsigned length, const char *name);

/* Non-zero when the length bytes at text begin one of the fields the
 * scan reads: Content-Transfer-Encoding, Content-Disposition or
 * Content-Type. */
int names_read_field(const char *text, unsigned length);

/* The name a Content-Disposition field gives, as UTF-8 in name
 * (NAME_SIZE bytes): 1 when it holds one. A name standing on its first
 * line is in small letters. */
int disposition_name(const header_field *field, char *name);

/* The name a Content-Type field gives (its "name" parameter), case kept. */
int type_name(const header_field *field, char *name);

/* Declares the boundary a Content-Type field gives, if any. */
void declare_boundary(const header_field *field);

/* The name behind the first "name=" of a line after a nameless
 * disposition, case kept: 1 when the line holds "name=". */
int name_in_line(const char *line, unsigned length, char *name);

/* What a Content-Transfer-Encoding field records: base64 and
 * quoted-printable by the start of its first line's value, the others by
 * the whole value, in any letter case. */
enum {
    ENCODING_NONE,
    ENCODING_BASE64,
    ENCODING_QUOTED_PRINTABLE,
    ENCODING_IDENTITY,           /* 7bit, 8bit, binary: as it stands */
    ENCODING_UUENCODE,
    ENCODING_UNKNOWN
};
int field_encoding(const header_field *field);

/* Whether a Content-Type field's type is multipart/ (any letter case). */
int field_is_multipart(const header_field *field);

/* Whether a Content-Type field's type, up to ";" or a blank, is
 * application/ms-tnef or application/vnd.ms-tnef (any letter case). */
int field_is_tnef(const header_field *field);

#endif
