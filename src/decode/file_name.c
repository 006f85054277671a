/* Turning an attachment's name, as the mail gives it, into the file name
 * the host can hold, and one file per attachment in a run. What differs
 * between hosts comes from host.h's HOST_NAME_ capabilities. */
#include <stdlib.h>
#include <string.h>
#include "common.h"
#include "file_name.h"
#include "host.h"

/* The key a written name is compared by: on hosts that compare the 8.3
 * form, its eight and three characters; elsewhere the name's bytes,
 * folded where case does not count (UTF-16 capitals may take up to
 * three bytes a unit). */
#if HOST_NAME_SHORT_FORM
#define NAME_KEY_SIZE 11
#else
#define NAME_KEY_SIZE (3 * NAME_LIMIT + 1)
#endif
#define SHORT_STEM 8
#define SHORT_EXTENSION 3
#define FIRST_BUCKETS 16U

static const char empty_name[] = "attachment";

/* ---- Charsets ---------------------------------------------------------- */

typedef struct charset_label {
    const char *label;
    int charset;
} charset_label;

static const charset_label charset_labels[] = {
    {"utf-8", CHARSET_UTF8}, {"utf8", CHARSET_UTF8},
    /* US-ASCII's bytes stand as they are, as UTF-8's do. */
    {"us-ascii", CHARSET_UTF8}, {"ascii", CHARSET_UTF8}, {"us", CHARSET_UTF8},
    {"ansi_x3.4-1968", CHARSET_UTF8}, {"iso646-us", CHARSET_UTF8},
    {"iso-8859-1", CHARSET_LATIN1}, {"iso8859-1", CHARSET_LATIN1},
    {"iso_8859-1", CHARSET_LATIN1}, {"iso_8859-1:1987", CHARSET_LATIN1},
    {"iso-ir-100", CHARSET_LATIN1}, {"latin1", CHARSET_LATIN1},
    {"latin-1", CHARSET_LATIN1}, {"l1", CHARSET_LATIN1},
    {"cp819", CHARSET_LATIN1}, {"ibm819", CHARSET_LATIN1},
    {"windows-1252", CHARSET_CP1252}, {"cp1252", CHARSET_CP1252},
    {"x-cp1252", CHARSET_CP1252},
    {NULL, CHARSET_NONE}
};

static int small_letter(int ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
}

static int capital_letter(int ch)
{
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}

int charset_named(const char *label, unsigned length)
{
    const char *known;
    unsigned n, k;

    /* A language may follow a "*" (RFC 2231's encoded words). */
    for (n = 0; n < length && label[n] != '*'; n++)
        ;
    length = n;
    if (length == 0)
        return CHARSET_NONE;
    for (k = 0; charset_labels[k].label != NULL; k++) {
        known = charset_labels[k].label;
        for (n = 0; n < length && known[n] != '\0'
                    && small_letter((unsigned char)label[n]) == known[n]; n++)
            ;
        if (n == length && known[n] == '\0')
            return charset_labels[k].charset;
    }
    return CHARSET_OTHER;
}

/* windows-1252's characters for 0x80 to 0x9F; the five it leaves open
 * keep their code, as Windows converts them. */
static const unsigned short cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178
};

/* The UTF-8 character at the n bytes at p: its length when it is valid;
 * 0 when the n bytes (or none) begin one that goes on beyond them; else
 * minus the length of the invalid sequence there (its lead and the
 * continuation bytes that fit it), which one "_" stands for. */
int name_utf8_length(const unsigned char *p, unsigned n)
{
    unsigned need, k, low, high;

    if (n == 0)
        return 0;
    if (p[0] < 0x80)
        return 1;
    if (p[0] < 0xC2 || p[0] > 0xF4)
        return -1;
    need = p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
    low = p[0] == 0xE0 ? 0xA0 : p[0] == 0xF0 ? 0x90 : 0x80;
    high = p[0] == 0xED ? 0x9F : p[0] == 0xF4 ? 0x8F : 0xBF;
    for (k = 1; k < need; k++) {
        if (k >= n)
            return 0;
        if (p[k] < low || p[k] > high)
            return -(int)k;
        low = 0x80;
        high = 0xBF;
    }
    return (int)need;
}

/* The length of a character begun at the end of the used bytes of name
 * and not yet complete, or 0. */
