// The program behind a real Apache httpd on 127.0.0.1, asked over HTTP the
// way a web site's scripts ask it: Apache splits the query at "+", decodes
// each piece and passes the pieces as arguments.
//   partcodec_http --program=PATH [gtest flags]
// Every case checks status 200 (Apache ignores the program's exit status 1),
// the Content-Type that the program's header line sets, the exact body, and
// the files left in the site's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apache_site.h"
#include "http_client.h"
#include "support/options.h"

namespace {

using http::ApacheSite;

// Both paths are filled by main from the command line and read by Servers::SetUp, so they must be
// set before RUN_ALL_TESTS. Only g_program is checked for being empty.
std::string g_program;
std::string g_launcher;

// ---- Expected bytes -------------------------------------------------------

// Base64 lines of 76 characters, each ended by LF, and one more LF at the end.
std::string base64_lines(const std::string& bytes)
{
    // Takes three bytes at a time and cuts their 24 bits into four indexes of six bits. The first
    // bytes of kOrder, 0, 1 and 2, give the indexes 0, 0, 4 and 2, so "AAEC".
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int groups = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        // The bytes absent from a short last group stay zero, which fills the unused low bits of
        // its last index. One leftover byte gives two characters and "==", two give three
        // characters and "=".
        unsigned b[3] = {0, 0, 0};
        for (std::size_t k = 0; k < count; ++k)
            b[k] = static_cast<unsigned char>(bytes[i + k]);
        out += alphabet[b[0] >> 2];
        out += alphabet[(b[0] & 0x03) << 4 | b[1] >> 4];
        out += count > 1 ? alphabet[(b[1] & 0x0F) << 2 | b[2] >> 6] : '=';
        out += count > 2 ? alphabet[b[2] & 0x3F] : '=';
        // 19 groups of 4 characters make a line of 76, or 57 input bytes. A shorter last line gets
        // no LF here, only the final one below; input that is a multiple of 57 bytes therefore
        // ends in an empty line, and empty input gives a single LF.
        if (++groups % 19 == 0)
            out += '\n';
    }
    return out + "\n";
}

// The expected header mixes CR LF, a bare LF before the tab and a bare LF as the empty line.
// Bodies are compared byte for byte, so these line ends must not be evened out.
std::string mime_header(const std::string& name)
{
    return "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\n\tfilename=\"" + name + "\"\r\n\n";
}

// The two messages name the file differently: for reading, callers pass the working directory with
// the requested name appended, for writing just the name as requested. An absolute name is
// appended too, so "/etc/passwd" shows up as "work//etc/passwd" below the site's folder.
std::string cant_read(const std::string& path) { return "Can't open file for read [" + path + "]\n"; }
std::string cant_write(const std::string& name) { return "Can't open file for write [" + name + "]\n"; }

// The whole page is compared as one string, so blanks and empty lines count. The cases pass the
// bare program name but the full path of the .ini, which differs from site to site.
std::string usage_page(const std::string& program, const std::string& config)
{
    return "<HTML><BODY><PRE>\n"
           "Function: mime mail converter.\n"
           "Syntax: http://domain/path/" + program + "?[mode+]source[+target]\n"
           "  mode   = e   encode w/o MIME header (default)\n"
           "  mode   = E   encode including MIME header\n"
           "  mode   = d   decode\n"
           "  source = path of file to decode/encode\n"
           "  target = redirect output to a file (optional)\n\n"
           "Replace the '?' and '+' signs with blanks for direct shell calls\n"
           "(for example in Telnet or DOS window)\n\n"
           "SECURITY NOTE:\n" +
           config + " file must be present in the same directory\n"
           "as " + program + " and must contain temporary working directory\n"
           "path where you want to store files to encode/decode.\n"
           "These files should be removed after encoding/decoding, because\n"
           "with help of this program they could be read from outside\n\n"
           "Examples:\n"
           "  encoding a binary file to the stdout (browser):\n"
           "    http://www.example.com/cgi-bin/" + program + "?subdir/order.dbf\n"
           "    http://www.example.com/cgi-bin/" + program + "?e+order.dbf\n"
           "  encoding to a file:\n"
           "    http://www.example.com/cgi-bin/" + program + "?e+order.dbf+mime.tmp\n"
           "  decoding a source file:\n"
           "    http://www.example.com/cgi-bin/" + program + "?d+subdir/VORN_POP0000000A\n"
           "</PRE></BODY></HTML>\n";
}

