// What the front end makes of its arguments: the program name and the
// configuration path from argument 0, the joined path and the refusal of
// names from the arguments, and the formatting of a message around a name.
// Each result lands in a block of exactly its size, so that a write past
// it is caught, and is held against the rule written out plainly.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "frontend.h"
#include "fuzz_support.h"
#include "report.h"

namespace {

constexpr std::size_t kConfigPathSize = 4097;   // what main gives it
constexpr std::size_t kWorkDirChars = WORK_DIR_SIZE - 1;

bool separates(char ch) { return ch == '/' || ch == '\\'; }

void check_program_name(const std::string& argument0)
{
    std::unique_ptr<char[]> name(new char[PROGRAM_NAME_SIZE]);
    derive_program_name(argument0.c_str(), name.get());
    std::size_t start = 0;
    for (std::size_t n = 0; n < argument0.size(); ++n)
        if (separates(argument0[n]))
            start = n + 1;
    if (name.get() != argument0.substr(start, PROGRAM_NAME_SIZE - 1))
        fuzz::fail("program name \"" + std::string(name.get()) + "\"");
}

void check_config_path(const std::string& argument0, std::size_t size)
{
    // A dot after the last slash starts the extension; one before it lies
    // in a folder's name.
    const std::size_t dot = argument0.rfind('.');
    const std::size_t slash = argument0.rfind('/');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string full = (has_extension ? argument0.substr(0, dot) : argument0) + ".ini";

    char program_name[PROGRAM_NAME_SIZE];
    derive_program_name(argument0.c_str(), program_name);
    std::unique_ptr<char[]> path(new char[size]);
    const int fits = derive_config_path(argument0.c_str(), program_name, path.get(),
                                        static_cast<int>(size));
    if ((fits != 0) != (full.size() < size))
        fuzz::fail("config path fits wrongly for size " + std::to_string(size));
    if (path.get() != full.substr(0, size - 1))
        fuzz::fail("config path \"" + std::string(path.get()) + "\"");
}

void check_join(const std::string& work, const std::string& name)
{
    std::memset(work_dir, 0, sizeof work_dir);
    std::strncpy(work_dir, work.c_str(), kWorkDirChars);
    std::unique_ptr<char[]> joined(new char[JOINED_SIZE]);
    join_path(joined.get(), name.c_str());
    const std::string expected =
        std::string(work_dir).substr(0, kWorkDirChars) + name.substr(0, NAME_LIMIT);
    if (joined.get() != expected)
        fuzz::fail("joined \"" + std::string(joined.get()) + "\"");
}

// The pieces between slashes and backslashes.
std::vector<std::string> components(const std::string& name)
{
    std::vector<std::string> pieces(1);
    for (char ch : name) {
        if (separates(ch))
            pieces.emplace_back();
        else
            pieces.back() += ch;
    }
    return pieces;
}

bool has_parent_step(const std::string& name)
{
    for (const std::string& piece : components(name))
        if (piece == "..")
            return true;
    return false;
}

// A name is refused when it, or the first 100 characters that are used of
// it, would leave the working directory.
void check_refusal(const std::string& name)
{
    const std::string used = name.substr(0, NAME_LIMIT);
    const bool leaves = (!name.empty() && separates(name[0]))
        || name.find(':') != std::string::npos
        || has_parent_step(name) || has_parent_step(used);
    if ((name_is_refused(name.c_str()) != 0) != leaves)
        fuzz::fail("refusal of \"" + name + "\"");
}

void check_message(const std::string& name, int which, std::size_t size)
{
    static const char* const kFormats[] = {
        "%s", "Can't open file for write [%.199s]", "Can't open [%s] for write",
        "No header found in source [%s]", "100%% [%.3s]",
    };
    const char* format = kFormats[which];
    std::vector<char> full(name.size() + 64);
    std::snprintf(full.data(), full.size(), format, name.c_str());
    std::unique_ptr<char[]> message(new char[size]);
    format_message(message.get(), static_cast<int>(size), format, name.c_str());
    if (message.get() != std::string(full.data()).substr(0, size - 1))
        fuzz::fail("message \"" + std::string(message.get()) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    static const std::size_t kSizes[] = {1, 2, 5, PROGRAM_NAME_SIZE, kConfigPathSize};
    const std::size_t config_size = input.ConsumeBool()
        ? kSizes[input.ConsumeIntegralInRange<std::size_t>(0, 4)]
        : input.ConsumeIntegralInRange<std::size_t>(1, 6000);
    const int format = input.ConsumeIntegralInRange(0, 4);
    const std::size_t message_size = input.ConsumeBool()
        ? 512 : input.ConsumeIntegralInRange<std::size_t>(1, 600);
    const std::string argument0 = input.ConsumeRandomLengthString(6000).c_str();
    const std::string work = input.ConsumeRandomLengthString(400).c_str();
    const std::string name = input.ConsumeRemainingBytesAsString().c_str();

    check_program_name(argument0);
    check_config_path(argument0, config_size);
    check_join(work, name);
    check_refusal(name);
    check_message(name, format, message_size);
    return 0;
}
