/* The program's shared state. */
#include "common.h"

FILE *output;
char work_dir[WORK_DIR_SIZE];
int with_header;
const char *target_name;
