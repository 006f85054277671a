/* The names a host reserves for its devices. */
#include <string.h>
#include "common.h"
#include "host.h"

#if HOST_NAME_DEVICES
/* Each device name after the other, a "\0" behind each. */
static const char device_list[] = "con\0prn\0aux\0nul\0" HOST_NAME_MORE_DEVICES;

/* Whether the length bytes at digit number a port: 1 to 9; where the
 * host reserves them, also 0 and the superscript digits 1, 2 and 3 (in
 * UTF-8). */
static int is_port_number(const char *digit, unsigned length)
{
    if (length == 1)
        return digit[0] >= (HOST_NAME_MORE_PORTS ? '0' : '1') && digit[0] <= '9';
    return HOST_NAME_MORE_PORTS && length == 2 && (unsigned char)digit[0] == 0xC2
        && ((unsigned char)digit[1] == 0xB9 || (unsigned char)digit[1] == 0xB2
            || (unsigned char)digit[1] == 0xB3);
}

int names_device(const char *name, unsigned length)
{
    char stem[8];
    const char *device;
    unsigned n;

    for (n = 0; n < length && name[n] != '\0' && name[n] != '.'; n++)
        ;
    length = n;
    while (length > 0 && name[length - 1] == ' ')
        length--;
    if (length >= sizeof stem)
        return 0;
    for (n = 0; n < length; n++)
        stem[n] = (char)(name[n] >= 'A' && name[n] <= 'Z' ? name[n] - 'A' + 'a' : name[n]);
    stem[length] = '\0';
    if (length >= 4 && (memcmp(stem, "com", 3) == 0 || memcmp(stem, "lpt", 3) == 0)
        && is_port_number(stem + 3, length - 3))
        return 1;
    for (device = device_list; *device != '\0'; device += strlen(device) + 1)
        if (strcmp(stem, device) == 0)
            return 1;
    return 0;
}
#else
int names_device(const char *name, unsigned length)
{
    (void)name;
    (void)length;
    return 0;
}
#endif
