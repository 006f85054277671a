/* The 16-bit DOS build: what its library lacks or does differently. */
#ifndef DOS_HOST_H
#define DOS_HOST_H

#include <stdio.h>

#define HOST_PATH_MAX 49          /* config_path holds a bare 8.3 name */
#define HOST_SLASH_SEPARATES 0
#define HOST_FOLDS_NAME_CASE 1
#define HOST_HAS_INODES 0
#define HOST_NORMAL_STATUS 0
#define HOST_CONFIG_FROM_NAME 1   /* looked up in the current directory */
#ifndef HOST_NAME_RULES
#define HOST_NAME_RULES NAMES_DOS
#endif
/* About 20 KB of the heap at most for the names written in a run. */
#define HOST_NAMES_KEPT 1024U
#define HOST_NAME_BUCKETS_MAX 64U

/* Where memory runs out, a plain line: DOS's numbers are its own. */
#define HOST_NO_MEMORY 0

#define HOST_READ_SIZE 512U
#define HOST_ENCODE_LINES 4
#define HOST_WRITE_SIZE 228U
#define HOST_PAIR_TABLE 0
#define HOST_FIELD_SIZE 1536U       /* a header field with its continuation lines */
#define HOST_VECTOR 0
#define host_unbuffered(stream)

/* The mail as a text stream: the reader turns CR LF into LF in each block
 * it reads, and ends the input at Ctrl-Z (text_read.c). */
#define HOST_TEXT_READ 1

/* The library's fwrite does not turn LF into CR LF on text streams. A
 * write that fails ends the run (write_failed, common.h). */
void dos_write(const char *data, int size, FILE *stream);
#define host_write(data, size, stream) dos_write((const char *)(data), (int)(size), stream)

/* The name DOS itself gives path (its "true name": the drive, the full
 * path, 8.3 names in capitals) into name, 128 bytes; 0 where it gives
 * none. Two names of one file give one true name. */
#define HOST_TRUE_NAME 1
#define HOST_TRUE_NAME_SIZE 128
int host_true_name(const char *path, char *name);

/* Whether the stream's handle is a device (DOS's IOCTL, function 4400h,
 * bit 7 of DX): one that an installed driver names, as EMMXXXX0. */
int host_is_device(FILE *stream);

/* Function 5Bh: a new file, where none has the name, into handle; 0, or
 * DOS's error (DOS_FILE_EXISTS where a file has it). */
#define DOS_FILE_EXISTS 80
int dos_create_new(const char *path, int *handle);

/* Function 41h deletes a file; 0, or DOS's error. */
int dos_delete(const char *path);

/* Function 3Eh closes a handle. */
void dos_close(int handle);

/* Function 56h: renames from as to, where nothing has that name; 0, or
 * DOS's error. */
int dos_rename(const char *from, const char *to);

/* The library has no perror; this one speaks DOS's error texts. */
void perror(const char *message);

/* The layer's own main gives the program its path as argument 0. */
#ifndef DOS_HOST_MAIN
#define main program_main
#endif
int program_main(int argc, char **argv);

#endif
