/* The arguments that a query gives a CGI program under the command-line
 * convention of RFC 3875, section 4.4. */
#ifndef PARTCODEC_LAUNCHER_QUERY_H
#define PARTCODEC_LAUNCHER_QUERY_H

/* The most arguments query can give: one more than its number of "+". */
int query_pieces(const char *query);

/* Splits query at each "+" and decodes each piece's %XX escapes, in place:
 * arguments[0..n-1] then point at the pieces within query, arguments[n] is
 * NULL, and n is returned. arguments has room for query_pieces(query) + 1
 * pointers; the decoded text is never longer than query.
 * A query that holds an unencoded "=", an empty query, or one with a
 * piece that can't be decoded (a "%" without two hex digits behind it, or
 * an escape of NUL) gives no arguments at all and is left as it was. */
int query_arguments(char *query, char **arguments);

#endif