// Every "/" and every byte but letters, digits and "-._~" as %XX.
std::string url_encode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that the shift and mask below give indexes from 0 to 15 for
    // bytes above 0x7F as well. A "/" is 0x2F and becomes "%2F".
    for (unsigned char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
            std::strchr("-._~", ch) != nullptr) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// ---- The site's files -----------------------------------------------------

// Every byte value once: the encoding must pass CR, LF, NUL and 0xFF alike.
std::string all_bytes()
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// Its 256 bytes cover both kinds of line that base64_lines makes: four full lines from 228 bytes,
// then 40 characters from the other 28, ending in "/w==" for the single leftover byte 0xFF.
const std::string kOrder = all_bytes();
const std::string kSubOrder = "order in a subfolder\n";
const std::string kBlankName = "a name with a blank\n";
const std::string kPlusName = "a name with a plus sign\n";
const std::string kAmpersandName = "a name with an ampersand\n";
// Beside the working directory: no query may serve it.
const std::string kSecret = "password=not for the web\n";

// The two attachments of the sample mail, and the mail.
const std::string kPricelist = std::string("\x03\x7a\x0c\x16\x02\x00\x00\x00\x41\x00\r\n\x1a\xff\xfe", 15) +
                               "WIDGET;12.50\nGADGET;7.25\n";
// This is the quoted-printable part of kMail once decoded: "=2C" becomes a comma, "=FC" the byte
// 0xFC and "=3D" an equals sign, while "=" at the end of a line joins it to the next. Hence no
// blank before "Paid", and no LF at the end, since the last line break belongs to the boundary.
const std::string kNotes = "Deliver to gate 3, ask for M\xfcller.Paid in full = 98.50 EUR.";
// The base64 part must decode to kPricelist: its first line holds the 15 binary bytes and
// "WIDGET", the second the remaining 19 bytes. Change a part and its expected constant together.
const std::string kMail =
    "From: shop@example.com\n"
    "To: orders@example.com\n"
    "Subject: Order 4711\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"part-boundary\"\n"
    "\n"
    "--part-boundary\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "Two attachments follow.\n"
    "\n"
    "--part-boundary\n"
    "Content-Type: application/octet-stream; name=\"pricelist.dbf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"pricelist.dbf\"\n"
    "\n"
    "A3oMFgIAAABBAA0KGv/+V0lER0VU\n"
    "OzEyLjUwCkdBREdFVDs3LjI1Cg==\n"
    "\n"
    "--part-boundary\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "Content-Disposition: attachment; filename=\"notes.txt\"\n"
    "\n"
    "Deliver to gate 3=2C ask for M=FCller.=\n"
    "Paid in full =3D 98.50 EUR.\n"
    "--part-boundary--\n";

// Needs a constructed site, since the files go into its folder. Each name under work/ is asked for
// by a case of the table; "secret" lies one level higher and must stay out of reach.
void plant_files(const ApacheSite& site)
{
    site.write_file("work/order.dbf", kOrder);
    site.write_file("work/sub/order.dbf", kSubOrder);
    site.write_file("work/my file.txt", kBlankName);
    site.write_file("work/a+b.txt", kPlusName);
    site.write_file("work/a&b.txt", kAmpersandName);
    site.write_file("work/subdir/VORN_POP0000000A", kMail);
    site.write_file("secret", kSecret);
}

// ---- The servers, once per process ----------------------------------------

const http::Server kServers[] = {http::Server::apache, http::Server::nginx, http::Server::lighttpd};

// Keeps one running site per installed server for the whole test run. The cases of a server share
// its folder, and files written by one case are still there for the next, so a case that expects a
// new file needs a name no other case writes.
struct Servers : testing::Environment {
    // Three states matter: no binary means not installed and the tests skip; a binary without a
    // site means the start failed and error says why; a binary with a site means it is ready for
    // requests.
    struct Entry {
        std::optional<std::string> binary;
        std::unique_ptr<ApacheSite> site;
        std::string error;
    };
    std::map<http::Server, Entry> entries;

