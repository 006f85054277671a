/* partcodec: encodes a file as base64 lines, or writes the attachments of
 * a mail message into files of their own, in one working directory. */
#include <errno.h>
#include <stdio.h>
#include "common.h"
#include "decode.h"
#include "encode.h"
#include "frontend.h"
#include "host.h"
#include "report.h"

#define HTTP_HEADER "Content-Type:text/html;charset=iso-8859-1"
#define CONFIG_PATH_SIZE (HOST_PATH_MAX + 1)

#ifndef ENAMETOOLONG
#define ENAMETOOLONG ERANGE
#endif

/* Modes that read argument 2. */
static int reads_source(int mode)
{
    return mode == 'e' || mode == 'E' || mode == 'd';
}

int main(int argc, char **argv)
{
    static char config_path[CONFIG_PATH_SIZE];
    char program_name[PROGRAM_NAME_SIZE];
    char target_path[JOINED_SIZE];
    char source_path[JOINED_SIZE];
    const char *argument0;
    const char *source_name;
    FILE *config;
    FILE *target;
    FILE *source;
    int mode, not_file, source_error;

    host_arguments(&argc, &argv);
    output = stdout;
    printf("%s%c%c\n", HTTP_HEADER, 13, 10);

    argument0 = argc > 0 && argv[0] != NULL ? argv[0] : "";
    derive_program_name(argument0, program_name);
    if (!derive_config_path(argument0, program_name, config_path,
                            CONFIG_PATH_SIZE)) {
        /* What opening a path of that length would say. */
        errno = ENAMETOOLONG;
        report_error(10, "Can't open the configuration file [%.199s]", config_path);
    }
    config = host_open_config(config_path);
    if (config == NULL)
        report_error(10, "Can't open the configuration file [%.199s]", config_path);
    if (fscanf(config, "%299s", work_dir) != 1)
        work_dir[0] = '\0';
    host_work_dir_read();

    mode = argc > 2 ? (unsigned char)argv[1][0] : 'e';
    source_name = argc > 2 ? argv[2] : argc > 1 ? argv[1] : "";
    if (argc > 1)
        join_path(source_path, source_name);

    if (argc > 3) {
        join_path(target_path, argv[3]);
        if (name_is_refused(argv[3]))
            report_error(5, MSG_CANT_WRITE_TARGET, argv[3]);
    }

    /* The source is opened before the target is touched: one that is no
     * regular file leaves the target as it was. A source that can't be
     * opened at all is reported where the mode is examined. */
    source = NULL;
    source_error = 0;
    if (argc > 1 && reads_source(mode) && !name_is_refused(source_name)) {
        source_error = errno;
        source = host_open_read(source_path, mode == 'd' ? HOST_MAIL_MODE : "rb",
                                &not_file);
        if (source == NULL && not_file)
            report_error(mode == 'd' ? 2 : 1, MSG_CANT_READ, source_path);
        if (source == NULL) {
            int error;

            error = errno;
            errno = source_error;
            source_error = error;
        }
    }

    if (argc > 3) {
        /* A target that is the source would be emptied before it is read. */
        if (reads_source(mode) && same_file(target_path, source_path))
            report_error(5, MSG_CANT_WRITE_TARGET, argv[3]);
        target = host_open_write(target_path, source);
        if (target == NULL)
            report_error(5, MSG_CANT_WRITE_TARGET, argv[3]);
        output = target;
        target_name = argv[3];
        output_status = 5;
        output_format = MSG_WRITE_TARGET;
        output_name = argv[3];
    }

    if (argc < 2 || !reads_source(mode)) {
        print_usage(program_name, config_path);
    } else {
        if (mode == 'E')
            with_header = 1;
        if (name_is_refused(source_name))
            report_error(mode == 'd' ? 2 : 1, MSG_CANT_READ, source_path);
        if (source == NULL) {
            errno = source_error;
            report_error(mode == 'd' ? 2 : 1, MSG_CANT_READ, source_path);
        } else if (mode == 'd')
            decode_opened(source, source_path);
        else
            encode_file(source, source_path, source_name);
    }

    if (output != stdout && fclose(output) != 0)
        report_error(output_status, output_format, output_name);
    fclose(config);
    check_flushed(stdout);
    return files_left_out ? 4 : HOST_NORMAL_STATUS;
}
