/* Reading a header field's parameters: where a name or a boundary
 * stands, its value plain, quoted or folded, RFC 2231 pieces and
 * encoded words, turned into UTF-8. */
#include <stdlib.h>
#include <string.h>
#include "boundaries.h"
#include "decode.h"
#include "file_name.h"
#include "header_field.h"

#define MAX_PIECES 16           /* RFC 2231 pieces of one name */

/* A value's bytes as the mail gives them, and their decoded forms; one
 * name is read at a time. */
static unsigned char value_bytes[NAME_SIZE];
static unsigned char decoded_bytes[NAME_SIZE];

static int small(int ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
}

static int is_blank_or_tab(int ch)
{
    return ch == ' ' || ch == '\t';
}

static int is_control(int ch)
{
    return ch < 0x20 || ch == 0x7F;
}

/* Characters of a parameter's name: one of these in front of a match
 * makes it part of a longer name. */
static int is_name_char(int ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
        || ch == '-' || ch == '_' || ch == '.' || ch == '*';
}

void field_start(header_field *field, const char *line, unsigned length)
{
    field->length = 0;
    field_add(field, line, length);
}

void field_add(header_field *field, const char *line, unsigned length)
{
    unsigned room;

    room = FIELD_SIZE - 1 - field->length;
    if (length > room)
        length = room;
    memcpy(field->text + field->length, line, length);
    field->length += length;
    field->text[field->length] = '\0';
}

int names_field(const char *text, unsigned length, const char *name)
{
    unsigned n, at;

    /* CR bytes are dropped before the name is compared: in mail whose
     * lines end in LF CR, each line read begins with one. */
    at = 0;
    for (n = 0; name[n] != '\0'; n++, at++) {
        while (at < length && text[at] == '\r')
            at++;
        if (at >= length || small((unsigned char)text[at]) != name[n])
            return 0;
    }
    while (at < length && text[at] == '\r')
        at++;
    return at < length && text[at] == ':';
}

int names_read_field(const char *text, unsigned length)
{
    return names_field(text, length, "content-transfer-encoding")
        || names_field(text, length, "content-disposition")
        || names_field(text, length, "content-type");
}

/* Where the line that holds offset at ends: its LF, or the field's end. */
static unsigned line_end(const char *text, unsigned length, unsigned at)
{
    while (at < length && text[at] != '\n')
        at++;
    return at;
}

/* Finds text's first match of word from at on, before end: in any letter
 * case, or as it stands; where whole is set, only a match that no
 * name character stands in front of. Returns its offset, or end. */
static unsigned find(const char *text, unsigned at, unsigned end, const char *word,
                     int any_case, int whole)
{
    unsigned n, size;

    size = (unsigned)strlen(word);
    for (; at + size <= end; at++) {
        for (n = 0; n < size; n++) {
            if (any_case ? small((unsigned char)text[at + n]) != word[n]
                         : text[at + n] != word[n])
                break;
        }
        if (n == size && (!whole || at == 0 || !is_name_char((unsigned char)text[at - 1])))
            return at;
    }
    return end;
}

/* The raw bytes of the value that begins at at: where only blanks and
 * tabs follow on its line, it begins on the next line of the field,
 * after that line's blanks and tabs. A quoted value runs to the next
 * unescaped quote (unfolded, to the field's end without one); a bare
 * one to ";", a blank, a control byte or the line end. Returns its
 * length; value_bytes holds it. */
