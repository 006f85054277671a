// Attachments' names into file names: charsets into UTF-8, each host's
// mapping, device names, empty names, numbering, the target and many
// names. One table for every host's rules: this file is built once against
// each (NAME_RULES_TESTED 0 Linux, 1 Windows, 2 DOS), and a row's Windows
// and DOS columns, left empty, expect what the column before them does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#if NAMES_IN_C
extern "C" {
#endif
#include "file_name.h"
#if NAMES_IN_C
}
#endif

// Allocations of this size or more fail (file_name.c's malloc is wrapped).
namespace {
// SIZE_MAX stands for no limit: a request would have to be SIZE_MAX bytes itself to be refused.
// The value sits ahead of the malloc wrapper because the wrapper reads it on each call, and
// RefusedMemory is what changes it.
std::size_t refused_from = SIZE_MAX;
}
// The linker's wrap option binds these two names: a wrapped call to malloc lands in __wrap_malloc,
// and __real_malloc reaches the allocator itself. Both need C linkage, since a mangled name would
// not match what the linker looks for.
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size)
{
    // The comparison includes the limit itself, so a limit of 0 refuses every request, even one
    // for zero bytes, and a limit of 256 still lets 255 through.
    return size >= refused_from ? nullptr : __real_malloc(size);
}

namespace {

using namespace std::string_literals;

// The build sets the number, and the three flags below are derived from it as compile-time
// constants. Code for all three hosts is therefore compiled in each build, while only one host's
// expectations are checked.
constexpr int kRules = NAME_RULES_TESTED;
constexpr bool kPosix = kRules == 0;
constexpr bool kWindows = kRules == 1;
constexpr bool kDos = kRules == 2;

// What this host's column expects: an empty one takes the one before.
template <typename T>
const T& on_host(const T& posix, const T& windows, const T& dos)
{
    // DOS falls back on the Windows result, not straight on the Linux one: the row for "con"
    // leaves DOS empty and so expects "_con" there. Because empty means "as before", a row can't
    // use an empty name or list to say that a later host gives nothing. The result refers to one
    // of the arguments, so these must outlive its use.
    const T& on_windows = windows.empty() ? posix : windows;
    if (kPosix) return posix;
    if (kWindows) return on_windows;
    return dos.empty() ? on_windows : dos;
}

// Fails allocations of `size` bytes and more while it lives.
struct RefusedMemory {
    // The limit is one global, and the destructor puts back SIZE_MAX rather than the earlier
    // value. One of these objects inside another would thus end the outer one's refusal early; the
    // tests give each a block of its own.
    explicit RefusedMemory(std::size_t size) { refused_from = size; }
    ~RefusedMemory() { refused_from = SIZE_MAX; }
};

// Pieces go into one buffer the way a name split over several parts arrives: the count returned
// for one piece is where the next begins. That lets a row check what happens to a character whose
// bytes are spread over two or three pieces.
std::string appended(const std::vector<std::pair<std::string, int>>& pieces)
{
    char name[NAME_SIZE] = {};
    unsigned used = 0;
    for (const auto& [bytes, charset] : pieces) {
        used = name_append(name, used, reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size()), charset);
        // Checked after each piece, not just at the end: the count must agree with the terminated
        // string. This fails if the terminator is missing or if a NUL byte gets into the name,
        // which is why the rows with NUL bytes expect "_".
        EXPECT_EQ(used, std::strlen(name));
    }
    return name;
}

std::string file_name(const std::string& given)
{
    // std::string::copy writes no terminator, so the zeroed buffer supplies it. At most NAME_SIZE
    // - 1 bytes are copied, which leaves the last zero in place however long the given name is.
    char name[NAME_SIZE] = {};
    given.copy(name, NAME_SIZE - 1);
    host_file_name(name);
    return name;
}

// The names a run writes, each through the host's mapping first.
// What written() gives for a name that must not be written: the run can
// no longer tell whether it was written before.
const char* const kRefused = "<refused>";

// The names the DOS program keeps at most.
constexpr std::size_t kDosNamesKept = 1024;

