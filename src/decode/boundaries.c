/* The declared boundaries: a small ring of the last eight. */
#include <string.h>
#include "boundaries.h"

/* Values are copied in without a terminator, and is_closing_line compares a body line with them
   slot by slot; only slots below kept_count are valid, so a reset just clears the counters. */
static char kept[BOUNDARY_SLOTS][BOUNDARY_MAX];
static unsigned kept_length[BOUNDARY_SLOTS];
static int kept_count;
static int oldest;

void boundaries_forget(void)
{
    kept_count = 0;
    oldest = 0;
}

void boundary_declare(const char *value, unsigned length)
{
    int slot;

    if (length == 0 || length > BOUNDARY_MAX)
        return;
    for (slot = 0; slot < kept_count; slot++)
        if (kept_length[slot] == length && memcmp(kept[slot], value, length) == 0)
            return;             /* already kept: it stays where it is */
    if (kept_count < BOUNDARY_SLOTS) {
        slot = kept_count++;
    } else {
        /* Slots fill in order, so once all are taken the ninth value overwrites slot 0 and the
           tenth slot 1. */
        slot = oldest;
        oldest = (oldest + 1) % BOUNDARY_SLOTS;
    }
    memcpy(kept[slot], value, length);
    kept_length[slot] = length;
}

int boundaries_declared(void)
{
    return kept_count;
}

/* Whether what follows a boundary is only "--", blanks or tabs and the
 * line end. */
static int ends_the_line(const unsigned char *rest, unsigned length)
{
    unsigned n;

    n = 0;
    if (length >= 2 && rest[0] == '-' && rest[1] == '-')
        n = 2;
    while (n < length && (rest[n] == ' ' || rest[n] == '\t'))
        n++;
    /* The length test comes first, so rest[n] is not read past the end. */
    return n == length || rest[n] == '\n' || rest[n] == '\r';
}

int is_closing_line(const unsigned char *line, unsigned length)
{
    int slot;
    unsigned size;

    if (length < 2 || line[0] != '-' || line[1] != '-')
        return 0;
    line += 2;
    length -= 2;
    for (slot = 0; slot < kept_count; slot++) {
        size = kept_length[slot];
        /* Testing size first keeps memcmp inside the line and length - size from wrapping. With
           "ab" kept, "--abc" leaves "c", so the next slot is tried. */
        if (size <= length && memcmp(line, kept[slot], size) == 0
            && ends_the_line(line + size, length - size))
            return 1;
    }
    return 0;
}
