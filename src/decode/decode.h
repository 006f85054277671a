/* Taking a mail message apart. */
#ifndef DECODE_H
#define DECODE_H

/* Writes each base64 or quoted-printable attachment of the message at
 * path into a file of its own in the working directory. */
void decode_source(const char *path);

#endif
