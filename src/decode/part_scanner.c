/* The MIME part scanner. */
#include "common.h"
#include "decode.h"
#include "report.h"

void decode_source(const char *path)
{
    report_error(2, MSG_CANT_READ, path);
}
