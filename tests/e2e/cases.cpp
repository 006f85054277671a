// The table of end-to-end cases. Each row starts the program once in a
// folder of its own; see case.h for the fields and the placeholders.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "case.h"

namespace e2e {

std::string expand(const std::string& text, const std::map<char, std::string>& values)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
            auto found = values.find(text[i + 1]);
            if (found != values.end()) {
                result += found->second;
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

namespace {

std::string fixture(const std::string& name)
{
    const std::string path = std::string(PARTCODEC_E2E_FIXTURES) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing fixture " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The usage page for a program name and a configuration path.
std::string usage_page(const std::string& program = "{P}", const std::string& config = "{C}")
{
    return replace_all(replace_all(fixture("usage.html"), "{P}", program), "{C}", config);
}

// Bytes 0, 1, 2, ... n-1 (modulo 256).
std::string counting(int n)
{
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += static_cast<char>(i & 0xFF);
    return bytes;
}

std::string repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The MIME part header of mode E for a source given as name.
std::string mime_header(const std::string& name)
{
    return "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\n\tfilename=\"" + name + "\"\r\n\n";
}

const std::string kNoFile = ": No such file or directory\n";

// Base64 lines of counting(256): bytes 0-56, 57-113, 114-170, 171-227, 228-255.
const std::string kLine1 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
const std::string kLine2 = "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx";
const std::string kLine3 = "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq";
const std::string kLine4 = "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj";
const std::string kLine5 = "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";

// Line ends, Ctrl-Z and the extremes, which a text-mode read would change.
const std::string kAwkward("\x00\n\r\x1a\xff\r\n\x1a\x00", 9);
const std::string kAwkwardBase64 = "AAoNGv8NChoA";

// A program file name of 65 characters and its first 49.
const std::string kLongProgram = "a-program-file-name-that-is-longer-than-forty-nine-characters.cgi";
const std::string kLongProgramShown = "a-program-file-name-that-is-longer-than-forty-nin";

// "./" steps lengthen a path without changing the file it names.
const std::string kDots46 = repeat("./", 46);   // 92 characters
const std::string kDots49 = repeat("./", 49);   // 98 characters

std::vector<Case> build()
{
    return {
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
            .only_on(kLinux)
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "order.dbf"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [order.dbf]\n"),
        Case("target_same_file_by_dot_step_is_refused")
            .only_on(kLinux)
            .file("order.dbf", "Hello")
            .args({"E", "order.dbf", "./order.dbf"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [./order.dbf]\n"),
        Case("target_same_file_by_double_slash_is_refused")
            .only_on(kLinux)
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
            .only_on(kLinux)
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

        // ---- Source names that would leave the working directory -----------
        Case("refused_source_parent_step")
            .file("order.dbf", "Hello")
            .outside("secret.txt", "not for the web")
            .args({"e", "../secret.txt"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}../secret.txt]\n"),
        Case("refused_single_argument_parent_step")
            .outside("secret.txt", "not for the web")
            .args({"../secret.txt"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}../secret.txt]\n"),
        Case("refused_source_in_mode_E_writes_no_header")
            .outside("secret.txt", "not for the web")
            .args({"E", "../secret.txt"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}../secret.txt]\n"),
        Case("refused_source_parent_step_inside_path")
            .file("subdir/a.txt", "A")
            .file("order.dbf", "Hello")
            .args({"e", "subdir/../order.dbf"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}subdir/../order.dbf]\n"),
        Case("refused_source_parent_step_between_backslashes")
            .file("order.dbf", "Hello")
            .args({"e", "subdir\\..\\order.dbf"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}subdir\\..\\order.dbf]\n"),
        Case("refused_source_parent_step_mixed_separators")
            .file("order.dbf", "Hello")
            .args({"e", "subdir\\../order.dbf"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}subdir\\../order.dbf]\n"),
        Case("refused_source_only_parent_step")
            .args({"e", ".."})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}..]\n"),
        Case("refused_source_ending_in_parent_step")
            .dir("subdir")
            .args({"e", "subdir/.."})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}subdir/..]\n"),
        Case("refused_source_starting_with_slash")
            .file("order.dbf", "Hello")
            .args({"e", "/order.dbf"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}/order.dbf]\n"),
        Case("refused_source_starting_with_backslash")
            .file("order.dbf", "Hello")
            .args({"e", "\\order.dbf"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}\\order.dbf]\n"),
        Case("refused_source_with_colon")
            .file("order.dbf", "Hello")
            .args({"e", "c:order.dbf"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}c:order.dbf]\n"),
        Case("refused_source_parent_step_seen_after_cut_at_100")
            .not_on(kDos)
            .args({"e", kDots49 + "..x/a.txt"})
            .exits(1)
            .prints(kHeader + "Can't open file for read [{W}" + kDots49 + "..]\n"),
        Case("refused_source_in_mode_d_gives_2")
            .outside("secret.txt", "not for the web")
            .args({"d", "../secret.txt"})
            .exits(2)
            .prints(kHeader + "Can't open file for read [{W}../secret.txt]\n"),

        // ---- Target names that would leave the working directory -----------
        Case("refused_target_parent_step")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "../mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [../mime.tmp]\n"),
        Case("refused_target_parent_step_inside_path")
            .file("order.dbf", "Hello")
            .dir("subdir")
            .args({"e", "order.dbf", "subdir/../mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [subdir/../mime.tmp]\n"),
        Case("refused_target_starting_with_slash")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "/mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [/mime.tmp]\n"),
        Case("refused_target_starting_with_backslash")
            .file("order.dbf", "Hello")
            .args({"e", "order.dbf", "\\mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [\\mime.tmp]\n"),
        Case("refused_target_with_colon")
            .file("order.dbf", "Hello")
            .args({"E", "order.dbf", "c:mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [c:mime.tmp]\n"),
        Case("refused_target_is_checked_before_source")
            .outside("secret.txt", "not for the web")
            .args({"e", "../secret.txt", "..\\mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [..\\mime.tmp]\n"),
        Case("refused_target_with_unknown_mode")
            .file("order.dbf", "Hello")
            .args({"x", "order.dbf", "../mime.tmp"})
            .exits(5)
            .prints(kHeader + "Can't open file for write [../mime.tmp]\n"),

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
        Case("program_name_with_markup_is_shown_unescaped")
            .only_on(kLinux)
            .program_at("cgi-bin", "a&b<c>.cgi")
            .prints(kHeader + usage_page("a&b<c>.cgi", "{R}cgi-bin/a&b<c>.ini")),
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
}

}  // namespace

const std::vector<Case>& all_cases()
{
    static const std::vector<Case> cases = build();
    return cases;
}

}  // namespace e2e
