// Runs every case of the table on one platform and compares what the
// program left, byte for byte.
//   partcodec_e2e --program=PATH [--platform=linux|wine|dos] [--wineprefix=DIR]
//                 [--keep] [gtest flags]
// The cases of one run are handed to the platform together, so that a
// platform that starts the program for many cases at once can do so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "platform.h"
#include "support/options.h"

namespace e2e {
namespace {

Options g_options;
std::unique_ptr<Platform> g_platform;
std::map<std::string, Result> g_results;   // by case name

std::string text_stream(const std::string& bytes, const std::string& newline)
{
    if (newline == "\n")
        return bytes;
    std::string translated;
    for (char ch : bytes) {
        if (ch == '\n')
            translated += newline;
        else
            translated += ch;
    }
    return translated;
}

}  // namespace

namespace {

bool applies(const Case& c) { return (c.platforms & g_platform->traits().bit) != 0; }

// One row of the table; only the rows of the chosen platform are
// registered, so a platform's test list holds just its own cases.
class E2e : public testing::Test {
public:
    explicit E2e(const Case& c) : case_(c) {}

    // Runs, in one batch, every case of this suite that is selected.
    static void SetUpTestSuite()
    {
        std::map<std::string, const Case*> by_name;
        for (const Case& c : all_cases())
            by_name[c.name] = &c;
        std::vector<const Case*> selected;
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            const testing::TestInfo* info = suite->GetTestInfo(i);
            std::string name = info->name();
            name = name.substr(name.rfind('/') + 1);
            auto found = by_name.find(name);
            if (info->should_run() && found != by_name.end() && applies(*found->second))
                selected.push_back(found->second);
        }
        std::vector<Result> results = g_platform->run(selected);
        for (std::size_t i = 0; i < selected.size() && i < results.size(); ++i)
            g_results[selected[i]->name] = std::move(results[i]);
    }

    void TestBody() override;

private:
    const Case& case_;
};

void expect_files(const Files& expected, const Files& actual, const char* where)
{
    for (const auto& [name, bytes] : expected) {
        auto found = actual.find(name);
        if (found == actual.end())
            ADD_FAILURE() << where << " file missing: " << name;
        else
            EXPECT_EQ(bytes, found->second) << where << " file " << name;
    }
    for (const auto& [name, bytes] : actual)
        if (expected.count(name) == 0)
            ADD_FAILURE() << where << " file not expected: " << name << " holding "
                          << testing::PrintToString(bytes);
}

void E2e::TestBody()
{
    const Case& c = case_;
    const Traits& traits = g_platform->traits();
    auto found = g_results.find(c.name);
    ASSERT_NE(found, g_results.end()) << "the platform returned no result";
    const Result& r = found->second;
    if (!r.skip_reason.empty())
        GTEST_SKIP() << r.skip_reason;
    ASSERT_EQ(r.setup_error, "");
    ASSERT_FALSE(r.timed_out) << "the program did not end";

    const int expected_status = c.status == kNormalExit ? traits.normal_status : c.status;
    EXPECT_EQ(expected_status, r.status);
    const std::string expected_stdout = text_stream(expand(c.out, r.placeholders), traits.newline);
    EXPECT_EQ(expected_stdout, r.out);
    if (traits.captures_stderr) {
        const std::string expected_stderr =
            text_stream(expand(c.err, r.placeholders), traits.newline);
        EXPECT_EQ(expected_stderr, r.err);
    }

    expect_files(c.expected_work_files(), r.work, "work");
    Files others = c.outside_files;
    if (!r.ini_written.empty())
        others[r.ini_written] = expand(*c.ini, r.placeholders);
    expect_files(others, r.others, "outside work");
}

void register_cases()
{
    for (const Case& c : all_cases())
        if (applies(c))
            testing::RegisterTest("Table/E2e", ("Runs/" + c.name).c_str(), nullptr, nullptr,
                                  __FILE__, __LINE__, [&c]() -> E2e* { return new E2e(c); });
}

}  // namespace
}  // namespace e2e

// A build may name its own platform, so that listing the tests (as test
// discovery does, without further arguments) gives that platform's rows.
#ifndef PARTCODEC_E2E_PLATFORM
#define PARTCODEC_E2E_PLATFORM "linux"
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    e2e::Options& options = e2e::g_options;
    options.platform = PARTCODEC_E2E_PLATFORM;
    if (const char* program = std::getenv("PARTCODEC_PROGRAM"))
        options.program = program;
    if (!support::Options()
             .value("program", options.program)
             .value("platform", options.platform)
             .value("wineprefix", options.wine_prefix)
             .flag("keep", options.keep)
             .parse(argc, argv))
        return 2;
    std::string error;
    e2e::g_platform = e2e::make_platform(options, error);
    if (!e2e::g_platform) {
        std::cerr << error << "\n";
        return 2;
    }
    e2e::register_cases();
    return RUN_ALL_TESTS();
}