// Nothing is reset here: names kept by earlier calls still count. Callers begin with
// names_forget() for a fresh run, or call this twice on purpose to see the second batch numbered
// against the first.
std::vector<std::string> written(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& given : names) {
        char name[NAME_SIZE] = {};
        given.copy(name, NAME_SIZE - 1);
        host_file_name(name);
        // A zero result means the name must not be used, so the buffer is not looked at. The
        // marker can't be confused with a real result, because the mapping turns "<" and ">" into
        // "_".
        out.emplace_back(name_make_unique(name) ? name : kRefused);
    }
    return out;
}

std::vector<std::string> written_in_run(const std::optional<std::string>& target,
                                        const std::vector<std::string>& names)
{
    // No target is passed as a null pointer, an empty target as an empty string, and the rows test
    // both. The call is made for rows without a target too, since a target outlives names_forget()
    // and the one from an earlier row would otherwise still take a name.
    name_of_target(target ? target->c_str() : nullptr);
    names_forget();
    return written(names);
}

std::vector<std::string> times(std::size_t count, const std::string& name)
{
    return std::vector<std::string>(count, name);
}

// The count is of pieces, not bytes: 300 times the two-byte é is 600 bytes. The std::string
// constructor that repeats a char can't do this for a character of several bytes.
std::string repeated(std::size_t count, const std::string& piece)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n) text += piece;
    return text;
}

const std::string kE = "\xC3\xA9";           // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";    // €, three bytes

// ---- Charsets ---------------------------------------------------------

struct Label {
    const char* label;
    int charset;
};

TEST(CharsetNamed, KnowsTheLabelsInAnyCaseAndNoOthers)
{
    // Near misses show that the whole label must match: "iso-8859-15" begins with a known label
    // and "utf-" is the beginning of one, yet both are CHARSET_OTHER. A language behind "*" is the
    // exception and is ignored. An empty label gives CHARSET_NONE, which differs from an unknown
    // one: raw bytes are then examined, not replaced.
    const Label labels[] = {
        {"UTF-8", CHARSET_UTF8},          {"utf8", CHARSET_UTF8},
        {"US-ASCII", CHARSET_UTF8},       {"ISO-8859-1", CHARSET_LATIN1},
        {"iso_8859-1:1987", CHARSET_LATIN1}, {"Latin1", CHARSET_LATIN1},
        {"Windows-1252", CHARSET_CP1252}, {"CP1252", CHARSET_CP1252},
        {"utf-8*en", CHARSET_UTF8},       {"", CHARSET_NONE},
        {"koi8-r", CHARSET_OTHER},        {"utf-80", CHARSET_OTHER},
        {"utf-", CHARSET_OTHER},          {"iso-8859-15", CHARSET_OTHER},
    };
    for (const Label& row : labels)
        EXPECT_EQ(charset_named(row.label, static_cast<unsigned>(std::strlen(row.label))),
                  row.charset) << row.label;
    // Only the length given counts.
    EXPECT_EQ(charset_named("utf-8xyz", 5), CHARSET_UTF8);
    // With a length of 3 just "utf" is seen, which is no label, although the rest of a known one
    // lies right behind it in memory.
    EXPECT_EQ(charset_named("utf-8", 3), CHARSET_OTHER);
}

struct Append {
    const char* what;
    std::vector<std::pair<std::string, int>> pieces;
    std::string utf8;
};

// GoogleTest finds this overload through the row's type, so it has to stay in the same namespace
// as Append. A failing case then shows its title instead of a dump of its members.
void PrintTo(const Append& row, std::ostream* os) { *os << row.what; }

class NameAppend : public testing::TestWithParam<Append> {};

TEST_P(NameAppend, GivesUtf8)
{
    EXPECT_EQ(appended(GetParam().pieces), GetParam().utf8);
}

