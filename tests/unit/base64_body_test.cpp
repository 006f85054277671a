/*
 * Checks base64 decoding from the smallest step up: the value of one character, one group of four
 * characters, then whole bodies read from a stream. Expected values come from literals, from the
 * shared table of bodies, or from kAlphabet, which encode_reference also uses to build groups
 * without the program's encoder. Group tests call decode_quantum on plain buffers; body tests hand
 * decode_base64_body to the stream helpers and compare the bytes written, the input taken or left,
 * and the error text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common.h"
#include "decode.h"
#include "encode.h"
#include "stream_helpers.h"
#include "support/body_rows.h"

using namespace std::string_literals;
using stream_helpers::hex;
using stream_helpers::run_decoder;

namespace {

const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kIllegal[] = "Character count illegal!\n";

TEST(SymbolValue, EveryByte) {
    for (int ch = 0; ch < 256; ++ch) {
        // strchr also finds the terminating NUL, so byte 0 would be expected to give 64 without
        // the separate case.
        const char* at = ch == 0 ? nullptr : std::strchr(kAlphabet, ch);
        int expected = at == nullptr ? -1 : static_cast<int>(at - kAlphabet);
        EXPECT_EQ(symbol_value(ch), expected) << "byte " << ch;
    }
}

TEST(SymbolValue, RangeEnds) {
    EXPECT_EQ(symbol_value('A'), 0);
    EXPECT_EQ(symbol_value('Z'), 25);
    EXPECT_EQ(symbol_value('a'), 26);
    EXPECT_EQ(symbol_value('z'), 51);
    EXPECT_EQ(symbol_value('0'), 52);
    EXPECT_EQ(symbol_value('9'), 61);
    EXPECT_EQ(symbol_value('+'), 62);
    EXPECT_EQ(symbol_value('/'), 63);
    EXPECT_EQ(symbol_value('='), -1);
    EXPECT_EQ(symbol_value(EOF), -1);
    // 321 would become 65, 'A', if the argument were cut to a byte; it must be refused as an int,
    // just as EOF is.
    EXPECT_EQ(symbol_value(256 + 'A'), -1);
}

TEST(SymbolValue, InverseOfTheEncodersAlphabet) {
    ASSERT_EQ(std::strlen(base64_alphabet), 64u);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(symbol_value(static_cast<unsigned char>(base64_alphabet[n])), n)
            << "character " << base64_alphabet[n];
}

struct QuantumCase {
    std::string group;     // exactly four characters
    int count;
    std::string bytes;     // the first count bytes of decoded
};

void PrintTo(const QuantumCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.group);
}

class DecodeQuantumTable : public testing::TestWithParam<QuantumCase> {};

TEST_P(DecodeQuantumTable, WritesOnlyTheCountedBytes) {
    const QuantumCase& c = GetParam();
    ASSERT_EQ(c.group.size(), 4u);
    unsigned char decoded[6];
    // A place still holding 0xA5 afterwards counts as untouched. The array has three places more
    // than a group can yield, so a write past the third byte shows up too.
    std::memset(decoded, 0xA5, sizeof decoded);
    int count = decode_quantum(reinterpret_cast<const unsigned char*>(c.group.data()), decoded);
    EXPECT_EQ(count, c.count) << "group " << c.group;
    int written = count > 0 ? count : 0;
    EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(decoded), written)), hex(c.bytes));
    for (int n = written; n < 6; ++n)
        EXPECT_EQ(decoded[n], 0xA5) << "place " << n << " was written";
}

// In QR== the values are 16 and 17: 16 << 2 | 17 >> 4 is 65, 'A', and the low four bits of R go
// unused, so QQ== gives the same byte. A pad in third place ends the group at one byte whatever
// follows it, but one in the first or second place is illegal. The s suffix keeps a NUL inside the
// string, and the split literal stops D from being read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Groups, DecodeQuantumTable,
    testing::Values(
        QuantumCase{"QUJD", 3, "ABC"},
        QuantumCase{"AAAA", 3, "\0\0\0"s},
        QuantumCase{"////", 3, "\xff\xff\xff"},
        QuantumCase{"+/9z", 3, "\xfb\xff\x73"},
        QuantumCase{"QUI=", 2, "AB"},
        QuantumCase{"QUJ=", 2, "AB"},      // low bits of J dropped
        QuantumCase{"QQ==", 1, "A"},
        QuantumCase{"QR==", 1, "A"},       // low bits of R dropped
        QuantumCase{"QQ=x", 1, "A"},       // fourth not examined behind a third pad
        QuantumCase{"QQ=\x80", 1, "A"},
        QuantumCase{"QU=D", 1, "A"},
        QuantumCase{"=QUJ", -1, ""},
        QuantumCase{"Q===", -1, ""},
        QuantumCase{"Q=JD", -1, ""},
        QuantumCase{"====", -1, ""},
        QuantumCase{"\x80UJD", -1, ""},
        QuantumCase{"Q\xffJD", -1, ""},
        QuantumCase{"QU\x80" "D", -1, ""},
        QuantumCase{"QUJ\x80", -1, ""},
        QuantumCase{"QU.D", -1, ""},
        QuantumCase{"QUJ-", -1, ""},
        QuantumCase{"QUJ.", -1, ""},
        QuantumCase{"QU\0D"s, -1, ""},
        QuantumCase{"QUJ "s, -1, ""},
        QuantumCase{"QU*=", -1, ""}));     // invalid third before a pad

// Base64 of bytes, written out independently of the program.
std::string encode_reference(const std::vector<int>& bytes) {
    int value = 0;
    // Missing bytes count as zero bits: the single byte 0x41 makes 0x410000, whose six-bit parts
    // 16, 16, 0, 0 spell QQAA, and the pads below turn that into QQ==.
    for (size_t n = 0; n < 3; ++n) value = value << 8 | (n < bytes.size() ? bytes[n] : 0);
    std::string group;
    for (int n = 0; n < 4; ++n) group += kAlphabet[(value >> (18 - 6 * n)) & 0x3F];
    for (size_t n = bytes.size() + 1; n < 4; ++n) group[n] = '=';
    return group;
}

TEST(DecodeQuantum, InvertsEncodingOfEveryByteInEveryPlace) {
    for (int b = 0; b < 256; ++b) {
        for (int place = 0; place < 3; ++place) {
            // Neighbours with their bits all clear, mixed and all set would show a bit of one byte
            // leaking into the next.
            for (int other : {0x00, 0x5A, 0xFF}) {
                std::vector<int> bytes{other, other, other};
                bytes[place] = b;
                for (size_t count = place + 1; count <= 3; ++count) {
                    std::vector<int> used(bytes.begin(), bytes.begin() + count);
                    std::string group = encode_reference(used);
                    unsigned char decoded[3] = {0, 0, 0};
                    ASSERT_EQ(decode_quantum(reinterpret_cast<const unsigned char*>(group.data()),
                                             decoded),
                              static_cast<int>(count))
                        << group;
                    for (size_t n = 0; n < count; ++n)
                        ASSERT_EQ(decoded[n], used[n]) << group << " place " << n;
                }
            }
        }
    }
}

// The rows of the shared table that the decoder runs alone: through the
// program's read buffer, the tiny ones and each vector path.
class Base64BodyTable : public testing::TestWithParam<support::BodyRow> {};

TEST_P(Base64BodyTable, WritesAndStopsWhereTheBodyEnds) {
    const support::BodyRow& c = GetParam();
    stream_helpers::Run run = run_decoder(decode_base64_body, c.body);
    EXPECT_EQ(hex(run.written), hex(c.written));
    EXPECT_EQ(run.left, c.left);
    EXPECT_EQ(run.errors, c.illegal ? kIllegal : "");
}

// The unit column becomes the test's name, so GoogleTest needs it to be unique among these rows
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Base64BodyTable, testing::ValuesIn(support::unit_rows(support::base64_body_rows())),
    [](const testing::TestParamInfo<support::BodyRow>& info) { return std::string(info.param.unit); });

TEST(Base64Body, NothingCarriesOverBetweenCalls) {
    // Three characters left over from one body start no group in the next.
    stream_helpers::Run first = run_decoder(decode_base64_body, "QUJ");
    EXPECT_EQ(first.written, "AB");
    EXPECT_EQ(first.errors, kIllegal);
    stream_helpers::Run second = run_decoder(decode_base64_body, "D\n\n");
    EXPECT_EQ(hex(second.written), "");
    EXPECT_EQ(second.errors, kIllegal);

    // A line end counted in one body does not count in the next.
    stream_helpers::Run lf = run_decoder(decode_base64_body, "QUJD\n");
    EXPECT_EQ(lf.written, "ABC");
    // If the count were kept, the leading LF would make a blank line with the LF before it and end
    // this body ahead of REVG.
    stream_helpers::Run after_lf = run_decoder(decode_base64_body, "\nREVG\n\n");
    EXPECT_EQ(after_lf.written, "DEF");
    stream_helpers::Run cr = run_decoder(decode_base64_body, "QUJD\r");
    EXPECT_EQ(cr.written, "ABC");
    stream_helpers::Run after_cr = run_decoder(decode_base64_body, "\rREVG\n\n");
    EXPECT_EQ(after_cr.written, "DEF");
}

TEST(Base64Body, ConsecutiveBodiesOnOneStream) {
    for (unsigned size : {HOST_READ_SIZE, 2u, 3u, 5u}) {
        const stream_helpers::Run runs = stream_helpers::run_through(
            decode_base64_body, "QUJD\n\nREVG\r\n\r\nR0hJ", size, false, 3);
        ASSERT_EQ(runs.taken.size(), 3u) << "buffer of " << size;
        // Totals are counted from the start of the stream. The first body takes QUJD and two LFs,
        // 6 characters; the second takes REVG, CR LF and the second CR, which makes 13. The last
        // LF stays for the third body, where a leading line end does no harm.
        EXPECT_EQ(runs.taken[0], 6) << "buffer of " << size;
        EXPECT_EQ(runs.taken[1], 13) << "buffer of " << size;
        EXPECT_EQ(runs.written, "ABCDEFGHI") << "buffer of " << size;
    }
}

TEST(Base64Body, EveryByteValueThroughABody) {
    std::string input, expected;
    int groups = 0;
    // 256 bytes make 85 full groups and one of byte 255 alone, so the body ends in a padded group,
    // /w==.
    for (int b = 0; b < 256; b += 3) {
        std::vector<int> bytes;
        for (int n = b; n < b + 3 && n < 256; ++n) bytes.push_back(n);
        input += encode_reference(bytes);
        if (++groups % 19 == 0) input += "\r\n";
        for (int n : bytes) expected += static_cast<char>(n);
    }
    input += "\n\n";
    stream_helpers::Run run = run_decoder(decode_base64_body, input);
    EXPECT_EQ(hex(run.written), hex(expected));
    EXPECT_EQ(run.errors, "");
}

// Each kind of break at every place of a vector step (16 or 32
// characters) in long runs of alphabet characters. Through the program's
// buffer a vector path takes the runs, through the tiny buffers the plain
// rules do; run_decoder wants the same from each.
TEST(Base64Body, BreaksAtEveryPlaceOfAVectorStep) {
    std::string run;
    // 7 has no factor in common with 64, so the first 64 characters hold each alphabet entry once
    // and the last 32 repeat the first 32 of them.
    for (int n = 0; n < 96; ++n) run += kAlphabet[(n * 7 + 3) % 64];
    const std::string breaks[] = {"\n", "\r\n", "\r", "=", "==", "\n--b\n", "\r\n--b\r\n",
                                  "\n\n", "\r\r", "\n\r\n", "-", " ", "\t", "\x80", "*", "\0"s,
                                  "\nQQ==\n", "\nQUI=\r\n", "\x7f", ".", "\n*\n", "\n*--b\n",
                                  "*\r\n"};
    for (const std::string& piece : breaks) {
        for (std::size_t place = 0; place <= 40; ++place) {
            SCOPED_TRACE(testing::PrintToString(piece) + " after " + std::to_string(place));
            // The result needs no check here, since the comparison between buffer sizes is made
            // inside run_decoder. The x gives the stream a byte beyond the blank line.
            run_decoder(decode_base64_body,
                        run.substr(0, place) + piece + run.substr(place) + "\n" + run + "\n\nx");
        }
    }
}

}  // namespace
