/* What differs between the hosts the program is built for: path limits,
 * separators, the normal exit status and the character I/O calls.
 * The codecs and the scanner see only these names. */
#ifndef HOST_H
#define HOST_H

#include <stdio.h>

#if defined(PARTCODEC_DOS)
#include "dos_host.h"
#elif defined(_WIN32)
#include <stdlib.h>
#define HOST_PATH_MAX _MAX_PATH
#define HOST_SLASH_SEPARATES 0   /* only the backslash separates argument 0 */
#define HOST_FOLDS_NAME_CASE 1   /* file names match in any letter case */
#define HOST_HAS_INODES 0
#define HOST_DEVICE_NAMES 1      /* CON, PRN, ... open devices */
#define HOST_NORMAL_STATUS 1
#else
#include <limits.h>
#define HOST_PATH_MAX PATH_MAX
#define HOST_SLASH_SEPARATES 1
#define HOST_FOLDS_NAME_CASE 0
#define HOST_HAS_INODES 1
#define HOST_DEVICE_NAMES 0
#define HOST_NORMAL_STATUS 1
#endif

#ifndef HOST_CONFIG_FROM_NAME
#define HOST_CONFIG_FROM_NAME 0  /* the configuration lies beside the program */
#endif

/* One character at a time through the stream's buffer. The program has a
 * single thread, so where the library offers them the calls skip the
 * stream's lock. */
#if !defined(host_getc) && defined(__GLIBC__)
#define host_getc(stream) getc_unlocked(stream)
#define host_putc(ch, stream) putc_unlocked(ch, stream)
#endif
#ifndef host_getc
#define host_getc(stream) getc(stream)
#define host_putc(ch, stream) putc(ch, stream)
#endif

/* A line or block at once; where a library's fwrite skips the text
 * stream's line-end translation, the host layer writes it byte by byte. */
#ifndef host_write
#define host_write(data, size, stream) fwrite(data, 1, size, stream)
#endif

/* The message file, read as a text stream: CR LF arrives as LF where the
 * host translates line ends. A read error ends the input as its end does. */
#ifndef host_text_getc
#define host_text_getc(stream) host_getc(stream)
#define host_text_gets(line, size, stream) fgets(line, size, stream)
#define host_text_ended(stream) (feof(stream) || ferror(stream))
#endif

/* Opens a file for binary writing, creating it or emptying it, as
 * fopen(path, "wb") does. On Linux and Windows the file is locked before
 * it is emptied and stays locked until it is closed, so that runs which
 * write the same file at once follow one another; the DOS program runs
 * one program at a time and opens with fopen. A run holds at most one
 * such file at a time. Fails as fopen would, with errno as the failing
 * call left it; on success errno is left as it was. */
FILE *host_open_write(const char *path);

#endif
