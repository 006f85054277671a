/* Base64 encoder: 19 groups of four characters, 76 characters, a line. */
#include <stdio.h>
#include <string.h>
#include "common.h"
#include "encode.h"
#include "file_name.h"
#include "host.h"
#include "report.h"
#include "vector.h"

const char base64_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char *encode_quantum(int count, const unsigned char *bytes)
{
    static char quantum[5];
    unsigned b1, b2, b3;

    b1 = bytes[0];
    b2 = count > 1 ? bytes[1] : 0;
    b3 = count > 2 ? bytes[2] : 0;
    quantum[0] = base64_alphabet[b1 >> 2];
    quantum[1] = base64_alphabet[(b1 & 0x03) << 4 | b2 >> 4];
    quantum[2] = count == 1 ? '=' : base64_alphabet[(b2 & 0x0F) << 2 | b3 >> 6];
    quantum[3] = count < 3 ? '=' : base64_alphabet[b3 & 0x3F];
    quantum[4] = '\0';
    return quantum;
}

#define LINE_BYTES 57     /* 19 groups of three bytes */
#define LINE_CHARS 77     /* their 76 characters and the LF */

/* The source is read HOST_ENCODE_LINES lines at a time into the end of
 * the block their characters take, and encoded in place from its start:
 * line k's characters end before byte 20 * (lines - k) of the bytes
 * still to read, so they never reach them. One LF more may follow the
 * last line. */
static unsigned char block[LINE_CHARS * HOST_ENCODE_LINES + 1];
#define READ_SIZE ((size_t)LINE_BYTES * HOST_ENCODE_LINES)
#define READ_AT (block + (size_t)(LINE_CHARS - LINE_BYTES) * HOST_ENCODE_LINES)
#define lines ((char *)block)

#if HOST_PAIR_TABLE
/* The two characters of each 12 bits. */
static char pairs[4096][2];

static void make_pairs(void)
{
    int n;

    for (n = 0; n < 4096; n++) {
        pairs[n][0] = base64_alphabet[n >> 6];
        pairs[n][1] = base64_alphabet[n & 0x3F];
    }
}

static void encode_line(const unsigned char *in, char *out)
{
    unsigned high, low;
    int n;

    for (n = 0; n < LINE_BYTES / 3; n++, in += 3, out += 4) {
        high = (unsigned)in[0] << 4 | (unsigned)in[1] >> 4;
        low = ((unsigned)in[1] & 0x0F) << 8 | in[2];
        memcpy(out, pairs[high], 2);
        memcpy(out + 2, pairs[low], 2);
    }
    *out = '\n';
}
#else
#define make_pairs()

static void encode_line(const unsigned char *in, char *out)
{
    int n;

    for (n = 0; n < LINE_BYTES / 3; n++, in += 3, out += 4) {
        out[0] = base64_alphabet[in[0] >> 2];
        out[1] = base64_alphabet[(in[0] & 0x03) << 4 | in[1] >> 4];
        out[2] = base64_alphabet[(in[1] & 0x0F) << 2 | in[2] >> 6];
        out[3] = base64_alphabet[in[2] & 0x3F];
    }
    *out = '\n';
}
#endif

/* What is left after the whole lines: its groups, the last one padded,
 * and the LF that ends every output, also after a line. */
static void encode_rest(const unsigned char *in, int count, FILE *out)
{
    const char *quantum;
    int used;

    used = 0;
    for (; count > 0; in += 3, count -= 3) {
        quantum = encode_quantum(count < 3 ? count : 3, in);
        memcpy(lines + used, quantum, 4);
        used += 4;
    }
    /* 55 or 56 bytes fill a line of their own. */
    if (used == LINE_CHARS - 1)
        lines[used++] = '\n';
    lines[used++] = '\n';
    host_write(lines, used, out);
}

/* Bytes that stand for themselves in an RFC 2231 value. */
static int is_attribute_char(int ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
        || (ch != '\0' && strchr("!#$&+-.^_`|~", ch) != NULL);
}

/* The name as the disposition's filename parameter: quoted, with "\"" and
 * "\\" escaped; a name that holds a control byte, which no quoted value
 * may, in RFC 2231 form with its bytes percent-encoded, so that the
 * header stays one field. */
static void put_file_name(const char *name, int controls, FILE *out)
{
    static const char digits[] = "0123456789ABCDEF";
    const unsigned char *at;

    if (!controls) {
        putc('"', out);
        for (at = (const unsigned char *)name; *at != '\0'; at++) {
            if (*at == '"' || *at == '\\')
                putc('\\', out);
            putc(*at, out);
        }
        putc('"', out);
        return;
    }
    fputs(name_is_utf8(name) ? "utf-8''" : "''", out);
    for (at = (const unsigned char *)name; *at != '\0'; at++) {
        if (is_attribute_char(*at)) {
            putc(*at, out);
        } else {
            putc('%', out);
            putc(digits[*at >> 4], out);
            putc(digits[*at & 15], out);
        }
    }
}

/* Mode E's part header. */
static void put_header(const char *name, FILE *out)
{
    const unsigned char *at;
    int controls;

    controls = 0;
    for (at = (const unsigned char *)name; *at != '\0'; at++)
        controls |= *at < 0x20 || *at == 0x7F;
    if (fprintf(out, "Content-Transfer-Encoding: base64%c%c", 13, 10) < 0
        || fprintf(out, "Content-Disposition: attachment;%c%cfilename%s=", 10, 9,
                   controls ? "*" : "") < 0)
        write_failed(out);
    put_file_name(name, controls, out);
    if (fprintf(out, "%c%c\n", 13, 10) < 0 || ferror(out))
        write_failed(out);
}

void encode_file(FILE *source, const char *source_path, const char *display_name)
{
    FILE *out;
    const unsigned char *in;
    char *line;
    unsigned count, whole, n;
    VECTOR_PATH(path);

    host_unbuffered(source);
    if (with_header)
        put_header(display_name, output);
    make_pairs();
    out = output;
    /* A short read is the end of the source, or a read error, which ends
     * the run before the bytes of that read are written. */
    do {
        count = (unsigned)fread(READ_AT, 1, READ_SIZE, source);
        if (count != READ_SIZE && ferror(source))
            report_error(1, MSG_CANT_READ, source_path);
        whole = count / LINE_BYTES;
        in = READ_AT;
        line = lines;
        n = 0;
        VECTOR_ENCODE_LINES(path, in, line, whole, n);
        for (; n < whole; n++, in += LINE_BYTES, line += LINE_CHARS)
            encode_line(in, line);
        if (whole > 0)
            host_write(lines, (size_t)(line - lines), out);
    } while (count == READ_SIZE);
    fclose(source);
    encode_rest(in, (int)(count % LINE_BYTES), out);
}