// In the row of invalid UTF-8, E2 9C is a good beginning cut short by "f" and gives one "_", while
// ED A0 80 gives three, since A0 can't follow ED and each byte then fails alone. Literals are
// split, as in "a\x80" "b", because a hex escape would swallow a following letter that is also a
// hex digit. The s suffix keeps the bytes from a NUL on, which a plain literal would lose on its
// way into a string.
const Append appends[] = {
    {"utf8 as it is", {{"\xE2\x9C\x94 ok", CHARSET_UTF8}}, "\xE2\x9C\x94 ok"},
    {"latin1 converted", {{"caf\xE9 \x80\xFF", CHARSET_LATIN1}}, "caf\xC3\xA9 \xC2\x80\xC3\xBF"},
    {"cp1252 converted", {{"\x80\x93x\x9F\xE9", CHARSET_CP1252}},
     "\xE2\x82\xAC\xE2\x80\x9Cx\xC5\xB8\xC3\xA9"},
    {"cp1252 gaps keep their code", {{"\x81\x9D", CHARSET_CP1252}}, "\xC2\x81\xC2\x9D"},
    {"raw valid utf8 taken as utf8", {{"\xC3\xA9t\xC3\xA9", CHARSET_NONE}}, "\xC3\xA9t\xC3\xA9"},
    {"raw invalid utf8 taken as cp1252", {{"\xE9t\xE9\x80", CHARSET_NONE}},
     "\xC3\xA9t\xC3\xA9\xE2\x82\xAC"},
    {"one invalid byte makes the whole piece cp1252", {{"\xC3\xA9\xE9", CHARSET_NONE}},
     "\xC3\x83\xC2\xA9\xC3\xA9"},
    {"raw pieces decided each alone", {{"\xC3\xA9", CHARSET_NONE}, {"\xE9", CHARSET_NONE}},
     "\xC3\xA9\xC3\xA9"},
    {"other charsets lose their 8-bit bytes", {{"\xC4\xE5x\x1B$B", CHARSET_OTHER}},
     "__x\x1B$B"},
    {"each invalid utf8 sequence one _",
     {{"a\x80" "b\xC0\xAF" "c\xED\xA0\x80" "d\xF5" "e\xE2\x9C" "f\xE0\x80\x80" "g\xF4\x90\x80\x80",
       CHARSET_UTF8}},
     "a_b__c___d_e_f___g____"},
    {"NUL bytes become _", {{"a\0b"s, CHARSET_UTF8}, {"\0"s, CHARSET_LATIN1}}, "a_b_"},
    {"a character split over two pieces", {{"na\xC3", CHARSET_UTF8}, {"\xAFve", CHARSET_UTF8}},
     "na\xC3\xAFve"},
    {"a character split over three pieces",
     {{"\xF0\x9F", CHARSET_UTF8}, {"\x98", CHARSET_UTF8}, {"\x80", CHARSET_UTF8}},
     "\xF0\x9F\x98\x80"},
    {"a begun character raw bytes complete", {{"\xC3", CHARSET_UTF8}, {"\xA9", CHARSET_NONE}},
     "\xC3\xA9"},
    {"a begun character, then another charset",
     {{"a\xC3", CHARSET_UTF8}, {"\xE9", CHARSET_LATIN1}}, "a_\xC3\xA9"},
    {"a begun character, then no continuation", {{"a\xC3", CHARSET_UTF8}, {"b", CHARSET_UTF8}},
     "a_b"},
};

// The cases run under the suite name Charsets/NameAppend, so the plain TEST below can use the name
// NameAppend without clashing with this fixture. HostFileName and Numbering are shared in the same
// way.
INSTANTIATE_TEST_SUITE_P(Charsets, NameAppend, testing::ValuesIn(appends));

TEST(NameAppend, StopsAtACharactersStartWhenFull)
{
    // One-byte characters fill the buffer up to the byte kept for the terminator, so nothing is
    // wasted when no character would be split.
    EXPECT_EQ(appended({{std::string(600, 'a'), CHARSET_UTF8}}), std::string(NAME_SIZE - 1, 'a'));
    // 255 two-byte characters fill 510 bytes; the next would not fit.
    EXPECT_EQ(appended({{repeated(300, kE), CHARSET_UTF8}}), repeated(255, kE));
    // The limit applies to the bytes written, not to those read: each Latin-1 E9 grows into two
    // bytes, so 300 input bytes stop at 255 characters just as the UTF-8 ones do.
    EXPECT_EQ(appended({{repeated(300, "\xE9"), CHARSET_LATIN1}}), repeated(255, kE));
    // A character begun in the last byte is dropped when its end can't fit.
    EXPECT_EQ(appended({{std::string(509, 'a') + "\xE2\x82", CHARSET_UTF8}, {"\xAC", CHARSET_UTF8}}),
              std::string(509, 'a'));
}

