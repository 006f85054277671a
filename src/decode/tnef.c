/* Reading a TNEF stream as its bytes arrive: a signature, a key, then
 * attributes (a level, an id, a length, the data, a checksum). Data bytes
 * go straight into the attachment's file; names are the only values held;
 * everything else is passed over by its length. All numbers are
 * little-endian. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "common.h"
#include "file_name.h"
#include "host.h"
#include "report.h"
#include "tnef.h"
#include "vector.h"

#define SIGNATURE 0x223E9F78UL

#define LEVEL_MESSAGE 1
#define LEVEL_ATTACHMENT 2

#define ATT_REND_DATA 0x00069002UL      /* an attachment begins */
#define ATT_TITLE 0x00018010UL
#define ATT_DATA 0x0006800FUL
#define ATT_PROPERTIES 0x00069005UL     /* the attachment's property block */

/* Property types; MULTIPLE marks a list of values. */
#define MULTIPLE 0x1000U
#define TYPE_LONG 0x0003U
#define TYPE_OBJECT 0x000DU
#define TYPE_STRING8 0x001EU
#define TYPE_UNICODE 0x001FU
#define TYPE_BINARY 0x0102U

#define PROP_DATA 0x3701U
#define PROP_FILE_NAME 0x3704U
#define PROP_METHOD 0x3705U
#define PROP_LONG_FILE_NAME 0x3707U
#define PROP_NAMED 0x8000U      /* from here on an id is named by a GUID */

#define METHOD_EMBEDDED 5UL
#define METHOD_OLE 6UL

/* The temporary names tried: "pc000001.tmp" on. */
#define TEMP_NAMES 999999UL

int tnef_reading;
int tnef_part_printed;

/* ---- The part ------------------------------------------------------------ */

static const char *part_name;
static FILE *mail_stream;
static const char *mail_name;
static int damage_told;
static int caller_errno;        /* errno as the reading found it */

static void damaged(void)
{
    if (!damage_told)
        report_notice("TNEF stream damaged [%s]", part_name);
    damage_told = 1;
}

/* ---- Names ------------------------------------------------------------------ */

/* The long name, the short one and the title, in the order they rank. */
enum { NAME_LONG, NAME_SHORT, NAME_TITLE, NAME_KINDS };

/* The final component of a name, as much of it as the host's file name
 * can come from: 100 bytes, from as many as three bytes a character. */
#define HELD_SIZE 304

typedef struct held_name {
    unsigned char bytes[HELD_SIZE];
    unsigned length;
    int utf8;           /* the whole value is valid UTF-8 */
    int given;          /* a whole value that is not empty came */
} held_name;

static held_name names[NAME_KINDS];

/* The one value being read into its kind, or -1. */
static int name_kind = -1;
static int name_wide;           /* UTF-16LE */
static int name_ended;          /* its NUL came */
static int name_full;           /* nothing more fits before a separator */
static int name_any;            /* a character came before the NUL */
static unsigned char begun[4];  /* an 8-bit value's character so far */
static unsigned begun_length;
static int wide_odd;            /* the low byte of a unit came */
static unsigned wide_low;
static unsigned wide_high;      /* a high surrogate waiting, or 0 */

static void name_begin(int kind, int wide)
{
    name_kind = kind;
    name_wide = wide;
    names[kind].length = 0;
    names[kind].utf8 = 1;
    name_ended = 0;
    name_full = 0;
    name_any = 0;
    begun_length = 0;
    wide_odd = 0;
    wide_high = 0;
}

/* One character's bytes (or one byte); a separator empties the name. */
static void name_put(const unsigned char *bytes, unsigned count)
{
    held_name *held;

    held = &names[name_kind];
    name_any = 1;
    if (count == 1 && (bytes[0] == '/' || bytes[0] == '\\')) {
        held->length = 0;
        name_full = 0;
        return;
    }
    if (name_full || held->length + count > HELD_SIZE) {
        name_full = 1;
        return;
    }
    memcpy(held->bytes + held->length, bytes, count);
    held->length += count;
}

/* Follows whether an 8-bit value stays valid UTF-8, a character at a
 * time as its bytes come. */
