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
/* Its C runtime's text-mode reads cost a call each: larger blocks. */
#ifndef HOST_READ_SIZE
#define HOST_READ_SIZE 262144U
#endif
#ifndef HOST_WRITE_SIZE
#define HOST_WRITE_SIZE 196608U
#endif
/* The mail is read as a binary stream and the reader does the text
 * translation (text_read.c): the C runtime's own took longer than all
 * the rest of decoding a large mail. */
#define HOST_TEXT_READ 1
#define HOST_MAIL_MODE "rb"
#else
#include <limits.h>
#define HOST_PATH_MAX PATH_MAX
#define HOST_SLASH_SEPARATES 1
#define HOST_FOLDS_NAME_CASE 0
#define HOST_HAS_INODES 1
#define HOST_DEVICE_NAMES 0
#define HOST_NORMAL_STATUS 1
#endif

/* Where HOST_TEXT_READ is set, the reader reads the mail as a text
 * stream gives it, CR LF as LF and nothing from Ctrl-Z on, from a stream
 * opened with HOST_MAIL_MODE that gives the bytes as they stand. */
#ifndef HOST_TEXT_READ
#define HOST_TEXT_READ 0
#endif
#if HOST_TEXT_READ
struct reader;
unsigned text_read(struct reader *source);
#define host_text_read(source) text_read(source)
#endif
#ifndef HOST_MAIL_MODE
#define HOST_MAIL_MODE "r"
#endif

#ifndef HOST_CONFIG_FROM_NAME
#define HOST_CONFIG_FROM_NAME 0  /* the configuration lies beside the program */
#endif

/* A line or block at once; where a library's fwrite skips the text
 * stream's line-end translation, the host layer writes it byte by byte. */
#ifndef host_write
#define host_write(data, size, stream) fwrite(data, 1, size, stream)
#endif

/* Buffer sizes. The mail is read READ_SIZE bytes at a time; the encoder
 * takes ENCODE_LINES lines of 57 bytes at a time; the decoders hand the
 * stream WRITE_SIZE bytes at a time. With PAIR_TABLE the encoder turns
 * each 12 bits into two characters through a table of 8 KB. The DOS
 * build, whose data, heap and stack share 64 KB, sets small ones. */
#ifndef HOST_READ_SIZE
#define HOST_READ_SIZE 65536U
#endif
/* Writes into a file go fastest in large blocks of whole pages: 4096
 * lines of 77 characters are 77 pages, and the decoders' 192 KB hold
 * whole groups of 3 bytes. */
#ifndef HOST_ENCODE_LINES
#define HOST_ENCODE_LINES 4096
#endif
#ifndef HOST_WRITE_SIZE
#define HOST_WRITE_SIZE 196608U
#endif
#ifndef HOST_PAIR_TABLE
#define HOST_PAIR_TABLE 1
#endif

/* Vector paths for the codecs' inner loops (vector.h), where GCC or
 * clang builds for x86; the DOS build sets 0. */
#ifndef HOST_VECTOR
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define HOST_VECTOR 1
#else
#define HOST_VECTOR 0
#endif
#endif

/* The streams the program reads and writes in blocks go unbuffered, so
 * that each block is one system call rather than two (the library splits
 * a block that isn't a multiple of its own buffer). The DOS build keeps
 * its library's buffering. */
#ifndef host_unbuffered
#define host_unbuffered(stream) ((void)setvbuf(stream, NULL, _IONBF, 0))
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
