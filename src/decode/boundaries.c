/* The declared boundaries: eight slots, each with its age and whether a
 * final delimiter has ended it. */
#include <string.h>
#include "boundaries.h"

static char kept[BOUNDARY_SLOTS][BOUNDARY_MAX];
static unsigned kept_length[BOUNDARY_SLOTS];
static unsigned long kept_age[BOUNDARY_SLOTS];   /* when it was declared */
static char kept_ended[BOUNDARY_SLOTS];
static int kept_count;
static unsigned long declared_count;

void boundaries_forget(void)
{
    kept_count = 0;
    declared_count = 0;
}

/* The slot a new boundary takes once all are in use: the oldest ended
 * one, else the oldest. */
static int slot_to_replace(void)
{
    int slot, oldest, oldest_ended;

    oldest = 0;
    oldest_ended = -1;
    for (slot = 0; slot < BOUNDARY_SLOTS; slot++) {
        if (kept_age[slot] < kept_age[oldest])
            oldest = slot;
        if (kept_ended[slot] && (oldest_ended < 0 || kept_age[slot] < kept_age[oldest_ended]))
            oldest_ended = slot;
    }
    return oldest_ended >= 0 ? oldest_ended : oldest;
}

void boundary_declare(const char *value, unsigned length)
{
    int slot;

    if (length == 0 || length > BOUNDARY_MAX)
        return;
    for (slot = 0; slot < kept_count; slot++)
        if (kept_length[slot] == length && memcmp(kept[slot], value, length) == 0) {
            kept_ended[slot] = 0;   /* kept already: open again, where it is */
            return;
        }
    slot = kept_count < BOUNDARY_SLOTS ? kept_count++ : slot_to_replace();
    memcpy(kept[slot], value, length);
    kept_length[slot] = length;
    kept_age[slot] = declared_count++;
    kept_ended[slot] = 0;
}

int boundaries_declared(void)
{
    return kept_count;
}

/* What follows a boundary: 0 where it is not only "--", blanks or tabs
 * and the line end; else 1, or 2 where "--" follows it. */
static int ends_the_line(const unsigned char *rest, unsigned length)
{
    unsigned n;

    n = 0;
    if (length >= 2 && rest[0] == '-' && rest[1] == '-')
        n = 2;
    while (n < length && (rest[n] == ' ' || rest[n] == '\t'))
        n++;
    if (n < length && rest[n] != '\n' && rest[n] != '\r')
        return 0;
    return length >= 2 && rest[0] == '-' && rest[1] == '-' ? 2 : 1;
}

/* The slot whose boundary the line closes, -1 for none; final tells
 * whether "--" follows it. */
static int closing_slot(const unsigned char *line, unsigned length, int *final)
{
    int slot, ends;
    unsigned size;

    if (length < 2 || line[0] != '-' || line[1] != '-')
        return -1;
    line += 2;
    length -= 2;
    for (slot = 0; slot < kept_count; slot++) {
        size = kept_length[slot];
        if (size <= length && memcmp(line, kept[slot], size) == 0
            && (ends = ends_the_line(line + size, length - size)) != 0) {
            *final = ends == 2;
            return slot;
        }
    }
    return -1;
}

int is_closing_line(const unsigned char *line, unsigned length)
{
    int final;

    return closing_slot(line, length, &final) >= 0;
}

void boundary_line_met(const unsigned char *line, unsigned length)
{
    int slot, final;

    slot = closing_slot(line, length, &final);
    if (slot >= 0 && final)
        kept_ended[slot] = 1;
}