static unsigned read_value(const char *text, unsigned length, unsigned at)
{
    unsigned n, used;
    int ch;

    for (;;) {
        for (n = at; n < length && is_blank_or_tab((unsigned char)text[n]); n++)
            ;
        if (n < length && text[n] != '\r' && text[n] != '\n')
            break;
        n = line_end(text, length, n);
        if (n >= length)
            return 0;
        for (n++; n < length && is_blank_or_tab((unsigned char)text[n]); n++)
            ;
        at = n;
    }
    used = 0;
    if (text[at] == '"') {
        for (at++; at < length && text[at] != '"'; at++) {
            ch = (unsigned char)text[at];
            if (ch == '\\' && at + 1 < length && (text[at + 1] == '"' || text[at + 1] == '\\'))
                ch = (unsigned char)text[++at];
            else if (ch == '\n' || (ch == '\r' && at + 1 < length && text[at + 1] == '\n'))
                continue;           /* unfolded: the blank or tab after stays */
            if (used < NAME_SIZE - 1)
                value_bytes[used++] = (unsigned char)ch;
        }
    } else {
        for (; at < length; at++) {
            ch = (unsigned char)text[at];
            if (ch == ';' || ch == ' ' || is_control(ch))
                break;
            if (used < NAME_SIZE - 1)
                value_bytes[used++] = (unsigned char)ch;
        }
    }
    return used;
}

/* The encoded word at word (length bytes left), decoded into
 * decoded_bytes: the word's length, 0 when none begins there or it does
 * not decode. */
static unsigned decode_word(const unsigned char *word, unsigned length, unsigned *count,
                            int *charset)
{
    unsigned n, label_end, text_at, text_end, fill, used;
    unsigned long bits;
    int kind, value;

    if (length < 2 || word[0] != '=' || word[1] != '?')
        return 0;
    for (n = 2; n < length && word[n] != '?' && word[n] > ' ' && word[n] < 0x7F; n++)
        ;
    if (n >= length || word[n] != '?' || n == 2)
        return 0;
    for (label_end = 2; label_end < n && word[label_end] != '*'; label_end++)
        ;                           /* a language behind "*" is no charset */
    if (n + 2 >= length || word[n + 2] != '?')
        return 0;
    kind = small(word[n + 1]);
    if (kind != 'b' && kind != 'q')
        return 0;
    text_at = n + 3;
    for (n = text_at; n + 1 < length && !(word[n] == '?' && word[n + 1] == '='); n++)
        if (word[n] <= ' ' || word[n] >= 0x7F)
            return 0;
    if (n + 1 >= length)
        return 0;
    text_end = n;
    used = 0;
    if (kind == 'b') {
        fill = 0;
        bits = 0;
        for (n = text_at; n < text_end && word[n] != '='; n++) {
            value = symbol_value(word[n]);
            if (value < 0)
                continue;
            bits = bits << 6 | (unsigned long)value;
            if (++fill == 4) {
                decoded_bytes[used++] = (unsigned char)(bits >> 16);
                decoded_bytes[used++] = (unsigned char)(bits >> 8);
                decoded_bytes[used++] = (unsigned char)bits;
                fill = 0;
                bits = 0;
            }
        }
        if (fill == 1)
            return 0;
        if (fill == 2) {
            decoded_bytes[used++] = (unsigned char)(bits >> 4);
        } else if (fill == 3) {
            decoded_bytes[used++] = (unsigned char)(bits >> 10);
            decoded_bytes[used++] = (unsigned char)(bits >> 2);
        }
    } else {
        for (n = text_at; n < text_end; n++) {
            if (word[n] == '=') {
                if (n + 2 >= text_end || hex_value(word[n + 1]) < 0
                    || hex_value(word[n + 2]) < 0)
                    return 0;
                decoded_bytes[used++] =
                    (unsigned char)(hex_value(word[n + 1]) * 16 + hex_value(word[n + 2]));
                n += 2;
            } else {
                decoded_bytes[used++] = word[n] == '_' ? (unsigned char)' ' : word[n];
            }
        }
    }
    *count = used;
    *charset = charset_named((const char *)word + 2, label_end - 2);
    return text_end + 2;
}

static int only_blanks(const unsigned char *text, unsigned length)
{
    while (length > 0 && is_blank_or_tab(text[length - 1]))
        length--;
    return length == 0;
}

