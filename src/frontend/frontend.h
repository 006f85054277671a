/* The front end's own routines. */
#ifndef FRONTEND_H
#define FRONTEND_H

#define PROGRAM_NAME_SIZE 50   /* at most 49 characters */

/* program_name: the text of argument 0 after its last separator, cut at
 * 49 characters. */
void derive_program_name(const char *argument0, char *program_name);

/* The configuration file's path: argument 0 (or, on hosts that look in
 * the current directory, the program name) without its extension, plus
 * ".ini". Returns 0 when it does not fit size bytes; config_path then
 * holds as much of it as fits. */
int derive_config_path(const char *argument0, const char *program_name,
                       char *config_path, int size);

void print_usage(const char *program_name, const char *config_path);

#endif
