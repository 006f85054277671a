/* Opening a file for writing, as fopen(path, "wb") does, except that
 * the file is locked before it is emptied: runs that write one file at
 * the same time follow one another instead of writing into each other. */
#include <errno.h>
#include <stdio.h>
#include "host.h"

#if defined(PARTCODEC_DOS)

/* One program at a time: nothing to lock. */
FILE *host_open_write(const char *path)
{
    return fopen(path, "wb");
}

#else

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

/* Windows locks are mandatory, so the lock covers one byte far past any
 * data the file will hold: readers are never refused. */
#define LOCK_OFFSET_LOW 0xFFFFFFFEUL
#define LOCK_OFFSET_HIGH 0x7FFFFFFFUL

static int open_unemptied(const char *path)
{
    return _open(path, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}

static int is_disk_file(int fd)
{
    return GetFileType((HANDLE)_get_osfhandle(fd)) == FILE_TYPE_DISK;
}

/* Waits for the writer before. */
static void lock_file(int fd)
{
    OVERLAPPED where;

    ZeroMemory(&where, sizeof where);
    where.Offset = LOCK_OFFSET_LOW;
    where.OffsetHigh = LOCK_OFFSET_HIGH;
    (void)LockFileEx((HANDLE)_get_osfhandle(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where);
}

#define empty_file(fd) _chsize(fd, 0)
#define close_file(fd) _close(fd)
#define stream_on(fd) _fdopen(fd, "wb")

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int open_unemptied(const char *path)
{
    return open(path, O_WRONLY | O_CREAT, 0666);
}

/* Devices and pipes are written as they are, as an O_TRUNC open does. */
static int is_disk_file(int fd)
{
    struct stat status;

    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

/* A POSIX record lock over the whole file, waiting for the writer
 * before; Linux's NFS client hands it to the server, so runs on several
 * hosts follow one another too. A wait cut short by a signal is taken
 * up again. */
static void lock_file(int fd)
{
    struct flock lock;

    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (fcntl(fd, F_SETLKW, &lock) == -1 && errno == EINTR)
        ;
}

#define empty_file(fd) ftruncate(fd, 0)
#define close_file(fd) close(fd)
#define stream_on(fd) fdopen(fd, "wb")
#endif

/* Gives up the descriptor after a failed step, keeping its errno. */
static FILE *given_up(int fd)
{
    int error;

    error = errno;
    close_file(fd);
    errno = error;
    return NULL;
}

FILE *host_open_write(const char *path)
{
    FILE *stream;
    int fd, saved_errno;

    saved_errno = errno;
    fd = open_unemptied(path);
    if (fd < 0)
        return NULL;
    if (is_disk_file(fd)) {
        /* Where the file system can't lock, the file is written as it
         * is, without the lock. */
        lock_file(fd);
        if (empty_file(fd) != 0)
            return given_up(fd);
    }
    stream = stream_on(fd);
    if (stream == NULL)
        return given_up(fd);
    host_unbuffered(stream);
    errno = saved_errno;
    return stream;
}

#endif