/* Appends the value's bytes to name as UTF-8, decoding the encoded
 * words that begin it, follow a blank or tab, or follow a decoded word;
 * blanks and tabs between two decoded words are dropped. */
static unsigned append_value(char *name, unsigned used, const unsigned char *value,
                             unsigned length)
{
    unsigned at, plain_at, decoded_end, size, count;
    int charset, may_begin;

    at = 0;
    plain_at = 0;
    decoded_end = (unsigned)-1;
    while (at < length) {
        may_begin = at == 0 || is_blank_or_tab(value[at - 1]) || at == decoded_end;
        if (may_begin && value[at] == '=' && at + 1 < length && value[at + 1] == '?'
            && (size = decode_word(value + at, length - at, &count, &charset)) != 0) {
            if (!(decoded_end == plain_at && only_blanks(value + plain_at, at - plain_at)))
                used = name_append(name, used, value + plain_at, at - plain_at, CHARSET_NONE);
            used = name_append(name, used, decoded_bytes, count, charset);
            at += size;
            plain_at = at;
            decoded_end = at;
            continue;
        }
        at++;
    }
    return name_append(name, used, value + plain_at, length - plain_at, CHARSET_NONE);
}

/* An RFC 2231 piece: its number, where its value begins, and whether it
 * is percent-encoded. */
typedef struct piece {
    unsigned number;
    unsigned value_at;
    int encoded;
} piece;

static piece pieces[MAX_PIECES];

/* Finds the pieces of "attribute*" in the field; returns their count,
 * sorted by number, the first piece's number never repeated. */
static int find_pieces(const header_field *field, const char *attribute)
{
    const char *text;
    unsigned at, n, number, size;
    int count, k, encoded, seen;
    piece taken;

    text = field->text;
    size = (unsigned)strlen(attribute);
    count = 0;
    for (at = find(text, 0, field->length, attribute, 1, 1); at < field->length;
         at = find(text, at + 1, field->length, attribute, 1, 1)) {
        n = at + size;
        if (n >= field->length || text[n] != '*')
            continue;
        n++;
        number = 0;
        encoded = 1;
        if (text[n] != '=') {
            if (text[n] < '0' || text[n] > '9')
                continue;
            /* Past 999 a number is no piece kept, however many digits
             * follow: it stays at 1000 rather than wrap. */
            for (; n < field->length && text[n] >= '0' && text[n] <= '9'; n++)
                if (number <= 999)
                    number = number * 10 + (unsigned)(text[n] - '0');
            encoded = text[n] == '*';
            if (encoded)
                n++;
            if (n >= field->length || text[n] != '=')
                continue;
        }
        seen = 0;
        for (k = 0; k < count; k++)
            seen |= pieces[k].number == number;
        if (seen || count == MAX_PIECES || number > 999)
            continue;
        taken.number = number;
        taken.value_at = n + 1;
        taken.encoded = encoded;
        for (k = count; k > 0 && pieces[k - 1].number > number; k--)
            pieces[k] = pieces[k - 1];
        pieces[k] = taken;
        count++;
    }
    return count;
}

/* Joins the pieces into name: percent escapes decoded in encoded ones,
 * the charset from the first piece's "charset'language'". */
static unsigned join_pieces(const header_field *field, int count, char *name)
{
    unsigned length, n, joined, first;
    int k, charset, high, low;

    joined = 0;
    charset = CHARSET_NONE;
    for (k = 0; k < count; k++) {
        length = read_value(field->text, field->length, pieces[k].value_at);
        n = 0;
        if (k == 0 && pieces[k].encoded) {
            for (first = 0; first < length && value_bytes[first] != '\''; first++)
                ;
            for (n = first + 1; n < length && value_bytes[n] != '\''; n++)
                ;
            if (n < length) {
                charset = first == 0 ? CHARSET_NONE
                                     : charset_named((const char *)value_bytes, first);
                n++;
            } else {
                n = 0;              /* no charset'language': all of it is the value */
            }
        }
        for (; n < length && joined < NAME_SIZE - 1; n++) {
            if (pieces[k].encoded && value_bytes[n] == '%' && n + 2 < length
                && (high = hex_value(value_bytes[n + 1])) >= 0
                && (low = hex_value(value_bytes[n + 2])) >= 0) {
                decoded_bytes[joined++] = (unsigned char)(high * 16 + low);
                n += 2;
            } else {
                decoded_bytes[joined++] = value_bytes[n];
            }
        }
    }
    return name_append(name, 0, decoded_bytes, joined, charset);
}

