/*
 * Checks the text that format_message builds and what report_error and report_name print from it.
 * The formatting tests go through one helper that guards the byte behind the buffer, while the
 * reporting tests set errno, capture a stream and compare the whole output. errno is the shared
 * state: zero sends the line to standard output, and a failure code sends it to standard error
 * with the system's description added. Each test therefore sets errno before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "report.h"

namespace {

// size is the room given to format_message, terminator included. It must stay below 600, since the
// byte at index size is read back as the guard.
std::string formatted(const char* format, const std::string& argument, int size = 512) {
    char buffer[600];
    // The fill makes an overrun visible: a terminator or character written at index size would
    // replace the 'X' there.
    std::memset(buffer, 'X', sizeof buffer);
    format_message(buffer, size, format, argument.c_str());
    EXPECT_EQ(buffer[size], 'X') << "written past the message";
    return buffer;
}

TEST(FormatMessage, Conversions) {
    EXPECT_EQ(formatted("Can't open [%s] for write", "/w/a"), "Can't open [/w/a] for write");
    EXPECT_EQ(formatted("%s", ""), "");
    EXPECT_EQ(formatted("%s", "name"), "name");
    EXPECT_EQ(formatted("100%% [%s]", "x"), "100% [x]");
    EXPECT_EQ(formatted("[%.3s]", "abcdef"), "[abc]");
    EXPECT_EQ(formatted("[%.0s]", "abcdef"), "[]");
}

TEST(FormatMessage, Cut199) {
    std::string name(300, 'n');
    EXPECT_EQ(formatted("Can't open file for write [%.199s]", name),
              "Can't open file for write [" + std::string(199, 'n') + "]");
}

TEST(FormatMessage, NeverPastTheBuffer) {
    std::string name(1000, 'n');
    std::string message = formatted("No header found in source [%s]", name);
    // One of the 512 bytes goes to the terminator. The prefix takes 27 of the remaining 511, so
    // 484 n's fit and the closing bracket is lost.
    EXPECT_EQ(message.size(), 511u);
    EXPECT_EQ(message.substr(0, 27), "No header found in source [");
    EXPECT_EQ(formatted("abcdef", "", 4), "abc");
    // With room for one byte, only the terminator fits.
    EXPECT_EQ(formatted("%s", "abcdef", 1), "");
}

TEST(ReportError, StatusZeroPrintsALineAndReturns) {
    errno = 0;
    testing::internal::CaptureStdout();
    report_error(0, "%s", "attachment.bin");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "attachment.bin\n");
}

TEST(ReportError, AfterAFailureGoesToStandardErrorWithTheDescription) {
    errno = ENOENT;
    testing::internal::CaptureStderr();
    report_error(0, "%s", "x.bin");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "x.bin: No such file or directory\n");
    // The call must leave errno as it found it, even though it prints in between.
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
}

// Names and paths in messages leave as HTML text, on either stream; the cut
// of "%.199s" and of the message buffer is made before the escaping.
struct EscapeRow {
    const char* name;
    const char* format;
    std::string argument;
    // The expected line without its newline or error description, so one row serves both streams.
    std::string shown;
};

TEST(ReportError, MarkupInTheArgumentLeavesAsEntities) {
    // The cut at 199 keeps 198 x's and one '<', which then becomes a whole "&lt;". Escaping first
    // would leave a broken entity, ending in a bare '&'.
    const std::string long_markup = std::string(198, 'x') + "<<";
    const std::vector<EscapeRow> rows = {
        {"plain", "Can't open file for read [%s]", "/w/a.txt", "Can't open file for read [/w/a.txt]"},
        {"tag", "Can't open file for read [%s]", "/w/<iframe src=//evil.example>",
         "Can't open file for read [/w/&lt;iframe src=//evil.example&gt;]"},
        {"ampersand", "Can't open [%s] for write", "/w/a&b", "Can't open [/w/a&amp;b] for write"},
        {"entity_stays_text", "No header found in source [%s]", "&lt;", "No header found in source [&amp;lt;]"},
        {"only_markup", "[%s]", "<&>", "[&lt;&amp;&gt;]"},
        {"cut_at_199_before_escaping", "Can't open file for write [%.199s]", long_markup,
         "Can't open file for write [" + std::string(198, 'x') + "&lt;]"},
        {"longer_than_a_chunk", "%s", std::string(100, '<'), [] {
             std::string all;
             for (int n = 0; n < 100; ++n)
                 all += "&lt;";
             return all;
         }()},
    };
    for (const auto& row : rows) {
        errno = 0;
        testing::internal::CaptureStdout();
        report_error(0, row.format, row.argument.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.shown + "\n") << row.name;

        errno = ENOENT;
        testing::internal::CaptureStderr();
        report_error(0, row.format, row.argument.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  row.shown + ": No such file or directory\n") << row.name;
        EXPECT_EQ(errno, ENOENT) << row.name;
    }
    errno = 0;
}

TEST(ReportError, MessageCutAt511BeforeEscaping) {
    errno = 0;
    testing::internal::CaptureStdout();
    report_error(0, "No header found in source [%s]", std::string(1000, '&').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No header found in source [" + [] {
                  std::string all;
                  // 484 ampersands survive the cut and each grows to five characters, so the
                  // printed line is far longer than the message buffer.
                  for (int n = 0; n < 511 - 27; ++n)
                      all += "&amp;";
                  return all;
              }() + "\n");
}

// An attachment's name is a line of the result: written as it stands.
TEST(ReportName, WrittenAsItStands) {
    errno = 0;
    testing::internal::CaptureStdout();
    report_name("a&b.bin");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a&b.bin\n");
    errno = ENOSPC;
    testing::internal::CaptureStderr();
    report_name("a&b.bin");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a&b.bin: No space left on device\n");
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
}

TEST(ReportErrorDeathTest, NonZeroStatusEndsTheProcess) {
    // The statement runs in a child process, so the exit doesn't end the test program. The empty
    // pattern accepts whatever standard error holds, leaving the exit code as the thing checked.
    EXPECT_EXIT({ errno = 0; report_error(4, "No header found in source [%s]", "m"); },
                testing::ExitedWithCode(4), "");
}

}  // namespace
