/* Reading a header field's parameters. */
#include "header_field.h"
