/* Opening a file for writing, as fopen(path, "wb") does, except that
 * the file is locked before it is emptied: runs that write one file at
 * the same time follow one another instead of writing into each other.
 * On Windows, names are UTF-8 inside the program and UTF-16 at the
 * system: the arguments come from the UTF-16 command line, every file is
 * named through the UTF-16 calls, and names are compared as its file
 * systems compare them. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "common.h"
#include "host.h"

#if defined(PARTCODEC_DOS)

/* One program at a time: nothing to lock. */
int host_lock_read(FILE *stream)
{
    (void)stream;
    return 0;
}

/* The system refuses folders, and the device names it always has are
 * refused before a file is opened; a device that a driver installed is
 * known once it is open, and refused then as a file that can't be opened. */
static FILE *no_device(FILE *stream, int *device)
{
    *device = stream != NULL && host_is_device(stream);
    if (*device) {
        fclose(stream);
        return NULL;
    }
    return stream;
}

FILE *host_open_read(const char *path, const char *mode, int *not_file)
{
    return no_device(fopen(path, mode), not_file);
}

FILE *host_open_write(const char *path, FILE *reading)
{
    int device;

    (void)reading;
    return no_device(fopen(path, "wb"), &device);
}

/* DOS has neither links nor second names of a file: a name not written
 * before in the run, by its 8.3 form, is a file not written before. A
 * device is closed untouched, and the name is to be taken with "_" in
 * front. */
FILE *host_open_attachment(const char *path, FILE *reading, int *written_before)
{
    FILE *stream;
    int device;

    (void)reading;
    stream = no_device(fopen(path, "wb"), &device);
    *written_before = device ? HOST_OPENED_DEVICE : 0;
    return stream;
}

int host_written_room(void)
{
    return 0;
}

void host_written_add(FILE *stream)
{
    (void)stream;
}

void host_written_forget(void)
{
}

/* Function 5Bh creates a file only where no file has the name (error 80
 * where one has); 56h renames, but never over a file. */
FILE *host_create_new(const char *path, int *taken)
{
    FILE *stream;
    int handle, code;

    code = dos_create_new(path, &handle);
    *taken = code == DOS_FILE_EXISTS;
    if (code != 0) {
        errno = code;
        return NULL;
    }
    stream = fdopen(handle, "wb");
    if (stream == NULL)
        dos_close(handle);
    return stream;
}

int host_replace(const char *from, const char *to, FILE *reading, int *written_before)
{
    FILE *stream;
    char from_name[HOST_TRUE_NAME_SIZE], to_name[HOST_TRUE_NAME_SIZE];
    int saved_errno, device, code;

    (void)reading;
    saved_errno = errno;
    *written_before = 0;
    stream = fopen(to, "rb");
    if (stream != NULL) {
        device = host_is_device(stream);
        fclose(stream);
        if (device) {
            *written_before = HOST_OPENED_DEVICE;
            errno = saved_errno;
            return -1;
        }
    }
    /* One file under both names: it has the name already. */
    if (host_true_name(from, from_name) && host_true_name(to, to_name)
        && strcmp(from_name, to_name) == 0) {
        errno = saved_errno;
        return 0;
    }
    (void)dos_delete(to);
    code = dos_rename(from, to);
    if (code != 0) {
        errno = code;
        return -1;
    }
    errno = saved_errno;
    return 0;
}

int host_remove(const char *path)
{
    int code;

    code = dos_delete(path);
    if (code != 0)
        errno = code;
    return code != 0 ? -1 : 0;
}

#else

static int lock_as(int fd, unsigned long kind);

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

/* Windows locks are mandatory, so the lock covers one byte far past any
 * data the file will hold: readers are never refused. */
#define LOCK_OFFSET_LOW 0xFFFFFFFEUL
#define LOCK_OFFSET_HIGH 0x7FFFFFFFUL

/* UTF-16 units of a joined path or a name, with room to spare. */
#define WIDE_SIZE 1024

#define OPEN_FLAGS (_O_WRONLY | _O_CREAT | _O_BINARY)
#define OPEN_MODE (_S_IREAD | _S_IWRITE)

