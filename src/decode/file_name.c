/* Placeholder: the mapping of names to the host's file names. */
#include <string.h>
#include "file_name.h"
#include "host.h"

int charset_named(const char *label, unsigned length)
{
    (void)label;
    (void)length;
    return CHARSET_NONE;
}

unsigned name_append(char *name, unsigned used, const unsigned char *bytes,
                     unsigned length, int charset)
{
    (void)charset;
    while (length-- > 0 && used < NAME_SIZE - 1)
        name[used++] = (char)*bytes++;
    name[used] = '\0';
    return used;
}

void host_file_name(char *name)
{
    char *start;
    char *p;

    start = name;
    for (p = name; *p != '\0'; p++)
        if (*p == '/' || *p == '\\')
            start = p + 1;
    memmove(name, start, strlen(start) + 1);
}

void names_forget(void)
{
}

void name_of_target(const char *target)
{
    (void)target;
}

void name_make_unique(char *name)
{
    (void)name;
}
