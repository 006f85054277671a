// The table of end-to-end cases. Each row starts the program once in a
// folder of its own; see case.h for the fields and the placeholders.
#include "case.h"
#include "support/body_rows.h"
#include "support/files.h"
#include "support/scan_rows.h"
#include "support/tnef_rows.h"

namespace e2e {

// Works in one pass from left to right and appends to a new string, so a replacement isn't scanned
// again: a value that itself holds "{S}" would come out with the braces still in it. With R as
// "/t/" and S as "/", "{R}work{S}" becomes "/t/work/". An empty text gives an empty result.
std::string expand(const std::string& text, const std::map<char, std::string>& values)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A placeholder is exactly three characters. The test i + 2 < size() comes before text[i +
        // 2] is read, so a "{" or "{R" at the end of the text is copied instead of being read past
        // its end.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
            // A letter that isn't in values falls through to the plain copy below, which takes the
            // "{" alone. The scan then goes on at the next character, so in "{{R}" the first brace
            // is kept and the "{R}" behind it is still found.
            auto found = values.find(text[i + 1]);
            if (found != values.end()) {
                result += found->second;
                // Two steps here and the loop's own ++i pass over the three characters of the
                // placeholder. The continue keeps the "{" from being copied as well.
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

namespace {

using support::crlf;
using support::disposed;
using support::one_part;
using support::repeat;

// The folder comes from the macro PARTCODEC_E2E_FIXTURES, which the build has to define as a
// string. The name is joined to it with "/" on all hosts, since the file is read by the test and
// not by the program under test.
std::string fixture(const std::string& name)
{
    return support::read_file(std::string(PARTCODEC_E2E_FIXTURES) + "/" + name);
}

// Takes text by value and changes that copy, so the caller's string stays as it was. From must not
// be empty: an empty string is found at any position, and the loop would not come to an end.
std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, at + to.size(), so a replacement that contains
    // the searched text isn't replaced again. This is what lets usage_page() replace "{P}" by
    // "{P}" with its default arguments without looping.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The usage page for a program name and a configuration path.
std::string usage_page(const std::string& program = "{P}", const std::string& config = "{C}")
{
    // The program name goes in first and the configuration path second, so a "{P}" inside config
    // would stay, while a "{C}" inside program would be replaced. With the defaults both
    // placeholders are put back as they were and remain for the later expansion of the expected
    // output; a row that starts the program under another name passes its own texts.
    return replace_all(replace_all(fixture("usage.html"), "{P}", program), "{C}", config);
}

// Bytes 0, 1, 2, ... n-1 (modulo 256).
std::string counting(int n)
{
    // Every byte differs from its neighbours, so a lost, doubled or swapped byte shows in the
    // encoded text. A count of zero or less gives an empty string.
    std::string bytes;
    // The mask makes the values start again at 0 after 255. The last byte of counting(58) is 57,
    // or 0x39, which is why the second line of the 58-byte row is "OQ==".
    for (int i = 0; i < n; ++i)
        bytes += static_cast<char>(i & 0xFF);
    return bytes;
}

// The MIME part header of mode E for a source given as name.
std::string mime_header(const std::string& name)
{
    // The line ends are mixed on purpose of the expected bytes: CR LF after the encoding line and
    // after the file name, but a bare LF after "attachment;" and for the empty line. They must
    // stay as they are, because the output is compared byte for byte. The name goes in unescaped
    // and uncut, so a source name over 100 characters appears here whole although the file is
    // opened by its cut name.
    return "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\n\tfilename=\"" + name + "\"\r\n\n";
}

// The reason the system gives, as it follows the closing "]" of a message. It marks the two kinds
// of failure apart: an open that the system refuses is told on standard error with a reason, while
// a name that the program itself refuses is told on standard output and ends at the "]". Rows
// without a platform limit use this text too, so the hosts have to agree on these words.
const std::string kNoFile = ": No such file or directory\n";
// The 8.3 name Wine gives longfilename.dbf and mail-message.eml.
const std::string kWineShortName = "LONG~OPA.DBF";
// One decode row spells the same name in small letters, mail~l0o.eml, inside its message and its
// expected output. If this constant changes, that row has to change with it.
const std::string kWineShortMail = "MAIL~L0O.EML";

// Base64 lines of counting(256): bytes 0-56, 57-113, 114-170, 171-227, 228-255.
const std::string kLine1 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
// A full line holds 57 bytes: 19 groups of three, written as 76 characters. The encoder ends a
// full line with LF and closes the data with one more LF, so 57 bytes give kLine1 and an empty
// line, 58 bytes give kLine1 and a short second line, and an empty source gives a single LF.
const std::string kLine2 = "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx";
const std::string kLine3 = "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq";
const std::string kLine4 = "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj";
// The 28 bytes left over after four full lines make nine whole groups and one single byte. That is
// ten groups, or 40 characters, with two pads at the end.
const std::string kLine5 = "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";

// Line ends, Ctrl-Z and the extremes, which a text-mode read would change.
const std::string kAwkward("\x00\n\r\x1a\xff\r\n\x1a\x00", 9);
// The nine bytes of kAwkward make three whole groups, so there are twelve characters and no pad:
// 00 0A 0D is "AAoN", 1A FF 0D is "Gv8N" and 0A 1A 00 is "ChoA". The length 9 given to kAwkward is
// needed because its first byte is zero, where a plain C string would end.
const std::string kAwkwardBase64 = "AAoNGv8NChoA";

// A program file name of 65 characters and its first 49.
const std::string kLongProgram = "a-program-file-name-that-is-longer-than-forty-nine-characters.cgi";
// The cut at 49 applies to the name on the usage page and not to the configuration path. The path
// in the same row keeps kLongProgram.substr(0, 61), the whole name without its four characters
// ".cgi", and adds ".ini".
const std::string kLongProgramShown = "a-program-file-name-that-is-longer-than-forty-nin";

// "./" steps lengthen a path without changing the file it names.
const std::string kDots46 = repeat("./", 46);   // 92 characters
// The lengths are chosen for the cut at 100 characters. kDots46 and an 8-character name such as
// "abcd.txt" or "mime.tmp" make exactly 100, so whatever a row adds behind is cut off. kDots49
// leaves room for two more characters, which turns the start of "..x/a.txt" into a plain ".."
// step.
const std::string kDots49 = repeat("./", 49);   // 98 characters

// ---- Mode d ------------------------------------------------------------------

const std::string kIllegal = "Character count illegal!\n";
// Fits the rows made by decoding(), whose message is mail.txt. Rows that read another file write
// the line out with their own name. It belongs to standard output, together with status 4.
const std::string kNoHeader = "No header found in source [{W}mail.txt]\n";

// A run of mode d on mail.txt holding message.
Case decoding(const std::string& name, const std::string& message)
{
    // The builders change the case in place, so a row can go on from here. A later args() replaces
    // these arguments, which is how rows add a target or spell the message's path another way,
    // whereas a later file() adds to mail.txt and doesn't remove it.
    return Case(name).file("mail.txt", message).args({"d", "mail.txt"});
}

// What notes.txt of mixed.eml holds; its order.dbf holds kAwkward.
// The text's last line ends in a hard line break and an empty line
// follows, whose line end belongs to the closing boundary.
const std::string kNotes = "Caf\xe9 au lait = 2,50\r\nTea = 1,80\r\n\n";

// A name as the disposition field gives it, and the file it makes.
struct Naming {
    // The end of the case's name, put behind "decode_name_".
    const char* label;
    // The field's text as it goes into the message, quotes, tabs and line breaks included. A line
    // break moves the name to a line of its own, which matters because a name on the disposition
    // line is made small and one on a later line keeps its case.
    std::string disposition;
    // The name relative to the working directory, under which the decoded body must be found after
    // the run.
    std::string file;
    // The name line on standard output without its line end, which the loop over the rows adds. In
    // the rows below it is the same text as file, but the two are checked separately.
    std::string printed;
    // Rows that leave this out run on all hosts. Names whose result depends on what the host can
    // store come in pairs or are limited to one group, such as "my file.txt" and its DOS form
    // "my_file.txt".
    unsigned platforms = kAllPlatforms;
};

// The case as it runs on Linux, and a copy named "..._on_windows" for the
// other hosts, whose system describes the failure with other words.
void push_per_host(std::vector<Case>& cases, Case c, const std::string& linux_err,
                   const std::string& windows_err)
{
    // The copy has to be taken before the next steps, because only_on() and complains() change c
    // itself. Taken later, it would carry the Linux bit alone, and not_on(kLinux) would leave it
    // with no platform at all.
    Case other = c;
    other.name += "_on_windows";
    // The mask keeps a limit that the caller has already set: a case without the Linux bit doesn't
    // gain it here. Both copies get their standard error text at this point, so anything the
    // caller gave to complains() is replaced.
    cases.push_back(c.only_on(c.platforms & kLinux).complains(linux_err));
    cases.push_back(other.not_on(kLinux).complains(windows_err));
}

// What differs between the hosts: device names, letter case of file
// names, where the DOS build finds its .ini.
void add_host_cases(std::vector<Case>& cases)
{
    // Mode e of file ("Hello", named source on the command line) into
    // target: refused as a file that can't be opened, or written.
    const auto refused_target = [](const std::string& name, const std::string& file,
                                   const std::string& source, const std::string& target) {
        return Case(name)
            .file(file, "Hello")
            .args({"e", source, target})
            .exits(5)
            .prints(kHeader + "Can't open file for write [" + target + "]\n");
    };
    const auto written_target = [](const std::string& name, const std::string& target) {
        return Case(name)
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", target})
            .prints(kHeader)
            .leaves(target, "SGVsbG8=\n");
    };

    // ---- Device names from the arguments --------------------------------
    // On Windows and DOS these open a device, not a file: refused like a
    // file that can't be opened. On Linux they are ordinary names.
    const std::vector<std::pair<std::string, std::string>> devices = {
        {"con", "con"},           {"prn_capitals", "PRN"},   {"aux_mixed_case", "Aux"},
        {"nul_extension", "nul.txt"}, {"com1", "com1"},      {"com9_extension", "COM9.LOG"},
        {"lpt1", "lpt1"},         {"lpt9_two_dots", "lpt9.a.b"}, {"in_subfolder", "sub/con.txt"},
        {"backslash_subfolder", "sub\\nul"}};
    // A device as the target and as the source: refused as files that
    // can't be opened.
    const auto push_refused_device = [&](const std::string& label, const std::string& device,
                                         unsigned platforms) {
        cases.push_back(refused_target("device_" + label.substr(0, label.find('|')) + "target_" +
                                           label.substr(label.find('|') + 1) + "_is_refused",
                                       "order.dbf", "order.dbf", device)
                            .only_on(platforms));
        cases.push_back(Case("device_" + label.substr(0, label.find('|')) + "source_" +
                             label.substr(label.find('|') + 1) + "_is_refused")
                            .only_on(platforms)
                            .args({"e", device})
                            .exits(1)
                            .prints(kHeader + "Can't open file for read [{W}" + device + "]\n"));
    };
    for (const auto& [label, device] : devices)
        push_refused_device("|" + label, device, kAllPlatforms & ~kLinux);
    // Windows also reserves port 0 and the superscript digits 1 to 3.
    const std::vector<std::pair<std::string, std::string>> windows_ports = {
        {"com0", "com0"}, {"lpt0_extension", "LPT0.txt"}, {"com_superscript_1", "COM\xc2\xb9"},
        {"lpt_superscript_2", "lpt\xc2\xb2.log"}, {"com_superscript_3", "Com\xc2\xb3"}};
    for (const auto& [label, device] : windows_ports)
        push_refused_device("|" + label, device, kWine);
    // DOS knows a device that a driver installed (EMS's EMMXXXX0 in
    // DOSBox) once it is open.
    push_refused_device("of_a_driver_|emmxxxx0", "EMMXXXX0", kDos);
    cases.push_back(Case("device_message_is_refused_with_status_2")
                        .not_on(kLinux)
                        .args({"d", "prn.eml"})
                        .exits(2)
                        .prints(kHeader + "Can't open file for read [{W}prn.eml]\n"));
    cases.push_back(Case("device_single_argument_is_refused")
                        .not_on(kLinux)
                        .args({"NUL"})
                        .exits(1)
                        .prints(kHeader + "Can't open file for read [{W}NUL]\n"));
    cases.push_back(
        refused_target("clock_device_is_refused_on_dos", "order.dbf", "order.dbf", "clock$")
            .only_on(kDos));
    cases.push_back(
        written_target("clock_is_an_ordinary_name_on_windows", "clock$").only_on(kWine));
    // Names that only look like devices are files everywhere.
    const std::vector<std::pair<std::string, std::string>> near_devices = {
        {"console", "console"}, {"com10", "com10"}, {"lpt", "lpt"},
        {"conx", "conx.txt"},   {"nul_", "nul_.txt"}, {"auxi", "auxi"}};
    for (const auto& [label, name] : near_devices)
        cases.push_back(written_target("near_device_name_" + label + "_is_a_file", name));
    // On Linux the device names are ordinary files.
    cases.push_back(Case("device_names_are_files_on_linux")
                        .only_on(kLinux)
                        .file("con", "Hello")
                        .args({"e", "con", "nul.txt"})
                        .prints(kHeader)
                        .leaves("nul.txt", "SGVsbG8=\n"));

    // ---- Letter case of file names ---------------------------------------
    cases.push_back(refused_target("target_naming_source_in_capitals_is_refused_where_case_folds",
                                   "order.dbf", "order.dbf", "ORDER.DBF")
                        .not_on(kLinux));
    cases.push_back(refused_target("target_naming_source_by_backslash_is_refused_where_case_folds",
                                   "sub/order.dbf", "sub/order.dbf", "Sub\\.\\Order.dbf")
                        .not_on(kLinux));
    cases.push_back(
        written_target("target_in_capitals_is_another_file_on_linux", "ORDER.DBF").only_on(kLinux));

    // ---- Windows reads a name without its trailing dots and blanks, up to
    // a ":"; CONIN$ and CONOUT$ are devices there too.
    const std::vector<std::pair<std::string, std::string>> device_spellings = {
        {"com1_colon", "com1:"},        {"nul_colon_x", "nul:x"},   {"con_colon", "con:"},
        {"com1_blank", "com1 "},        {"com1_blank_extension", "com1 .txt"},
        {"nul_blank", "nul "},          {"nul_dots", "nul.."},      {"conin", "CONIN$"},
        {"conout", "CONOUT$"},          {"conout_extension", "conout$.txt"}};
    for (const auto& [label, device] : device_spellings)
        push_refused_device("spelling_|" + label, device, kWine);

    // ---- The source under another spelling of its name -------------------
    const std::vector<std::pair<std::string, std::string>> source_spellings = {
        {"trailing_dots", "order.dbf.."}, {"trailing_blank", "order.dbf "},
        {"trailing_dot_and_blank", "order.dbf. "}};
    for (const auto& [label, target] : source_spellings)
        cases.push_back(
            refused_target("target_naming_source_with_" + label + "_is_refused_on_windows",
                           "order.dbf", "order.dbf", target)
                .only_on(kWine));
    cases.push_back(refused_target("target_naming_source_with_a_longer_extension_is_refused_on_dos",
                                   "order.dbf", "ORDER.DBF", "ORDER.DBFX")
                        .only_on(kDos));
    cases.push_back(refused_target("target_naming_source_by_its_short_name_is_refused_on_windows",
                                   "longfilename.dbf", "longfilename.dbf", kWineShortName)
                        .only_on(kWine));
    cases.push_back(refused_target("target_naming_source_by_its_long_name_is_refused_on_windows",
                                   "longfilename.dbf", kWineShortName, "longfilename.dbf")
                        .only_on(kWine));

    // ---- The DOS build looks for its .ini in the current folder ---------
    cases.push_back(Case("dos_ini_beside_program_only_is_not_found")
                        .only_on(kDos)
                        .ini_file_at("CGI-BIN/PCODEC16.INI")
                        .exits(10)
                        .prints(kHeader));
    cases.push_back(Case("dos_ini_in_current_folder_outside_work")
                        .only_on(kDos)
                        .in_dir("")
                        .ini_file_at("PCODEC16.INI")
                        .file("order.dbf", "Hello")
                        .args({"e", "order.dbf"})
                        .prints(kHeader + "SGVsbG8=\n"));
    cases.push_back(Case("dos_usage_page_names_program_and_bare_ini")
                        .only_on(kDos)
                        .prints(kHeader + usage_page("PCODEC16.COM", "PCODEC16.ini")));
}

void add_decode_cases(std::vector<Case>& cases)
{
    // ---- Whole messages ------------------------------------------------
    const std::string mixed = fixture("mixed.eml");
    cases.push_back(Case("decode_message_writes_each_attachment")
                        .file("mixed.eml", mixed)
                        .args({"d", "mixed.eml"})
                        .prints(kHeader + "order.dbf\nnotes.txt\n")
                        .leaves("order.dbf", kAwkward)
                        .leaves("notes.txt", kNotes));
    // The hard line break as the mail has it: CR LF on Linux, LF where the
    // text reading turns CR LF into LF.
    cases.push_back(Case("decode_message_with_crlf_line_ends")
                        .only_on(kLinux)
                        .file("mixed.eml", crlf(mixed))
                        .args({"d", "mixed.eml"})
                        .prints(kHeader + "order.dbf\nnotes.txt\n")
                        .leaves("order.dbf", kAwkward)
                        .leaves("notes.txt", "Caf\xe9 au lait = 2,50\r\nTea = 1,80\r\n\r\n"));
    cases.push_back(Case("decode_message_with_crlf_line_ends_on_windows")
                        .not_on(kLinux)
                        .file("mixed.eml", crlf(mixed))
                        .args({"d", "mixed.eml"})
                        .prints(kHeader + "order.dbf\nnotes.txt\n")
                        .leaves("order.dbf", kAwkward)
                        .leaves("notes.txt", kNotes));
    cases.push_back(Case("decode_target_receives_only_first_attachment")
                        .file("mixed.eml", mixed)
                        .args({"d", "mixed.eml", "first.bin"})
                        .prints(kHeader + "order.dbf\nnotes.txt\n")
                        .leaves("first.bin", kAwkward)
                        .leaves("notes.txt", kNotes));
    cases.push_back(Case("decode_replaces_existing_attachment_file")
                        .file("mixed.eml", mixed)
                        .file("order.dbf", "an older and much longer order file\n")
                        .args({"d", "mixed.eml"})
                        .prints(kHeader + "order.dbf\nnotes.txt\n")
                        .leaves("order.dbf", kAwkward)
                        .leaves("notes.txt", kNotes));
    cases.push_back(Case("decode_message_in_subdirectory_writes_into_work_dir")
                        .file("sub/mixed.eml", mixed)
                        .args({"d", "sub/mixed.eml"})
                        .prints(kHeader + "order.dbf\nnotes.txt\n")
                        .leaves("order.dbf", kAwkward)
                        .leaves("notes.txt", kNotes));
    cases.push_back(Case("decode_base64_body_without_empty_line_ends_at_next_boundary")
                        .file("runon.eml", fixture("runon.eml"))
                        .args({"d", "runon.eml"})
                        .prints(kHeader + "a.bin\nb.bin\n")
                        .leaves("a.bin", "ABC")
                        .leaves("b.bin", "Hello"));
    cases.push_back(decoding("decode_later_cycle_with_name_on_last_line_makes_empty_file",
                             disposed("attachment; filename=\"a.txt\"") +
                                 "Content-Transfer-Encoding: base64\n"
                                 "Content-Disposition: attachment; filename=\"b.txt\"\n")
                        .prints(kHeader + "a.txt\nb.txt\n")
                        .leaves("a.txt", "ABC")
                        .leaves("b.txt", ""));

    // ---- Which header lines make an attachment, and the files inside a
    // ---- TNEF part: the shared rows -------------------------------------
    std::vector<support::ScanRow> shared = support::scan_rows();
    for (const support::ScanRow& row : support::tnef_rows())
        shared.push_back(row);
    for (const support::ScanRow& row : shared) {
        if (!*row.e2e)
            continue;
        Case c = decoding(std::string("decode_header_") + row.e2e, row.message)
                     .only_on(row.platforms);
        if (row.printed.empty())
            c.exits(4).prints(kHeader + kNoHeader);
        else
            c.prints(kHeader + row.printed).complains(row.errors);
        for (const auto& [name, bytes] : row.files)
            c.leaves(name, bytes);
        cases.push_back(c);
    }
    cases.push_back(Case("decode_plain_message_has_no_header")
                        .file("plain.eml", fixture("plain.eml"))
                        .args({"d", "plain.eml"})
                        .exits(4)
                        .prints(kHeader + "No header found in source [{W}plain.eml]\n"));
    cases.push_back(Case("decode_no_header_leaves_target_empty")
                        .file("plain.eml", fixture("plain.eml"))
                        .file("out.bin", "left from an earlier run")
                        .args({"d", "plain.eml", "out.bin"})
                        .exits(4)
                        .prints(kHeader + "No header found in source [{W}plain.eml]\n")
                        .leaves("out.bin", ""));

    // ---- Attachment names ----------------------------------------------
    const std::string long_name = std::string(96, 'a') + ".txt-and-more";
    const std::vector<Naming> naming = {
        {"made_small_on_disposition_line", "attachment; FileName=\"Order.DBF\"", "order.dbf",
         "order.dbf"},
        {"on_next_line_keeps_case", "attachment;\n\tfilename=\"Report.TXT\"", "Report.TXT",
         "Report.TXT"},
        {"on_content_type_line_after_nameless_disposition",
         "attachment\nContent-Type: application/pdf; name=\"Scan.PDF\"", "Scan.PDF", "Scan.PDF"},
        {"first_name_field_of_line", "attachment; name=\"one.txt\"; filename=\"two.txt\"",
         "one.txt", "one.txt"},
        {"keeps_blank_inside_quotes", "attachment; filename=\"my file.txt\"", "my file.txt",
         "my file.txt", kLinux | kWine},
        {"blank_inside_quotes_on_dos", "attachment; filename=\"my file.txt\"", "my_file.txt",
         "my_file.txt", kDos},
        {"ends_at_semicolon", "attachment; filename=a.txt;size=3", "a.txt", "a.txt"},
        {"ends_at_tab", "attachment; filename=a.txt\tsize=3", "a.txt", "a.txt"},
        // A byte above 127 that is no UTF-8 is windows-1252; DOS holds none.
        {"byte_above_127_as_windows_1252", "attachment; filename=\"caf\xe9.txt\"",
         "caf\xc3\xa9.txt", "caf\xc3\xa9.txt", kLinux | kWine},
        {"byte_above_127_first", "attachment; filename=\"\xe9t\xe9.txt\"",
         "\xc3\xa9t\xc3\xa9.txt", "\xc3\xa9t\xc3\xa9.txt", kLinux | kWine},
        {"bytes_above_127_on_dos", "attachment; filename=\"caf\xe9.txt\"", "caf__.txt",
         "caf__.txt", kDos},
        {"quoted_ends_at_its_closing_quote", "attachment; filename=\"a\"b\".txt\"", "a", "a"},
        {"loses_slash_directories", "attachment; filename=\"dir/sub/a.txt\"", "a.txt", "a.txt"},
        {"loses_backslash_directories", "attachment; filename=\"..\\..\\b.txt\"", "b.txt",
         "b.txt"},
        {"loses_drive_and_mixed_separators", "attachment; filename=\"C:\\Temp/x\\C.TXT\"",
         "c.txt", "c.txt"},
        {"loses_root", "attachment; filename=/etc/d.txt", "d.txt", "d.txt"},
        {"on_next_line_loses_directories", "attachment;\n\tfilename=\"Sub\\Dir/Mixed.Txt\"",
         "Mixed.Txt", "Mixed.Txt"},
        {"over_100_characters_is_cut_after_losing_directories",
         "attachment; filename=\"longdir/" + long_name + "\"", long_name.substr(0, 100),
         long_name.substr(0, 100), kAllPlatforms & ~kDos},
        // The name line is a line of the result: it holds no "<" or ">",
        // and an "&" stays as it is.
        {"with_ampersand_is_printed_as_it_stands", "attachment; filename=\"a&b.txt\"", "a&b.txt",
         "a&b.txt", kLinux | kWine},
        {"with_angle_brackets_holds_none", "attachment; filename=\"<b>x.txt\"", "_b_x.txt",
         "_b_x.txt", kLinux | kWine},
        {"of_device_is_an_ordinary_file", "attachment; filename=con", "con", "con", kLinux},
        {"of_device_gets_an_underscore", "attachment; filename=con", "_con", "_con",
         kWine | kDos},
    };
    for (const auto& row : naming)
        cases.push_back(decoding(std::string("decode_name_") + row.label, disposed(row.disposition))
                            .only_on(row.platforms)
                            .prints(kHeader + row.printed + "\n")
                            .leaves(row.file, "ABC"));

    // Names that leave only the working directory itself, or a folder:
    // the label, the disposition field and what the joined path adds to {W}.
    struct NoFile {
        const char* label;
        std::string disposition;
        std::string joined;
        unsigned platforms = kAllPlatforms;
    };
    // Names that leave nothing, or a folder: written as "attachment"
    // (which DOS stores as ATTACHME).
    const std::vector<std::string> no_file = {
        "attachment; filename=\"\"", "attachment; filename= a.txt",
        "attachment; filename=\"dir/\"", "attachment; filename=.", "attachment; filename=\"..\"",
        "attachment; filename=\"a/..\"", "attachment;\n\tfilename=\"sub\\\\\"",
    };
    for (std::size_t n = 0; n < no_file.size(); ++n) {
        cases.push_back(decoding("decode_name_leaving_nothing_is_attachment_" + std::to_string(n),
                                 disposed(no_file[n]))
                            .not_on(kDos)
                            .prints(kHeader + "attachment\n")
                            .leaves("attachment", "ABC"));
        cases.push_back(decoding("decode_name_leaving_nothing_is_attachment_" + std::to_string(n) +
                                     "_on_dos",
                                 disposed(no_file[n]))
                            .only_on(kDos)
                            .prints(kHeader + "attachment\n")
                            .leaves("attachment", "ABC"));
    }
    // A backslash escapes the closing quote: the value runs to the field's end.
    cases.push_back(decoding("decode_name_escaped_quote_runs_to_the_end",
                             disposed("attachment;\n\tfilename=\"dir\\\""))
                        .only_on(kLinux)
                        .prints(kHeader + "dir\"\n")
                        .leaves("dir\"", "ABC"));
    cases.push_back(decoding("decode_name_escaped_quote_runs_to_the_end_on_windows",
                             disposed("attachment;\n\tfilename=\"dir\\\""))
                        .not_on(kLinux)
                        .prints(kHeader + "dir_\n")
                        .leaves("dir_", "ABC"));
    cases.push_back(decoding("decode_empty_name_into_target_prints_attachment",
                             disposed("attachment; filename=\"\""))
                        .args({"d", "mail.txt", "out.bin"})
                        .prints(kHeader + "attachment\n")
                        .leaves("out.bin", "ABC"));
    // A second name that is a folder can't be written.
    push_per_host(cases,
                  decoding("decode_refused_second_name_keeps_first_file",
                           disposed("attachment; filename=a.txt") +
                               disposed("attachment; filename=\"sub\"", "SGVsbG8=\n\n"))
                      .dir("sub")
                      .exits(4)
                      .prints(kHeader + "a.txt\n")
                      .leaves("a.txt", "ABC"),
                  "Can't open [{W}sub] for write: Is a directory\n",
                  "Can't open [{W}sub] for write: Permission denied\n");
    // Standard error keeps the order of events: the first body's leftover
    // characters are told before the second name fails to open.
    push_per_host(cases,
                  decoding("decode_illegal_count_then_refused_name_in_order",
                           disposed("attachment; filename=a.txt", "QUJDR\n\n") +
                               disposed("attachment; filename=\"sub\"", "SGVsbG8=\n\n"))
                      .dir("sub")
                      .exits(4)
                      .prints(kHeader + "a.txt\n")
                      .leaves("a.txt", "ABC"),
                  kIllegal + "Can't open [{W}sub] for write: Is a directory\n",
                  kIllegal + "Can't open [{W}sub] for write: Permission denied\n");
    const std::vector<std::pair<std::string, std::string>> devices = {
        {"con", "con"}, {"nul_with_extension", "NUL.TXT"}, {"lpt1", "lpt1"}};
    for (const auto& [label, device] : devices)
        cases.push_back(decoding("decode_device_name_" + label + "_gets_an_underscore_on_windows",
                                 disposed("attachment;\n\tfilename=" + device))
                            .not_on(kLinux)
                            .prints(kHeader + "_" + device + "\n")
                            .leaves("_" + device, "ABC"));
    const std::vector<std::pair<std::string, std::string>> windows_ports = {
        {"com0", "com0"}, {"lpt0_with_extension", "LPT0.TXT"},
        {"com_superscript_1", "COM\xc2\xb9"}, {"lpt_superscript_3_with_extension", "lpt\xc2\xb3.log"}};
    for (const auto& [label, device] : windows_ports)
        cases.push_back(decoding("decode_device_name_" + label + "_gets_an_underscore_on_windows",
                                 disposed("attachment;\n\tfilename=" + device))
                            .only_on(kWine)
                            .prints(kHeader + "_" + device + "\n")
                            .leaves("_" + device, "ABC"));

    // A device that a DOS driver installed (EMS's EMMXXXX0 in DOSBox) is
    // known once opened: "_" in front for an attachment, refused as a file
    // that can't be opened for the mail (and the source and the target,
    // with the other devices).
    cases.push_back(decoding("decode_device_of_a_driver_gets_an_underscore_on_dos",
                             disposed("attachment; filename=EMMXXXX0") +
                                 disposed("attachment; filename=next.txt", "REVG\n\n"))
                        .only_on(kDos)
                        .prints(kHeader + "_emmxxxx0\nnext.txt\n")
                        .leaves("_emmxxxx0", "ABC")
                        .leaves("next.txt", "DEF"));
    cases.push_back(Case("device_of_a_driver_as_mail_is_refused_on_dos")
                        .only_on(kDos)
                        .args({"d", "EMMXXXX0"})
                        .exits(2)
                        .prints(kHeader + "Can't open file for read [{W}EMMXXXX0]\n"));

    // ---- One file per attachment, by the file itself ---------------------
    // A second name of a file written before in the run (Windows' 8.3 alias,
    // a link) is left as it is: the attachment takes the next number.
    cases.push_back(decoding("decode_short_alias_of_a_file_written_before_takes_a_number",
                             disposed("attachment; filename=longfilename.dbf") +
                                 disposed("attachment;\n\tfilename=" + kWineShortName, "REVG\n\n"))
                        .only_on(kWine)
                        .prints(kHeader + "longfilename.dbf\nLONG~OPA-2.DBF\n")
                        .leaves("longfilename.dbf", "ABC")
                        .leaves("LONG~OPA-2.DBF", "DEF"));
    cases.push_back(decoding("decode_link_to_a_file_written_before_takes_a_number",
                             disposed("attachment; filename=a.txt") +
                                 disposed("attachment; filename=link.txt", "REVG\n\n"))
                        .only_on(kLinux)
                        .link("link.txt", "a.txt")
                        .prints(kHeader + "a.txt\nlink-2.txt\n")
                        .leaves("a.txt", "ABC")
                        .leaves("link-2.txt", "DEF"));
    cases.push_back(decoding("decode_link_to_the_target_takes_a_number",
                             disposed("attachment; filename=a.txt") +
                                 disposed("attachment; filename=link.txt", "REVG\n\n"))
                        .only_on(kLinux)
                        .args({"d", "mail.txt", "out.bin"})
                        .link("link.txt", "out.bin")
                        .prints(kHeader + "a.txt\nlink-2.txt\n")
                        .leaves("out.bin", "ABC")
                        .leaves("link-2.txt", "DEF"));

    // A thousand names, more than the DOS program once kept (256): a name
    // met again still gets its number there too.
    {
        std::string mail;
        Case c("decode_a_name_met_again_after_1000_others_takes_a_number");
        std::string printed = kHeader;
        for (int n = 0; n < 1000; ++n) {
            const std::string name = "n" + std::to_string(n) + ".txt";
            mail += disposed("attachment; filename=" + name);
            printed += name + "\n";
            c.leaves(name, "ABC");
        }
        mail += disposed("attachment; filename=dup.txt") + disposed("attachment; filename=dup.txt", "REVG\n\n");
        cases.push_back(c.file("mail.txt", mail)
                            .args({"d", "mail.txt"})
                            .prints(printed + "dup.txt\ndup-2.txt\n")
                            .leaves("dup.txt", "ABC")
                            .leaves("dup-2.txt", "DEF"));
    }

    // ---- The attachment or the target is the message itself -------------
    cases.push_back(decoding("decode_attachment_named_like_message_is_refused",
                             disposed("attachment; filename=mail.txt"))
                        .exits(4)
                        .prints(kHeader + "Can't open [{W}mail.txt] for write\n"));
    cases.push_back(decoding("decode_attachment_named_like_message_by_dot_step_is_refused",
                             disposed("attachment; filename=mail.txt"))
                        .args({"d", "./mail.txt"})
                        .exits(4)
                        .prints(kHeader + "Can't open [{W}mail.txt] for write\n"));
    cases.push_back(decoding("decode_attachment_named_like_message_in_capitals_is_refused",
                             disposed("attachment;\n\tfilename=MAIL.TXT"))
                        .not_on(kLinux)
                        .exits(4)
                        .prints(kHeader + "Can't open [{W}MAIL.TXT] for write\n"));
    cases.push_back(decoding("decode_attachment_named_like_message_in_capitals_is_another_file",
                             disposed("attachment;\n\tfilename=MAIL.TXT"))
                        .only_on(kLinux)
                        .prints(kHeader + "MAIL.TXT\n")
                        .leaves("MAIL.TXT", "ABC"));
    cases.push_back(decoding("decode_second_attachment_named_like_message_is_refused",
                             disposed("attachment; filename=a.txt") +
                                 disposed("attachment; filename=\"sub/mail.txt\"", "SGVsbG8=\n\n"))
                        .exits(4)
                        .prints(kHeader + "a.txt\nCan't open [{W}mail.txt] for write\n")
                        .leaves("a.txt", "ABC"));
    cases.push_back(Case("decode_attachment_named_like_message_in_subdirectory_is_written")
                        .file("sub/mail.txt", disposed("attachment; filename=mail.txt"))
                        .args({"d", "sub/mail.txt"})
                        .prints(kHeader + "mail.txt\n")
                        .leaves("mail.txt", "ABC"));
    // Windows opens "mail.txt.." and "mail.txt " as mail.txt, and a file
    // by its 8.3 name: the file is known by its identity.
    for (const auto& [label, name] : std::vector<std::pair<std::string, std::string>>{
             {"trailing_dots", "mail.txt.."}, {"trailing_blank", "mail.txt "}})
        cases.push_back(decoding("decode_attachment_naming_message_with_" + label
                                     + "_is_refused_on_windows",
                                 disposed("attachment; filename=\"" + name + "\""))
                            .only_on(kWine)
                            .exits(4)
                            .prints(kHeader + "Can't open [{W}mail.txt] for write\n"));
    cases.push_back(Case("decode_attachment_naming_message_by_its_short_name_is_refused_on_windows")
                        .only_on(kWine)
                        .file("mail-message.eml",
                              disposed("attachment; filename=mail~l0o.eml"))
                        .args({"d", "mail-message.eml"})
                        .exits(4)
                        .prints(kHeader + "Can't open [{W}mail~l0o.eml] for write\n"));
    cases.push_back(Case("decode_target_naming_message_by_its_short_name_is_refused_on_windows")
                        .only_on(kWine)
                        .file("mail-message.eml", disposed("attachment; filename=a.txt"))
                        .args({"d", "mail-message.eml", kWineShortMail})
                        .exits(5)
                        .prints(kHeader + "Can't open file for write [" + kWineShortMail + "]\n"));
    // DOS cuts a name to 8.3 as it opens it: mail.txtx is mail.txt.
    cases.push_back(decoding("decode_attachment_naming_message_with_a_longer_extension_is_refused_on_dos",
                             disposed("attachment; filename=mail.txtx"))
                        .only_on(kDos)
                        .exits(4)
                        .prints(kHeader + "Can't open [{W}mail.txtx] for write\n"));
    cases.push_back(decoding("decode_target_naming_message_gives_5",
                             disposed("attachment; filename=a.txt"))
                        .args({"d", "mail.txt", "mail.txt"})
                        .exits(5)
                        .prints(kHeader + "Can't open file for write [mail.txt]\n"));
    cases.push_back(decoding("decode_target_naming_message_in_capitals_gives_5",
                             disposed("attachment; filename=a.txt"))
                        .not_on(kLinux)
                        .args({"d", "mail.txt", "MAIL.TXT"})
                        .exits(5)
                        .prints(kHeader + "Can't open file for write [MAIL.TXT]\n"));

    // ---- From the name to the body ---------------------------------------------
    const std::string named = "Content-Disposition: attachment; filename=\"a.txt\"\n";
    cases.push_back(decoding("decode_one_extra_header_line_before_base64_body",
                             "Content-Transfer-Encoding: base64\n" + named +
                                 "Content-Description: the order\n\nQUJD\n\n")
                        .prints(kHeader + "a.txt\n")
                        .leaves("a.txt", "ABC"));
    cases.push_back(decoding("decode_further_header_lines_before_base64_body_are_passed_over",
                             "Content-Transfer-Encoding: base64\n" + named +
                                 "Content-Description: the order\nContent-ID: <x>\n\nQUJD\n\n")
                        .prints(kHeader + "a.txt\n")
                        .leaves("a.txt", "ABC"));
    cases.push_back(decoding("decode_header_line_before_quoted_printable_body_is_passed_over",
                             "Content-Transfer-Encoding: quoted-printable\n" + named +
                                 "Content-Description: the notes\n\nA=3DB\n")
                        .prints(kHeader + "a.txt\n")
                        .leaves("a.txt", "A=B"));
    cases.push_back(decoding("decode_body_without_empty_line_begins_at_its_first_line",
                             "Content-Transfer-Encoding: base64\n" + named + "QUJD\nSGVsbG8=\n\n")
                        .prints(kHeader + "a.txt\n")
                        .leaves("a.txt", "ABCHello"));

    // ---- Base64 and quoted-printable bodies: the shared rows ---------------
    struct Encoding {
        const char* label;
        const char* value;
        const std::vector<support::BodyRow>& rows;
    };
    for (const Encoding& encoding :
         {Encoding{"base64", "base64", support::base64_body_rows()},
          Encoding{"quoted_printable", "quoted-printable", support::quoted_printable_rows()}})
        for (const support::BodyRow& row : encoding.rows)
            if (*row.e2e)
                cases.push_back(decoding(std::string("decode_") + encoding.label + "_" + row.e2e,
                                         one_part(encoding.value, row.body))
                                    .only_on(row.platforms)
                                    .prints(kHeader + "a.txt\n")
                                    .complains(row.illegal ? kIllegal : "")
                                    .leaves("a.txt", row.written));

    // ---- Where the scan goes on after a body ----------------------------------
    cases.push_back(decoding("decode_scan_resumes_after_quoted_printable_line",
                             one_part("quoted-printable", "Line one=3D1 =\ncontinued\n") +
                                 "Content-Transfer-Encoding: base64\n"
                                 "Content-Disposition: attachment; filename=\"b.txt\"\n"
                                 "\nQUJD\n\n")
                        .prints(kHeader + "a.txt\nb.txt\n")
                        .leaves("a.txt", "Line one=1 continued")
                        .leaves("b.txt", "ABC"));
    cases.push_back(decoding("decode_scan_resumes_behind_byte_that_ended_quoted_printable",
                             one_part("quoted-printable", "AB\x7f") +
                                 "Content-Transfer-Encoding: base64\n"
                                 "Content-Disposition: attachment; filename=\"b.txt\"\n"
                                 "\nQUJD\n\n")
                        .prints(kHeader + "a.txt\nb.txt\n")
                        .leaves("a.txt", "AB")
                        .leaves("b.txt", "ABC"));
    const std::string two_parts_after_ctrl_z =
        disposed("attachment; filename=a.txt", "QUJD\n\n\x1a\n") +
        disposed("attachment; filename=b.txt", "SGVsbG8=\n\n");
    cases.push_back(decoding("decode_ctrl_z_between_parts_is_skipped", two_parts_after_ctrl_z)
                        .only_on(kLinux)
                        .prints(kHeader + "a.txt\nb.txt\n")
                        .leaves("a.txt", "ABC")
                        .leaves("b.txt", "Hello"));
    cases.push_back(decoding("decode_ctrl_z_between_parts_ends_message", two_parts_after_ctrl_z)
                        .not_on(kLinux)
                        .prints(kHeader + "a.txt\n")
                        .leaves("a.txt", "ABC"));

    // ---- Bytes left unread across the read buffer -----------------------------
    // The first body line that no empty line precedes, and the dashes of
    // the boundary right behind the body, at every place around the end of
    // the DOS build's first 511-byte read (and the other hosts' tiny ones).
    for (int at = 500; at <= 516; ++at) {
        const std::string part =
            "Content-Transfer-Encoding: base64\n"
            "Content-Disposition: attachment; filename=a.txt\n"
            "QUJD\n";
        // Padding puts the "--" of the boundary at byte `at`.
        const std::string padding =
            "Subject: " + std::string(static_cast<std::size_t>(at) - 10 - part.size(), 'x') + "\n";
        const std::string message = padding + part + "--b\n" +
                                    disposed("attachment; filename=b.txt", "REVG\n--b--\n");
        for (bool with_crlf : {false, true})
            cases.push_back(decoding("decode_boundary_dashes_at_byte_" + std::to_string(at) +
                                         (with_crlf ? "_crlf" : "_lf"),
                                     with_crlf ? crlf(message) : message)
                                .prints(kHeader + "a.txt\nb.txt\n")
                                .leaves("a.txt", "ABC")
                                .leaves("b.txt", "DEF"));
    }

    // A body written as it stands, whose closing line begins at every place
    // around the end of the DOS build's first read, then a uuencoded block
    // whose lines cross it there too.
    for (int at = 500; at <= 516; ++at) {
        const std::string head =
            "Content-Type: multipart/mixed; boundary=b\n"
            "\n"
            "--b\n"
            "Content-Disposition: attachment; filename=t.txt\n"
            "\n";
        const std::string text =
            std::string(static_cast<std::size_t>(at) - head.size() - 1, 'x') + "\n";
        const std::string message = head + text + "--b\nContent-Type: text/plain\n\n"
                                    "begin 644 u.bin\n#86)C\n#86)C\n`\nend\n--b--\n";
        for (bool with_crlf : {false, true}) {
            const std::string name = "decode_closing_line_of_a_text_at_byte_" + std::to_string(at) +
                                     (with_crlf ? "_crlf" : "_lf");
            const std::string mail = with_crlf ? crlf(message) : message;
            const std::string written = text.substr(0, text.size() - 1);
            cases.push_back(decoding(name, mail)
                                .prints(kHeader + "t.txt\nu.bin\n")
                                .leaves("t.txt", written)
                                .leaves("u.bin", "abcabc"));
        }
    }

    // ---- A message that can't be read ----------------------------------------
    cases.push_back(Case("decode_missing_message_gives_2")
                        .args({"d", "missing.txt"})
                        .exits(2)
                        .prints(kHeader)
                        .complains("Can't open file for read [{W}missing.txt]" + kNoFile));
    cases.push_back(Case("decode_missing_message_leaves_target_empty")
                        .args({"d", "missing.txt", "out.bin"})
                        .exits(2)
                        .prints(kHeader)
                        .complains("Can't open file for read [{W}missing.txt]" + kNoFile)
                        .leaves("out.bin", ""));
    cases.push_back(Case("decode_directory_as_message_is_not_opened")
                        .only_on(kLinux)
                        .dir("inbox")
                        .args({"d", "inbox"})
                        .exits(2)
                        .prints(kHeader)
                        .complains("Can't open file for read [{W}inbox]: Is a directory\n"));
    // Standard output on a full device: the first failed write ends the
    // run with a status of its own. (Links to /dev/full as a target or an
    // attachment are refused as devices; the faults tests fill a small
    // file system instead.)
    const std::string kFull = ": No space left on device\n";
    cases.push_back(Case("encode_to_full_standard_output_ends_with_status_6")
                        .only_on(kLinux | kWine)
                        .file("order.dbf", "hello")
                        .stdout_to("/dev/full")
                        .args({"e", "order.dbf"})
                        .exits(6)
                        .prints("")
                        .complains("Can't write the standard output" + kFull));
    cases.push_back(Case("decode_directory_as_message_is_not_opened_on_windows")
                        .not_on(kLinux)
                        .dir("inbox")
                        .args({"d", "inbox"})
                        .exits(2)
                        .prints(kHeader)
                        .complains("Can't open file for read [{W}inbox]: Permission denied\n"));
}

// Names that would leave the working directory: refused before anything
// is opened, a source with the status of one that can't be read, a target
// with 5. The refused name is the last argument; the message shows it as
// given unless the row says otherwise.
void add_refused_name_cases(std::vector<Case>& cases)
{
    struct Refusal {
        // The end of the case's name, put behind "refused_".
        const char* label;
        // The refused name has to come last, because the expected message is built from
        // args.back() unless shown is given.
        std::vector<std::string> args;
        // Also picks the expected message: 5 is for a target, any other value for a source. Status
        // 1 is at the same time that of a normal run outside DOS, so in those rows it is the
        // output and not the status that tells a refusal from a success.
        int status;
        Case start;           // the files the run starts with, where it applies
        // Needed where the program shows the name in another form than it was given, as in the row
        // that is cut at 100 characters. The message adds {W} itself for a source, so it isn't
        // written here.
        std::string shown = "";   // empty: the name as given
    };
    // Sits outside the working directory. If a row's source were read after all, its base64 text
    // would follow the header line and the comparison would fail.
    const std::string secret = "not for the web";
    // The starting cases have no name of their own, since the loop below sets the name and the
    // arguments. They are const because several rows share them: builders change a case in place,
    // so a row that needs more files writes Case(order) to work on a copy.
    const Case none("");
    const Case order = Case("").file("order.dbf", "Hello");
    const Case outside = Case("").outside("secret.txt", secret);
    // The row about the cut has a name of 98 characters of "./" followed by "..x/a.txt". Uncut,
    // "..x" is an ordinary folder name, but the first 100 characters end in "..". The check
    // therefore has to look at the cut name, the one that would be opened. Where both names are
    // refused, the target wins with status 5, and an unknown mode doesn't keep the target from
    // being checked.
    const std::vector<Refusal> refusals = {
        // ---- Sources -------------------------------------------------------
        {"source_parent_step", {"e", "../secret.txt"}, 1, Case(order).outside("secret.txt", secret)},
        {"single_argument_parent_step", {"../secret.txt"}, 1, outside},
        {"source_in_mode_E_writes_no_header", {"E", "../secret.txt"}, 1, outside},
        {"source_parent_step_inside_path", {"e", "subdir/../order.dbf"}, 1,
         Case(order).file("subdir/a.txt", "A")},
        {"source_parent_step_between_backslashes", {"e", "subdir\\..\\order.dbf"}, 1, order},
        {"source_parent_step_mixed_separators", {"e", "subdir\\../order.dbf"}, 1, order},
        {"source_only_parent_step", {"e", ".."}, 1, none},
        {"source_ending_in_parent_step", {"e", "subdir/.."}, 1, Case("").dir("subdir")},
        {"source_starting_with_slash", {"e", "/order.dbf"}, 1, order},
        {"source_starting_with_backslash", {"e", "\\order.dbf"}, 1, order},
        {"source_with_colon", {"e", "c:order.dbf"}, 1, order},
        {"source_parent_step_seen_after_cut_at_100", {"e", kDots49 + "..x/a.txt"}, 1,
         Case("").not_on(kDos), kDots49 + ".."},
        {"source_in_mode_d_gives_2", {"d", "../secret.txt"}, 2, outside},
        // ---- Targets -------------------------------------------------------
        {"target_parent_step", {"e", "order.dbf", "../mime.tmp"}, 5, order},
        {"target_parent_step_inside_path", {"e", "order.dbf", "subdir/../mime.tmp"}, 5,
         Case(order).dir("subdir")},
        {"target_starting_with_slash", {"e", "order.dbf", "/mime.tmp"}, 5, order},
        {"target_starting_with_backslash", {"e", "order.dbf", "\\mime.tmp"}, 5, order},
        {"target_with_colon", {"E", "order.dbf", "c:mime.tmp"}, 5, order},
        {"target_is_checked_before_source", {"e", "../secret.txt", "..\\mime.tmp"}, 5, outside},
        {"target_with_unknown_mode", {"x", "order.dbf", "../mime.tmp"}, 5, order},
    };
    // A copy of row.start is filled in for each row, so the platform limit and the files set there
    // are kept. None of these rows expects a changed file or any text on standard error: a refused
    // target isn't created, and mode E writes no MIME header for a refused source.
    for (const Refusal& row : refusals) {
        Case c = row.start;
        c.name = std::string("refused_") + row.label;
        c.arguments = row.args;
        // The expected text is used as it stands, without HTML escaping. A name with "&", "<" or
        // ">" would need its escaped form in shown; the rows for such names are in the main table.
        const std::string shown = row.shown.empty() ? row.args.back() : row.shown;
        cases.push_back(c.exits(row.status)
                            .prints(kHeader + (row.status == 5
                                                   ? "Can't open file for write [" + shown + "]\n"
                                                   : "Can't open file for read [{W}" + shown + "]\n")));
    }
}

// ---- The files inside a TNEF part: what needs the program itself ----------

// Quoted-printable of bytes: every byte as =XX, soft breaks within 76.
std::string quoted_every_byte(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    std::size_t line = 0;
    for (unsigned char byte : bytes) {
        if (line + 3 > 75) {
            text += "=\n";
            line = 0;
        }
        text += '=';
        text += hex[byte >> 4];
        text += hex[byte & 15];
        line += 3;
    }
    return text + "\n";
}

void add_tnef_cases(std::vector<Case>& cases)
{
    using support::tnef_mail;
    using support::tnef::Properties;
    using support::tnef::Stream;
    namespace tnef = support::tnef;
    // No CR, LF or Ctrl-Z in it: a text-mode read leaves it as it is.
    const std::string titled = Stream().rend_data().title("a.txt").data("ABC").bytes;
    const auto named = [](const std::string& name, const std::string& content) {
        return Stream().rend_data().data(content).properties(
            Properties().string8(tnef::kLongFileName, name));
    };
    const auto header_of = [](const std::string& encoding) {
        return "Content-Type: multipart/mixed; boundary=\"tn\"\n\n"
               "--tn\n"
               "Content-Type: application/ms-tnef; name=\"winmail.dat\"\n"
               "Content-Transfer-Encoding: " + encoding + "\n"
               "Content-Disposition: attachment; filename=\"winmail.dat\"\n\n";
    };

    // Whatever the part's encoding, the stream is read as it is written.
    const std::vector<std::pair<std::string, std::string>> encoded = {
        {"binary", header_of("binary") + titled + "\n--tn--\n"},
        {"quoted_printable", header_of("quoted-printable") + quoted_every_byte(titled) + "--tn--\n"},
        {"uuencode", header_of("x-uuencode") + "begin 644 winmail.dat\n" +
                         support::uu_data_lines(titled, false, false) + "`\nend\n--tn--\n"},
        {"uuencoded_block_in_text", "Subject: files\n\nSee the file.\n\nbegin 644 WINMAIL.DAT\n" +
                                        support::uu_data_lines(titled, false, false) + "`\nend\n"},
    };
    for (const auto& [label, mail] : encoded)
        cases.push_back(decoding("decode_tnef_part_sent_as_" + label, mail)
                            .prints(kHeader + (label == "uuencoded_block_in_text" ? "WINMAIL.DAT" : "winmail.dat") +
                                    "\na.txt\n")
                            .leaves(label == "uuencoded_block_in_text" ? "WINMAIL.DAT" : "winmail.dat", titled)
                            .leaves("a.txt", "ABC"));
    // A named mail attached is kept whole, a winmail.dat in it too.
    cases.push_back(decoding("decode_tnef_part_in_attached_mail_is_kept_whole",
                             "Content-Type: multipart/mixed; boundary=\"out\"\n\n"
                             "--out\n"
                             "Content-Type: message/rfc822; name=\"fwd.eml\"\n\n" +
                                 tnef_mail(titled) + "--out--\n")
                        .prints(kHeader + "fwd.eml\n")
                        .leaves("fwd.eml", tnef_mail(titled).substr(0, tnef_mail(titled).size() - 1)));
    // The target holds the part; the files inside go beside it.
    cases.push_back(decoding("decode_tnef_part_into_target", tnef_mail(titled))
                        .args({"d", "mail.txt", "out.bin"})
                        .prints(kHeader + "winmail.dat\na.txt\n")
                        .leaves("out.bin", titled)
                        .leaves("a.txt", "ABC"));
    // A file of the temporary names' pattern from before the run stays; one
    // of the final name is replaced.
    cases.push_back(decoding("decode_tnef_file_leaves_earlier_files_but_its_own_name",
                             tnef_mail(titled))
                        .file("pc000001.tmp", "before the run")
                        .file("a.txt", "an older and longer a.txt")
                        .prints(kHeader + "winmail.dat\na.txt\n")
                        .leaves("winmail.dat", titled)
                        .leaves("a.txt", "ABC"));
    // A file inside named as the part itself, or as a file of the run.
    const std::string own_name = named("winmail.dat", "inner").bytes;
    for (const std::string numbered : {"winmail-2.dat", "winmai-2.dat"})
        cases.push_back(decoding(std::string("decode_tnef_file_named_as_its_part_takes_a_number") +
                                     (numbered == "winmai-2.dat" ? "_on_dos" : ""),
                                 tnef_mail(own_name))
                            .only_on(numbered == "winmai-2.dat" ? kDos : kLinux | kWine)
                            .prints(kHeader + "winmail.dat\n" + numbered + "\n")
                            .leaves("winmail.dat", own_name)
                            .leaves(numbered, "inner"));
    // A file that can't be had is left out: the rest of the mail is
    // written, and the run ends with status 4.
    const std::string two = Stream(named("sub", "first")).raw(named("b.txt", "second").bytes.substr(6)).bytes;
    push_per_host(cases,
                  decoding("decode_tnef_file_named_as_a_folder_is_left_out",
                           tnef_mail(two, "winmail.dat", "application/ms-tnef",
                                     support::tnef_mail_part("after.txt", "after")))
                      .dir("sub")
                      .exits(4)
                      .prints(kHeader + "winmail.dat\nb.txt\nafter.txt\n")
                      .leaves("winmail.dat", two)
                      .leaves("b.txt", "second")
                      .leaves("after.txt", "after"),
                  "Can't open [{W}sub] for write: Is a directory\n",
                  "Can't open [{W}sub] for write: Permission denied\n");
    const std::string over_mail = named("mail.txt", "not the mail").bytes;
    const std::string over_mail_message = tnef_mail(over_mail);
    cases.push_back(decoding("decode_tnef_file_named_as_the_mail_is_left_out", over_mail_message)
                        .exits(4)
                        .prints(kHeader + "Can't open [{W}mail.txt] for write\nwinmail.dat\n")
                        .leaves("winmail.dat", over_mail));
    const std::string driver = named("EMMXXXX0", "D").bytes;
    cases.push_back(decoding("decode_tnef_file_named_as_a_driver_gets_an_underscore_on_dos", tnef_mail(driver))
                        .only_on(kDos)
                        .prints(kHeader + "winmail.dat\n_EMMXXXX0\n")
                        .leaves("winmail.dat", driver)
                        .leaves("_EMMXXXX0", "D"));
    // On DOS a name is told from another by its 8.3 form.
    const std::string techlib =
        Stream(named("TechlibDEC99.doc", "1")).raw(named("TechlibDEC99-JAN00.doc", "2").bytes.substr(6)).bytes;
    cases.push_back(decoding("decode_tnef_files_alike_in_8_3_on_dos", tnef_mail(techlib))
                        .only_on(kDos)
                        .prints(kHeader + "winmail.dat\nTechlibDEC99.doc\nTechli-2.doc\n")
                        .leaves("winmail.dat", techlib)
                        .leaves("TechlibDEC99.doc", "1")
                        .leaves("Techli-2.doc", "2"));
}

std::vector<Case> build()
{
    std::vector<Case> cases{
        // ---- Header line and usage page ---------------------------------
        Case("usage_page_without_arguments")
            .prints(kHeader + usage_page()),
        Case("usage_page_for_unknown_mode_without_opening_source")
            .args({"x", "missing.dbf"})
            .prints(kHeader + usage_page()),
        Case("usage_page_for_upper_case_D")
            .file("order.dbf", "Hello")
            .args({"D", "order.dbf"})
            .prints(kHeader + usage_page()),
        Case("usage_page_for_empty_mode")
            .not_on(kDos)   // a DOS command line can't pass an empty argument
            .file("order.dbf", "Hello")
            .args({"", "order.dbf"})
            .prints(kHeader + usage_page()),
        Case("usage_page_with_target_creates_it_empty")
            .file("order.dbf", "Hello")
            .args({"x", "order.dbf", "mime.tmp"})
            .prints(kHeader + usage_page())
            .leaves("mime.tmp", ""),
        Case("usage_page_with_target_empties_existing_file")
            .file("order.dbf", "Hello")
            .file("mime.tmp", "left from an earlier run\n")
            .args({"x", "order.dbf", "mime.tmp", "more.tmp"})
            .prints(kHeader + usage_page())
            .leaves("mime.tmp", ""),

        // ---- Modes -------------------------------------------------------
        Case("single_argument_is_source_encoded_without_header")
            .file("order.dbf", "Hello")
            .args({"order.dbf"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("single_argument_E_is_a_source_name_not_a_mode")
            .file("E", "AB")
            .args({"E"})
            .prints(kHeader + "QUI=\n"),
        Case("mode_e_encodes_without_header")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("mode_word_encode_counts_as_e")
            .file("order.dbf", "Hello")
            .args({"encode", "order.dbf"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("mode_E_writes_mime_header_before_data")
            .file("order.dbf", "Hello")
            .args({"E", "order.dbf"})
            .prints(kHeader +
                    "Content-Transfer-Encoding: base64\r\n"
                    "Content-Disposition: attachment;\n"
                    "\tfilename=\"order.dbf\"\r\n"
                    "\n"
                    "SGVsbG8=\n"),
        Case("mode_word_Encode_counts_as_E")
            .file("order.dbf", "Hello")
            .args({"Encode", "order.dbf"})
            .prints(kHeader + mime_header("order.dbf") + "SGVsbG8=\n"),
        Case("mode_E_header_names_source_as_given")
            .file("subdir/order.dbf", "abcd")
            .args({"E", "subdir/order.dbf"})
            .prints(kHeader + mime_header("subdir/order.dbf") + "YWJjZA==\n"),
        // The name stays one parameter of one header field: quotes and
        // backslashes escaped; a name with control bytes in RFC 2231 form.
        // Such names are files on Linux only.
        Case("mode_E_escapes_quotes_and_backslashes_in_the_name")
            .only_on(kLinux)
            .file("a\";x\\y.dbf", "abcd")
            .args({"E", "a\";x\\y.dbf"})
            .prints(kHeader + mime_header("a\\\";x\\\\y.dbf") + "YWJjZA==\n"),
        Case("mode_E_writes_a_name_with_line_ends_in_rfc_2231_form")
            .only_on(kLinux)
            .file("a\"; filename=\"evil.exe\r\n\r\n--b", "abcd")
            .args({"E", "a\"; filename=\"evil.exe\r\n\r\n--b"})
            .prints(kHeader +
                    "Content-Transfer-Encoding: base64\r\n"
                    "Content-Disposition: attachment;\n"
                    "\tfilename*=utf-8''a%22%3B%20filename%3D%22evil.exe%0D%0A%0D%0A--b\r\n"
                    "\n"
                    "YWJjZA==\n"),
        Case("mode_E_writes_a_name_of_other_bytes_in_rfc_2231_form_without_charset")
            .only_on(kLinux)
            .file("caf\xe9\t!#$&+-.^_`|~.txt", "abcd")
            .args({"E", "caf\xe9\t!#$&+-.^_`|~.txt"})
            .prints(kHeader +
                    "Content-Transfer-Encoding: base64\r\n"
                    "Content-Disposition: attachment;\n"
                    "\tfilename*=''caf%E9%09!#$&+-.^_`|~.txt\r\n"
                    "\n"
                    "YWJjZA==\n"),
        Case("mode_E_keeps_8_bit_names_as_they_are")
            .file("caf\xc3\xa9.dbf", "abcd")
            .args({"E", "caf\xc3\xa9.dbf"})
            .only_on(kLinux)
            .prints(kHeader + mime_header("caf\xc3\xa9.dbf") + "YWJjZA==\n"),
        Case("single_argument_source_in_subdirectory")
            .file("subdir/order.dbf", "abcd")
            .args({"subdir/order.dbf"})
            .prints(kHeader + "YWJjZA==\n"),
        Case("mode_e_source_with_dot_step_is_accepted")
            .file("order.dbf", "abcd")
            .args({"e", "./order.dbf"})
            .prints(kHeader + "YWJjZA==\n"),
        Case("dots_inside_names_are_not_a_parent_step")
            .not_on(kDos)   // no such names in 8.3
            .file("a..b", "A")
            .args({"E", "a..b"})
            .prints(kHeader + mime_header("a..b") + "QQ==\n"),
        Case("dots_prefix_in_subdirectory_name_is_accepted")
            .not_on(kDos)
            .file("sub/..x", "AB")
            .args({"e", "sub/..x"})
            .prints(kHeader + "QUI=\n"),

        // ---- Encoder line layout -------------------------------------------
        Case("encode_empty_source_gives_one_newline")
            .file("order.dbf", "")
            .args({"e", "order.dbf"})
            .prints(kHeader + "\n"),
        Case("encode_empty_source_with_header")
            .file("order.dbf", "")
            .args({"E", "order.dbf"})
            .prints(kHeader + mime_header("order.dbf") + "\n"),
        Case("encode_one_byte_pads_two")
            .file("a.txt", "A")
            .args({"a.txt"})
            .prints(kHeader + "QQ==\n"),
        Case("encode_two_bytes_pads_one")
            .file("a.txt", "AB")
            .args({"a.txt"})
            .prints(kHeader + "QUI=\n"),
        Case("encode_three_bytes_make_one_group")
            .file("a.txt", "abc")
            .args({"a.txt"})
            .prints(kHeader + "YWJj\n"),
        Case("encode_four_bytes_start_a_padded_group")
            .file("a.txt", "abcd")
            .args({"a.txt"})
            .prints(kHeader + "YWJjZA==\n"),
        Case("encode_55_bytes_fill_a_line_ending_in_two_pads")
            .file("a.txt", counting(55))
            .args({"a.txt"})
            .prints(kHeader + "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Ng==\n\n"),
        Case("encode_56_bytes_fill_a_line_ending_in_one_pad")
            .file("a.txt", counting(56))
            .args({"a.txt"})
            .prints(kHeader + "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc=\n\n"),
        Case("encode_57_bytes_fill_a_line_then_empty_line")
            .file("a.txt", counting(57))
            .args({"a.txt"})
            .prints(kHeader + kLine1 + "\n\n"),
        Case("encode_58_bytes_start_a_second_line")
            .file("a.txt", counting(58))
            .args({"a.txt"})
            .prints(kHeader + kLine1 + "\nOQ==\n"),
        Case("encode_114_bytes_make_two_lines_and_empty_line")
            .file("a.txt", counting(114))
            .args({"a.txt"})
            .prints(kHeader + kLine1 + "\n" + kLine2 + "\n\n"),
        Case("encode_every_byte_value")
            .file("a.txt", counting(256))
            .args({"e", "a.txt"})
            .prints(kHeader + kLine1 + "\n" + kLine2 + "\n" + kLine3 + "\n" + kLine4 + "\n" +
                    kLine5 + "\n"),
        Case("encode_reads_line_ends_and_ctrl_z_as_bytes")
            .file("a.txt", kAwkward)
            .args({"e", "a.txt"})
            .prints(kHeader + kAwkwardBase64 + "\n"),

        // ---- Target files --------------------------------------------------
        Case("target_receives_lines_unchanged")
            .file("order.dbf", counting(114))
            .args({"e", "order.dbf", "mime.tmp"})
            .prints(kHeader)
            .leaves("mime.tmp", kLine1 + "\n" + kLine2 + "\n\n"),
        Case("target_receives_header_bytes_unchanged")
            .file("order.dbf", kAwkward)
            .args({"E", "order.dbf", "mime.tmp"})
            .prints(kHeader)
            .leaves("mime.tmp",
                    "Content-Transfer-Encoding: base64\r\n"
                    "Content-Disposition: attachment;\n"
                    "\tfilename=\"order.dbf\"\r\n"
                    "\n" + kAwkwardBase64 + "\n"),
        Case("target_existing_file_is_replaced")
            .file("order.dbf", "Hello")
            .file("mime.tmp", "an older and much longer content than the new one\n")
            .args({"e", "order.dbf", "mime.tmp"})
            .prints(kHeader)
            .leaves("mime.tmp", "SGVsbG8=\n"),
        Case("target_in_subdirectory")
            .file("order.dbf", "Hello")
            .dir("subdir")
            .args({"e", "order.dbf", "subdir/mime.tmp"})
            .prints(kHeader)
            .leaves("subdir/mime.tmp", "SGVsbG8=\n"),
        Case("arguments_after_target_are_ignored")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "mime.tmp", "extra.tmp", "x"})
            .prints(kHeader)
            .leaves("mime.tmp", "SGVsbG8=\n"),
        Case("target_is_created_before_missing_source_fails")
            .args({"e", "missing.dbf", "mime.tmp"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}missing.dbf]" + kNoFile)
            .leaves("mime.tmp", ""),
        Case("target_name_is_cut_at_100_characters")
            .not_on(kDos)   // path too long for DOS
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", kDots46 + "mime.tmp" + "-not-part-of-it"})
            .prints(kHeader)
            .leaves("mime.tmp", "SGVsbG8=\n"),

        // ---- Target that can't be written: status 5 -------------------------
        Case("target_in_missing_folder_gives_5")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "nosub/mime.tmp"})
            .exits(5)
            .prints(kHeader)
            .complains("Can't open file for write [nosub/mime.tmp]" + kNoFile),
        Case("target_message_cuts_name_at_199")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "nosub/" + std::string(250, 'x')})
            .exits(5)
            .prints(kHeader)
            .complains("Can't open file for write [nosub/" + std::string(193, 'x') + "]" + kNoFile),
        Case("target_is_opened_before_unknown_mode_is_seen")
            .file("order.dbf", "Hello")
            .args({"x", "order.dbf", "nosub/mime.tmp"})
            .exits(5)
            .prints(kHeader)
            .complains("Can't open file for write [nosub/mime.tmp]" + kNoFile),

        // ---- Target that is the source -------------------------------------
        Case("target_same_name_as_source_is_refused")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "order.dbf"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [order.dbf]\n"),
        Case("target_same_file_by_dot_step_is_refused")
            .file("order.dbf", "Hello")
            .args({"E", "order.dbf", "./order.dbf"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [./order.dbf]\n"),
        Case("target_same_file_by_double_slash_is_refused")
            .file("subdir/order.dbf", "Hello")
            .args({"e", "subdir//order.dbf", "subdir/order.dbf"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [subdir/order.dbf]\n"),
        Case("target_same_as_cut_source_is_refused")
            .only_on(kLinux)
            .file("abcd.txt", "Hello")
            .args({"e", kDots46 + "abcd.txt" + "-cut-off", "abcd.txt"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [abcd.txt]\n"),
        Case("target_same_name_as_missing_source_is_refused")
            .args({"e", "missing.dbf", "missing.dbf"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [missing.dbf]\n"),

        // ---- Source that can't be read: status 1 ----------------------------
        Case("missing_source_gives_1")
            .args({"e", "missing.dbf"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}missing.dbf]" + kNoFile),
        Case("missing_single_argument_source_gives_1")
            .args({"missing.dbf"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}missing.dbf]" + kNoFile),
        Case("missing_source_in_mode_E_writes_no_header")
            .args({"E", "missing.dbf"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}missing.dbf]" + kNoFile),
        Case("single_argument_e_is_a_missing_source")
            .args({"e"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}e]" + kNoFile),

        // ---- Names with markup in messages: HTML text ------------------------
        Case("markup_in_missing_source_is_escaped")
            .only_on(kLinux)
            .args({"e", "<iframe src=//evil.example>"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}&lt;iframe src=//evil.example&gt;]" + kNoFile),
        // Windows takes no "<" in a name; a DOS command line none at all.
        Case("markup_in_missing_source_is_escaped_on_windows")
            .only_on(kWine)
            .args({"e", "<iframe src=//evil.example>"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}&lt;iframe src=//evil.example&gt;]: Invalid argument\n"),
        Case("markup_in_refused_source_is_escaped")
            .not_on(kDos)
            .args({"d", "../<b>&amp;"})
            .exits(2)
            .prints(kHeader + "Can't open file for read [{W}../&lt;b&gt;&amp;amp;]\n"),
        Case("ampersand_in_refused_source_is_escaped")
            .args({"e", "../a&b.txt"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}../a&amp;b.txt]\n"),
        Case("markup_in_refused_target_is_escaped")
            .not_on(kDos)
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "../<b>&.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [../&lt;b&gt;&amp;.tmp]\n"),
        Case("ampersand_in_refused_target_is_escaped")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "../a&b.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [../a&amp;b.tmp]\n"),
        Case("markup_in_target_that_cant_be_made_is_escaped")
            .only_on(kLinux)
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "nosub/<b>&.tmp"})
            .exits(5)
            .prints(kHeader)
            .complains("Can't open file for write [nosub/&lt;b&gt;&amp;.tmp]" + kNoFile),
        Case("markup_in_target_that_cant_be_made_is_escaped_on_windows")
            .only_on(kWine)
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "nosub/<b>&.tmp"})
            .exits(5)
            .prints(kHeader)
            .complains("Can't open file for write [nosub/&lt;b&gt;&amp;.tmp]: Invalid argument\n"),
        Case("target_message_cuts_name_at_199_before_escaping")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "nosub/" + std::string(192, 'x') + "&<>"})
            .exits(5)
            .prints(kHeader)
            .complains("Can't open file for write [nosub/" + std::string(192, 'x') + "&amp;]" + kNoFile),
        decoding("ampersand_in_mail_without_header_is_escaped", "")
            .not_on(kDos)
            .file("a&b.eml", "no part here\n")
            .args({"d", "a&b.eml"})
            .exits(4)
            .prints(kHeader + "No header found in source [{W}a&amp;b.eml]\n"),

        // ---- Configuration file ---------------------------------------------
        Case("missing_ini_stops_before_usage_page")
            .without_ini()
            .exits(10)
            .prints(kHeader)
            .complains("Can't open the configuration file [{C}]" + kNoFile),
        Case("missing_ini_stops_before_target_and_source")
            .without_ini()
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "mime.tmp"})
            .exits(10)
            .prints(kHeader)
            .complains("Can't open the configuration file [{C}]" + kNoFile),
        Case("empty_ini_names_files_in_current_directory")
            .with_ini("")
            .in_dir("")
            .outside("order.dbf", "Hello")
            .file("order.dbf", "not this one")
            .args({"e", "order.dbf"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("blank_ini_leaves_no_prefix_in_messages")
            .with_ini(" \t\r\n\n   \n")
            .args({"e", "missing.dbf"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [missing.dbf]" + kNoFile),
        Case("ini_relative_value_is_taken_from_current_directory")
            .with_ini("work/\n")
            .in_dir("")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("ini_first_word_is_read_after_leading_white_space")
            .with_ini("\r\n \t{W} {R}\r\nsecond line\r\n")
            .args({"e", "missing.dbf"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}missing.dbf]" + kNoFile),
        Case("ini_without_line_end")
            .with_ini("{W}")
            .file("order.dbf", "Hello")
            .args({"order.dbf"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("ini_value_without_separator_is_joined_as_is")
            .with_ini("{R}work\n")
            .file("a.txt", "not this one")
            .outside("worka.txt", "Hello")
            .args({"e", "a.txt"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("ini_value_ends_at_first_blank")
            .with_ini("{R}pre fix{S}\n")
            .outside("prea.txt", "Hello")
            .args({"e", "a.txt"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("ini_value_is_cut_at_299_characters")
            .not_on(kDos)   // path too long for DOS
            .with_ini(repeat("./", 149) + "x" + "yz/\n")
            .file("xa.txt", "Hello")
            .file("a.txt", "not this one")
            .file("xya.txt", "nor this one")
            .args({"e", "a.txt"})
            .prints(kHeader + "SGVsbG8=\n"),
        Case("ini_value_cut_at_299_shows_in_message")
            .not_on(kDos)
            .with_ini(repeat("./", 149) + "x" + "yz/\n")
            .args({"e", "b.txt"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [" + repeat("./", 149) + "xb.txt]" + kNoFile),

        // ---- Source name longer than 100 characters --------------------------
        Case("source_name_is_cut_at_100_but_header_shows_it_whole")
            .not_on(kDos)
            .file("abcd.txt", "Hello")
            .args({"E", kDots46 + "abcd.txt" + "-not-part-of-it"})
            .prints(kHeader + mime_header(kDots46 + "abcd.txt-not-part-of-it") + "SGVsbG8=\n"),
        Case("missing_source_message_shows_cut_name")
            .not_on(kDos)
            .args({"e", kDots46 + "gone.txt" + "-not-part-of-it"})
            .exits(1)
            .prints(kHeader)
            .complains("Can't open file for read [{W}" + kDots46 + "gone.txt]" + kNoFile),

        // ---- Program name and configuration path from argv[0] --------------
        Case("folder_with_dot_is_kept_in_config_path")
            .only_on(kLinux)
            .program_at("cgi.bin", "partcodec")
            .prints(kHeader + usage_page("partcodec", "{R}cgi.bin/partcodec.ini")),
        Case("program_extension_is_replaced_by_ini")
            .only_on(kLinux)
            .program_at("cgi-bin", "partcodec.cgi")
            .prints(kHeader + usage_page("partcodec.cgi", "{R}cgi-bin/partcodec.ini")),
        Case("only_last_dot_of_program_name_is_cut")
            .only_on(kLinux)
            .program_at("cgi-bin", "part.codec.cgi")
            .prints(kHeader + usage_page("part.codec.cgi", "{R}cgi-bin/part.codec.ini")),
        Case("long_program_name_is_cut_at_49_on_usage_page")
            .only_on(kLinux)
            .program_at("cgi-bin", kLongProgram)
            .prints(kHeader + usage_page(kLongProgramShown,
                                         "{R}cgi-bin/" + kLongProgram.substr(0, 61) + ".ini")),
        // The usage page shows the program's own name as the server starts
        // it, no outside input.
        Case("program_name_with_markup_is_shown_unescaped")
            .only_on(kLinux)
            .program_at("cgi-bin", "a&b<c>.cgi")
            .prints(kHeader + usage_page("a&b<c>.cgi", "{R}cgi-bin/a&b<c>.ini")),
        Case("program_name_with_markup_is_escaped_in_config_message")
            .only_on(kLinux)
            .program_at("cgi-bin", "a&b<c>.cgi")
            .without_ini()
            .exits(10)
            .prints(kHeader)
            .complains("Can't open the configuration file [{R}cgi-bin/a&amp;b&lt;c&gt;.ini]" + kNoFile),
        Case("backslash_ends_program_name_but_not_dot_cut")
            .only_on(kLinux)
            .started_as("{R}cgi-bin/x.y\\partcodec")
            .ini_file_at("cgi-bin/x.ini")
            .prints(kHeader + usage_page("partcodec", "{R}cgi-bin/x.ini")),
        Case("bare_program_name_finds_ini_in_current_directory")
            .only_on(kLinux)
            .started_as("partcodec")
            .in_dir("cgi-bin")
            .prints(kHeader + usage_page("partcodec", "partcodec.ini")),
        Case("bare_program_name_ignores_ini_beside_program")
            .only_on(kLinux)
            .started_as("partcodec")
            .exits(10)
            .prints(kHeader)
            .complains("Can't open the configuration file [partcodec.ini]" + kNoFile),
        Case("config_path_of_4095_characters_is_opened")
            .only_on(kLinux)
            .started_as(repeat("./", 2041) + "partcodec")
            .in_dir("cgi-bin")
            .prints(kHeader + usage_page("partcodec", repeat("./", 2041) + "partcodec.ini")),
        Case("config_path_of_4096_characters_is_too_long")
            .only_on(kLinux)
            .started_as(repeat("./", 2041) + "partcodecs")
            .in_dir("cgi-bin")
            .ini_file_at("cgi-bin/partcodecs.ini")
            .exits(10)
            .prints(kHeader)
            .complains("Can't open the configuration file [" + repeat("./", 99) +
                       ".]: File name too long\n"),
        Case("config_path_far_too_long_is_refused")
            .only_on(kLinux)
            .started_as(repeat("./", 6000) + "partcodec")
            .in_dir("cgi-bin")
            .exits(10)
            .prints(kHeader)
            .complains("Can't open the configuration file [" + repeat("./", 99) +
                       ".]: File name too long\n"),
    };
    add_refused_name_cases(cases);
    add_decode_cases(cases);
    add_sender_cases(cases);
    add_wide_name_cases(cases);
    add_host_cases(cases);
    add_tnef_cases(cases);
    add_tnef_peer_cases(cases);
    return cases;
}

}  // namespace

// The returned reference stays valid until the program ends, and callers can keep it. The cases
// are const, so a caller that wants to change one, for instance to expand its placeholders, works
// on a copy.
const std::vector<Case>& all_cases()
{
    // Built at the first call; later calls return the same vector, and the language guards the
    // first call when threads meet here. The rows use the string constants of this file, kLine1
    // and kNoFile among them, which are set up during static initialisation. A call from the
    // initialiser of a global in another source could come before that and build rows from strings
    // that don't exist yet, so call it once main() has started.
    static const std::vector<Case> cases = build();
    return cases;
}

}  // namespace e2e