TEST(HostFileName, MakesACharacterLeftBegunAtTheEndOne_)
{
    // name_append can't judge the bytes E2 9C, as a later piece might complete them; only the
    // mapping knows that nothing follows. One "_" is expected on DOS too, where a complete
    // character gives one for each of its bytes, so the broken sequence has to be replaced as a
    // unit before bytes are mapped singly.
    EXPECT_EQ(file_name(appended({{"a\xE2\x9C", CHARSET_UTF8}})), "a_");
}

// ---- Mapping per host --------------------------------------------------

struct Mapping {
    const char* what;
    std::string given;
    // A row may stop after the Linux column: the members left out are empty strings, which on_host
    // reads as "the same as before".
    std::string posix, windows, dos;
};

void PrintTo(const Mapping& row, std::ostream* os) { *os << row.what; }

class HostFileName : public testing::TestWithParam<Mapping> {};

TEST_P(HostFileName, GivesTheHostsName)
{
    const Mapping& row = GetParam();
    const std::string name = file_name(row.given);
    EXPECT_EQ(name, on_host(row.posix, row.windows, row.dos));
    // The limit is in bytes and holds on each host, including any "_" put in front of a device's
    // name. It is checked apart from the expected text so that a row with a wrong expectation
    // can't hide a name that is too long.
    EXPECT_LE(name.size(), 100u);
}

