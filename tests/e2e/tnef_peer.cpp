// Rows whose expected files come from the tnef package: each stream is
// unpacked by `tnef` when the table is built, and the program, given the
// stream as a mail's winmail.dat, must write the same files under the same
// names on each platform (with names that platform's host allows).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case.h"
#include "support/bytes.h"
#include "support/files.h"
#include "support/tnef.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::tnef::Properties;
using support::tnef::Stream;
namespace tnef = support::tnef;

// What the peer unpacks from stream: file name -> bytes; a failure of the
// peer as the one entry "<tnef failed>".
Files unpacked_by_peer(const std::string& stream)
{
    const std::string dir = support::make_temp_dir("partcodec-tnef-peer");
    support::write_file(dir + "/winmail.dat", stream);
    fs::create_directories(dir + "/out");
    const std::string command =
        "tnef -C '" + dir + "/out' --overwrite -f '" + dir + "/winmail.dat' >/dev/null 2>&1";
    Files files;
    if (std::system(command.c_str()) != 0)
        files["<tnef failed>"] = command;
    else
        for (const auto& entry : fs::directory_iterator(dir + "/out"))
            files[entry.path().filename().string()] = support::read_file(entry.path());
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return files;
}

struct PeerRow {
    std::string label;
    std::string stream;
    std::vector<std::string> names;    // as the program prints them, in stream order
    unsigned platforms;
};

}  // namespace

void add_tnef_peer_cases(std::vector<Case>& cases)
{
    const std::string photo = support::random_bytes(70000, 7);
    const std::string report = support::random_bytes(3000, 8);
    const auto outlook = [&](const std::string& first, const std::string& second, const std::string& third) {
        Stream stream;
        stream.message_head()
            .attachment("PHOTO~1.JPG", photo, first)
            .attachment("REPORT~1.PDF", report, second)
            .rend_data()
            .title("NOTES~1.TXT")
            .data("notes\r\n")
            .properties(Properties().long_value(tnef::kMethod, 1).unicode(tnef::kLongFileName,
                                                                           std::u16string(third.begin(), third.end())));
        return stream.bytes;
    };
    const std::string in_block =
        Stream()
            .message_head()
            .rend_data()
            .properties(Properties().long_value(tnef::kMethod, 1).string8(tnef::kLongFileName, "DATA.BIN").binary(
                tnef::kAttachData, report))
            .bytes;
    const std::vector<PeerRow> rows = {
        {"outlook_layout", outlook("Holiday photo.jpg", "Report for 2026.pdf", "Notes of the day.txt"),
         {"Holiday photo.jpg", "Report for 2026.pdf", "Notes of the day.txt"}, kLinux | kWine},
        {"outlook_layout_8_3", outlook("PHOTO.JPG", "REPORT.PDF", "NOTES.TXT"),
         {"PHOTO.JPG", "REPORT.PDF", "NOTES.TXT"}, kAllPlatforms},
        {"data_in_property_block", in_block, {"DATA.BIN"}, kAllPlatforms},
    };
    for (const PeerRow& row : rows) {
        Case c("decode_tnef_as_the_tnef_package_unpacks_" + row.label);
        c.only_on(row.platforms).file("mail.txt", support::tnef_mail(row.stream)).args({"d", "mail.txt"});
        std::string printed = kHeader + "winmail.dat\n";
        for (const std::string& name : row.names)
            printed += name + "\n";
        c.prints(printed).leaves("winmail.dat", row.stream);
        for (const auto& [name, bytes] : unpacked_by_peer(row.stream))
            c.leaves(name, bytes);
        cases.push_back(c);
    }
}

}  // namespace e2e
