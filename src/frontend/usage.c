/* The help page, shown without arguments or for an unknown mode. */
#include <stdio.h>
#include "frontend.h"

static const char example_host[] = "www.example.com";

/* Which text takes the place of a line's conversions. */
enum { NONE, NAME, CONFIG, EXAMPLE };

/* Each text serves as a printf format, so its conversions must match its argument: no conversion
   for NONE, one %s for NAME or CONFIG, and two for EXAMPLE, the host first and the program's name
   second. A percent sign meant literally would have to be written twice. */
static const struct {
    const char *text;
    int argument;
} usage_lines[] = {
    { "<HTML><BODY><PRE>\n", NONE },
    { "Function: mime mail converter.\n", NONE },
    { "Syntax: http://domain/path/%s?[mode+]source[+target]\n", NAME },
    { "  mode   = e   encode w/o MIME header (default)\n", NONE },
    { "  mode   = E   encode including MIME header\n", NONE },
    { "  mode   = d   decode\n", NONE },
    { "  source = path of file to decode/encode\n", NONE },
    { "  target = redirect output to a file (optional)\n\n", NONE },
    { "Replace the '?' and '+' signs with blanks for direct shell calls\n", NONE },
    { "(for example in Telnet or DOS window)\n\n", NONE },
    { "SECURITY NOTE:\n", NONE },
    { "%s file must be present in the same directory\n", CONFIG },
    { "as %s and must contain temporary working directory\n", NAME },
    { "path where you want to store files to encode/decode.\n", NONE },
    { "These files should be removed after encoding/decoding, because\n", NONE },
    { "with help of this program they could be read from outside\n\n", NONE },
    { "Examples:\n", NONE },
    { "  encoding a binary file to the stdout (browser):\n", NONE },
    { "    http://%s/cgi-bin/%s?subdir/order.dbf\n", EXAMPLE },
    { "    http://%s/cgi-bin/%s?e+order.dbf\n", EXAMPLE },
    { "  encoding to a file:\n", NONE },
    { "    http://%s/cgi-bin/%s?e+order.dbf+mime.tmp\n", EXAMPLE },
    { "  decoding a source file:\n", NONE },
    { "    http://%s/cgi-bin/%s?d+subdir/VORN_POP0000000A\n", EXAMPLE },
    { "</PRE></BODY></HTML>\n", NONE }
};

void print_usage(const char *program_name, const char *config_path)
{
    unsigned n;

    /* The limit comes from the table's own size, so a line can be added or removed without a
       change here. */
    for (n = 0; n < sizeof usage_lines / sizeof usage_lines[0]; n++) {
        /* NONE lines take the else branch too: program_name is then an argument that the format
           doesn't use, which printf ignores. With program_name "pc", the Syntax line ends its path
           in "pc?[mode+]source[+target]". */
        if (usage_lines[n].argument == EXAMPLE)
            printf(usage_lines[n].text, example_host, program_name);
        else
            printf(usage_lines[n].text,
                   usage_lines[n].argument == CONFIG ? config_path : program_name);
    }
}