static void check_utf8(int ch)
{
    int size;

    if (!names[name_kind].utf8)
        return;
    begun[begun_length++] = (unsigned char)ch;
    size = name_utf8_length(begun, begun_length);
    if (size < 0)
        names[name_kind].utf8 = 0;
    if (size != 0)
        begun_length = 0;
}

static void put_code(unsigned long code)
{
    unsigned char out[4];
    unsigned count;

    count = name_utf8_encode(code, out);
    name_put(out, count);
}

/* A UTF-16 unit: a surrogate without its other half is "_". */
static void wide_unit(unsigned unit)
{
    if (wide_high != 0) {
        if (unit >= 0xDC00U && unit <= 0xDFFFU) {
            put_code(0x10000UL + ((unsigned long)(wide_high & 0x3FFU) << 10)
                     + (unit & 0x3FFU));
            wide_high = 0;
            return;
        }
        put_code((unsigned long)'_');
        wide_high = 0;
    }
    if (unit == 0) {
        name_ended = 1;
    } else if (unit >= 0xD800U && unit <= 0xDBFFU) {
        wide_high = unit;
        name_any = 1;
    } else {
        put_code(unit >= 0xDC00U && unit <= 0xDFFFU ? (unsigned long)'_' : (unsigned long)unit);
    }
}

static void name_bytes(const unsigned char *bytes, unsigned count)
{
    for (; count > 0 && !name_ended; bytes++, count--) {
        if (name_wide) {
            if (!wide_odd) {
                wide_low = *bytes;
                wide_odd = 1;
            } else {
                wide_odd = 0;
                wide_unit(wide_low | (unsigned)*bytes << 8);
            }
        } else if (*bytes == 0) {
            name_ended = 1;
        } else {
            check_utf8(*bytes);
            name_put(bytes, 1);
        }
    }
}

/* The value came whole: it names, unless it is empty. */
static void name_done(void)
{
    if (name_kind < 0)
        return;
    if (name_wide && wide_high != 0 && !name_ended)
        put_code((unsigned long)'_');
    if (begun_length > 0)
        names[name_kind].utf8 = 0;      /* a character cut off */
    names[name_kind].given = name_any;
    name_kind = -1;
}

/* The value was cut off: it gives no name. */
static void name_dropped(void)
{
    if (name_kind >= 0)
        names[name_kind].length = 0;
    name_kind = -1;
}

/* The file name from the names given, as any attachment's is made. */
static void name_formed(char *name)
{
    held_name *held;
    int kind;

    name[0] = '\0';
    for (kind = 0; kind < NAME_KINDS; kind++) {
        held = &names[kind];
        if (held->given) {
            name_append(name, 0, held->bytes, held->length,
                        held->utf8 ? CHARSET_UTF8 : CHARSET_CP1252);
            break;
        }
    }
    host_file_name(name);
}

/* ---- The attachment and its file ------------------------------------------- */

static int attachment_open;
static int has_data;            /* its data began */
static int embedded;            /* an embedded message or OLE object */
static FILE *inner;             /* the file its data goes into */
static int temp_made;           /* that file exists under temp_path */
static int inner_error;         /* errno of a failed open or write, or 0 */
static int write_error;         /* the failure was a write */
static char temp_path[JOINED_SIZE];
static char final_path[JOINED_SIZE];
static char file_name[NAME_SIZE];
static char base_name[NAME_SIZE];   /* the name before its number */

static void attachment_begins(void)
{
    int kind;

    attachment_open = 1;
    has_data = 0;
    embedded = 0;
    inner = NULL;
    temp_made = 0;
    inner_error = 0;
    write_error = 0;
    for (kind = 0; kind < NAME_KINDS; kind++) {
        names[kind].given = 0;
        names[kind].length = 0;
    }
}

/* The file opened where the data begins, under a name nothing in the
 * working directory has. */