    void SetUp() override
    {
        for (http::Server kind : kServers) {
            Entry& e = entries[kind];
            e.binary = http::find_server(kind);
            if (!e.binary)
                continue;
            try {
                // Thrown inside the try block so that a forgotten --program is recorded as a start
                // error for each installed server. Its tests then fail with this text instead of
                // being skipped.
                if (g_program.empty())
                    throw std::runtime_error("no program given (--program=PATH)");
                ApacheSite::Options options;
                options.apache = *e.binary;
                options.program = g_program;
                options.server = kind;
                options.launcher = g_launcher;
                // The site is stored in the entry before it starts, so the catch block can destroy
                // it when planting or starting fails. The files are in place before the first
                // request can arrive.
                e.site = std::make_unique<ApacheSite>(options);
                plant_files(*e.site);
                e.site->start();
            } catch (const std::exception& error) {
                // One server's failure is kept for its own tests and the loop goes on to the next
                // server. Resetting the site runs its destructor, which removes the folder; the
                // end of the log survives only in the text copied here.
                e.error = error.what();
                e.site.reset();
            }
        }
    }

    // Runs after the last test, also after failures: stops each server by
    // the pid in its pid file and removes the site's folder.
    void TearDown() override { entries.clear(); }
};

// Set in main before the tests run. The tests reach the sites through it, while gtest holds the
// same pointer and deletes it.
Servers* g_servers = nullptr;

// ---- The table ------------------------------------------------------------

struct FileCheck {
    std::string path;                     // below the site's folder
    std::optional<std::string> bytes;     // nothing: the file must not exist
};

// Which servers a case applies to, by bit.
constexpr unsigned kAllServers = 7u;
// The bit number is the value of the enum: apache 0, nginx 1, lighttpd 2. This mask is therefore 2
// | 4 = 6, the one for Apache is 1, and together they make kAllServers, 7. A further server needs
// its bit there and an entry in kServers.
constexpr unsigned kThroughLauncher = (1u << static_cast<unsigned>(http::Server::nginx))
                                    | (1u << static_cast<unsigned>(http::Server::lighttpd));
constexpr unsigned kThroughApache = 1u << static_cast<unsigned>(http::Server::apache);

struct Case {
    std::string name;
    std::string query;  // after the program's URL; {ROOT} is the site's folder, URL-encoded
    // A function rather than a string, because some answers contain the site's folder, and the
    // table is built while gtest registers the tests, before any site exists.
    std::function<std::string(const ApacheSite&)> body;
    std::vector<FileCheck> files;
    unsigned servers = kAllServers;
};

// gtest prints a test's parameter through this operator, so a listing or a failure shows the case
// name instead of the raw bytes of the object.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

std::string work(const ApacheSite& s) { return s.work_dir(); }

