// One run of the built program in a site of its own: a root folder with
// cgi-bin/partcodec (a link to the program), its .ini naming the working
// folder root/work/, and whatever a test puts into that folder. The
// program's standard output and error are captured into files outside it.
#ifndef PARTCODEC_FAULTS_SITE_H
#define PARTCODEC_FAULTS_SITE_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace faults {

using support::repeat;
using support::write_file;

// File name -> bytes.
using Files = std::map<std::string, std::string>;

inline const std::string kHeader = "Content-Type:text/html;charset=iso-8859-1\r\n\n";

struct Launch {
    std::vector<std::string> arguments;
    std::optional<std::string> argument0;   // default: the program's path
    std::string executable;                 // default: the program's path
    std::string cwd;                        // relative to the root; default: work
    std::string stdout_to;                  // a file to write into instead of capturing
    std::string stderr_to;                  // the same for standard error; "-": closed
    long open_files_limit = 0;              // RLIMIT_NOFILE for the run; 0: unchanged
};

struct Outcome {
    int status = -1;                        // exit status; -1 when ended by a signal
    std::string out;
    std::string err;
};

class Site {
public:
    Site();
    ~Site();
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    const std::string& root() const { return root_; }        // with a final slash
    std::string work() const { return root_ + "work/"; }
    std::string program() const { return root_ + "cgi-bin/partcodec"; }

    // In the working folder.
    void put(const std::string& name, const std::string& bytes) const;
    void link(const std::string& name, const std::string& target) const;
    void folder(const std::string& name) const;
    std::string bytes_of(const std::string& name) const;
    Files regular_files() const;             // every plain file, by name

    Outcome run(const Launch& launch) const;

private:
    std::string root_;
};

// The text with each {W} as the working folder work.
std::string with_work(std::string text, const std::string& work);

// Removes a folder however deep it goes (paths past PATH_MAX included).
void remove_tree(const std::string& path);

// A part with a base64 body as the scanner recognises it.
std::string base64_part(const std::string& name, const std::string& body);

}  // namespace faults

#endif