static void data_begins(void)
{
    char temp_name[16];
    unsigned long number, rest;
    int taken, n;

    has_data = 1;
    if (embedded)
        return;
    taken = 0;
    for (number = 1; number <= TEMP_NAMES; number++) {
        strcpy(temp_name, "pc000000.tmp");
        for (rest = number, n = 7; rest > 0; rest /= 10, n--)
            temp_name[n] = (char)('0' + (int)(rest % 10));
        join_path(temp_path, temp_name);
        inner = host_create_new(temp_path, &taken);
        if (inner != NULL || !taken)
            break;
    }
    if (inner != NULL) {
        temp_made = 1;
        return;
    }
    inner_error = taken ? EEXIST : errno;
    if (inner_error == 0)
        inner_error = EIO;
}

static void data_bytes(const unsigned char *bytes, unsigned count)
{
    if (inner == NULL || inner_error != 0)
        return;
    errno = 0;
    if (fwrite(bytes, 1, count, inner) != (size_t)count || ferror(inner)) {
        inner_error = errno != 0 ? errno : EIO;
        write_error = 1;
    }
}

static void close_inner(void)
{
    int failed;

    if (inner == NULL)
        return;
    errno = 0;
    failed = ferror(inner);
    if ((fclose(inner) != 0 || failed) && inner_error == 0) {
        inner_error = errno != 0 ? errno : EIO;
        write_error = 1;
    }
    inner = NULL;
}

static void remove_temp(void)
{
    int error;

    error = errno;
    if (temp_made)
        (void)host_remove(temp_path);
    temp_made = 0;
    errno = error;
}

/* A run that ends before the attachment does leaves no temporary file. */
static void at_exit(void)
{
    if (inner != NULL)
        fclose(inner);
    inner = NULL;
    remove_temp();
}

/* Where the file can't be had: the message, and the run's status. */
static void left_out(const char *format, const char *path)
{
    files_left_out = 1;
    report_error(0, format, path);
    if (ferror(stdout))
        write_failed(stdout);
}

static void print_name(const char *name)
{
    errno = caller_errno;
    if (!tnef_part_printed)
        report_name(part_name);
    tnef_part_printed = 1;
    report_name(name);
    if (ferror(stdout))
        write_failed(stdout);
}

/* The file takes its name: a number where a file of this run has it, "_"
 * in front where it names a device. */
static void file_named(void)
{
    int written_before, moved;

    name_formed(base_name);
    if (inner_error != 0) {
        remove_temp();
        join_path(final_path, base_name);
        errno = inner_error;
        left_out(write_error ? MSG_WRITE_ATTACHMENT : "Can't open [%s] for write", final_path);
        return;
    }
    for (;;) {
        strcpy(file_name, base_name);
        errno = caller_errno;
        if (!name_make_unique(file_name) || host_written_room() != 0) {
            join_path(final_path, file_name);
            remove_temp();
            if (HOST_NO_MEMORY != 0)
                errno = HOST_NO_MEMORY;
            left_out("Can't open [%s] for write", final_path);
            return;
        }
        join_path(final_path, file_name);
        written_before = 0;
        /* Never over the mail itself. */
        moved = !same_file(final_path, mail_name)
                && host_replace(temp_path, final_path, mail_stream, &written_before) == 0;
        if (moved)
            break;
        if (written_before == HOST_OPENED_DEVICE)
            name_of_no_device(base_name);
        else if (!written_before)
            break;
    }
    if (!moved) {
        remove_temp();
        left_out("Can't open [%s] for write", final_path);
        return;
    }
    temp_made = 0;
    print_name(file_name);
}

static void attachment_ends(void)
{
    if (!attachment_open)
        return;
    attachment_open = 0;
    name_dropped();
    close_inner();
    if (embedded)
        remove_temp();      /* a placeholder: the object stays in the part */
    else if (has_data)
        file_named();
}

/* ---- The property block ------------------------------------------------------ */

/* Where the block's reading is: gathering a 32-bit number, or passing
 * over (or taking) a number of bytes. */
enum {
    P_COUNT, P_TAG, P_KIND, P_NAME_LENGTH, P_VALUE_COUNT, P_VALUE_LENGTH, P_METHOD,
    P_GUID, P_NAME_NUMBER, P_NAME, P_NAME_PAD, P_FIXED, P_VALUE, P_VALUE_PAD,
    P_DONE, P_BAD
};
#define GATHERS(state) ((state) <= P_METHOD)