std::vector<Mapping> mappings()
{
    // One byte of the 100 is left behind these 99. A two-byte é doesn't fit and is dropped whole
    // on Linux and Windows; on DOS it has already become "__", of which one still fits, giving 99
    // letters and "_".
    const std::string a99(99, 'a');
    // Several rows depend on the order of the steps. "con." with 94 letters and " b" is 100 bytes;
    // the "_" in front pushes the "b" out, and Windows must then drop the blank this leaves at the
    // end. On DOS "con.tar.gz" becomes "con_tar.gz", since just the last dot is kept, and is no
    // device any more, so it gets no "_". "nul" with 97 dots loses the dots on Windows first and
    // is recognised as a device after that.
    return {
        {"plain", "report.pdf", "report.pdf"},
        {"letter case kept", "ReadMe.TXT", "ReadMe.TXT"},
        {"final component after a backslash", "C:\\TEMP\\x.png", "x.png"},
        {"final component after a slash", "a/b/c.txt", "c.txt"},
        {"nothing after the last slash", "folder/", "attachment"},
        {"empty", "", "attachment"},
        {"dot", ".", "attachment"},
        {"two dots", "..", "attachment"},
        {"folders up", "../..", "attachment"},
        {"control bytes and markup", "a\tb\x7f<c>.txt", "a_b__c_.txt"},
        {"markup", "<img src=x>.png", "_img src=x_.png", "", "_img_src_x_.png"},
        {"windows' characters", "a:b\"c|d?e*f.txt", "a:b\"c|d?e*f.txt", "a_b_c_d_e_f.txt"},
        {"dos' characters", "a+b,c;d=e[f]g h.txt", "a+b,c;d=e[f]g h.txt", "",
         "a_b_c_d_e_f_g_h.txt"},
        {"8-bit characters", "caf" + kE + ".txt", "caf" + kE + ".txt", "", "caf__.txt"},
        {"invalid utf8 left in the name", "a\xE2\x9C-\xFF.txt", "a_-_.txt"},
        // Characters that show as something else: C1 controls, the line and
        // paragraph separators, the bidirectional controls (DOS turns every
        // 8-bit byte into "_" anyway).
        {"c1 controls", "a\xC2\x80" "b\xC2\x85" "c\xC2\x9F.txt", "a_b_c_.txt", "", "a__b__c__.txt"},
        {"line and paragraph separators", "report\xE2\x80\xA8mail\xE2\x80\xA9.eml",
         "report_mail_.eml", "", "report___mail___.eml"},
        {"bidirectional controls",
         "photo\xE2\x80\xAEgpj\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9.exe",
         "photo_gpj_____.exe", "", "photo___gpj" + std::string(15, '_') + ".exe"},
        {"their neighbours stay", "a\xC2\xA0" "b\xE2\x80\x8D" "c\xE2\x80\xAF" "d\xE2\x81\xAA.txt",
         "a\xC2\xA0" "b\xE2\x80\x8D" "c\xE2\x80\xAF" "d\xE2\x81\xAA.txt", "",
         "a__b___c___d___.txt"},
        {"several dots", "two.nice.gif", "two.nice.gif", "", "two_nice.gif"},
        {"a leading dot", ".htaccess", ".htaccess", "", "_htaccess"},
        {"three dots", "...", "...", "attachment", "__."},
        {"a blank", " ", " ", "attachment", "_"},
        {"trailing dots and blanks", "name. . ", "name. . ", "name", "name__._"},
        {"cut at 100", std::string(150, 'a'), std::string(100, 'a')},
        {"cut before a character", a99 + kE, a99, "", a99 + "_"},
        {"cut before a longer character", std::string(98, 'a') + kEuro, std::string(98, 'a'), "",
         std::string(98, 'a') + "__"},
        {"a blank the cut leaves at the end", a99 + " b", a99 + " ", a99, a99 + "_"},
        {"device", "con", "con", "_con"},
        {"device with an extension", "Con.txt", "Con.txt", "_Con.txt"},
        {"device with a trailing dot", "con.", "con.", "_con", "_con."},
        {"device before blanks", "nul .txt", "nul .txt", "_nul .txt", "nul_.txt"},
        {"device with blanks at the end", "prn  ", "prn  ", "_prn", "prn__"},
        {"device after folders", "dir\\aux.txt", "aux.txt", "_aux.txt"},
        {"serial port", "COM1.log", "COM1.log", "_COM1.log"},
        {"printer port", "lpt9", "lpt9", "_lpt9"},
        {"port 0 on windows", "com0.log", "com0.log", "_com0.log", "com0.log"},
        {"printer port 0 on windows", "LPT0", "LPT0", "_LPT0", "LPT0"},
        {"superscript ports on windows", "COM\xc2\xb9.txt", "COM\xc2\xb9.txt",
         "_COM\xc2\xb9.txt", "COM__.txt"},
        {"superscript printer port", "lpt\xc2\xb3", "lpt\xc2\xb3", "_lpt\xc2\xb3", "lpt__"},
        {"no superscript 4", "com\xe2\x81\xb4", "com\xe2\x81\xb4", "", "com___"},
        {"no port 10", "com10", "com10"},
        {"longer than a device", "auxiliary.txt", "auxiliary.txt"},
        {"console input", "conin$", "conin$", "_conin$", "conin$"},
        {"console output", "CONOUT$.txt", "CONOUT$.txt", "_CONOUT$.txt", "CONOUT$.txt"},
        {"clock", "clock$", "clock$", "", "_clock$"},
        {"device with two extensions", "con.tar.gz", "con.tar.gz", "_con.tar.gz", "con_tar.gz"},
        {"device at 100 bytes", "aux." + std::string(96, 'x'), "aux." + std::string(96, 'x'),
         "_aux." + std::string(95, 'x')},
        {"device in front of dots", "nul" + std::string(97, '.'), "nul" + std::string(97, '.'),
         "_nul", "nul" + std::string(96, '_') + "."},
        {"device whose cut leaves a blank", "con." + std::string(94, 'a') + " b",
         "con." + std::string(94, 'a') + " b", "_con." + std::string(94, 'a'),
         "_con." + std::string(94, 'a') + "_"},
    };
}

INSTANTIATE_TEST_SUITE_P(Rules, HostFileName, testing::ValuesIn(mappings()));

// ---- Numbering ---------------------------------------------------------

struct RunRow {
    const char* what;
    // Nothing here means that no target is given; an empty string is a target without a name, and
    // has a row of its own.
    std::optional<std::string> target;
    std::vector<std::string> names;
    // Names in the order they are written, one for each given name. An empty list takes over the
    // column before it.
    std::vector<std::string> posix, windows, dos;
};

