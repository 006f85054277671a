/* The program's shared state. */
#include <errno.h>
#include "common.h"
#include "report.h"

FILE *output;
char work_dir[WORK_DIR_SIZE];
int with_header;
const char *target_name;
int files_left_out;
int output_status;
const char *output_format;
const char *output_name;

void write_failed(const FILE *stream)
{
    if (stream == stdout) {
        /* The message can only go to standard error. */
        if (errno == 0)
            errno = EIO;
        report_error(STDOUT_STATUS, MSG_WRITE_STDOUT, "");
    }
    /* A stream nobody named (a caller's own output): as an attachment. */
    if (output_format == NULL)
        report_error(4, MSG_WRITE_ATTACHMENT, "");
    report_error(output_status, output_format, output_name);
}

void check_flushed(FILE *stream)
{
    if (fflush(stream) != 0 || ferror(stream))
        write_failed(stream);
}