/* What a value's bytes are for. */
enum { VALUE_PASSED, VALUE_DATA, VALUE_NAME };

static int p_state;
static unsigned char p_held[4];
static unsigned p_have;
static unsigned long p_left;        /* of the attribute, from the reading on */
static unsigned long p_count;       /* properties left */
static unsigned long p_values;      /* values left of the property */
static unsigned long p_skip;        /* bytes left of what is passed over */
static unsigned long p_pad;         /* after it */
static unsigned p_type, p_id;
static int p_first;                 /* the property's first value comes */
static int p_use;

static unsigned long le32(const unsigned char *bytes)
{
    return (unsigned long)bytes[0] | (unsigned long)bytes[1] << 8
         | (unsigned long)bytes[2] << 16 | (unsigned long)bytes[3] << 24;
}

/* The size of a value of a fixed-size type, 0 for a type of values of
 * their own length, -1 for a type not known. */
static int size_of_type(unsigned type)
{
    switch (type & ~MULTIPLE) {
    case 0x0002: case 0x0003: case 0x0004: case 0x000A: case 0x000B:
        return 4;
    case 0x0005: case 0x0006: case 0x0007: case 0x0014: case 0x0040:
        return 8;
    case 0x0048:
        return 16;
    case TYPE_OBJECT: case TYPE_STRING8: case TYPE_UNICODE: case TYPE_BINARY:
        return 0;
    default:
        return -1;
    }
}

static unsigned long pad_of(unsigned long length)
{
    return (4 - (length & 3)) & 3;
}

static void gather(int state)
{
    p_state = state;
    p_have = 0;
}

/* count bytes are passed over (or taken) in state; where there are none,
 * settled() moves on. */
static void pass(int state, unsigned long count)
{
    p_state = state;
    p_skip = count;
}

static void next_property(void)
{
    if (p_count == 0)
        p_state = P_DONE;
    else
        gather(P_TAG);
}

static void property_ends(void)
{
    p_count--;
    next_property();
}

/* A property's value begins, its tag (and its name) read. */
static void value_begins(void)
{
    int size;

    size = size_of_type(p_type);
    if (p_id == PROP_DATA && p_type == TYPE_OBJECT)
        embedded = 1;
    if (size == 0 || (p_type & MULTIPLE) != 0) {
        p_first = 1;
        gather(P_VALUE_COUNT);
    } else if (p_id == PROP_METHOD && p_type == TYPE_LONG) {
        gather(P_METHOD);
    } else {
        pass(P_FIXED, (unsigned long)size);
    }
}

/* A value of its own length begins: the first of a single property may
 * be the file's data or a name. */
static void value_length(unsigned long length)
{
    int kind;

    p_use = VALUE_PASSED;
    if (p_first && (p_type & MULTIPLE) == 0) {
        if (p_id == PROP_DATA && p_type == TYPE_BINARY && !has_data && !embedded) {
            data_begins();
            p_use = VALUE_DATA;
        } else if ((p_id == PROP_LONG_FILE_NAME || p_id == PROP_FILE_NAME)
                   && (p_type == TYPE_STRING8 || p_type == TYPE_UNICODE)) {
            kind = p_id == PROP_LONG_FILE_NAME ? NAME_LONG : NAME_SHORT;
            if (!names[kind].given) {
                name_begin(kind, p_type == TYPE_UNICODE);
                p_use = VALUE_NAME;
            }
        }
    }
    p_first = 0;
    p_pad = pad_of(length);
    pass(P_VALUE, length);
}