void PrintTo(const RunRow& row, std::ostream* os) { *os << row.what; }

class Numbering : public testing::TestWithParam<RunRow> {};

TEST_P(Numbering, GivesEachAttachmentAFileOfItsOwn)
{
    const RunRow& row = GetParam();
    // The whole run is compared at once, because a name's number depends on those written before
    // it: the same names in another order can give other files.
    EXPECT_EQ(written_in_run(row.target, row.names), on_host(row.posix, row.windows, row.dos));
}

// The first name carries no number, so counting starts at 2: for a count of 11 the list ends with
// "attachment-11".
std::vector<std::string> attachments_numbered(std::size_t count)
{
    std::vector<std::string> names{"attachment"};
    for (std::size_t n = 2; n <= count; ++n) names.push_back("attachment-" + std::to_string(n));
    return names;
}

std::vector<RunRow> runs()
{
    // With ".txt" this makes exactly 100 bytes. The "-2" needs two more, so the stem is cut to 94
    // letters and the numbered name is 100 bytes again.
    const std::string a96(96, 'a');
    // "x", 47 times é and ".txt" are 99 bytes, and "-2" would make 101. Cutting the one byte too
    // many would split the last é, so all of it goes and the result is 99 bytes long.
    const std::string e47 = repeated(47, kE);
    // On DOS the stem and its number share eight characters: "attachment" becomes "attach-2" and,
    // from ten on, "attac-10". Names clash there by eight and three characters, so "report.htm" is
    // numbered after "report.html", while "REPORT.HT" has another extension and stays. When the
    // extension leaves no room, the stem disappears: "a." with 98 letters becomes "-2." with 97. A
    // target blocks a name only if it lies in the current folder, so "sub/out.txt" leaves
    // "out.txt" free.
    return {
        {"one name thrice", std::nullopt, times(3, "one.gif"), {"one.gif", "one-2.gif", "one-3.gif"}},
        {"letter case", std::nullopt, {"Report.PDF", "report.pdf"}, {"Report.PDF", "report.pdf"},
         {"Report.PDF", "report-2.pdf"}},
        {"no extension", std::nullopt, times(2, "README"), {"README", "README-2"}},
        {"before the last dot", std::nullopt, times(2, "a.tar.gz"), {"a.tar.gz", "a.tar-2.gz"}, {},
         {"a_tar.gz", "a_tar-2.gz"}},
        {"a number taken", std::nullopt, {"x", "x-2", "x"}, {"x", "x-2", "x-3"}},
        {"a numbered name of its own", std::nullopt, {"a-2.txt", "a.txt", "a.txt"},
         {"a-2.txt", "a.txt", "a-3.txt"}},
        {"a numbered name numbered", std::nullopt, {"a.txt", "a.txt", "a-2.txt"},
         {"a.txt", "a-2.txt", "a-2-2.txt"}},
        {"eleven empty names", std::nullopt, times(11, ""), attachments_numbered(11), {},
         {"attachment", "attach-2", "attach-3", "attach-4", "attach-5", "attach-6", "attach-7",
          "attach-8", "attach-9", "attac-10", "attac-11"}},
        {"the 8.3 form", std::nullopt, {"report.html", "report.htm", "REPORT.HT"},
         {"report.html", "report.htm", "REPORT.HT"}, {},
         {"report.html", "report-2.htm", "REPORT.HT"}},
        {"long stems", std::nullopt, {"longname1.txt", "longname2.txt"},
         {"longname1.txt", "longname2.txt"}, {}, {"longname1.txt", "longna-2.txt"}},
        {"trailing dots", std::nullopt, {"file.", "file"}, {"file.", "file"}, {"file", "file-2"},
         {"file.", "file-2"}},
        {"a device's name", std::nullopt, times(2, "con.txt"), {"con.txt", "con-2.txt"},
         {"_con.txt", "_con-2.txt"}},
        {"numbered within 100 bytes", std::nullopt, times(2, a96 + ".txt"),
         {a96 + ".txt", std::string(94, 'a') + "-2.txt"}, {}, {a96 + ".txt", "aaaaaa-2.txt"}},
        {"the stem cut at a character", std::nullopt, times(2, "x" + e47 + ".txt"),
         {"x" + e47 + ".txt", "x" + repeated(46, kE) + "-2.txt"}, {},
         {"x" + std::string(94, '_') + ".txt", "x_____-2.txt"}},
        {"an extension too long for a number", std::nullopt, times(2, "a." + std::string(98, 'b')),
         {"a." + std::string(98, 'b'), "-2." + std::string(97, 'b')}},
        // The target's name is taken as the host takes it.
        {"the target", "out.txt", times(2, "out.txt"), {"out-2.txt", "out-3.txt"}},
        {"the target after ./", "./out.txt", {"out.txt"}, {"out-2.txt"}},
        {"the target's empty and . components", ".//./out.txt/", {"out.txt"}, {"out-2.txt"}},
        {"a target in a folder", "sub/out.txt", {"out.txt"}, {"out.txt"}},
        {"a target in a folder after a backslash", "sub\\out.txt", {"out.txt"}, {"out.txt"}},
        {"a target after .\\", ".\\out.txt", {"out.txt"}, {"out.txt"}, {"out-2.txt"}},
        {"a target in capitals", "OUT.TXT", {"out.txt"}, {"out.txt"}, {"out-2.txt"}},
        {"a target with a trailing dot", "out.txt.", {"out.txt"}, {"out.txt"}, {"out-2.txt"}},
        {"a target by its 8.3 form", "report.html", {"report.htm"}, {"report.htm"}, {},
         {"report-2.htm"}},
        {"a target by its first 100 characters", std::string(100, 'x') + ".txt",
         {std::string(100, 'x')}, {std::string(98, 'x') + "-2"}, {}, {"xxxxxx-2"}},
        {"no target component", ".//.", {"out.txt"}, {"out.txt"}},
        {"an empty target", "", {"attachment"}, {"attachment"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Runs, Numbering, testing::ValuesIn(runs()));

TEST(Numbering, ARunForgetsTheNamesOfTheRunBefore)
{
    EXPECT_EQ(written_in_run(std::nullopt, {"a.txt"}), std::vector<std::string>{"a.txt"});
    // Without the reset inside written_in_run the second run would give "a-2.txt" here.
    EXPECT_EQ(written_in_run(std::nullopt, {"a.txt"}), std::vector<std::string>{"a.txt"});
}

TEST(Numbering, TheTargetCountsWhetherGivenBeforeOrAfterTheRunStarts)
{
    names_forget();
    name_of_target("out.txt");
    EXPECT_EQ(written({"out.txt"}), std::vector<std::string>{"out-2.txt"});
    // The target is not named again after this reset, so the next check shows that forgetting the
    // names leaves the target in force.
    names_forget();
    EXPECT_EQ(written({"out.txt"}), std::vector<std::string>{"out-2.txt"});
    // Only a null target ends it. This also keeps "out.txt" from staying taken for tests that run
    // later and reset just the names.
    name_of_target(nullptr);
    names_forget();
    EXPECT_EQ(written({"out.txt"}), std::vector<std::string>{"out.txt"});
}

// What the host compares two written names by.
std::string compared(const std::string& name)
{
    std::string key;
    // toupper is defined for the values of unsigned char and EOF, so a byte above 7F, negative
    // where char is signed, has to be cast first.
    for (char ch : name) key += kPosix ? ch : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!kDos) return key;
    // The first dot will do, since a name mapped for DOS has one dot at most. "longname1.txt"
    // gives "LONGNAME.TXT", and "report.html" gives "REPORT.HTM".
    const std::size_t dot = key.find('.');
    // Without a dot the position is npos, the largest value, and the minimum is then simply 8.
    const std::string stem = key.substr(0, std::min<std::size_t>(dot, 8));
    return dot == std::string::npos ? stem : stem + "." + key.substr(dot + 1, 3);
}

TEST(ManyNames, AllGetFilesOfTheirOwn)
{
    names_forget();
    // All 20000 ask for the same name, so each number up to 20000 has to be found free, and the
    // DOS table of 1024 overflows on the way.
    const std::vector<std::string> names = written(times(20000, "image.png"));
    std::set<std::string> seen;
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (kDos && n >= kDosNamesKept) {
            // Its table is full: no later name is written.
            ASSERT_EQ(names[n], kRefused) << n;
            continue;
        }
        // The index counts from 0 and the numbers from 1, with the first name left bare: index 1
        // is "-2".
        const std::string number = n == 0 ? "" : "-" + std::to_string(n + 1);
        // On DOS the stem gives way as the number grows: "-10" leaves five characters and
        // "image-10", "-100" leaves four and "imag-100", and "-1024" leaves three and "ima-1024".
        const std::string stem = kDos ? "image"s.substr(0, std::min<std::size_t>(5, 8 - number.size()))
                                      : "image";
        ASSERT_EQ(names[n], stem + number + ".png");
        seen.insert(compared(names[n]));
    }
    // The set holds names as the host compares them, so two spellings of one file would count once
    // and make it too small. Refused names were skipped and are not in it.
    EXPECT_EQ(seen.size(), kDos ? kDosNamesKept : names.size());
}

TEST(ManyNames, ThoseWrittenOnceStayAsTheyAre)
{
    names_forget();
    std::vector<std::string> given;
    // All 3000 differ and fit eight and three characters, so no host has a reason to number any of
    // them the first time.
    for (int n = 0; n < 3000; ++n) given.push_back("f" + std::to_string(n) + ".dat");
    const std::vector<std::string> first = written(given);
    for (std::size_t n = 0; n < given.size(); ++n)
        ASSERT_EQ(first[n], !kDos || n < kDosNamesKept ? given[n] : kRefused) << n;
    // Again: each is numbered, where the DOS program has room to keep the
    // numbered name; once its table is full, none is written.
    const std::vector<std::string> again = written(given);
    for (std::size_t n = 0; n < given.size(); ++n)
        ASSERT_EQ(again[n], !kDos ? "f" + std::to_string(n) + "-2.dat" : kRefused) << n;
}

// ---- Out of memory -------------------------------------------------------

// Without memory to keep a name, it is not written: the run can't tell
// whether a later one would overwrite it.
TEST(OutOfMemory, NamesAreRefused)
{
    names_forget();
    std::vector<std::string> names;
    {
        RefusedMemory none(0);
        // The comparison stands outside the block, so it runs with memory available again. Both
        // results must be refusals: the second "a.txt" may not pass just because the first was
        // never written.
        names = written(times(2, "a.txt"));
    }
    EXPECT_EQ(names, times(2, kRefused));
}

TEST(OutOfMemory, ANameKeptIsRefusedItsNumberToo)
{
    names_forget();
    (void)written({"a.txt"});
    std::vector<std::string> names;
    {
        RefusedMemory none(0);
        // "a.txt" is known, so it needs a number, and "a-2.txt" can't be kept; "b.txt" is new and
        // can't be kept either.
        names = written({"a.txt", "b.txt"});
    }
    EXPECT_EQ(names, (std::vector<std::string>{kRefused, kRefused}));
    // A refusal must leave no trace: had "a-2.txt" or "b.txt" been remembered during the shortage,
    // these would come out as "a-3.txt" and "b-2.txt".
    EXPECT_EQ(written({"a.txt", "b.txt"}), (std::vector<std::string>{"a-2.txt", "b.txt"}));
}

TEST(OutOfMemory, NamesAreStillKeptWhenTheTableCantGrow)
{
    names_forget();
    std::vector<std::string> given;
    for (int n = 0; n < 100; ++n) given.push_back("n" + std::to_string(n));
    std::vector<std::string> first, again;
    {
        // The first table, of 16 lists, and the names fit; larger ones don't.
        RefusedMemory tables(32 * sizeof(void*));
        // The limit equals a table of 32 pointers and is itself refused, while one of 16 passes. A
        // hundred names thus have to share 16 lists, more than six to a list on average.
        first = written(given);
        again = written(given);
    }
    EXPECT_EQ(first, given);
    // The second batch proves that each name can still be found in the crowded lists: one that was
    // lost would come back without its "-2".
    for (std::size_t n = 0; n < given.size(); ++n) EXPECT_EQ(again[n], given[n] + "-2");
}

}  // namespace