/* The code page the narrow file calls take names in. */
static UINT file_code_page(void)
{
    return AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

/* Set when the working directory, as the configuration gives it, is not
 * UTF-8: it is then taken in the code page of the narrow calls. */
static int work_dir_in_code_page;

/* Non-zero when the bytes at text form UTF-8 (shortest forms, no
 * surrogates, nothing past U+10FFFF). */
static int is_utf8(const char *text)
{
    const unsigned char *p;
    unsigned long value;
    int more, n;

    for (p = (const unsigned char *)text; *p != '\0'; p++) {
        if (*p < 0x80)
            continue;
        if (*p >= 0xC2 && *p <= 0xDF)
            more = 1, value = *p & 0x1FUL;
        else if (*p >= 0xE0 && *p <= 0xEF)
            more = 2, value = *p & 0x0FUL;
        else if (*p >= 0xF0 && *p <= 0xF4)
            more = 3, value = *p & 0x07UL;
        else
            return 0;
        for (n = 0; n < more; n++) {
            if ((p[1] & 0xC0) != 0x80)
                return 0;
            value = value << 6 | (*++p & 0x3FUL);
        }
        if ((more == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)))
            || (more == 3 && (value < 0x10000 || value > 0x10FFFF)))
            return 0;
    }
    return 1;
}

void host_work_dir_read(void)
{
    work_dir_in_code_page = !is_utf8(work_dir);
}

/* The length bytes at text (-1: up to its NUL, which is converted too)
 * into the size units at wide; the units written, 0 on failure. */
static int to_wide(UINT code_page, const char *text, int length, wchar_t *wide, int size)
{
    if (length == 0)
        return 0;
    return MultiByteToWideChar(code_page, 0, text, length, wide, size);
}

/* A path into UTF-16: its first `prefix` bytes (the working directory) in
 * the working directory's code page, the rest UTF-8. 0 when it doesn't
 * fit, with errno set. */
static int wide_path(const char *path, unsigned prefix, wchar_t *wide)
{
    int before;

    before = 0;
    if (work_dir_in_code_page && prefix > 0) {
        before = to_wide(file_code_page(), path, (int)prefix, wide, WIDE_SIZE);
        if (before == 0) {
            errno = ENAMETOOLONG;
            return 0;
        }
        path += prefix;
    }
    if (to_wide(CP_UTF8, path, -1, wide + before, WIDE_SIZE - before) == 0) {
        errno = ENAMETOOLONG;
        return 0;
    }
    return 1;
}

/* The bytes of a joined path that came from the working directory. */
static unsigned work_dir_prefix(const char *path)
{
    unsigned n;

    for (n = 0; n < WORK_DIR_SIZE - 1 && work_dir[n] != '\0' && path[n] == work_dir[n]; n++)
        ;
    return work_dir[n] == '\0' || n == WORK_DIR_SIZE - 1 ? n : 0;
}

static int open_wide(const char *path, unsigned prefix, int flags)
{
    wchar_t wide[WIDE_SIZE];

    if (!wide_path(path, prefix, wide))
        return -1;
    return _wopen(wide, flags, OPEN_MODE);
}

/* The system waits on nothing at open: the mode decides. */
static int open_unemptied(const char *path)
{
    return open_wide(path, work_dir_prefix(path), OPEN_FLAGS);
}

static int open_reading(const char *path)
{
    return open_wide(path, work_dir_prefix(path), _O_RDONLY | _O_BINARY);
}

FILE *host_open_config(const char *path)
{
    wchar_t wide[WIDE_SIZE];

    if (!wide_path(path, 0, wide))
        return NULL;
    return _wfopen(wide, L"rt");
}

/* msvcrt's own splitting of the UTF-16 command line, as it splits the
 * narrow one for main. */
typedef struct {
    int new_mode;
} start_info;
#ifdef __cplusplus
extern "C"
#endif
int __cdecl __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env,
                           int expand_wildcards, start_info *info);

void host_arguments(int *argc, char ***argv)
{
    wchar_t **wide_argv;
    wchar_t **wide_env;
    start_info info;
    char **list;
    int count, n, size;

    info.new_mode = 0;
    if (__wgetmainargs(&count, &wide_argv, &wide_env, 0, &info) < 0 || count < 0)
        return;
    list = (char **)malloc(((size_t)count + 1) * sizeof *list);
    if (list == NULL)
        return;
    for (n = 0; n < count; n++) {
        size = WideCharToMultiByte(CP_UTF8, 0, wide_argv[n], -1, NULL, 0, NULL, NULL);
        list[n] = size > 0 ? (char *)malloc((size_t)size) : NULL;
        if (list[n] == NULL
            || WideCharToMultiByte(CP_UTF8, 0, wide_argv[n], -1, list[n], size, NULL, NULL) != size)
            return;
    }
    list[count] = NULL;
    *argc = count;
    *argv = list;
}

