/* The launcher for web servers that start a CGI program without arguments
 * (nginx through fcgiwrap, lighttpd): it turns QUERY_STRING into the
 * arguments that RFC 3875, section 4.4, gives and that Apache passes, and
 * starts the program in its place, with no shell in between. Argument 0
 * is the program's own path, so that it finds its .ini beside itself.
 * The program is the path set when the launcher is built
 * (PARTCODEC_LAUNCHER_PROGRAM), or else "partcodec" beside the launcher. */
/* readlink, under -std=c89 as well */
#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200112L /* NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
#endif
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "answer.h"
#include "query.h"

#define SELF_SIZE 4096

/* The program's path, or "" when the launcher can't find itself. */
static const char *program_path(void)
{
    static const char name[] = "partcodec";
    static char path[SELF_SIZE + sizeof name];
    ssize_t length;
    size_t n;

#ifdef PARTCODEC_LAUNCHER_PROGRAM
    if (PARTCODEC_LAUNCHER_PROGRAM[0] != '\0')
        return PARTCODEC_LAUNCHER_PROGRAM;
#endif
    length = readlink("/proc/self/exe", path, SELF_SIZE - 1);
    if (length <= 0)
        return "";
    for (n = (size_t)length; n > 0 && path[n - 1] != '/'; n--)
        ;
    memcpy(path + n, name, sizeof name);
    return path;
}

int main(void)
{
    const char *query;
    const char *program;
    char *text;
    char **argv;
    size_t size;
    int error;

    query = getenv("QUERY_STRING");
    if (query == NULL)
        query = "";
    /* The query is decoded in a copy: the program gets QUERY_STRING as
     * it came. */
    size = strlen(query) + 1;
    text = (char *)malloc(size);
    argv = (char **)malloc(((size_t)query_pieces(query) + 2) * sizeof *argv);
    program = program_path();
    if (text != NULL && argv != NULL) {
        memcpy(text, query, size);
        argv[0] = (char *)program;
        (void)query_arguments(text, argv + 1);
        if (program[0] != '\0')
            execv(program, argv);
        error = errno;
    } else {
        error = ENOMEM;
    }
    free(argv);
    free(text);

    fputs("Status: 500 Internal Server Error\r\n"
          "Content-Type: text/html;charset=iso-8859-1\r\n\r\n"
          "partcodec launcher: can't start ", stdout);
    put_html_text(program[0] == '\0' ? "the program" : program, stdout);
    printf(": %s\n", strerror(error));
    return 1;
}
