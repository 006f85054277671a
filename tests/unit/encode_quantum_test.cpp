/*
 * Checks how encode_quantum turns one to three bytes into four base64 characters. A table fixes
 * the output for chosen groups, padding included; a second test pins base64_alphabet to its
 * literal spelling. The last test takes its expected characters from that same array, so it relies
 * on the second one.
 */
#include <gtest/gtest.h>

#include <string>

#include "encode.h"

namespace {

struct QuantumCase {
    const char* what;
    int count;
    std::string bytes;
    const char* quantum;
};

// With a count of 1, FF FF FF gives /w==: the second character is 3 << 4, or 48, w, so bytes past
// the count add no bits.
const QuantumCase quantum_cases[] = {
    {"one byte pads twice", 1, "A", "QQ=="},
    {"two bytes pad once", 2, "AB", "QUI="},
    {"three bytes fill the group", 3, "abc", "YWJj"},
    {"a lone last byte", 1, "d", "ZA=="},
    {"missing bytes count as zero", 1, std::string("\xff\xff\xff", 3), "/w=="},
    {"two high bytes", 2, std::string("\xff\xff\xff", 3), "//8="},
    {"all bits set", 3, std::string("\xff\xff\xff", 3), "////"},
    {"all bits clear", 3, std::string(3, '\0'), "AAAA"},
    {"bytes 10 13 26", 3, "\n\r\x1a", "Cg0a"},
    {"last alphabet entries", 3, std::string("\xfb\xef\xbe", 3), "++++"},
};

TEST(EncodeQuantum, Table) {
    for (const QuantumCase& c : quantum_cases) {
        unsigned char group[3] = {0, 0, 0};
        for (size_t n = 0; n < c.bytes.size() && n < 3; n++)
            group[n] = static_cast<unsigned char>(c.bytes[n]);
        EXPECT_STREQ(encode_quantum(c.count, group), c.quantum) << c.what;
    }
}

TEST(EncodeQuantum, AlphabetIsTheStandardOne) {
    EXPECT_STREQ(base64_alphabet,
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(EncodeQuantum, EveryValueMapsBackToItsSixBits) {
    // Each 6-bit value placed in each position of the group comes out as
    // its alphabet entry in that position.
    for (unsigned v = 0; v < 64; v++) {
        unsigned char group[3];
        // v stands in all four places at once: v = 1 gives the bytes 04 10 41, expected as BBBB.
        unsigned bits = v << 18 | v << 12 | v << 6 | v;
        group[0] = static_cast<unsigned char>(bits >> 16);
        group[1] = static_cast<unsigned char>(bits >> 8);
        group[2] = static_cast<unsigned char>(bits);
        std::string expected(4, base64_alphabet[v]);
        EXPECT_EQ(encode_quantum(3, group), expected) << v;
    }
}

}  // namespace
