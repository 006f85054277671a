/* Turning an attachment's name, as the mail gives it, into the file name
 * the host can hold: charsets into UTF-8, the bytes a host can't hold,
 * device names, empty names, and one file per attachment in a run. */
#ifndef FILE_NAME_H
#define FILE_NAME_H

#include <stdio.h>

/* A decoded name is kept in NAME_SIZE bytes (its terminator included);
 * the host's file name is at most 100 bytes. */
#define NAME_SIZE 512

/* The charsets a name's bytes may come in. CHARSET_NONE: raw bytes with
 * no charset named (UTF-8 where they form valid UTF-8, else
 * windows-1252); CHARSET_OTHER: any charset not known here. */
enum { CHARSET_NONE, CHARSET_UTF8, CHARSET_LATIN1, CHARSET_CP1252, CHARSET_OTHER };

/* The charset that label (length bytes, any letter case, up to a "*"
 * and a language) names; CHARSET_NONE for an empty one. US-ASCII is
 * taken as UTF-8. */
int charset_named(const char *label, unsigned length);

/* Appends the length bytes at bytes, in charset, to the UTF-8 text at
 * name (used bytes of it, NUL-terminated), as UTF-8; stops at a
 * character's start when NAME_SIZE - 1 bytes are used. Returns the bytes
 * used then. A NUL byte becomes "_". CHARSET_NONE is decided for these
 * bytes alone. A UTF-8 character the bytes end inside is kept begun, so
 * that the next UTF-8 bytes appended can complete it; anything else
 * appended, or host_file_name, makes it one "_". */
unsigned name_append(char *name, unsigned used, const unsigned char *bytes,
                     unsigned length, int charset);

/* Turns the UTF-8 name at name (NAME_SIZE bytes) into the host's file
 * name, in place, at most 100 bytes: invalid UTF-8 left, its final
 * component, the bytes the host can't hold, the cut to 100 bytes,
 * trailing dots and blanks, an empty name ("attachment"), dots on DOS,
 * a device name ("_" in front). */
void host_file_name(char *name);

/* The host's file name at name (NAME_SIZE bytes) with "_" in front, cut
 * to 100 bytes again: a name that would open a device, DOS's drivers'
 * too, names a file. */
void name_of_no_device(char *name);

/* Whether the name's bytes are valid UTF-8. */
int name_is_utf8(const char *name);

/* The UTF-8 character at the n bytes at p: its length when it is valid;
 * 0 when the n bytes (or none) begin one that goes on beyond them; else
 * minus the length of the invalid sequence there. */
int name_utf8_length(const unsigned char *p, unsigned n);

/* The code point code (up to U+10FFFF) as UTF-8 into out; its length.
 * The 16-bit compiler passes an argument as its own type: callers cast
 * to unsigned long. */
unsigned name_utf8_encode(unsigned long code, unsigned char *out);

/* Whether a host file name (before its number) is one Outlook gives a
 * TNEF stream: winmail.dat or win.dat, in any letter case. */
int name_is_tnef(const char *name);

/* Starts a run's files written: none, as in a new process (what a run
 * that ended by exiting kept is left to the system). The target given
 * by name_of_target, before or after, counts as written in it. */
void names_start(void);

/* Forgets the files written and gives back their memory: the end of a
 * run; the target still counts as above. */
void names_forget(void);

/* The target given as the third argument, as given: it counts as a file
 * written in this run where it lies directly in the working directory.
 * NULL: none, from the next names_forget on. */
void name_of_target(const char *target);

/* Makes the host's file name at name (NAME_SIZE bytes) one not yet
 * written in this run ("-2", "-3", ... before its last "."), and counts
 * it as written: 1. Where that can no longer be told (no memory is left,
 * or the host's table is full), 0: the name must not be written. */
int name_make_unique(char *name);

/* host_open_write (host.h) opens the file under such a name. */

#endif