static void to_small_letters(char *name)
{
    for (; *name != '\0'; name++)
        *name = (char)small((unsigned char)*name);
}

/* Whether a parameter whose name begins at at stands on the first line:
 * its value may begin on the next one. */
static int on_first_line(const header_field *field, unsigned at)
{
    return at < line_end(field->text, field->length, 0);
}

int disposition_name(const header_field *field, char *name)
{
    unsigned first_end, at, end, length;
    int count, first;

    name[0] = '\0';
    count = find_pieces(field, "filename");
    if (count > 0) {
        join_pieces(field, count, name);
        if (on_first_line(field, pieces[0].value_at - 1))
            to_small_letters(name);
        return 1;
    }
    /* "name=", also the end of "filename=": on the first line in any
     * letter case, on the others only as it stands. */
    first_end = line_end(field->text, field->length, 0);
    for (at = 0; at < field->length; at = end + 1) {
        end = line_end(field->text, field->length, at);
        first = at == 0;
        at = find(field->text, at, end, "name=", first, 0);
        if (at < end) {
            length = read_value(field->text, field->length, at + 5);
            append_value(name, 0, value_bytes, length);
            if (at < first_end)
                to_small_letters(name);
            return 1;
        }
    }
    return 0;
}

int type_name(const header_field *field, char *name)
{
    unsigned at, length;
    int count;

    name[0] = '\0';
    count = find_pieces(field, "name");
    if (count > 0) {
        join_pieces(field, count, name);
        return 1;
    }
    at = find(field->text, 0, field->length, "name=", 1, 1);
    if (at >= field->length)
        return 0;
    length = read_value(field->text, field->length, at + 5);
    append_value(name, 0, value_bytes, length);
    return 1;
}

void declare_boundary(const header_field *field)
{
    const char *text;
    unsigned at, end, from;

    text = field->text;
    at = find(text, 0, field->length, "boundary=", 1, 1);
    if (at >= field->length)
        return;
    at += 9;
    end = line_end(text, field->length, at);
    if (at < end && text[at] == '"') {
        from = ++at;
        while (at < end && text[at] != '"' && text[at] != '\r')
            at++;
    } else {
        for (from = at; at < end; at++)
            if (text[at] == ';' || text[at] == ' ' || is_control((unsigned char)text[at]))
                break;
    }
    boundary_declare(text + from, at - from);
}

int name_in_line(const char *line, unsigned length, char *name)
{
    unsigned at, value_length;

    name[0] = '\0';
    length = line_end(line, length, 0);
    if (length > 0 && line[length - 1] == '\r')
        length--;                   /* its line end is CR LF */
    at = find(line, 0, length, "name=", 0, 0);
    if (at >= length)
        return 0;
    value_length = read_value(line, length, at + 5);
    append_value(name, 0, value_bytes, value_length);
    return 1;
}

char *extract_filename(const char *text)
{
    unsigned length;
    char *copy;

    length = read_value(text, (unsigned)strlen(text), 0);
    copy = (char *)malloc(length + 1);
    if (copy != NULL) {
        memcpy(copy, value_bytes, length);
        copy[length] = '\0';
    }
    return copy;
}

/* The values an encoding field is matched against. Base64 and
 * quoted-printable match by their first characters on the field's first
 * line; the others by the whole value, unfolded. */
