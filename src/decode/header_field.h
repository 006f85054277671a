/* A header field read as a unit: its line and the continuation lines
 * after it, as they stand, and the parameters it holds. */
#ifndef HEADER_FIELD_H
#define HEADER_FIELD_H

#endif
