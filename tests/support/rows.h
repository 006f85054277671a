// What the rule tables shared by the unit and end-to-end tests have in
// common. A row names the levels that run it: the function alone (tests/unit),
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
