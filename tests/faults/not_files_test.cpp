// Names that are no regular files: a FIFO (alone, or held open at both
// ends), a folder, a socket and a link to /dev/zero, as the source, the
// mail, the target and an attachment. Each is refused as a file that can't
// be opened, before any target is touched; none hangs the run (the tests'
// time limit only guards that) and every file is left as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "site.h"

namespace faults {
namespace {

const std::string kNoDevice = ": No such device or address\n";
const std::string kFolder = ": Is a directory\n";

struct Kind {
    const char* name;
    std::string description;   // what the message says after the name
};

const std::vector<Kind> kKinds = {
    {"fifo", kNoDevice},
    {"fifo_held_open", kNoDevice},
    {"folder", kFolder},
    {"socket", kNoDevice},
    {"link_to_dev_zero", kNoDevice},
};

// Makes work/x of the kind; the descriptor to hold open, or -1.
int make(const Site& site, const std::string& kind)
{
    const std::string path = site.work() + "x";
    if (kind == "folder") {
        site.folder("x");
    } else if (kind == "link_to_dev_zero") {
        site.link("x", "/dev/zero");
    } else if (kind == "socket") {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd < 0 || path.size() >= sizeof address.sun_path
            || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("can't make a socket at " + path);
        return fd;
    } else {
        if (mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("can't make a FIFO at " + path);
        if (kind == "fifo_held_open")
            return open(path.c_str(), O_RDWR | O_NONBLOCK);   // a reader and a writer
    }
    return -1;
}

struct Role {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string message;       // before the description; {W} the working folder
};

const std::string kMail = base64_part("a.bin", "QUJD");

const std::vector<Role> kRoles = {
    {"source", {"e", "x"}, 1, "Can't open file for read [{W}x]"},
    {"source_with_header", {"E", "x"}, 1, "Can't open file for read [{W}x]"},
    {"source_with_target", {"e", "x", "out.txt"}, 1, "Can't open file for read [{W}x]"},
    {"mail", {"d", "x"}, 2, "Can't open file for read [{W}x]"},
    {"mail_with_target", {"d", "x", "out.txt"}, 2, "Can't open file for read [{W}x]"},
    {"target_of_encoding", {"e", "mail.eml", "x"}, 5, "Can't open file for write [x]"},
    {"target_of_decoding", {"d", "mail.eml", "x"}, 5, "Can't open file for write [x]"},
    {"attachment", {"d", "named.eml"}, 4, "Can't open [{W}x] for write"},
};

struct Row {
    Kind kind;
    Role role;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.role.name << "_" << row.kind.name; }

std::vector<Row> rows()
{
    std::vector<Row> all;
    for (const Role& role : kRoles)
        for (const Kind& kind : kKinds)
            all.push_back({kind, role});
    return all;
}

class NotAFile : public testing::TestWithParam<Row> {};

TEST_P(NotAFile, IsRefusedAndNothingIsTouched)
{
    const Row& row = GetParam();
    Site site;
    site.put("mail.eml", kMail);
    site.put("named.eml", base64_part("x", "QUJD"));
    site.put("out.txt", "kept");
    const Files before = site.regular_files();
    const int held = make(site, row.kind.name);

    const Outcome outcome = site.run({row.role.arguments});
    if (held >= 0)
        close(held);

    EXPECT_EQ(outcome.status, row.role.status);
    EXPECT_EQ(outcome.out, kHeader);
    EXPECT_EQ(outcome.err, with_work(row.role.message, site.work()) + row.kind.description);
    EXPECT_EQ(site.regular_files(), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, NotAFile, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.role.name) + "_" + info.param.kind.name;
                         });

}  // namespace
}  // namespace faults
