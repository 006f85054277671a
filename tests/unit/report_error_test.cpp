#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report.h"

namespace {

std::string formatted(const char* format, const std::string& argument, int size = 512) {
    char buffer[600];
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
    EXPECT_EQ(message.size(), 511u);
    EXPECT_EQ(message.substr(0, 27), "No header found in source [");
    EXPECT_EQ(formatted("abcdef", "", 4), "abc");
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
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
}

TEST(ReportErrorDeathTest, NonZeroStatusEndsTheProcess) {
    EXPECT_EXIT({ errno = 0; report_error(4, "No header found in source [%s]", "m"); },
                testing::ExitedWithCode(4), "");
}

}  // namespace
