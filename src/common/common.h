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

extern FILE *output;          /* where encoders and decoders write */
extern char work_dir[WORK_DIR_SIZE];
extern int with_header;       /* mode E: write the MIME part header */
extern const char *target_name;  /* the third argument, or NULL */

/* joined = first 299 characters of work_dir, then first 100 of name. */
void join_path(char *joined, const char *name);

/* Non-zero when a name from the arguments would leave the working
 * directory (or, on hosts with device names, open a device). */
int name_is_refused(const char *name);

/* Non-zero when a name from the message would open a device. */
int name_is_device(const char *name);

/* Non-zero when two joined paths name the same file. Leaves errno as
 * it found it. */
int same_file(const char *first, const char *second);

#endif