const std::vector<Case>& cases()
{
    // Built at the first call and kept. Entries follow the field order of Case: name, query, body,
    // files and, where a case differs between servers, the mask; leaving the mask out means all
    // servers.
    static const std::vector<Case> table = {
        // Usage page.
        {"usage_page_without_query", "",
         [](const ApacheSite& s) { return usage_page("partcodec", s.config_path()); }, {}},
        {"usage_page_for_unknown_mode", "?x+order.dbf",
         [](const ApacheSite& s) { return usage_page("partcodec", s.config_path()); }, {}},
        // A query holding "=" is a form query: Apache passes no arguments.
        {"usage_page_for_query_with_equals_sign", "?e=order.dbf",
         [](const ApacheSite& s) { return usage_page("partcodec", s.config_path()); }, {}},

        // Encoding.
        {"encodes_source", "?e+order.dbf",
         [](const ApacheSite&) { return base64_lines(kOrder); }, {}},
        {"encodes_source_given_alone", "?order.dbf",
         [](const ApacheSite&) { return base64_lines(kOrder); }, {}},
        {"encodes_with_mime_header", "?E+order.dbf",
         [](const ApacheSite&) { return mime_header("order.dbf") + base64_lines(kOrder); }, {}},
        {"encodes_into_target", "?e+order.dbf+mime.tmp",
         [](const ApacheSite&) { return std::string(); },
         {{"work/mime.tmp", base64_lines(kOrder)}}},

        // Decoding.
        {"decodes_both_attachments_into_work_dir", "?d+subdir/VORN_POP0000000A",
         [](const ApacheSite&) { return std::string("pricelist.dbf\nnotes.txt\n"); },
         {{"work/pricelist.dbf", kPricelist}, {"work/notes.txt", kNotes},
          {"work/subdir/pricelist.dbf", std::nullopt}}},

        // URL-encoded names arrive decoded.
        {"encoded_slash_names_a_subfolder", "?e+sub%2Forder.dbf",
         [](const ApacheSite&) { return base64_lines(kSubOrder); }, {}},
        {"encoded_slash_in_mime_header_name", "?E+sub%2Forder.dbf",
         [](const ApacheSite&) { return mime_header("sub/order.dbf") + base64_lines(kSubOrder); },
         {}},
        {"encoded_blank_in_source", "?e+my%20file.txt",
         [](const ApacheSite&) { return base64_lines(kBlankName); }, {}},
        {"encoded_plus_stays_in_the_name", "?e+a%2Bb.txt",
         [](const ApacheSite&) { return base64_lines(kPlusName); }, {}},
        // Apache puts a backslash before "&"; the launcher doesn't.
        {"name_with_ampersand_through_launcher", "?e+a%26b.txt",
         [](const ApacheSite&) { return base64_lines(kAmpersandName); }, {}, kThroughLauncher},
        {"raw_ampersand_through_launcher", "?E+a&b.txt",
         [](const ApacheSite&) { return mime_header("a&b.txt") + base64_lines(kAmpersandName); }, {},
         kThroughLauncher},
        {"encoded_blank_in_target", "?e+sub%2Forder.dbf+out%20file.tmp",
         [](const ApacheSite&) { return std::string(); },
         {{"work/out file.tmp", base64_lines(kSubOrder)}}},

        // Names that would leave the working directory serve nothing.
        {"refuses_parent_folder", "?e+..%2Fsecret",
         [](const ApacheSite& s) { return cant_read(work(s) + "../secret"); }, {}},
        {"refuses_parent_folder_behind_subfolder", "?E+sub%2F..%2F..%2Fsecret",
         [](const ApacheSite& s) { return cant_read(work(s) + "sub/../../secret"); }, {}},
        {"refuses_absolute_path", "?e+%2Fetc%2Fpasswd",
         [](const ApacheSite& s) { return cant_read(work(s) + "/etc/passwd"); }, {}},
        {"refuses_absolute_path_of_planted_file", "?e+{ROOT}secret",
         [](const ApacheSite& s) { return cant_read(work(s) + s.root() + "secret"); }, {}},
        {"refuses_parent_folder_for_decoding", "?d+..%2Fsecret",
         [](const ApacheSite& s) { return cant_read(work(s) + "../secret"); }, {}},
        {"refuses_target_in_parent_folder", "?e+order.dbf+..%2Fleak.tmp",
         [](const ApacheSite&) { return cant_write("../leak.tmp"); },
         {{"leak.tmp", std::nullopt}}},
        // Markup in a name leaves as text. Apache puts a backslash before
        // "<" and ">", which makes any such name a refused one; through the
        // launcher a name that isn't there is reported to the server's log.
        {"markup_in_refused_name_is_escaped", "?e+..%2F%3Ciframe%20src%3D%2F%2Fevil.example%3E",
         [](const ApacheSite& s) {
             // The query decodes to "../<iframe src=//evil.example>". Apache's backslash comes
             // first, giving "\<", and the program then escapes only the markup character, so the
             // page holds "\&lt;". The C++ literal doubles the backslash.
             return cant_read(work(s) + "../\\&lt;iframe src=//evil.example\\&gt;");
         },
         {}, kThroughApache},
        {"markup_in_refused_name_is_escaped_through_launcher",
         "?e+..%2F%3Ciframe%20src%3D%2F%2Fevil.example%3E",
         [](const ApacheSite& s) { return cant_read(work(s) + "../&lt;iframe src=//evil.example&gt;"); },
         {}, kThroughLauncher},
        {"markup_in_name_is_escaped", "?e+%3Ciframe%20src%3D%2F%2Fevil.example%3E",
         [](const ApacheSite& s) {
             // No parent folder in this name: the backslash alone gets it refused, so the message
             // appears here, while the same query through the launcher yields an empty body.
             return cant_read(work(s) + "\\&lt;iframe src=//evil.example\\&gt;");
         },
         {}, kThroughApache},
        {"markup_in_missing_name_shows_nothing_through_launcher",
         "?e+%3Ciframe%20src%3D%2F%2Fevil.example%3E",
         [](const ApacheSite&) { return std::string(); }, {}, kThroughLauncher},
        {"refuses_absolute_target", "?e+order.dbf+{ROOT}leak.tmp",
         [](const ApacheSite& s) { return cant_write(s.root() + "leak.tmp"); },
         {{"leak.tmp", std::nullopt}}},
    };
    return table;
}