static void gathered(unsigned long value)
{
    int size;

    switch (p_state) {
    case P_COUNT:
        p_count = value;
        next_property();
        break;
    case P_TAG:
        p_type = (unsigned)(value & 0xFFFFU);
        p_id = (unsigned)(value >> 16 & 0xFFFFU);
        if (size_of_type(p_type) < 0) {
            damaged();
            p_state = P_BAD;
        } else if (p_id >= PROP_NAMED) {
            pass(P_GUID, 16);
        } else {
            value_begins();
        }
        break;
    case P_KIND:
        if (value == 0)
            pass(P_NAME_NUMBER, 4);
        else
            gather(P_NAME_LENGTH);
        break;
    case P_NAME_LENGTH:
        p_pad = pad_of(value);
        pass(P_NAME, value);
        break;
    case P_VALUE_COUNT:
        p_values = value;
        size = size_of_type(p_type);
        if (size > 0) {
            if (p_values > p_left / (unsigned long)size) {
                damaged();      /* more values than the attribute holds */
                p_state = P_BAD;
            } else {
                pass(P_FIXED, p_values * (unsigned long)size);
            }
        } else if (p_values == 0) {
            property_ends();
        } else {
            gather(P_VALUE_LENGTH);
        }
        break;
    case P_VALUE_LENGTH:
        value_length(value);
        break;
    default:            /* P_METHOD */
        if (value == METHOD_EMBEDDED || value == METHOD_OLE)
            embedded = 1;
        property_ends();
        break;
    }
}

static void skipped(void)
{
    switch (p_state) {
    case P_GUID:
        gather(P_KIND);
        break;
    case P_NAME_NUMBER:
        value_begins();
        break;
    case P_NAME:
        pass(P_NAME_PAD, p_pad);
        break;
    case P_NAME_PAD:
        value_begins();
        break;
    case P_VALUE:
        if (p_use == VALUE_NAME)
            name_done();
        p_use = VALUE_PASSED;
        pass(P_VALUE_PAD, p_pad);
        break;
    case P_VALUE_PAD:
        if (--p_values == 0)
            property_ends();
        else
            gather(P_VALUE_LENGTH);
        break;
    default:            /* P_FIXED */
        property_ends();
        break;
    }
}

/* Moves past the passings of no bytes: each one's end comes at once. */
static void settled(void)
{
    while (!GATHERS(p_state) && p_state != P_DONE && p_state != P_BAD && p_skip == 0)
        skipped();
}

static void properties_begin(unsigned long length)
{
    p_left = length;
    p_use = VALUE_PASSED;
    gather(P_COUNT);
}

static void property_bytes(const unsigned char *bytes, unsigned count)
{
    unsigned take;

    while (count > 0) {
        settled();
        if (p_state == P_DONE || p_state == P_BAD) {
            p_left -= count;
            return;
        }
        if (GATHERS(p_state)) {
            p_held[p_have++] = *bytes++;
            count--;
            p_left--;
            if (p_have == 4)
                gathered(le32(p_held));
            continue;
        }
        take = p_skip < (unsigned long)count ? (unsigned)p_skip : count;
        if (p_state == P_VALUE && p_use == VALUE_DATA)
            data_bytes(bytes, take);
        else if (p_state == P_VALUE && p_use == VALUE_NAME)
            name_bytes(bytes, take);
        bytes += take;
        count -= take;
        p_left -= take;
        p_skip -= take;
    }
    settled();
}

/* The attribute ended: a block it cut short is damaged; what was read
 * of it counts, but a name it cut off. */
static void properties_end(void)
{
    settled();
    if (p_state != P_DONE && p_state != P_BAD)
        damaged();
    if (p_state == P_VALUE && p_use == VALUE_NAME)
        name_dropped();
    p_use = VALUE_PASSED;
}

/* ---- Attributes --------------------------------------------------------------- */

enum { AT_SIGNATURE, AT_HEADER, AT_DATA, AT_CHECKSUM, AT_STOPPED };

/* What an attribute's data is for. */
enum { USE_PASSED, USE_DATA, USE_TITLE, USE_PROPERTIES };

static int stage;
static unsigned char header[9];     /* level, id, length */
static unsigned have;
static unsigned long attribute_left;
static unsigned long sum;
static int use;

static void no_stream(void)
{
    report_notice("No TNEF stream in [%s]", part_name);
    stage = AT_STOPPED;
}

static void attribute_data_ends(void)
{
    if (use == USE_TITLE)
        name_done();
    else if (use == USE_PROPERTIES)
        properties_end();
    use = USE_PASSED;
    stage = AT_CHECKSUM;
    have = 0;
}

