/* The globals every part of the program shares, and the naming of files
 * in the working directory. */
#ifndef COMMON_H
#define COMMON_H

#include <stdio.h>

#define WORK_DIR_SIZE 300     /* at most 299 characters */
#define NAME_LIMIT 100        /* a name is cut at 100 characters when joined */
#define JOINED_SIZE 400       /* 299 + 100 + terminator */

#define MSG_CANT_READ "Can't open file for read [%s]"
#define MSG_CANT_WRITE_TARGET "Can't open file for write [%.199s]"
#define MSG_WRITE_TARGET "Can't write file [%.199s]"
#define MSG_WRITE_ATTACHMENT "Can't write [%s]"
#define MSG_WRITE_STDOUT "Can't write the standard output"
#define STDOUT_STATUS 6       /* standard output could not be written */

extern FILE *output;          /* where encoders and decoders write */
extern char work_dir[WORK_DIR_SIZE];
extern int with_header;       /* mode E: write the MIME part header */
extern const char *target_name;  /* the third argument, or NULL */
extern int files_left_out;    /* a file from inside an attachment was left
                                 out: the run ends with status 4 */

/* What a failed write into output ends the run with: the status, and the
 * message with the file's name; set whenever output becomes a file. */
extern int output_status;
extern const char *output_format;
extern const char *output_name;

/* Ends the run for a write, flush or close of stream that failed: status 6
 * for standard output, else output's status and message. */
void write_failed(const FILE *stream);

/* Flushes stream and ends the run as write_failed does when the flush
 * or any write before it failed. */
void check_flushed(FILE *stream);

/* joined = first 299 characters of work_dir, then first 100 of name. */
void join_path(char *joined, const char *name);

/* Non-zero when a name from the arguments would leave the working
 * directory (or, on hosts with device names, open a device). */
int name_is_refused(const char *name);

/* Non-zero when a name from the message would open a device. */
int name_is_device(const char *name);

/* Non-zero when the first length bytes of name, up to the first "." and
 * without trailing blanks, are a name the host reserves for a device, in
 * any letter case. */
int names_device(const char *name, unsigned length);

/* Non-zero when two joined paths name the same file. Leaves errno as
 * it found it. */
int same_file(const char *first, const char *second);

#endif
