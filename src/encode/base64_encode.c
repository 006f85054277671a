/* Base64 encoder: 19 groups of four characters, 76 characters, a line. */
#include <stdio.h>
#include "common.h"
#include "encode.h"
#include "host.h"
#include "report.h"

#define GROUPS_PER_LINE (76 / 4)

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

void encode_file(const char *source_path, const char *display_name)
{
    FILE *source;
    FILE *out;
    const char *quantum;
    char line[GROUPS_PER_LINE * 4 + 1];
    unsigned char group[3];
    int ch, count, used;

    source = fopen(source_path, "rb");
    if (source == NULL)
        report_error(1, MSG_CANT_READ, source_path);
    if (with_header) {
        fprintf(output, "Content-Transfer-Encoding: base64%c%c", 13, 10);
        fprintf(output, "Content-Disposition: attachment;%c%cfilename=\"%s\"%c%c\n",
                10, 9, display_name, 13, 10);
    }
    /* A line is gathered and written at once: 19 groups and its LF. */
    out = output;
    used = 0;
    count = 3;
    while (count == 3 && (ch = host_getc(source)) != EOF) {
        group[0] = (unsigned char)ch;
        count = 1;
        if ((ch = host_getc(source)) != EOF) {
            group[1] = (unsigned char)ch;
            count = 2;
            if ((ch = host_getc(source)) != EOF) {
                group[2] = (unsigned char)ch;
                count = 3;
            }
        }
        quantum = encode_quantum(count, group);
        line[used] = quantum[0];
        line[used + 1] = quantum[1];
        line[used + 2] = quantum[2];
        line[used + 3] = quantum[3];
        used += 4;
        if (used == GROUPS_PER_LINE * 4) {
            line[used++] = '\n';
            host_write(line, used, out);
            used = 0;
        }
    }
    fclose(source);
    line[used++] = '\n';
    host_write(line, used, out);
}
