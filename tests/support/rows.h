// What the rule tables shared by the unit and end-to-end tests are made
// of. A row names the levels that run it: the function alone (tests/unit),
// where only what it decides can go wrong, and the program on each
// platform (tests/e2e), where the file reading, the exit status and the
// build each host runs can go wrong too. An empty name leaves the row out
// of that level.
#ifndef PARTCODEC_SUPPORT_ROWS_H
#define PARTCODEC_SUPPORT_ROWS_H

#include <ostream>
#include <string>
#include <vector>

namespace support {

// Where an end-to-end row applies.
enum PlatformBit : unsigned {
    kLinux = 1u,   // partcodec built for the host
    kWine = 2u,    // 32-bit Windows build under Wine
    kDos = 4u,     // 16-bit build under DOSBox
    kAllPlatforms = kLinux | kWine | kDos,
};

// One rule of a body decoder. The unit row hands body to the decoder; the
// end-to-end row sends it as the body of a one-part mail naming a.txt.
struct BodyRow {
    const char* unit;                      // the decoder's row
    const char* e2e;                       // the program's row
    std::string body;
    std::string written;                   // what the decoder writes, a.txt holds
    std::string left = "";                 // what the decoder leaves unread
    bool illegal = false;                  // "Character count illegal!" is told
    unsigned platforms = kAllPlatforms;    // where the program's row runs
};

inline void PrintTo(const BodyRow& row, std::ostream* os)
{
    *os << (*row.unit ? row.unit : row.e2e);
}

// The rows a unit test runs.
template <typename Row>
std::vector<Row> unit_rows(const std::vector<Row>& table)
{
    std::vector<Row> rows;
    for (const Row& row : table)
        if (*row.unit)
            rows.push_back(row);
    return rows;
}

}  // namespace support

#endif
