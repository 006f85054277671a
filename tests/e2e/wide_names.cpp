// The Windows program under Wine with names beyond its ANSI code page
// (Windows-1252 there): each name mode d prints, given back to modes e and
// E, names the file it wrote; targets, the program's folder, its .ini and
// the working directory may hold such names too. Every file must land
// under its own name, seen from this side as its UTF-8 name.
#include <string>
#include <vector>

#include "case.h"
#include "support/bytes.h"

namespace e2e {
namespace {

using support::base64;
using support::mode_e_lines;

struct WideName {
    const char* label;
    std::string name;
};

// Cyrillic, accented Latin, CJK, an emoji (beyond the BMP), and Greek.
const std::vector<WideName>& wide_names()
{
    static const std::vector<WideName> names{
        {"cyrillic", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.pdf"},
        {"accented", "r\xC3\xA9sum\xC3\xA9.pdf"},
        {"cjk", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
        {"emoji", "smile \xF0\x9F\x98\x80.txt"},
        {"greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
    };
    return names;
}

std::string header_of(const std::string& name)
{
    return "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\n\tfilename=\"" + name + "\"\r\n\n";
}

// A mail with one base64 part for each name, named as given.
std::string mail_naming_all()
{
    std::string mail = "Content-Type: multipart/mixed; boundary=\"b\"\n\n";
    for (const auto& n : wide_names())
        mail += "--b\nContent-Type: application/octet-stream\n"
                "Content-Transfer-Encoding: base64\n"
                "Content-Disposition: attachment; filename=\"" + n.name + "\"\n\n" +
                base64(n.label) + "\n";
    return mail + "--b--\n";
}

}  // namespace

void add_wide_name_cases(std::vector<Case>& cases)
{
    Case decoded("wide_names_decoded_under_their_own_names");
    decoded.only_on(kWine).file("mail.eml", mail_naming_all()).args({"d", "mail.eml"});
    std::string printed = kHeader;
    for (const auto& n : wide_names()) {
        printed += n.name + "\n";
        decoded.leaves(n.name, n.label);
    }
    cases.push_back(decoded.prints(printed));

    for (const auto& n : wide_names()) {
        const std::string label = n.label;
        const std::string bytes = "from mode d: " + label;
        cases.push_back(Case("wide_name_" + label + "_given_back_to_mode_e")
                            .only_on(kWine)
                            .file(n.name, bytes)
                            .args({"e", n.name})
                            .prints(kHeader + mode_e_lines(bytes)));
        cases.push_back(Case("wide_name_" + label + "_given_back_to_mode_E")
                            .only_on(kWine)
                            .file(n.name, bytes)
                            .args({"E", n.name})
                            .prints(kHeader + header_of(n.name) + mode_e_lines(bytes)));
        cases.push_back(Case("wide_name_" + label + "_as_source_and_target")
                            .only_on(kWine)
                            .file(n.name, bytes)
                            .args({"E", n.name, n.name + ".b64"})
                            .prints(kHeader)
                            .leaves(n.name + ".b64", header_of(n.name) + mode_e_lines(bytes)));
        cases.push_back(Case("wide_name_" + label + "_missing_is_named_in_the_message")
                            .only_on(kWine)
                            .args({"e", n.name})
                            .exits(1)
                            .prints(kHeader)
                            .complains("Can't open file for read [{W}" + n.name +
                                       "]: No such file or directory\n"));
    }

    const std::string folder = "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC";
    cases.push_back(Case("program_and_ini_in_a_wide_folder")
                        .only_on(kWine)
                        .program_at(folder + "/cgi-bin", "")
                        .file("order.dbf", "Hello")
                        .args({"e", "order.dbf"})
                        .prints(kHeader + "SGVsbG8=\n"));
    cases.push_back(Case("missing_ini_in_a_wide_folder_is_named_in_utf8")
                        .only_on(kWine)
                        .program_at(folder + "/cgi-bin", "")
                        .without_ini()
                        .args({"e", "order.dbf"})
                        .exits(10)
                        .prints(kHeader)
                        .complains("Can't open the configuration file [{C}]"
                                   ": No such file or directory\n"));
    // The .ini names the working directory in UTF-8, or else in the ANSI
    // code page ("caf\xE9" is caf\xC3\xA9 in Windows-1252). A blank would
    // end it.
    const std::string work = "\xE6\x97\xA5\xE6\x9C\xAC-\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82";
    cases.push_back(Case("utf8_ini_names_a_wide_working_directory")
                        .only_on(kWine)
                        .with_ini("{R}work{S}" + work + "{S}\n")
                        .file(work + "/order.dbf", "Hello")
                        .args({"E", "order.dbf", "\xC3\xA9t\xC3\xA9.b64"})
                        .prints(kHeader)
                        .leaves(work + "/\xC3\xA9t\xC3\xA9.b64",
                                header_of("order.dbf") + "SGVsbG8=\n"));
    Case ansi("ansi_ini_names_its_working_directory_in_the_code_page");
    ansi.only_on(kWine)
        .with_ini("{R}work{S}caf\xE9{S}\n")
        .file("caf\xC3\xA9/mail.eml", mail_naming_all())
        .args({"d", "mail.eml"});
    for (const auto& n : wide_names())
        ansi.leaves("caf\xC3\xA9/" + n.name, n.label);
    cases.push_back(ansi.prints(printed));
}

}  // namespace e2e