/* An attribute's header came whole. An attachment begins at its
 * rendering data, at any attachment attribute while none is open, and at
 * data where the open one has had its data; the message's attributes end
 * it. */
static void attribute_begins(void)
{
    unsigned long id;

    id = le32(header + 1);
    attribute_left = le32(header + 5);
    sum = 0;
    use = USE_PASSED;
    if (header[0] == LEVEL_MESSAGE) {
        attachment_ends();
    } else {
        if (id == ATT_REND_DATA || !attachment_open || (id == ATT_DATA && has_data)) {
            attachment_ends();
            attachment_begins();
        }
        if (id == ATT_DATA) {
            data_begins();
            use = USE_DATA;
        } else if (id == ATT_TITLE && !names[NAME_TITLE].given) {
            name_begin(NAME_TITLE, 0);
            use = USE_TITLE;
        } else if (id == ATT_PROPERTIES) {
            properties_begin(attribute_left);
            use = USE_PROPERTIES;
        }
    }
    stage = AT_DATA;
    if (attribute_left == 0)
        attribute_data_ends();
}

static unsigned long sum_of(const unsigned char *bytes, unsigned count)
{
    unsigned long total;
    VECTOR_PATH(path);

    total = 0;
    VECTOR_SUM_BYTES(path, bytes, count, total);
    while (count >= 4) {
        total += (unsigned long)bytes[0] + bytes[1] + bytes[2] + bytes[3];
        bytes += 4;
        count -= 4;
    }
    while (count-- > 0)
        total += *bytes++;
    return total;
}

void tnef_start(const char *name, FILE *mail, const char *mail_path)
{
    static int cleanup;

    if (!cleanup)
        cleanup = atexit(at_exit) == 0;
    part_name = name;
    mail_stream = mail;
    mail_name = mail_path;
    damage_told = 0;
    tnef_part_printed = 0;
    tnef_reading = 1;
    attachment_open = 0;
    name_kind = -1;
    stage = AT_SIGNATURE;
    have = 0;
}

void tnef_read(const unsigned char *data, unsigned length)
{
    unsigned take;

    caller_errno = errno;
    while (length > 0 && stage != AT_STOPPED) {
        switch (stage) {
        case AT_SIGNATURE:
            header[have++] = *data++;
            length--;
            if (have == 4 && le32(header) != SIGNATURE)
                no_stream();
            else if (have == 6) {
                stage = AT_HEADER;
                have = 0;
            }
            break;
        case AT_HEADER:
            if (have == 0 && *data != LEVEL_MESSAGE && *data != LEVEL_ATTACHMENT) {
                /* Nothing after it can be told apart. */
                damaged();
                attachment_ends();
                stage = AT_STOPPED;
                break;
            }
            header[have++] = *data++;
            length--;
            if (have == 9)
                attribute_begins();
            break;
        case AT_DATA:
            take = attribute_left < (unsigned long)length ? (unsigned)attribute_left : length;
            sum += sum_of(data, take);
            if (use == USE_DATA)
                data_bytes(data, take);
            else if (use == USE_TITLE)
                name_bytes(data, take);
            else if (use == USE_PROPERTIES)
                property_bytes(data, take);
            data += take;
            length -= take;
            attribute_left -= take;
            if (attribute_left == 0)
                attribute_data_ends();
            break;
        default:        /* AT_CHECKSUM */
            header[have++] = *data++;
            length--;
            if (have == 2) {
                if ((sum & 0xFFFFUL) != ((unsigned long)header[0] | (unsigned long)header[1] << 8))
                    damaged();      /* the attribute counts as it stands */
                stage = AT_HEADER;
                have = 0;
            }
            break;
        }
    }
    errno = caller_errno;
}

void tnef_end(void)
{
    caller_errno = errno;
    if (stage == AT_SIGNATURE)
        no_stream();
    else if ((stage == AT_HEADER && have > 0) || stage == AT_DATA || stage == AT_CHECKSUM)
        damaged();      /* cut off inside an attribute */
    attachment_ends();
    stage = AT_STOPPED;
    tnef_reading = 0;
    errno = caller_errno;
}