std::string expand(std::string query, const ApacheSite& site)
{
    const std::string key = "{ROOT}";
    // Each search starts from the beginning again. It ends because url_encode turns braces into
    // "%7B" and "%7D", so the inserted text can't contain the key. As root() ends in "/",
    // "{ROOT}secret" becomes the encoded folder, "%2F" and "secret".
    for (auto at = query.find(key); at != std::string::npos; at = query.find(key))
        query.replace(at, key.size(), url_encode(site.root()));
    return query;
}

// Lets header values be compared without regard to spacing and letter case: "text/html;
// charset=ISO-8859-1" becomes "text/html;charset=iso-8859-1". Bytes outside A to Z are kept as
// they are.
std::string without_blanks_lower(const std::string& text)
{
    std::string out;
    for (char ch : text)
        if (ch != ' ' && ch != '\t')
            out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    return out;
}

using Param = std::tuple<http::Server, Case>;

// Each server with the cases that apply to it.
std::vector<Param> params()
{
    // Runs during InitGoogleTest, before the servers have been looked for, so it lists cases for
    // all of them. Whether a server is installed is decided later, in Http::SetUp.
    std::vector<Param> all;
    for (http::Server kind : kServers)
        for (const Case& c : cases())
            if ((c.servers & (1u << static_cast<unsigned>(kind))) != 0)
                all.emplace_back(kind, c);
    return all;
}

// The site of a server; skips when the server is not installed.
const ApacheSite* site_of(http::Server kind)
{
    const auto& e = g_servers->entries[kind];
    if (!e.binary)
        return nullptr;
    // A null result alone doesn't tell a missing server from one that failed to start; only the
    // second records a failure. Callers check the binary first and skip by themselves.
    if (!e.site)
        ADD_FAILURE() << http::name_of(kind) << " did not start: " << e.error;
    return e.site.get();
}

class Http : public testing::TestWithParam<Param> {
protected:
    const ApacheSite* site_ = nullptr;

    // gtest runs the test body only if SetUp neither skipped nor failed fatally. The failure added
    // by site_of is not fatal, so FAIL is what keeps Answers from using a null site_.
    void SetUp() override
    {
        const http::Server kind = std::get<0>(GetParam());
        if (!g_servers->entries[kind].binary)
            GTEST_SKIP() << http::name_of(kind) << " is not installed";
        site_ = site_of(kind);
        if (site_ == nullptr)
            FAIL();
    }
};

TEST_P(Http, Answers)
{
    const Case& c = std::get<1>(GetParam());
    const ApacheSite& site = *site_;
    const std::string target = site.url_path() + expand(c.query, site);

    // Declared outside the try block so the checks below can read it. An exception from get means
    // there was no complete answer to check, hence the fatal FAIL, with the server's log to
    // explain it.
    http::Response response;
    try {
        response = http::get(site.port(), target);
    } catch (const std::exception& e) {
        FAIL() << "GET " << target << ": " << e.what() << "\n" << site.error_log_tail();
    }

    // The checks from here on are not fatal, so one run reports a wrong status, header, body and
    // file together.
    EXPECT_EQ(200, response.status) << response.status_line << "\n" << site.error_log_tail();
    EXPECT_EQ("text/html;charset=iso-8859-1",
              without_blanks_lower(response.header("Content-Type").value_or("(none)")));
    EXPECT_EQ(c.body(site), response.body) << "GET " << target;
    // 20 base64 characters stand for the first 15 bytes of the secret, "password=not fo". These
    // are whole groups within the first line, so neither padding nor a line break can alter them.
    // This catches a served secret even where the body comparison has already failed.
    EXPECT_EQ(std::string::npos, response.body.find(base64_lines(kSecret).substr(0, 20)))
        << "the file beside the working directory was served";

    for (const FileCheck& f : c.files) {
        const auto actual = site.read_file(f.path);
        if (!f.bytes)
            EXPECT_FALSE(actual.has_value()) << f.path << " must not exist";
        else if (!actual)
            ADD_FAILURE() << f.path << " was not written";
        else
            EXPECT_EQ(*f.bytes, *actual) << f.path;
    }
    // Read back after every case, since a query could also overwrite or remove the file; "(gone)"
    // tells a missing file from a changed one.
    EXPECT_EQ(kSecret, site.read_file("secret").value_or("(gone)"));
}