unsigned host_fold_name(const char *name, char *key, unsigned size)
{
    wchar_t wide[WIDE_SIZE];
    wchar_t capitals[WIDE_SIZE];
    int units, length;

    units = to_wide(CP_UTF8, name, -1, wide, WIDE_SIZE);
    if (units == 0)
        return 0;
    /* Without LCMAP_LINGUISTIC_CASING: the file system's capitals. */
    units = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide, units, capitals, WIDE_SIZE);
    if (units == 0)
        return 0;
    length = WideCharToMultiByte(CP_UTF8, 0, capitals, units, key, (int)size, NULL, NULL);
    return length > 0 ? (unsigned)length - 1 : 0;
}

static int is_disk_file(int fd)
{
    return GetFileType((HANDLE)_get_osfhandle(fd)) == FILE_TYPE_DISK;
}

/* Folders aren't opened by _open; the rest is a device or a pipe. */
static void set_not_file_error(int fd)
{
    (void)fd;
    errno = ENXIO;
}

/* What tells a file from every other: its volume and index. */
static int identity_of(int fd, unsigned long *identity)
{
    BY_HANDLE_FILE_INFORMATION info;

    if (!GetFileInformationByHandle((HANDLE)_get_osfhandle(fd), &info))
        return 0;
    identity[0] = info.dwVolumeSerialNumber;
    identity[1] = info.nFileIndexHigh;
    identity[2] = info.nFileIndexLow;
    return 1;
}

#define file_number(stream) _fileno(stream)

#define blocking(fd) 0
#define names_other_than_file(path) 0

/* One try for the lock (kind: shared, or LOCKFILE_EXCLUSIVE_LOCK): 0
 * where another run holds it, else 1, also where the file can't be
 * locked at all, which is then used as it is. Readers share a lock that
 * keeps out the writers. */
static int try_lock(int fd, unsigned long kind)
{
    OVERLAPPED where;

    ZeroMemory(&where, sizeof where);
    where.Offset = LOCK_OFFSET_LOW;
    where.OffsetHigh = LOCK_OFFSET_HIGH;
    return LockFileEx((HANDLE)_get_osfhandle(fd), (DWORD)kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                      0, &where)
        || GetLastError() != ERROR_LOCK_VIOLATION;
}

#define pause_for(milliseconds) Sleep((DWORD)(milliseconds))

#define lock_file(fd) lock_as(fd, LOCKFILE_EXCLUSIVE_LOCK)
#define lock_shared(fd) lock_as(fd, 0)

#define empty_file(fd) _chsize(fd, 0)
#define close_file(fd) _close(fd)
#define stream_on(fd, mode) _fdopen(fd, mode)

static int create_exclusive(const char *path)
{
    return open_wide(path, work_dir_prefix(path), OPEN_FLAGS | _O_EXCL);
}

/* A folder of the name refuses a new file as access denied. */
static int name_in_use(const char *path)
{
    wchar_t wide[WIDE_SIZE];

    return errno == EEXIST
        || (errno == EACCES && wide_path(path, work_dir_prefix(path), wide)
            && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES);
}

/* The regular file at path: 1 with its identity, 0 where none can be
 * opened, -1 with errno ENXIO for a device and EACCES for a folder (as
 * opening it to write would say). */
static int examine(const char *path, unsigned long *identity)
{
    wchar_t wide[WIDE_SIZE];
    DWORD attributes;
    int fd, found;

    fd = open_reading(path);
    if (fd < 0) {
        attributes = wide_path(path, work_dir_prefix(path), wide) ? GetFileAttributesW(wide)
                                                                 : INVALID_FILE_ATTRIBUTES;
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return 0;
        errno = EACCES;
        return -1;
    }
    if (!is_disk_file(fd)) {
        _close(fd);
        errno = ENXIO;
        return -1;
    }
    found = identity_of(fd, identity);
    _close(fd);
    return found;
}

