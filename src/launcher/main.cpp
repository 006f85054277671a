// The launcher for web servers that start a CGI program without arguments
// (nginx through fcgiwrap, lighttpd): it turns QUERY_STRING into the
// arguments that RFC 3875, section 4.4, gives and that Apache passes, and
// starts the program in its place, with no shell in between. Argument 0
// is the program's own path, so that it finds its .ini beside itself.
// The program is the path set when the launcher is built
// (PARTCODEC_LAUNCHER_PROGRAM), or else "partcodec" beside the launcher.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "query.h"

namespace {

std::string program_path()
{
#ifdef PARTCODEC_LAUNCHER_PROGRAM
    if (PARTCODEC_LAUNCHER_PROGRAM[0] != '\0')
        return PARTCODEC_LAUNCHER_PROGRAM;
#endif
    std::vector<char> self(4096);
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0)
        return {};
    std::string path(self.data(), static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "partcodec";
}

}  // namespace

int main()
{
    const char* query = std::getenv("QUERY_STRING");
    std::vector<std::string> arguments = launcher::arguments_of(query != nullptr ? query : "");
    const std::string program = program_path();
    arguments.insert(arguments.begin(), program);

    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!program.empty())
        execv(program.c_str(), argv.data());

    const int error = errno;
    std::printf("Status: 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n"
                "partcodec launcher: can't start %s: %s\n",
                program.empty() ? "the program" : program.c_str(), std::strerror(error));
    return 1;
}