// The names come out as "apache_encodes_source". gtest accepts only letters, digits and
// underscores in them and wants each one unique, which binds the names in the table as well.
INSTANTIATE_TEST_SUITE_P(
    Servers, Http, testing::ValuesIn(params()),
    [](const testing::TestParamInfo<Param>& info) {
        return std::string(http::name_of(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// Requests that come together and write one file: each round's file is one
// request's whole output, as when they come one after the other.
TEST(ApacheRequests, ConcurrentRequestsWritingOneNameLeaveOneWholeFile)
{
    if (!g_servers->entries[http::Server::apache].binary)
        GTEST_SKIP() << "apache2 is not installed";
    const ApacheSite* apache = site_of(http::Server::apache);
    ASSERT_NE(nullptr, apache);
    const ApacheSite& site = *apache;
    constexpr int kAtOnce = 4;
    std::vector<std::string> outputs;
    for (int n = 0; n < kAtOnce; ++n) {
        // Fixed seeds, 500 to 503, give the same four contents in every run. As the contents are
        // unrelated random bytes, a file mixed from two requests matches none of the expected
        // outputs.
        std::mt19937 generator(500 + n);
        std::string bytes(2 << 20, '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(generator() & 0xFF);
        site.write_file("work/c" + std::to_string(n), bytes);
        // All four outputs have the same length: 2097152 bytes give 699051 groups and 36792 line
        // ends, with the final LF 2832997 bytes. The size in the failure message thus shows
        // whether the file was cut short or mixed.
        outputs.push_back(base64_lines(bytes));
    }
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> clients;
        // Sized before the threads start, so each thread writes its own element and the vector
        // never moves. The index n is captured by value because the loop changes it while threads
        // are running.
        std::vector<int> statuses(kAtOnce, 0);
        for (int n = 0; n < kAtOnce; ++n)
            clients.emplace_back([&, n] {
                try {
                    statuses[n] =
                        http::get(site.port(), site.url_path() + "?e+c" + std::to_string(n) +
                                                   "+same.txt").status;
                } catch (const std::exception&) {
                    // An exception that left the thread's function would end the whole process, so
                    // a failed request is noted as -1 and shows up in the comparison with 200.
                    statuses[n] = -1;
                }
            });
        // All clients must have ended before the statuses and the file are read; until then a
        // request may still be writing.
        for (auto& client : clients)
            client.join();
        EXPECT_EQ(std::vector<int>(kAtOnce, 200), statuses) << site.error_log_tail();
        const std::string left = site.read_file("work/same.txt").value_or("(none)");
        // Which request wins is left open: any one whole output will do. A missing file reads as
        // "(none)", which matches none of them, and the first bad round ends the test.
        ASSERT_NE(outputs.end(), std::find(outputs.begin(), outputs.end(), left))
            << "round " << round << ": same.txt (" << left.size()
            << " bytes) is none of the outputs";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // gtest goes first because it takes its own flags out of argc and argv, leaving the program's
    // options for the parser below. A command line the parser rejects ends the run with 2 before
    // any server is started.
    testing::InitGoogleTest(&argc, argv);
    if (!support::Options().value("program", g_program).value("launcher", g_launcher).parse(argc, argv))
        return 2;
    g_servers = new Servers;
    testing::AddGlobalTestEnvironment(g_servers);  // owned by gtest
    return RUN_ALL_TESTS();
}
