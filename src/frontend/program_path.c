/* The program's name and its configuration file, from argument 0. */
#include <string.h>
#include "frontend.h"
#include "host.h"

static int separates(int ch)
{
    return ch == '\\' || (HOST_SLASH_SEPARATES && ch == '/');
}

void derive_program_name(const char *argument0, char *program_name)
{
    const char *start;
    const char *p;
    int n;

    start = argument0;
    for (p = argument0; *p != '\0'; p++)
        if (separates((unsigned char)*p))
            start = p + 1;
    for (n = 0; n < PROGRAM_NAME_SIZE - 1 && start[n] != '\0'; n++)
        program_name[n] = start[n];
    program_name[n] = '\0';
}

int derive_config_path(const char *argument0, const char *program_name,
                       char *config_path, int size)
{
    static const char extension[] = ".ini";
    const char *base;
    const char *p;
    int length, n, fits;

    base = HOST_CONFIG_FROM_NAME ? program_name : argument0;
    /* The last "." goes with what follows it, unless a slash follows it
     * on a host where the slash separates: then it lies in a folder. */
    length = (int)strlen(base);
    for (p = base + length; p > base; p--) {
        if (p[-1] == '.') {
            length = (int)(p - 1 - base);
            break;
        }
        if (HOST_SLASH_SEPARATES && p[-1] == '/')
            break;
    }
    fits = length + (int)sizeof extension <= size;
    for (n = 0; n < length && n < size - 1; n++)
        config_path[n] = base[n];
    for (p = extension; *p != '\0' && n < size - 1; p++)
        config_path[n++] = *p;
    config_path[n] = '\0';
    return fits;
}
