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
/* Argument 0 is UTF-8: up to 3 bytes for each of the system's units. */
#define HOST_PATH_MAX (_MAX_PATH * 3)
#define HOST_SLASH_SEPARATES 0   /* only the backslash separates argument 0 */
#define HOST_FOLDS_NAME_CASE 1   /* file names match in any letter case */
#define HOST_HAS_INODES 0
#define HOST_NORMAL_STATUS 1
#define HOST_WIDE_NAMES 1        /* file names are UTF-16 */
/* The arguments from the UTF-16 command line, as UTF-8 (when it can't be
 * read, they stay as the runtime gave them). */
void host_arguments(int *argc, char ***argv);
/* The configuration file at a UTF-8 path, for reading as text. */
FILE *host_open_config(const char *path);
/* Called once the working directory is read: UTF-8 when its bytes are,
 * else in the code page of the narrow file calls. */
void host_work_dir_read(void);
#ifndef HOST_NAME_RULES
#define HOST_NAME_RULES NAMES_WINDOWS
#endif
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
#define HOST_NORMAL_STATUS 1
#ifndef HOST_NAME_RULES
#define HOST_NAME_RULES NAMES_POSIX
#endif
#endif

/* The file names an attachment's name is turned into (file_name.c), by
 * the rules of one host; a test build may take another host's rules
 * with -DHOST_NAME_RULES=NAMES_WINDOWS or =NAMES_DOS. Control bytes, "<"
 * and ">" become "_" on every host.
 *   HOST_NAME_REFUSES     the other bytes that become "_"
 *   HOST_NAME_ASCII       bytes of 0x80 and more become "_" too
 *   HOST_NAME_ONE_DOT     only a name's last "." stays, and not as its start
 *   HOST_NAME_TRIMS_END   trailing dots and blanks are dropped
 *   HOST_NAME_FOLDS       names match in any letter case
 *   HOST_NAME_SHORT_FORM  names match by the 8.3 form the host stores
 *   HOST_NAME_DEVICES     CON, PRN, AUX, NUL, COM1-9, LPT1-9 and the
 *                         HOST_NAME_MORE_DEVICES are devices
 *   HOST_NAME_MORE_PORTS  COM0, LPT0 and COM and LPT with a superscript
 *                         1, 2 or 3 are devices too
 *   HOST_NAME_SEPARATORS  what separates the folders of a path */
#define NAMES_POSIX 0
#define NAMES_WINDOWS 1
#define NAMES_DOS 2
#if HOST_NAME_RULES == NAMES_DOS
#define HOST_NAME_REFUSES "\"*+,/:;=?[\\]| "
#define HOST_NAME_ASCII 1
#define HOST_NAME_ONE_DOT 1
#define HOST_NAME_TRIMS_END 0
#define HOST_NAME_FOLDS 1
#define HOST_NAME_SHORT_FORM 1
#define HOST_NAME_DEVICES 1
#define HOST_NAME_MORE_DEVICES "clock$\0"
#define HOST_NAME_MORE_PORTS 0
#define HOST_NAME_SEPARATORS "/\\"
#elif HOST_NAME_RULES == NAMES_WINDOWS
#define HOST_NAME_REFUSES ":\"|?*"
#define HOST_NAME_ASCII 0
#define HOST_NAME_ONE_DOT 0
#define HOST_NAME_TRIMS_END 1
#define HOST_NAME_FOLDS 1
#define HOST_NAME_SHORT_FORM 0
#define HOST_NAME_DEVICES 1
#define HOST_NAME_MORE_DEVICES "conin$\0conout$\0"
#define HOST_NAME_MORE_PORTS 1
#define HOST_NAME_SEPARATORS "/\\"
#else
#define HOST_NAME_REFUSES ""
#define HOST_NAME_ASCII 0
#define HOST_NAME_ONE_DOT 0
#define HOST_NAME_TRIMS_END 0
#define HOST_NAME_FOLDS 0
#define HOST_NAME_SHORT_FORM 0
#define HOST_NAME_DEVICES 0
#define HOST_NAME_MORE_DEVICES ""
#define HOST_NAME_MORE_PORTS 0
#define HOST_NAME_SEPARATORS "/"
#endif
/* The written names a run keeps for comparing (beyond, names are no
 * longer numbered), and the most lists its table of them has. */
#ifndef HOST_NAMES_KEPT
#define HOST_NAMES_KEPT ((unsigned)-1)
#endif
#ifndef HOST_NAME_BUCKETS_MAX
#define HOST_NAME_BUCKETS_MAX 1048576U
#endif
#ifndef HOST_WIDE_NAMES
#define HOST_WIDE_NAMES 0
#endif
#ifndef HOST_TRUE_NAME
#define HOST_TRUE_NAME 0   /* same_file compares the system's own names */
#endif

/* Where HOST_TEXT_READ is set, the reader reads the mail as a text
 * stream gives it, CR LF as LF and nothing from Ctrl-Z on, from a stream
 * opened with HOST_MAIL_MODE that gives the bytes as they stand. */
#ifndef HOST_TEXT_READ
#define HOST_TEXT_READ 0
#endif
#ifndef HOST_MAIL_MODE
#define HOST_MAIL_MODE "r"
#endif

