// The options of a test program, read after gtest has taken its own:
//   support::Options().value("program", g_program).flag("keep", g_keep).parse(argc, argv)
// reads --program=PATH and --keep; any other argument is an error.
#ifndef PARTCODEC_SUPPORT_OPTIONS_H
#define PARTCODEC_SUPPORT_OPTIONS_H

#include <iostream>
#include <string>
#include <vector>

namespace support {

class Options {
public:
    // --name=VALUE
    Options& value(const std::string& name, std::string& into)
    {
        values_.push_back({"--" + name + "=", &into});
        return *this;
    }
    // --name alone
    Options& flag(const std::string& name, bool& into)
    {
        flags_.push_back({"--" + name, &into});
        return *this;
    }

    // False, having said why on standard error, at an argument that none
    // of the options takes.
    bool parse(int argc, char** argv) const
    {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (!take(arg)) {
                std::cerr << "unknown argument: " << arg << "\n";
                return false;
            }
        }
        return true;
    }

private:
    bool take(const std::string& arg) const
    {
        for (const auto& [prefix, into] : values_)
            if (arg.compare(0, prefix.size(), prefix) == 0) {
                *into = arg.substr(prefix.size());
                return true;
            }
        for (const auto& [name, into] : flags_)
            if (arg == name) {
                *into = true;
                return true;
            }
        return false;
    }

    std::vector<std::pair<std::string, std::string*>> values_;
    std::vector<std::pair<std::string, bool*>> flags_;
};

}  // namespace support

#endif
