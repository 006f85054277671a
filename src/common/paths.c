/* Naming files in the working directory. */
#include <errno.h>
#include <string.h>
#include "common.h"
#include "host.h"

#if HOST_HAS_INODES
#include <sys/stat.h>
#endif

void join_path(char *joined, const char *name)
{
    int n;

    for (n = 0; n < WORK_DIR_SIZE - 1 && work_dir[n] != '\0'; n++)
        *joined++ = work_dir[n];
    for (n = 0; n < NAME_LIMIT && name[n] != '\0'; n++)
        *joined++ = name[n];
    *joined = '\0';
}

static int is_separator(int ch)
{
    return ch == '/' || ch == '\\';
}

#if HOST_FOLDS_NAME_CASE
static int fold(int ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
}
#endif

/* Checks the first `limit` characters of name. */
static int leaves_work_dir(const char *name, int limit)
{
    int n;

    if (is_separator((unsigned char)name[0]))
        return 1;
    for (n = 0; n < limit && name[n] != '\0'; n++) {
        if (name[n] == ':')
            return 1;
        if ((n == 0 || is_separator((unsigned char)name[n - 1]))
            && name[n] == '.' && n + 1 < limit && name[n + 1] == '.'
            && (n + 2 >= limit || name[n + 2] == '\0'
                || is_separator((unsigned char)name[n + 2])))
            return 1;
    }
    return 0;
}

#if HOST_NAME_DEVICES
/* The final component of the first `limit` characters as the system
 * reads it: cut at its first ":", without trailing dots and blanks; its
 * part up to the first ".", without trailing blanks, compared with the
 * device names in any letter case. */
static int opens_device(const char *name, int limit)
{
    const char *start;
    int n, length;

    start = name;
    for (n = 0; n < limit && name[n] != '\0'; n++)
        if (is_separator((unsigned char)name[n]))
            start = name + n + 1;
    limit -= (int)(start - name);
    for (length = 0; length < limit && start[length] != '\0' && start[length] != ':'; length++)
        ;
    while (length > 0 && (start[length - 1] == '.' || start[length - 1] == ' '))
        length--;
    return names_device(start, (unsigned)length);
}
#endif

int name_is_device(const char *name)
{
#if HOST_NAME_DEVICES
    return opens_device(name, NAME_LIMIT);
#else
    (void)name;
    return 0;
#endif
}

int name_is_refused(const char *name)
{
    /* The whole name as given and the part that is actually used. */
    return leaves_work_dir(name, (int)strlen(name))
        || leaves_work_dir(name, NAME_LIMIT)
        || name_is_device(name);
}

#if HOST_FOLDS_NAME_CASE
/* Skips separators and "." components: "a\\.\\b" and "a/b" name one file. */
static const char *next_component(const char *path)
{
    for (;;) {
        while (is_separator((unsigned char)*path))
            path++;
        if (path[0] == '.' && (path[1] == '\0' || is_separator((unsigned char)path[1])))
            path++;
        else
            return path;
    }
}

/* Where file names match in any letter case and either separator. */
static int same_name(const char *a, const char *b)
{
    a = next_component(a);
    b = next_component(b);
    while (*a != '\0' && *b != '\0') {
        if (is_separator((unsigned char)*a) && is_separator((unsigned char)*b)) {
            a = next_component(a);
            b = next_component(b);
            continue;
        }
        if (fold((unsigned char)*a) != fold((unsigned char)*b))
            return 0;
        a++;
        b++;
    }
    return *next_component(a) == '\0' && *next_component(b) == '\0';
}
#else
static int same_name(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}
#endif

int same_file(const char *first, const char *second)
{
#if HOST_HAS_INODES && !HOST_TRUE_NAME
    struct stat first_stat, second_stat;
    int saved_errno, same;
#endif
#if HOST_TRUE_NAME
    static char first_name[HOST_TRUE_NAME_SIZE];
    static char second_name[HOST_TRUE_NAME_SIZE];
#endif

    if (same_name(first, second))
        return 1;
#if HOST_TRUE_NAME
    /* DOS cuts a name to 8.3 as it opens it: ORDER.DBFX is ORDER.DBF. */
    return host_true_name(first, first_name) && host_true_name(second, second_name)
        && strcmp(first_name, second_name) == 0;
#elif HOST_HAS_INODES
    saved_errno = errno;
    same = stat(first, &first_stat) == 0 && stat(second, &second_stat) == 0
        && first_stat.st_dev == second_stat.st_dev
        && first_stat.st_ino == second_stat.st_ino;
    errno = saved_errno;
    return same;
#else
    /* The open files are compared by the host layer (host_open.c). */
    return 0;
#endif
}