static const struct encoding_row {
    const char *value;
    int encoding;
    int by_start;
} encoding_rows[] = {
    {"base64", ENCODING_BASE64, 1},
    {"quoted-printable", ENCODING_QUOTED_PRINTABLE, 1},
    {"7bit", ENCODING_IDENTITY, 0},
    {"8bit", ENCODING_IDENTITY, 0},
    {"binary", ENCODING_IDENTITY, 0},
    {"x-uuencode", ENCODING_UUENCODE, 0},
    {"uuencode", ENCODING_UUENCODE, 0},
    {"x-uue", ENCODING_UUENCODE, 0}
};
#define ENCODING_ROWS (sizeof encoding_rows / sizeof encoding_rows[0])

/* Whether the length bytes at text are word in any letter case (at
 * least its length where by_start is set). */
static int matches(const char *text, unsigned length, const char *word, int by_start)
{
    unsigned n;

    for (n = 0; word[n] != '\0'; n++)
        if (n >= length || small((unsigned char)text[n]) != word[n])
            return 0;
    return by_start || n == length;
}

int field_encoding(const header_field *field)
{
    const char *text;
    unsigned at, first_end, end, n, used;
    char value[LINE_SIZE];      /* a longer value is none of the rows */

    text = field->text;
    for (at = 0; at < field->length && text[at] != ':'; at++)
        ;
    at++;
    /* The first line, CR bytes dropped, after blanks and tabs. */
    first_end = line_end(text, field->length, 0);
    for (used = 0, n = at; n < first_end && used < sizeof value - 1; n++)
        if (text[n] != '\r')
            value[used++] = text[n];
    for (n = 0; n < used && is_blank_or_tab((unsigned char)value[n]); n++)
        ;
    for (at = 0; at < ENCODING_ROWS; at++)
        if (encoding_rows[at].by_start
            && matches(value + n, used - n, encoding_rows[at].value, 1))
            return encoding_rows[at].encoding;
    /* The whole value, its line ends removed, without the blanks and
     * tabs at both ends. */
    used = 0;
    for (n = 0; n < field->length && text[n] != ':'; n++)
        ;
    for (n++; n < field->length && used < sizeof value - 1; n++)
        if (text[n] != '\r' && text[n] != '\n')
            value[used++] = text[n];
    for (end = used; end > 0 && is_blank_or_tab((unsigned char)value[end - 1]); end--)
        ;
    for (n = 0; n < end && is_blank_or_tab((unsigned char)value[n]); n++)
        ;
    for (at = 0; at < ENCODING_ROWS; at++)
        if (!encoding_rows[at].by_start
            && matches(value + n, end - n, encoding_rows[at].value, 0))
            return encoding_rows[at].encoding;
    return ENCODING_UNKNOWN;
}

/* Where the value of a field begins: past its name, blanks and line
 * ends. */
static unsigned value_start(const header_field *field)
{
    unsigned at;

    for (at = 0; at < field->length && field->text[at] != ':'; at++)
        ;
    for (at++; at < field->length && (is_blank_or_tab((unsigned char)field->text[at])
                                      || field->text[at] == '\r' || field->text[at] == '\n');
         at++)
        ;
    return at;
}

int field_is_multipart(const header_field *field)
{
    unsigned at;

    at = value_start(field);
    return matches(field->text + at, field->length - at, "multipart/", 1);
}

int field_is_tnef(const header_field *field)
{
    unsigned at, end;
    int ch;

    at = value_start(field);
    for (end = at; end < field->length; end++) {
        ch = (unsigned char)field->text[end];
        if (ch == ';' || is_blank_or_tab(ch) || ch == '\r' || ch == '\n')
            break;
    }
    return matches(field->text + at, end - at, "application/ms-tnef", 0)
        || matches(field->text + at, end - at, "application/vnd.ms-tnef", 0);
}