static unsigned begun_character(const char *name, unsigned used)
{
    unsigned start;

    for (start = used; start > 0 && used - start < 3;) {
        start--;
        if (((unsigned char)name[start] & 0xC0) != 0x80)
            return name_utf8_length((const unsigned char *)name + start, used - start) == 0
                ? used - start : 0;
    }
    return 0;
}

/* name_utf8_length of the character made of a begun one (head_length bytes
 * at head) and the bytes after it; *taken: the bytes of bytes it covers. */
static int joined_character(const char *head, unsigned head_length,
                            const unsigned char *bytes, unsigned length,
                            unsigned *taken)
{
    unsigned char joined[4];
    unsigned n, k;
    int size;

    for (n = 0; n < head_length; n++)
        joined[n] = (unsigned char)head[n];
    for (k = 0; n < 4 && k < length; k++)
        joined[n++] = bytes[k];
    size = name_utf8_length(joined, n);
    if (size == 0)
        *taken = k;
    else
        *taken = (unsigned)(size < 0 ? -size : size) - head_length;
    return size;
}

/* Whether the begun character at head and the bytes after it are valid
 * UTF-8, every character complete. */
static int is_utf8(const char *head, unsigned head_length,
                   const unsigned char *bytes, unsigned length)
{
    unsigned taken;
    int size;

    if (head_length > 0) {
        if (joined_character(head, head_length, bytes, length, &taken) <= 0)
            return 0;
        bytes += taken;
        length -= taken;
    }
    while (length > 0) {
        size = name_utf8_length(bytes, length);
        if (size <= 0)
            return 0;
        bytes += size;
        length -= (unsigned)size;
    }
    return 1;
}