static int remove_file(const char *path)
{
    wchar_t wide[WIDE_SIZE];

    if (!wide_path(path, work_dir_prefix(path), wide))
        return -1;
    return _wremove(wide);
}

static int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
        return EINVAL;
    default:
        return EACCES;
    }
}

/* Whether a refused replacement may be a reader's open file, which goes
 * away: the file of the name is there, and neither read-only nor a folder. */
static int held_open(const wchar_t *wide, DWORD error)
{
    DWORD attributes;

    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION
        && error != ERROR_ACCESS_DENIED)
        return 0;
    attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES
        && !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
}

/* The file of the name is replaced in one step, not removed first, so
 * that a run renaming at the same time can't come between. A file that a
 * reader holds open can't be replaced: the run waits for it as for a
 * lock, at most HOST_LOCK_WAIT_SECONDS. */
static int move_file(const char *from, const char *to)
{
    wchar_t wide_from[WIDE_SIZE], wide_to[WIDE_SIZE];
    unsigned long waited, step;
    DWORD error;

    if (!wide_path(from, work_dir_prefix(from), wide_from)
        || !wide_path(to, work_dir_prefix(to), wide_to))
        return -1;
    waited = 0;
    step = 1;
    while (!MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
        if (!held_open(wide_to, error) || waited >= HOST_LOCK_WAIT_SECONDS * 1000UL) {
            errno = errno_of(error);
            return -1;
        }
        pause_for(step);
        waited += step;
        if (step < 50)
            step *= 2;
    }
    return 0;
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

/* Without waiting: a FIFO is refused, not waited on, whether or not it
 * has a reader or a writer. */
static int open_unemptied(const char *path)
{
    return open(path, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
}

static int open_reading(const char *path)
{
    return open(path, O_RDONLY | O_NONBLOCK);
}

static int is_disk_file(int fd)
{
    struct stat status;

    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

/* A folder says so; a FIFO, socket or device is no such file. */
static void set_not_file_error(int fd)
{
    struct stat status;

    errno = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
}

/* What tells a file from every other: its device and inode. */
static int identity_of(int fd, unsigned long *identity)
{
    struct stat status;

    if (fstat(fd, &status) != 0)
        return 0;
    identity[0] = (unsigned long)status.st_dev;
    identity[1] = (unsigned long)status.st_ino;
    identity[2] = 0;
    return 1;
}

#define file_number(stream) fileno(stream)

/* After a failed open (a socket): whether path names something other
 * than a regular file; errno as the open left it. */
static int names_other_than_file(const char *path)
{
    struct stat status;
    int error, other;

    error = errno;
    other = stat(path, &status) == 0 && !S_ISREG(status.st_mode);
    errno = error;
    return other;
}

/* Reads and writes wait again once the file is known to be one. */
static int blocking(int fd)
{
    int flags;

    flags = fcntl(fd, F_GETFL);
    return flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? -1 : 0;
}

/* One try for a POSIX record lock over the whole file (kind: F_RDLCK or
 * F_WRLCK): 0 where another run holds it, else 1, also where the file
 * can't be locked at all, which is then used as it is. Linux's NFS client
 * hands the lock to the server, so runs on several hosts follow one
 * another too. */
static int try_lock(int fd, unsigned long kind)
{
    struct flock lock;

    lock.l_type = (short)kind;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (fcntl(fd, F_SETLK, &lock) != 0)
        if (errno != EINTR)
            return errno != EACCES && errno != EAGAIN;
    return 1;
}

static void pause_for(unsigned long milliseconds)
{
    struct timespec pause;

    pause.tv_sec = 0;
    pause.tv_nsec = (long)milliseconds * 1000000L;
    (void)nanosleep(&pause, NULL);
}

#define lock_file(fd) lock_as(fd, F_WRLCK)

/* The file system type of a FUSE mount (GlusterFS's client among them). */
#define FUSE_MAGIC 0x65735546L

/* The size and pages a network file system's client (FUSE) cached
 * before the lock may be from before another host's writer: it asks
 * the server for them again only at an open, which came before the wait,
 * or when they are old. Once locked, the size is asked for anew (which
 * drops pages of another size or time) and the pages are dropped. On
 * other file systems the pages stay: a local file's cache is never
 * stale, and reading it again from the disk cost more than decoding. */
static int lock_shared(int fd)
{
#if defined(AT_STATX_FORCE_SYNC) && defined(STATX_SIZE)
    struct statx fresh;
#endif
    struct statfs mount;

    if (lock_as(fd, F_RDLCK) != 0)
        return -1;
    if (fstatfs(fd, &mount) == 0 && (long)mount.f_type != FUSE_MAGIC)
        return 0;
#if defined(AT_STATX_FORCE_SYNC) && defined(STATX_SIZE)
    (void)statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME, &fresh);
#endif
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return 0;
}

#define empty_file(fd) ftruncate(fd, 0)
#define close_file(fd) close(fd)
#define stream_on(fd, mode) fdopen(fd, mode)

#define create_exclusive(path) open(path, O_WRONLY | O_CREAT | O_EXCL, 0666)
#define name_in_use(path) (errno == EEXIST)

/* The regular file at path: 1 with its identity, 0 where there is none,
 * -1 with errno EISDIR or ENXIO for anything else. */
static int examine(const char *path, unsigned long *identity)
{
    struct stat status;

    if (stat(path, &status) != 0)
        return 0;
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    identity[0] = (unsigned long)status.st_dev;
    identity[1] = (unsigned long)status.st_ino;
    identity[2] = 0;
    return 1;
}

#define remove_file(path) remove(path)
#define move_file(from, to) rename(from, to)    /* replaces the file of the name */
#endif

/* Waits for the lock a run before holds (a reader: for the writer at
 * work, while other readers read on), at most HOST_LOCK_WAIT_SECONDS:
 * then -1 with errno EAGAIN, so that a reader whose answer nobody reads
 * holds up no writer for good. */
static int lock_as(int fd, unsigned long kind)
{
    unsigned long waited, step;

    waited = 0;
    step = 1;
    while (!try_lock(fd, kind)) {
        if (waited >= HOST_LOCK_WAIT_SECONDS * 1000UL) {
            errno = EAGAIN;
            return -1;
        }
        pause_for(step);
        waited += step;
        if (step < 50)
            step *= 2;
    }
    return 0;
}

/* Whether fd and the stream other are one file, whatever name either was
 * opened by. */
static int same_open_file(int fd, FILE *other)
{
    unsigned long first[3], second[3];

    return identity_of(fd, first) && identity_of(file_number(other), second)
        && memcmp(first, second, sizeof first) == 0;
}

/* The files written in this run, three numbers each (identity_of). */
static unsigned long *written;
static unsigned written_count, written_room;

int host_written_room(void)
{
    unsigned long *more;
    unsigned room;

    if (written_count < written_room)
        return 0;
    room = written_room == 0 ? 64 : written_room * 2;
    more = room > written_room ? (unsigned long *)realloc(written, (size_t)room * 3 * sizeof *written)
                               : NULL;
    if (more == NULL) {
        errno = ENOMEM;
        return -1;
    }
    written = more;
    written_room = room;
    return 0;
}

void host_written_add(FILE *stream)
{
    if (written_count < written_room
        && identity_of(file_number(stream), written + 3 * (size_t)written_count))
        written_count++;
}

void host_written_forget(void)
{
    free(written);
    written = NULL;
    written_count = 0;
    written_room = 0;
}

static int identity_written(const unsigned long *identity)
{
    unsigned n;

    for (n = 0; n < written_count; n++)
        if (memcmp(written + 3 * (size_t)n, identity, 3 * sizeof *identity) == 0)
            return 1;
    return 0;
}

/* Whether the open file is one written before in this run. */
static int was_written(int fd)
{
    unsigned long identity[3];

    return identity_of(fd, identity) && identity_written(identity);
}

/* Gives up the descriptor after a failed step, keeping its errno. */
static FILE *given_up(int fd)
{
    int error;

    error = errno;
    close_file(fd);
    errno = error;
    return NULL;
}

/* The stream on a descriptor, or NULL with the descriptor given up. */
static FILE *stream_or_given_up(int fd, const char *mode)
{
    FILE *stream;

    stream = stream_on(fd, mode);
    if (stream == NULL)
        return given_up(fd);
    return stream;
}

/* Gives up a descriptor that names no regular file. */
static FILE *not_a_file(int fd)
{
    set_not_file_error(fd);
    return given_up(fd);
}

/* The stream on a descriptor just opened (or -1, a failed open): only a
 * regular file, and not the one `reading` reads (NULL: none), which is
 * given up with errno as saved_errno before anything is written; else
 * the file locked and emptied, errno as saved_errno. */
static FILE *stream_on_opened(int fd, int saved_errno, FILE *reading, int *written_before)
{
    FILE *stream;

    if (fd < 0)
        return NULL;
    if (!is_disk_file(fd))
        return not_a_file(fd);
    if ((reading != NULL && same_open_file(fd, reading))
        || (written_before != NULL && (*written_before = was_written(fd)) != 0)) {
        close_file(fd);
        errno = saved_errno;
        return NULL;
    }
    if (blocking(fd) != 0)
        return given_up(fd);
    /* Where the file system can't lock, the file is written as it is,
     * without the lock; a lock not had in time leaves it untouched. */
    if (lock_file(fd) != 0 || empty_file(fd) != 0)
        return given_up(fd);
    stream = stream_or_given_up(fd, "wb");
    if (stream == NULL)
        return NULL;
    host_unbuffered(stream);
    errno = saved_errno;
    return stream;
}

/* A reader shares the lock with other readers; a writer's lock waits
 * until the last of them has closed the file, and they wait for it. */
int host_lock_read(FILE *stream)
{
    int saved_errno, fd;

    if (stream == NULL)
        return 0;
    saved_errno = errno;
#if defined(_WIN32)
    fd = _fileno(stream);
#else
    fd = fileno(stream);
#endif
    if (is_disk_file(fd) && lock_shared(fd) != 0)
        return -1;
    errno = saved_errno;
    return 0;
}

FILE *host_open_read(const char *path, const char *mode, int *not_file)
{
    FILE *stream;
    int saved_errno, fd;

    saved_errno = errno;
    *not_file = 0;
    fd = open_reading(path);
    if (fd < 0) {
        *not_file = names_other_than_file(path);
        return NULL;
    }
    if (!is_disk_file(fd)) {
        *not_file = 1;
        return not_a_file(fd);
    }
    if (blocking(fd) != 0)
        return given_up(fd);
    stream = stream_or_given_up(fd, mode);
    if (stream == NULL)
        return NULL;
    if (host_lock_read(stream) != 0) {
        saved_errno = errno;
        fclose(stream);
        errno = saved_errno;
        return NULL;
    }
    errno = saved_errno;
    return stream;
}

FILE *host_open_write(const char *path, FILE *reading)
{
    int saved_errno;

    saved_errno = errno;
    return stream_on_opened(open_unemptied(path), saved_errno, reading, NULL);
}

FILE *host_open_attachment(const char *path, FILE *reading, int *written_before)
{
    FILE *stream;
    int saved_errno;

    saved_errno = errno;
    *written_before = 0;
    stream = stream_on_opened(open_unemptied(path), saved_errno, reading, written_before);
    if (stream != NULL)
        host_written_add(stream);
    return stream;
}

FILE *host_create_new(const char *path, int *taken)
{
    FILE *stream;
    int saved_errno, fd;

    saved_errno = errno;
    *taken = 0;
    fd = create_exclusive(path);
    if (fd < 0) {
        *taken = name_in_use(path);
        return NULL;
    }
    stream = stream_or_given_up(fd, "wb");
    if (stream == NULL)
        return NULL;
    host_unbuffered(stream);
    errno = saved_errno;
    return stream;
}

int host_replace(const char *from, const char *to, FILE *reading, int *written_before)
{
    unsigned long identity[3], other[3];
    int saved_errno, found;

    saved_errno = errno;
    *written_before = 0;
    found = examine(to, identity);
    if (found < 0)
        return -1;
    if (found > 0) {
        if (reading != NULL && identity_of(file_number(reading), other)
            && memcmp(identity, other, sizeof identity) == 0) {
            errno = saved_errno;
            return -1;
        }
        if (identity_written(identity)) {
            *written_before = 1;
            errno = saved_errno;
            return -1;
        }
    }
    if (move_file(from, to) != 0)
        return -1;
    if (written_count < written_room && examine(to, identity) > 0)
        memcpy(written + 3 * (size_t)written_count++, identity, sizeof identity);
    errno = saved_errno;
    return 0;
}

int host_remove(const char *path)
{
    return remove_file(path);
}

#endif