/* Elsewhere names are bytes, as the system takes them. */
#if !HOST_WIDE_NAMES
#define host_arguments(argc, argv) ((void)0)
#define host_open_config(path) fopen(path, "rt")
#define host_work_dir_read() ((void)0)
#endif

#ifndef HOST_CONFIG_FROM_NAME
#define HOST_CONFIG_FROM_NAME 0  /* the configuration lies beside the program */
#endif

/* A line or block at once; where a library's fwrite skips the text
 * stream's line-end translation, the host layer writes it byte by byte.
 * A write that fails ends the run (write_failed, common.h); the stream's
 * error flag counts too, as some streams give a full count after a
 * failed write. */
#ifndef host_write
#define host_write(data, size, stream) \
    ((void)((fwrite(data, 1, size, stream) == (size_t)(size) && !ferror(stream)) \
            || (write_failed(stream), 0)))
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

/* Opens a file for reading as fopen(path, mode) does, but only a regular
 * file: on Linux opened without waiting (a FIFO doesn't hang the run) and
 * checked, on Windows a disk file. For anything else, NULL with not_file
 * set and errno EISDIR (a folder) or ENXIO; for a failed open, NULL with
 * errno as the open left it. On success errno is left as it was. */
FILE *host_open_read(const char *path, const char *mode, int *not_file);

/* Opens a file for binary writing, creating it or emptying it, as
 * fopen(path, "wb") does, but only a regular file (as host_open_read
 * checks it, before anything is locked or emptied), and never the file
 * the stream `reading` reads (NULL: none), on Linux by device and inode,
 * on Windows by volume and file index: then NULL, errno as it was. On Linux and Windows the file is locked before
 * it is emptied and stays locked until it is closed, so that runs which
 * write the same file at once follow one another; the DOS program runs
 * one program at a time and opens with fopen. A run holds at most one
 * such file at a time. Fails as fopen would, with errno as the failing
 * call left it; on success errno is left as it was. Where
 * HOST_WIDE_NAMES is set, this and host_open_read name the file through
 * the UTF-16 calls: a path is UTF-8, but for the working directory at
 * its start, taken as host_work_dir_read found it. */
FILE *host_open_write(const char *path, FILE *reading);

/* Opens an attachment's file as host_open_write does, but never a file
 * this run has written already (host_written_add), whatever its name: then
 * NULL with written_before set and errno as it was, the file untouched;
 * and on DOS never a device: then NULL with written_before
 * HOST_OPENED_DEVICE, and the name is to be taken with "_" in front.
 * There must be room for one more (host_written_room): the file opened is
 * counted as written. */
FILE *host_open_attachment(const char *path, FILE *reading, int *written_before);

#define HOST_OPENED_DEVICE 2

/* Creates a file for binary writing under a name that nothing has yet:
 * no file from before is touched. NULL where it can't, with taken set
 * where something has the name, errno as the system left it. */
FILE *host_create_new(const char *path, int *taken);

/* Gives the closed file at `from` the name `to`, in place of a file that
 * has it, but only a regular file: not a folder or device (then -1 with
 * errno EISDIR or ENXIO, or as the system refuses it), not the file the
 * stream `reading` reads (-1, errno as it was) and not one written in
 * this run (-1 with written_before set, the file untouched); on DOS not
 * a driver's device (written_before HOST_OPENED_DEVICE). There must be
 * room for one more (host_written_room): the file counts as written.
 * Windows and DOS remove the file of that name first. 0 on success,
 * errno as it was. */
int host_replace(const char *from, const char *to, FILE *reading, int *written_before);

/* Removes the file at path: 0, or -1 with errno set. */
int host_remove(const char *path);

/* Room to count one more file as written: 0, or -1 with errno ENOMEM. */
int host_written_room(void);

/* Counts the file open as stream (the target) as written in this run. */
void host_written_add(FILE *stream);

/* The end of a run: no file counts as written. */
void host_written_forget(void);

/* The error a run ends with where memory runs out before an attachment's
 * file is opened; DOS's numbers are its own, and it prints a plain line. */
#ifndef HOST_NO_MEMORY
#define HOST_NO_MEMORY ENOMEM
#endif

/* Locks a file just opened for reading so that no run writes it until
 * it is closed, waiting while one does; others may read it meanwhile.
 * Where the file system can't lock, and on DOS, the file is read as it
 * is. errno is left as it was; -1 with errno EAGAIN where the lock was
 * not had within HOST_LOCK_WAIT_SECONDS (host_open_write waits as long
 * and then fails the same way, having emptied nothing). */
int host_lock_read(FILE *stream);

/* How long a run waits for a lock that another run holds. */
#ifndef HOST_LOCK_WAIT_SECONDS
#define HOST_LOCK_WAIT_SECONDS 30
#endif


#if HOST_WIDE_NAMES
/* The UTF-8 name in capitals as the file system compares names, into
 * key (size bytes) as UTF-8; its length, or 0 where it can't be
 * converted or is longer. */
unsigned host_fold_name(const char *name, char *key, unsigned size);
#endif

#endif