unsigned name_utf8_encode(unsigned long code, unsigned char *out)
{
    if (code < 0x80UL) {
        out[0] = (unsigned char)code;
        return 1;
    }
    if (code < 0x800UL) {
        out[0] = (unsigned char)(0xC0 | code >> 6);
        out[1] = (unsigned char)(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000UL) {
        out[0] = (unsigned char)(0xE0 | code >> 12);
        out[1] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
        out[2] = (unsigned char)(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = (unsigned char)(0xF0 | code >> 18);
    out[1] = (unsigned char)(0x80 | (code >> 12 & 0x3F));
    out[2] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
    out[3] = (unsigned char)(0x80 | (code & 0x3F));
    return 4;
}

unsigned name_append(char *name, unsigned used, const unsigned char *bytes,
                     unsigned length, int charset)
{
    unsigned char converted[4];
    const unsigned char *out;
    unsigned pending, taken, count, step;
    int size;

    taken = 0;
    if (used > NAME_SIZE - 1)
        used = NAME_SIZE - 1;
    pending = begun_character(name, used);
    if (charset == CHARSET_NONE)
        charset = is_utf8(name + used - pending, pending, bytes, length)
            ? CHARSET_UTF8 : CHARSET_CP1252;
    if (pending > 0) {
        /* A character begun by the bytes before goes on in UTF-8 ones. */
        size = charset == CHARSET_UTF8
            ? joined_character(name + used - pending, pending, bytes, length, &taken)
            : -1;
        if (size < 0) {
            used -= pending;
            name[used++] = '_';
            if (charset == CHARSET_UTF8) {
                bytes += taken;
                length -= taken;
            }
        } else if (used + taken <= NAME_SIZE - 1) {
            memcpy(name + used, bytes, taken);
            used += taken;
            bytes += taken;
            length -= taken;
        } else {
            used -= pending;
            length = 0;
        }
    }
    while (length > 0) {
        out = converted;
        step = 1;
        if (bytes[0] == 0 || (bytes[0] >= 0x80 && charset == CHARSET_OTHER)) {
            converted[0] = '_';
            count = 1;
        } else if (bytes[0] < 0x80) {
            out = bytes;
            count = 1;
        } else if (charset == CHARSET_UTF8) {
            size = name_utf8_length(bytes, length);
            if (size < 0) {
                converted[0] = '_';
                count = 1;
                step = (unsigned)-size;
            } else {
                /* A character begun at the end waits for the next bytes. */
                out = bytes;
                count = size == 0 ? length : (unsigned)size;
                step = count;
            }
        } else if (charset == CHARSET_LATIN1) {
            count = name_utf8_encode((unsigned long)bytes[0], converted);
        } else {
            count = name_utf8_encode((unsigned long)(bytes[0] < 0xA0 ? cp1252_high[bytes[0] - 0x80] : bytes[0]),
                                converted);
        }
        if (used + count > NAME_SIZE - 1)
            break;
        memcpy(name + used, out, count);
        used += count;
        bytes += step;
        length -= step;
    }
    name[used] = '\0';
    return used;
}

/* ---- The host's file name ---------------------------------------------- */

/* Whether the UTF-8 character at p (size bytes) is one that shows as
 * something else: a C1 control (U+0080 to U+009F), the line and
 * paragraph separators U+2028 and U+2029, or a bidirectional control
 * (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069). */
static int shows_otherwise(const unsigned char *p, int size)
{
    if (size == 2)
        return p[0] == 0xC2 && p[1] <= 0x9F;
    if (size != 3 || p[0] != 0xE2)
        return 0;
    if (p[1] == 0x80)
        return p[2] == 0x8E || p[2] == 0x8F || (p[2] >= 0xA8 && p[2] <= 0xAE);
    return p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9;
}

/* Each invalid UTF-8 sequence of name becomes "_", and so does each
 * character that shows as something else (where the host keeps 8-bit
 * bytes at all); returns the length. */
static unsigned keep_valid_utf8(char *name)
{
    unsigned from, to, length;
    int size;

    length = (unsigned)strlen(name);
    for (from = to = 0; from < length;) {
        size = name_utf8_length((const unsigned char *)name + from, length - from);
        if (size > 0 && !HOST_NAME_ASCII && shows_otherwise((const unsigned char *)name + from, size)) {
            name[to++] = '_';
            from += (unsigned)size;
        } else if (size > 0) {
            while (size-- > 0)
                name[to++] = name[from++];
        } else {
            name[to++] = '_';
            from += size == 0 ? length - from : (unsigned)-size;
        }
    }
    name[to] = '\0';
    return to;
}

/* The length of the first limit bytes of the UTF-8 text, or fewer so
 * that the cut falls at a character's start. */
static unsigned cut_at_character(const char *text, unsigned length, unsigned limit)
{
    if (length <= limit)
        return length;
    while (limit > 0 && ((unsigned char)text[limit] & 0xC0) == 0x80)
        limit--;
    return limit;
}

#if HOST_NAME_TRIMS_END
static unsigned without_trailing_dots(char *name, unsigned length)
{
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' '))
        length--;
    name[length] = '\0';
    return length;
}
#endif

static int refused_byte(int ch)
{
    return ch < 0x20 || ch == 0x7F || ch == '<' || ch == '>'
        || (HOST_NAME_ASCII && ch >= 0x80)
        || strchr(HOST_NAME_REFUSES, ch) != NULL;
}

void host_file_name(char *name)
{
    char *p;
    unsigned length, n;

    keep_valid_utf8(name);
    for (p = name + strlen(name); p > name && p[-1] != '/' && p[-1] != '\\'; p--)
        ;
    length = (unsigned)strlen(p);
    memmove(name, p, length + 1);
    for (n = 0; n < length; n++)
        if (refused_byte((unsigned char)name[n]))
            name[n] = '_';
    length = cut_at_character(name, length, NAME_LIMIT);
    name[length] = '\0';
#if HOST_NAME_TRIMS_END
    length = without_trailing_dots(name, length);
#endif
    if (length == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        strcpy(name, empty_name);
#if HOST_NAME_ONE_DOT
    p = strrchr(name, '.');
    for (n = 0; name[n] != '\0'; n++)
        if (name[n] == '.' && (n == 0 || name + n != p))
            name[n] = '_';
#endif
#if HOST_NAME_DEVICES
    if (names_device(name, (unsigned)strlen(name)))
        name_of_no_device(name);
#endif
}

void name_of_no_device(char *name)
{
    unsigned length;

    length = (unsigned)strlen(name);
    memmove(name + 1, name, length + 1);
    name[0] = '_';
    length = cut_at_character(name, length + 1, NAME_LIMIT);
    name[length] = '\0';
#if HOST_NAME_TRIMS_END
    (void)without_trailing_dots(name, length);
#endif
}

int name_is_tnef(const char *name)
{
    static const char *const known[] = { "winmail.dat", "win.dat" };
    unsigned n, k;

    for (k = 0; k < sizeof known / sizeof known[0]; k++) {
        for (n = 0; known[k][n] != '\0' && small_letter((unsigned char)name[n]) == known[k][n]; n++)
            ;
        if (known[k][n] == '\0' && name[n] == '\0')
            return 1;
    }
    return 0;
}

int name_is_utf8(const char *name)
{
    unsigned length;
    int size;

    for (length = (unsigned)strlen(name); length > 0; name += size, length -= (unsigned)size)
        if ((size = name_utf8_length((const unsigned char *)name, length)) <= 0)
            return 0;
    return 1;
}

/* ---- The names written in a run ----------------------------------------- */

/* A written name's key, kept in the bytes right after the entry. */
typedef struct kept_name {
    struct kept_name *next;
    unsigned last;            /* the last number a name of this key got */
    unsigned length;          /* of the key */
} kept_name;

#define key_of_entry(entry) ((char *)((entry) + 1))

/* The entries of one hash value. */
typedef struct name_list {
    kept_name *first;
} name_list;

static name_list *name_lists;      /* a power of two of them, or none */
static unsigned name_list_count;
static unsigned names_kept;

/* The target's key, counted as written at the start of each run. */
static char target_key[NAME_KEY_SIZE];
static unsigned target_key_length;

/* The key name is compared by, into key; its length (0: none). */
static unsigned name_key(const char *name, char *key)
{
    unsigned n;
#if HOST_NAME_SHORT_FORM
    unsigned k;

    memset(key, 0, NAME_KEY_SIZE);
    for (n = 0; name[n] != '\0' && name[n] != '.'; n++)
        if (n < SHORT_STEM)
            key[n] = (char)capital_letter((unsigned char)name[n]);
    if (name[n] == '.')
        for (k = 0, n++; name[n] != '\0' && name[n] != '.' && k < SHORT_EXTENSION; n++)
            key[SHORT_STEM + k++] = (char)capital_letter((unsigned char)name[n]);
    return NAME_KEY_SIZE;
#else
#if HOST_NAME_FOLDS && HOST_WIDE_NAMES
    n = host_fold_name(name, key, NAME_KEY_SIZE);
    if (n > 0)
        return n;
#endif
    for (n = 0; n < NAME_KEY_SIZE - 1 && name[n] != '\0'; n++)
        key[n] = (char)(HOST_NAME_FOLDS ? capital_letter((unsigned char)name[n]) : name[n]);
    return n;
#endif
}

/* FNV-1a in the width of an unsigned, its high bits folded down: the
 * lists are chosen by the low ones. */
static unsigned key_hash(const char *key, unsigned length)
{
    unsigned hash;

    hash = (unsigned)2166136261UL;
    while (length-- > 0) {
        hash ^= (unsigned char)*key++;
        hash *= (unsigned)16777619UL;
    }
    return hash ^ hash >> 7 ^ hash >> 15;
}

static kept_name *find_name(const char *key, unsigned length)
{
    kept_name *entry;

    if (name_list_count == 0)
        return NULL;
    entry = name_lists[key_hash(key, length) & (name_list_count - 1)].first;
    for (; entry != NULL; entry = entry->next)
        if (entry->length == length && memcmp(key_of_entry(entry), key, length) == 0)
            return entry;
    return NULL;
}

/* Twice the lists; where no memory is left, the lists stay as they are. */
static void more_name_lists(void)
{
    name_list *lists;
    kept_name *entry;
    kept_name *next;
    unsigned count, n, at;

    count = name_list_count == 0 ? FIRST_BUCKETS : name_list_count * 2;
    lists = (name_list *)malloc(count * sizeof *lists);
    if (lists == NULL)
        return;
    /* Null pointers are zero bytes on every host built for. */
    memset(lists, 0, count * sizeof *lists);
    for (n = 0; n < name_list_count; n++)
        for (entry = name_lists[n].first; entry != NULL; entry = next) {
            next = entry->next;
            at = key_hash(key_of_entry(entry), entry->length) & (count - 1);
            entry->next = lists[at].first;
            lists[at].first = entry;
        }
    free(name_lists);
    name_lists = lists;
    name_list_count = count;
}

/* Counts the key as written; NULL where it can't be kept. */
static kept_name *keep_name(const char *key, unsigned length)
{
    kept_name *entry;
    unsigned at;

    if (names_kept >= HOST_NAMES_KEPT)
        return NULL;
    if (names_kept >= name_list_count && name_list_count < HOST_NAME_BUCKETS_MAX)
        more_name_lists();
    if (name_list_count == 0)
        return NULL;
    entry = (kept_name *)malloc(sizeof *entry + length);
    if (entry == NULL)
        return NULL;
    entry->last = 1;
    entry->length = length;
    memcpy(key_of_entry(entry), key, length);
    at = key_hash(key, length) & (name_list_count - 1);
    entry->next = name_lists[at].first;
    name_lists[at].first = entry;
    names_kept++;
    return entry;
}

void names_start(void)
{
    name_lists = NULL;
    name_list_count = 0;
    names_kept = 0;
    if (target_key_length > 0)
        (void)keep_name(target_key, target_key_length);
}

void names_forget(void)
{
    kept_name *entry;
    kept_name *next;
    unsigned n;

    for (n = 0; n < name_list_count; n++)
        for (entry = name_lists[n].first; entry != NULL; entry = next) {
            next = entry->next;
            free(entry);
        }
    free(name_lists);
    names_start();
}

static int separates_folders(int ch)
{
    return ch != '\0' && strchr(HOST_NAME_SEPARATORS, ch) != NULL;
}

void name_of_target(const char *target)
{
    char component[NAME_LIMIT + 1];
    unsigned n, begin, start, length, components;

    target_key_length = 0;
    if (target == NULL)
        return;
    /* The first NAME_LIMIT characters name the file, as when joined. */
    components = 0;
    start = length = 0;
    for (n = begin = 0;; n++) {
        if (n == NAME_LIMIT || target[n] == '\0' || separates_folders((unsigned char)target[n])) {
            if (n > begin && !(n == begin + 1 && target[begin] == '.')) {
                components++;
                start = begin;
                length = n - begin;
            }
            if (n == NAME_LIMIT || target[n] == '\0')
                break;
            begin = n + 1;
        }
    }
    if (components != 1)
        return;
    memcpy(component, target + start, length);
    component[length] = '\0';
#if HOST_NAME_TRIMS_END
    length = without_trailing_dots(component, length);
#endif
    if (length == 0)
        return;
    target_key_length = name_key(component, target_key);
    if (target_key_length > 0 && find_name(target_key, target_key_length) == NULL)
        (void)keep_name(target_key, target_key_length);
}

/* name with "-number" before its last "." (at its end without one), in
 * numbered; 0 where "-number" can't fit. */
static int numbered_name(const char *name, unsigned number, char *numbered)
{
    char digits[12];
    const char *dot;
    unsigned length, at_dot, stem, extension, suffix, room, n;

    n = sizeof digits;
    digits[--n] = '\0';
    do {
        digits[--n] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    digits[--n] = '-';
    suffix = (unsigned)(sizeof digits - 1 - n);
    length = (unsigned)strlen(name);
    dot = strrchr(name, '.');
    at_dot = dot != NULL ? (unsigned)(dot - name) : length;
    stem = at_dot;
    extension = length - at_dot;
#if HOST_NAME_SHORT_FORM
    /* "-number" stays inside the stem's eight characters. */
    if (suffix > SHORT_STEM)
        return 0;
    if (stem > SHORT_STEM - suffix)
        stem = SHORT_STEM - suffix;
#endif
    if (suffix >= NAME_LIMIT)
        return 0;
    room = NAME_LIMIT - suffix;
    if (extension > room) {
        /* The extension alone is too long: it is cut at its end. */
        extension = cut_at_character(name + at_dot, extension, room);
        stem = 0;
    } else {
        stem = cut_at_character(name, stem, room - extension);
    }
    memcpy(numbered, name, stem);
    memcpy(numbered + stem, digits + n, suffix);
    memcpy(numbered + stem + suffix, name + at_dot, extension);
    numbered[stem + suffix + extension] = '\0';
#if HOST_NAME_TRIMS_END
    (void)without_trailing_dots(numbered, stem + suffix + extension);
#endif
    return 1;
}

int name_make_unique(char *name)
{
    char key[NAME_KEY_SIZE];
    char numbered[NAME_LIMIT + 1];
    kept_name *base;
    unsigned length, number;

    name[cut_at_character(name, (unsigned)strlen(name), NAME_LIMIT)] = '\0';
    length = name_key(name, key);
    base = find_name(key, length);
    if (base == NULL)
        return keep_name(key, length) != NULL;
    /* The numbers up to the last one given to this key are taken. */
    number = base->last;
    do {
        if (number == (unsigned)-1 || !numbered_name(name, ++number, numbered))
            return 0;
        length = name_key(numbered, key);
    } while (find_name(key, length) != NULL);
    if (keep_name(key, length) == NULL)
        return 0;
    base->last = number;
    strcpy(name, numbered);
    return 1;
}
