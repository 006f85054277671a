// partcodec against another mail tool and against messages built here:
// what mpack writes, mode d takes apart; what mode E writes, munpack takes
// apart; and random well-formed messages decode to exactly their files.
//   partcodec_interop --program=PATH [gtest flags]
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/bytes.h"
#include "support/child.h"
#include "support/files.h"
#include "support/options.h"

namespace fs = std::filesystem;

namespace {

std::string g_program;

using Files = std::map<std::string, std::string>;   // name -> bytes

constexpr auto kTimeout = std::chrono::seconds(60);
const std::string kHeader = "Content-Type:text/html;charset=iso-8859-1\r\n\n";

struct Outcome {
    int status = -1;   // -1 when ended by a signal or the timeout
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Starts argv (the first word looked up on PATH) in cwd, without a shell;
// standard input is empty, standard output and error go to files in io.
Outcome run(const std::vector<std::string>& argv_text, const std::string& cwd, const std::string& io)
{
    const std::string out_path = io + "/out";
    const std::string err_path = io + "/err";
    support::Child child{argv_text, "", out_path, err_path, cwd, nullptr};
    // mpack would split large files into several messages.
    child.prepare = [] { unsetenv("SPLITSIZE"); };
    Outcome result;
    const int wstatus = support::wait_or_kill(support::start_child(child), kTimeout, result.timed_out);
    result.status = result.timed_out ? -1 : support::exit_status(wstatus);
    result.out = support::read_file(out_path);
    result.err = support::read_file(err_path);
    return result;
}

// The regular files directly in dir, by name.
Files files_in(const std::string& dir)
{
    Files files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? support::read_file(entry.path()) : "<not a regular file>";
    return files;
}

// Names the missing, unexpected and differing files, without printing
// contents that may run to hundreds of kilobytes.
void expect_files(const Files& expected, const Files& actual)
{
    for (const auto& [name, bytes] : expected) {
        auto found = actual.find(name);
        if (found == actual.end()) {
            ADD_FAILURE() << "file missing: " << name;
            continue;
        }
        const std::string& got = found->second;
        if (got == bytes)
            continue;
        const auto differ = std::mismatch(bytes.begin(), bytes.end(), got.begin(), got.end());
        ADD_FAILURE() << "file " << name << ": " << got.size() << " bytes instead of "
                      << bytes.size() << ", first difference at offset "
                      << (differ.first - bytes.begin());
    }
    for (const auto& [name, bytes] : actual)
        if (expected.count(name) == 0)
            ADD_FAILURE() << "file not expected: " << name << " (" << bytes.size() << " bytes)";
}

// A fresh root: the program and its .ini in cgi/, the working directory
// work/, and io/ for what the tools print.
class Folder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(g_program.empty()) << "no program given (--program=PATH)";
        root_ = support::make_temp_dir("partcodec-interop");
        fs::create_directories(root_ + "/cgi");
        fs::create_directories(work());
        fs::create_directories(io());
        fs::copy_file(g_program, root_ + "/cgi/partcodec");
        fs::permissions(root_ + "/cgi/partcodec", fs::perms::owner_all);
        support::write_file(root_ + "/cgi/partcodec.ini", work() + "/\n");
    }

    void TearDown() override
    {
        if (!root_.empty())
            fs::remove_all(root_);
    }

    std::string work() const { return root_ + "/work"; }
    std::string io() const { return root_ + "/io"; }

    Outcome partcodec(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{root_ + "/cgi/partcodec"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run(argv, work(), io());
    }

    // Decodes message as work/mail.txt: a normal run that prints each
    // attachment's name once, in order, says nothing on standard error and
    // leaves exactly the mail and the attachments.
    void expect_decoded(const std::string& message,
                        const std::vector<std::pair<std::string, std::string>>& attachments)
    {
        support::write_file(work() + "/mail.txt", message);
        const Outcome decoded = partcodec({"d", "mail.txt"});
        ASSERT_FALSE(decoded.timed_out);
        EXPECT_EQ(decoded.status, 1);
        std::string names;
        Files expected{{"mail.txt", message}};
        for (const auto& [name, bytes] : attachments) {
            names += name + "\n";
            expected[name] = bytes;
        }
        EXPECT_EQ(decoded.out, kHeader + names);
        EXPECT_EQ(decoded.err, "");
        expect_files(expected, files_in(work()));
    }

    // A folder of its own under the root, for a tool's input or output.
    std::string folder(const std::string& name)
    {
        const std::string path = root_ + "/" + name;
        fs::create_directories(path);
        return path;
    }

    std::string root_;
};

// ---- mpack writes, mode d reads ------------------------------------------------

using MpackParam = std::tuple<std::size_t, bool>;   // size, CR LF line ends

class FromMpack : public Folder, public testing::WithParamInterface<MpackParam> {};

TEST_P(FromMpack, DecodesToOriginalBytes)
{
    const auto [size, with_crlf] = GetParam();
    const std::string name = "sample" + std::to_string(size) + ".bin";
    const std::string original = support::random_bytes(size, static_cast<unsigned>(size) + 7);
    const std::string source = folder("src");
    support::write_file(source + "/" + name, original);

    const Outcome packed = run({"mpack", "-s", "interop", "-o", "msg.txt", name}, source, io());
    ASSERT_FALSE(packed.timed_out);
    ASSERT_EQ(packed.status, 0) << packed.err;
    std::string message = support::read_file(source + "/msg.txt");
    ASSERT_NE(message.find("filename=\"" + name + "\""), std::string::npos) << message;
    if (with_crlf)
        message = support::crlf(message);
    expect_decoded(message, {{name, original}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, FromMpack,
                         testing::Combine(testing::Values<std::size_t>(0, 1, 57, 4000, 300000),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<MpackParam>& info) {
                             return std::to_string(std::get<0>(info.param)) + "_bytes" +
                                    (std::get<1>(info.param) ? "_crlf" : "_lf");
                         });

// ---- Python's email package writes, mode d reads ---------------------------------

// Writes a message carrying the files named after its first two arguments,
// built the newer way (EmailMessage.add_attachment) or the older one
// (MIMEBase and encoders.encode_base64). Text files go as text, which
// add_attachment sends quoted-printable when that is shorter.
const char kPythonMaker[] = R"(
import sys
from email import encoders
from email.message import EmailMessage
from email.mime.base import MIMEBase
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
way, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
if way == "add_attachment":
    m = EmailMessage()
    m.set_content("Hello, the files are attached.\n")
    for name in names:
        data = open(name, "rb").read()
        if name.endswith(".txt"):
            m.add_attachment(data.decode("utf-8"), filename=name)
        else:
            m.add_attachment(data, maintype="application", subtype="octet-stream", filename=name)
else:
    m = MIMEMultipart()
    m.attach(MIMEText("Hello, the files are attached."))
    for name in names:
        part = MIMEBase("application", "octet-stream")
        part.set_payload(open(name, "rb").read())
        encoders.encode_base64(part)
        part.add_header("Content-Disposition", "attachment", filename=name)
        m.attach(part)
m["From"] = "alice@example.com"
m["To"] = "orders@example.org"
m["Subject"] = "Files"
open(out, "wb").write(m.as_bytes())
)";

using PythonParam = std::tuple<std::string, bool>;   // way, CR LF line ends

class FromPython : public Folder, public testing::WithParamInterface<PythonParam> {};

// Python writes names beyond ASCII in RFC 2231 form, a long one in
// numbered pieces; with no ASCII capitals their case can't tell where
// the name stands.
const std::string kShortName = "na\xc3\xafve caf\xc3\xa9.bin";
const std::string kLongName =
    "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xd0\xb7\xd0\xb0 "
    "\xd0\xb4\xd0\xb5\xd0\xba\xd0\xb0\xd0\xb1\xd1\x80\xd1\x8c 2026 \xe2\x80\x94 "
    "\xd0\xb8\xd1\x82\xd0\xbe\xd0\xb3\xd0\xb8.pdf";

// Lines of text that add_attachment sends quoted-printable: letters above
// ASCII, "=", a line long enough for a soft line break, a signature, and
// the line end after the last line, which Python always writes.
const std::string kNotesText =
    "Hello,\n"
    "\n"
    "the prices for December:\n"
    "caf\xc3\xa9 cr\xc3\xa8me = 2,50 \xe2\x82\xac; th\xc3\xa9 vert = 1,80 \xe2\x82\xac; and a line "
    "long enough for a soft line break\n"
    "-- \n"
    "Alice\n";

TEST_P(FromPython, DecodesToOriginalBytes)
{
    const auto [way, with_crlf] = GetParam();
    std::vector<std::pair<std::string, std::string>> originals;
    unsigned seed = 21;
    for (std::size_t size : {0, 1, 2, 3, 57, 100000})
        originals.push_back({"f" + std::to_string(size) + ".bin", support::random_bytes(size, seed++)});
    originals.push_back({kShortName, support::random_bytes(40, seed++)});
    originals.push_back({kLongName, support::random_bytes(41, seed++)});
    if (way == "add_attachment")
        originals.push_back({"notes.txt", kNotesText});
    const std::string source = folder("src");
    std::vector<std::string> argv{"python3", "-X", "utf8", "-c", kPythonMaker, way, "msg.txt"};
    for (const auto& [name, bytes] : originals) {
        support::write_file(source + "/" + name, bytes);
        argv.push_back(name);
    }
    const Outcome made = run(argv, source, io());
    ASSERT_FALSE(made.timed_out);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string message = support::read_file(source + "/msg.txt");
    ASSERT_NE(message.find("filename*=utf-8''na%C3%AFve%20caf%C3%A9.bin"), std::string::npos)
        << message.substr(0, 2000);
    if (way == "add_attachment") {
        ASSERT_NE(message.find("filename*1*="), std::string::npos) << message.substr(0, 2000);
        ASSERT_NE(message.find("Content-Transfer-Encoding: quoted-printable\n"
                               "Content-Disposition: attachment; filename=\"notes.txt\""),
                  std::string::npos) << message.substr(0, 2000);
    }
    if (with_crlf) {
        message = support::crlf(message);
        // The text's line ends are those of the mail.
        for (auto& [name, bytes] : originals)
            if (name == "notes.txt")
                bytes = support::crlf(bytes);
    }
    expect_decoded(message, originals);
}

INSTANTIATE_TEST_SUITE_P(Ways, FromPython,
                         testing::Combine(testing::Values("add_attachment", "mimebase"),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<PythonParam>& info) {
                             return std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "_crlf" : "_lf");
                         });

// What Python sends as it stands: texts 7bit and 8bit, bytes
// sent binary, and a mail attached twice: with a name (it is written
// whole, as Python wrote it, into the name given after the out file) and
// without one (its own named attachments are written instead). Each
// attached mail has a boundary of its own.
const char kPythonAsIsMaker[] = R"(
import sys
from email.message import EmailMessage
out, whole_name = sys.argv[1], sys.argv[2]
def attached(tag):
    inner = EmailMessage()
    inner["From"] = "bob@example.net"
    inner["Subject"] = "Figures " + tag
    inner.set_content("The figures are attached.\n")
    inner.add_attachment(open(tag + ".bin", "rb").read(), maintype="application",
                         subtype="octet-stream", filename=tag + ".bin")
    inner.add_attachment(open("seven.txt", "rb").read().decode("ascii"), filename=tag + ".txt",
                         cte="7bit")
    return inner
m = EmailMessage()
m.set_content("Hello, the files are attached.\n")
m.add_attachment(open("seven.txt", "rb").read().decode("ascii"), filename="seven.txt", cte="7bit")
m.add_attachment(open("eight.txt", "rb").read().decode("utf-8"), filename="eight.txt", cte="8bit")
m.add_attachment(open("table.bin", "rb").read(), maintype="application", subtype="octet-stream",
                 filename="table.bin", cte="binary")
named = attached("named")
m.add_attachment(named, filename=whole_name)
m.add_attachment(attached("nameless"))
m["From"] = "alice@example.com"
m["To"] = "orders@example.org"
m["Subject"] = "Files"
open(out, "wb").write(m.as_bytes())
open(whole_name, "wb").write(named.as_bytes())
)";

class FromPythonAsIs : public Folder, public testing::WithParamInterface<bool> {};

TEST_P(FromPythonAsIs, WritesEachPartAsItStands)
{
    const bool with_crlf = GetParam();
    // Lines beginning with "--" and one that looks like a field are text.
    const std::string seven = "Stock on 22 December:\n"
                              "\n"
                              "--\n"
                              "Content-Type: text/csv\n"
                              "-----\n"
                              "-- \n"
                              "Alice\n";
    const std::string eight = "Caf\xc3\xa9 cr\xc3\xa8me 2,50 \xe2\x82\xac\n"
                              "Th\xc3\xa9 vert 1,80 \xe2\x82\xac\n";
    // Every byte but CR and LF (which Python makes line ends of its own).
    std::string table;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            table += static_cast<char>(b);
    std::string more = support::random_bytes(600, 51);
    std::replace(more.begin(), more.end(), '\r', '.');
    table += "\n" + more + "\n";
    const std::string source = folder("src");
    std::vector<std::pair<std::string, std::string>> sources = {
        {"seven.txt", seven},
        {"eight.txt", eight},
        {"table.bin", table},
        {"named.bin", support::random_bytes(100, 52)},
        {"nameless.bin", support::random_bytes(101, 53)},
    };
    for (const auto& [name, bytes] : sources)
        support::write_file(source + "/" + name, bytes);
    const std::string whole_name = "forwarded.eml";
    const Outcome made = run({"python3", "-X", "utf8", "-c", kPythonAsIsMaker, "msg.txt", whole_name},
                             source, io());
    ASSERT_FALSE(made.timed_out);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string message = support::read_file(source + "/msg.txt");
    std::string whole = support::read_file(source + "/" + whole_name);
    const std::vector<std::string> fields = {
        "Content-Transfer-Encoding: 7bit\nContent-Disposition: attachment; filename=\"seven.txt\"",
        "Content-Transfer-Encoding: 8bit\nContent-Disposition: attachment; filename=\"eight.txt\"",
        "Content-Transfer-Encoding: binary\nContent-Disposition: attachment; filename=\"table.bin\"",
        "Content-Type: message/rfc822\n",
    };
    for (const auto& field : fields)
        ASSERT_NE(message.find(field), std::string::npos) << field;
    // Both bodies stand in the mail as they are.
    ASSERT_NE(message.find("\n\n" + table + "\n--"), std::string::npos);
    ASSERT_NE(message.find("\n\n" + whole + "\n--"), std::string::npos);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"seven.txt", seven},
        {"eight.txt", eight},
        {"table.bin", table},
        {whole_name, whole},
        {"nameless.bin", sources[4].second},
        {"nameless.txt", seven},
    };
    if (with_crlf) {
        message = support::crlf(message);
        // All but the base64 one keep the mail's line ends.
        for (auto& [name, bytes] : expected)
            if (name != "nameless.bin")
                bytes = support::crlf(bytes);
    }
    expect_decoded(message, expected);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, FromPythonAsIs, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "crlf" : "lf";
                         });

// ---- sharutils' uuencode writes, mode d reads ----------------------------------

// Where the block is pasted, and whether a relay dropped the blanks that
// end its lines.
using UuencodeParam = std::tuple<std::string, bool, bool>;   // where, blanks dropped, CR LF

class FromUuencode : public Folder, public testing::WithParamInterface<UuencodeParam> {};

// Older encoders wrote zero bits as blanks where uuencode writes "`"; a
// relay that then drops the blanks ending each line leaves data lines
// short of their count, which decode as if the zero bits were there.
std::string blanks_dropped(const std::string& encoded)
{
    std::string text, line;
    for (char ch : encoded) {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        if (line.compare(0, 6, "begin ") != 0) {
            std::replace(line.begin(), line.end(), '`', ' ');
            line.erase(line.find_last_not_of(' ') + 1);
        }
        text += line + "\n";
        line.clear();
    }
    return text + line;
}

TEST_P(FromUuencode, DecodesToOriginalBytes)
{
    const auto [where, dropped, with_crlf] = GetParam();
    // Zero bytes end many of its lines; the first line ends in a bit set,
    // so that a block pasted into a text still begins with a whole line.
    std::string original = support::random_bytes(5000, 61);
    for (std::size_t i = 0; i < original.size(); ++i)
        if (i % 45 > 40 || (i > 3000 && i < 3500) || i + 2 >= original.size())
            original[i] = '\0';
    original[44] = '\x01';
    const std::string name = "Scan 2026.tif";
    const std::string source = folder("src");
    support::write_file(source + "/scan.tif", original);
    const Outcome encoded = run({"uuencode", "scan.tif", name}, source, io());
    ASSERT_FALSE(encoded.timed_out);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    std::string block = encoded.out;
    ASSERT_EQ(block.rfind("begin 644 " + name + "\n", 0), 0u) << block.substr(0, 80);
    ASSERT_NE(block.find("\n`\nend\n"), std::string::npos);
    if (dropped) {
        block = blanks_dropped(block);
        ASSERT_NE(block.find("\n\nend\n"), std::string::npos);
    }

    std::string message = "From: bob@example.net\n"
                          "To: alice@example.com\n"
                          "Subject: The scan\n"
                          "MIME-Version: 1.0\n";
    if (where == "text") {
        message += "Content-Type: text/plain; charset=us-ascii\n"
                   "\n"
                   "Here is the scan:\n"
                   "\n" + block +
                   "\n"
                   "Bob\n";
    } else {
        const std::string boundary = "=_scan_0001";
        message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
                   "\n"
                   "--" + boundary + "\n"
                   "Content-Type: text/plain; charset=us-ascii\n"
                   "\n"
                   "Here is the scan.\n"
                   "\n"
                   "--" + boundary + "\n"
                   "Content-Type: application/octet-stream\n"
                   "Content-Transfer-Encoding: x-uuencode\n"
                   "\n" + block +
                   "\n"
                   "--" + boundary + "--\n";
    }
    if (with_crlf)
        message = support::crlf(message);
    expect_decoded(message, {{name, original}});
}

INSTANTIATE_TEST_SUITE_P(Pasted, FromUuencode,
                         testing::Combine(testing::Values("text", "part"), testing::Bool(),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<UuencodeParam>& info) {
                             return "in_" + std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "_blanks_dropped" : "") +
                                    (std::get<2>(info.param) ? "_crlf" : "_lf");
                         });

// ---- mode E writes, munpack reads ---------------------------------------------

class ToMunpack : public Folder, public testing::WithParamInterface<std::size_t> {};

TEST_P(ToMunpack, UnpacksToOriginalBytes)
{
    const std::size_t size = GetParam();
    const std::string name = "part" + std::to_string(size) + ".bin";
    const std::string original = support::random_bytes(size, static_cast<unsigned>(size) + 11);
    support::write_file(work() + "/" + name, original);

    const Outcome encoded = partcodec({"E", name});
    ASSERT_FALSE(encoded.timed_out);
    ASSERT_EQ(encoded.status, 1) << encoded.err;
    ASSERT_EQ(encoded.out.compare(0, kHeader.size(), kHeader), 0) << encoded.out;
    const std::string part = encoded.out.substr(kHeader.size());

    const std::string boundary = "=_interop_3f9a";
    const std::string message = "From: sender@example.org\n"
                                "To: receiver@example.org\n"
                                "Subject: interop\n"
                                "MIME-Version: 1.0\n"
                                "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
                                "\n"
                                "--" + boundary + "\n" + part +
                                "--" + boundary + "--\n";
    const std::string message_path = folder("msg") + "/msg.txt";
    support::write_file(message_path, message);

    const std::string unpacked = folder("unpacked");
    const Outcome unpack = run({"munpack", "-f", "-q", message_path}, unpacked, io());
    ASSERT_FALSE(unpack.timed_out);
    ASSERT_EQ(unpack.status, 0) << unpack.out << unpack.err;
    expect_files({{name, original}}, files_in(unpacked));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ToMunpack,
                         testing::Values<std::size_t>(0, 1, 2, 57, 58, 4000, 300000),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::to_string(info.param) + "_bytes";
                         });

// ---- mode E writes, Python's email reads -----------------------------------------

// Prints the fields of the part header in argv[1] as name=value lines, then
// the file name the package reads from it, as hex.
const char* const kPythonHeaderReader = R"(
import sys, email, email.policy
with open(sys.argv[1], 'rb') as f:
    part = email.message_from_binary_file(f, policy=email.policy.compat32)
for name in part.keys():
    print(name)
print(part.get_filename().encode('utf-8', 'surrogateescape').hex())
)";

struct HeaderName {
    std::string name;   // the file's name
    std::string read;   // the name the package reads, as UTF-8
};

void PrintTo(const HeaderName& row, std::ostream* os) { *os << testing::PrintToString(row.name); }

class ToPythonHeader : public Folder, public testing::WithParamInterface<HeaderName> {};

// Whatever the name holds, the header stays two fields and the name comes
// back whole.
TEST_P(ToPythonHeader, ReadsTwoFieldsAndTheWholeName)
{
    const HeaderName& row = GetParam();
    support::write_file(work() + "/" + row.name, "abcd");
    const Outcome encoded = partcodec({"E", row.name});
    ASSERT_EQ(encoded.status, 1) << encoded.err;
    const std::string part = encoded.out.substr(kHeader.size());
    const std::string part_path = folder("part") + "/part.txt";
    support::write_file(part_path, part);

    const Outcome read = run({"python3", "-c", kPythonHeaderReader, part_path}, folder("py"), io());
    ASSERT_EQ(read.status, 0) << read.err;
    std::string hex;
    for (unsigned char ch : row.read) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    EXPECT_EQ(read.out, "Content-Transfer-Encoding\nContent-Disposition\n" + hex + "\n");
}

// A name that is not UTF-8 goes out without a charset, which the package
// reads as ISO-8859-1.
INSTANTIATE_TEST_SUITE_P(Names, ToPythonHeader,
                         testing::Values(HeaderName{"order.dbf", "order.dbf"},
                                         HeaderName{"a\"b\\c; d.txt", "a\"b\\c; d.txt"},
                                         HeaderName{"a\"; filename=\"evil.exe\r\n\r\n--b",
                                                    "a\"; filename=\"evil.exe\r\n\r\n--b"},
                                         HeaderName{"tab\there\x01.txt", "tab\there\x01.txt"},
                                         HeaderName{"caf\xc3\xa9\x01.txt", "caf\xc3\xa9\x01.txt"},
                                         HeaderName{"latin\xe9\n.txt", "latin\xc3\xa9\n.txt"}),
                         [](const testing::TestParamInfo<HeaderName>& info) {
                             return "name_" + std::to_string(info.index);
                         });

// ---- Random messages ------------------------------------------------------------

struct Attachment {
    std::string name;    // as partcodec must print it
    std::string bytes;
    bool text = false;   // sent as lines of the mail (quoted-printable text, or a body as
                         // it stands): its line ends are the mail's
};

struct Message {
    std::string text;
    std::vector<Attachment> attachments;   // in the order they appear
};

// One character of a name: its UTF-8 bytes and its byte in ISO-8859-1
// and in windows-1252 (0 where the charset has none).
struct Letter {
    std::string utf8;
    unsigned char latin1;
    unsigned char cp1252;
};

using Name = std::vector<Letter>;

// The forms a name is written in, and where it stands.
enum Form { kBare, kQuoted, kRaw, kWordB, kWordQ, kExtended, kContinued, kForms };
enum Place { kOnDispositionLine, kOnFoldedLine, kValueOnNextLine, kOnContentType, kPlaces };

// True for bytes that are valid UTF-8.
bool valid_utf8(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                                          : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || (n == 2 && b < 0xC2) || i + n > bytes.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

std::string hex_escape(unsigned char b, char lead, bool lower = false)
{
    static const char upper_hex[] = "0123456789ABCDEF";
    static const char lower_hex[] = "0123456789abcdef";
    const char* hex = lower ? lower_hex : upper_hex;
    return std::string(1, lead) + hex[b >> 4] + hex[b & 15];
}

// Encoding values under which a body stands as it is, and those of uuencode.
const std::vector<std::string> kAsIsValues = {"7bit", "8bit", "binary"};
const std::vector<std::string> kUuencodeValues = {"x-uuencode", "uuencode", "x-uue"};

// Writes one random message from a seed: header, preamble, text parts,
// nested multiparts, attachments in base64, quoted-printable, uuencoded
// or as they stand (texts, bytes and attached mails), attached mails
// without a name whose own attachments count, and uuencoded blocks and
// text that only looks like one in the texts; with field names in
// random letter case, other fields around the ones that matter, and
// names in every form senders write them.
class MessageMaker {
public:
    explicit MessageMaker(unsigned seed) : rng_(seed) {}

    Message make()
    {
        Message m;
        const std::string boundary = new_boundary();
        m.text = mail_header(boundary);
        if (chance(2))
            m.text += "This is a multi-part message in MIME format.\n\n";
        if (chance(4))
            m.text += plain_lines(m.attachments);
        const int count = number(1, 6);
        for (int i = 0; i < count; ++i) {
            if (chance(3))
                m.text += delimiter(boundary) + text_part(m.attachments);
            m.text += delimiter(boundary) + some_part(m.attachments);
        }
        // Nested parts may all be texts: a mail has one attachment at least,
        // or the run rightly finds none.
        if (m.attachments.empty())
            m.text += delimiter(boundary) + attachment(m.attachments);
        m.text += delimiter(boundary, true);
        if (chance(3))
            m.text += words(1, 8) + "\n";
        return m;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int one_in) { return number(1, one_in) == 1; }
    template <typename T>
    const T& pick(const std::vector<T>& list)
    {
        return list[static_cast<std::size_t>(number(0, static_cast<int>(list.size()) - 1))];
    }

    std::string word(int low, int high, const std::string& letters = "abcdefghijklmnopqrstuvwxyz")
    {
        std::string text;
        for (int n = number(low, high); n > 0; --n)
            text += letters[static_cast<std::size_t>(number(0, static_cast<int>(letters.size()) - 1))];
        return text;
    }

    std::string words(int low, int high)
    {
        std::string text;
        for (int n = number(low, high); n > 0; --n)
            text += (text.empty() ? "" : " ") + word(1, 9);
        return text;
    }

    // The text as written, or all small, all capitals, or each letter at random.
    std::string mixed_case(const std::string& text)
    {
        const int style = number(0, 3);
        if (style == 0)
            return text;
        std::string result = text;
        for (char& ch : result) {
            const bool upper = style == 1 ? false : style == 2 ? true : chance(2);
            if (ch >= 'a' && ch <= 'z' && upper)
                ch = static_cast<char>(ch - 'a' + 'A');
            else if (ch >= 'A' && ch <= 'Z' && !upper)
                ch = static_cast<char>(ch - 'A' + 'a');
        }
        return result;
    }

    std::string blanks()
    {
        static const char* const choices[] = {"", " ", "\t", "  ", " \t"};
        return choices[number(0, 4)];
    }

    std::string mail_header(const std::string& boundary)
    {
        return "From: " + word(3, 8) + "@example.org\n"
               "To: " + word(3, 8) + "@example.com\n"
               "Subject: " + words(1, 6) + "\n"
               "Date: Mon, 2 Mar 2009 10:15:00 +0100\n" +
               mixed_case("MIME-Version") + ": 1.0\n" +
               boundary_field("multipart/mixed", boundary) + "\n";
    }

    // A part after a boundary line: now and then a multipart, or an
    // attached mail without a name, else an attachment.
    std::string some_part(std::vector<Attachment>& attachments)
    {
        if (chance(4))
            return nested(attachments);
        if (depth_ == 0 && chance(8))
            return nameless_mail(attachments);
        return attachment(attachments);
    }

    // A whole mail of its own: texts and attachments between its boundary lines.
    std::string inner_mail(std::vector<Attachment>& attachments)
    {
        ++depth_;
        const std::string boundary = new_boundary();
        std::string text = mail_header(boundary);
        for (int n = number(1, 3); n > 0; --n)
            text += delimiter(boundary) + (chance(3) ? text_part(attachments) : attachment(attachments));
        text += delimiter(boundary, true);
        --depth_;
        return text;
    }

    // An attached mail without a name: no attachment itself, so the
    // attachments inside it are written.
    std::string nameless_mail(std::vector<Attachment>& attachments)
    {
        std::string header = mixed_case("Content-Type") + ": message/rfc822\n";
        if (chance(2))
            header += mixed_case("Content-Disposition") + ": " +
                      (chance(2) ? "attachment" : "inline") + "\n";
        if (chance(2))
            header += mixed_case("Content-Transfer-Encoding") + ": " + pick(kAsIsValues) + "\n";
        if (chance(2))
            header = other_field() + header;
        return header + "\n" + inner_mail(attachments);
    }

    // ---- Boundaries -----------------------------------------------------------

    std::string new_boundary()
    {
        static const std::string alnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        switch (number(0, 2)) {
        case 0: return "=_" + word(6, 12, alnum);
        case 1: return "----=_NextPart_" + word(3, 3, "0123456789") + "_" + word(8, 16, alnum);
        default: return word(12, 30, alnum + "-_.");
        }
    }

    // A Content-Type field declaring boundary, quoted or bare (when it may
    // be), on the field's first line or folded onto the next.
    std::string boundary_field(const std::string& type, const std::string& boundary)
    {
        const bool bare = boundary.find('=') == std::string::npos && chance(2);
        return mixed_case("Content-Type") + ": " + type + (chance(2) ? "; " : ";\n\t") +
               "boundary=" + (bare ? boundary : "\"" + boundary + "\"") +
               (chance(3) ? "; charset=\"utf-8\"" : "") + "\n";
    }

    // A boundary line, now and then with blanks after it.
    std::string delimiter(const std::string& boundary, bool closing = false)
    {
        return "--" + boundary + (closing ? "--" : "") + (chance(8) ? " \t" : "") + "\n";
    }

    // A multipart of its own inside the message: text parts and
    // attachments between its boundary lines, and text around them.
    std::string nested(std::vector<Attachment>& attachments)
    {
        static const std::vector<std::string> kinds = {"multipart/mixed", "multipart/related",
                                                       "multipart/alternative"};
        const std::string boundary = new_boundary();
        std::string text = boundary_field(pick(kinds), boundary) + "\n";
        if (chance(3))
            text += "\n";
        for (int n = number(1, 3); n > 0; --n)
            text += delimiter(boundary) + (chance(4) ? text_part(attachments) : attachment(attachments));
        text += delimiter(boundary, true);
        return text + (chance(2) ? "\n" : "");
    }

    // ---- Text parts and fields no rule looks at ---------------------------------

    // A field that none of the rules looks at.
    std::string other_field()
    {
        switch (number(0, 3)) {
        case 0: return mixed_case("Content-Description") + ": " + words(1, 5) + "\n";
        case 1: return mixed_case("Content-ID") + ": <" + word(5, 12) + "@example.org>\n";
        case 2: return "X-Attachment-Id: f_" + word(6, 10, "0123456789abcdef") + "\n";
        default: return "Content-MD5: " + support::base64(word(16, 16)) + "\n";
        }
    }

    // A text part without a name: quoted-printable, or as it stands with
    // its lines read for uuencoded blocks (a block found is an attachment)
    // and lines that only look like one, with no encoding named now and then.
    std::string text_part(std::vector<Attachment>& attachments)
    {
        const bool quoted = chance(3);
        std::string text = mixed_case("Content-Type") + ": text/plain; charset=utf-8\n";
        if (quoted || chance(4) != 1)
            text += mixed_case("Content-Transfer-Encoding") + ": " +
                    (quoted ? "quoted-printable" : chance(2) ? "7bit" : "8bit") + "\n";
        if (chance(2))
            text += mixed_case("Content-Disposition") + ": inline\n";
        text += "\n";
        if (quoted)
            return text + quoted_lines(text_content()) + "\n";
        text += plain_lines(attachments);
        return text + (chance(2) ? "\n" : "");
    }

    // Lines of words, among them now and then uuencoded blocks, which are
    // attachments named by their begin lines, and lines that begin like a
    // block but write nothing. A block may be cut off by the boundary line
    // after the text.
    std::string plain_lines(std::vector<Attachment>& attachments)
    {
        static const std::vector<std::string> look_alike = {
            "begin 100 years ago\nthe war ended\n",   // no count on the next line
            "begin 644 now\nHELLO WORLD\n",          // 40 bytes need 56 characters
            "begin 644 x\nMQUJD\n",
            "begin 644 empty.txt\n`\nend\n",          // an empty file
            "begin 64 x\n#86)C\n`\nend\n",            // two digits
            "Begin 644 x\n#86)C\n`\nend\n",
            "begin 644 \n#86)C\n`\nend\n",            // no name
        };
        std::string text;
        for (int n = number(0, 4); n > 0; --n) {
            const int kind = number(1, 8);
            if (kind == 1)
                text += pick(look_alike);
            else if (kind == 2)
                text += uuencoded_block(attachments, true);
            else
                text += words(1, 10) + "\n";
        }
        return text;
    }

    // A begin line naming a random name, now and then behind folders and
    // with blanks after it, and the lines of bytes. In a text the first
    // data line must be whole; the later ones may lose their trailing blanks.
    std::string uuencoded_block(std::vector<Attachment>& attachments, bool in_text,
                                const std::string& part_name = "")
    {
        const Name name = make_name(next_index_++, "utf-8", chance(2), chance(2), false);
        std::string begin = "begin " + pick(std::vector<std::string>{"644", "600", "0755", "666"}) + " ";
        if (chance(3))
            begin += pick(std::vector<std::string>{"pics/", "C:\\temp\\", "a/b/"});
        begin += utf8_of(name);
        if (chance(4))
            begin += pick(std::vector<std::string>{" ", "\t", " \t "});
        begin += "\n";
        // A block of no bytes begins with its count-0 line: none to write.
        std::string bytes = binary_content();
        if (bytes.empty())
            bytes = "x";
        attachments.push_back({numbered(part_name.empty() ? utf8_of(name) : part_name), bytes, false});
        return begin + uu_lines(bytes, in_text);
    }

    // Data lines of bytes, zero bits as "`" or as blanks, the blanks
    // ending a line dropped now and then (all but the first line's where
    // keep_first); then the count-0 line and "end", the count-0 line
    // alone, or nothing when the next boundary line cuts the block off.
    std::string uu_lines(const std::string& bytes, bool keep_first)
    {
        const bool blanks = chance(2);
        const bool dropped = blanks && chance(2);
        const std::string text = support::uu_data_lines(bytes, blanks, dropped, keep_first);
        switch (number(0, 5)) {
        case 0: return text;
        case 1: return text + (blanks ? " " : "`") + "\n";
        default: return text + (blanks ? " " : "`") + "\nend" + (chance(4) ? " " : "") + "\n";
        }
    }

    // ---- Bodies -------------------------------------------------------------------

    std::string binary_content()
    {
        const int kind = number(1, 20);
        const int size = kind <= 14 ? number(0, 300) : kind <= 19 ? number(300, 5000)
                                                                  : number(5000, 60000);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(number(0, 255));
        return bytes;
    }

    // Lines of text as mail carries them: words with letters above ASCII,
    // "=", blanks at a line's end, empty lines, long lines, and lines that
    // begin with "--" without being a boundary; a line end after the last
    // line or not.
    std::string text_content()
    {
        std::string text;
        for (int n = number(2, 8); n > 0; --n) {
            switch (number(0, 9)) {
            case 0: text += "\n"; break;
            case 1: text += "-- \n"; break;
            case 2: text += "--\n"; break;
            case 3: text += "-- " + words(1, 4) + "\n"; break;
            case 4: text += words(1, 3) + " = " + word(1, 4, "0123456789") + "\n"; break;
            case 5: text += words(1, 4) + (chance(2) ? " " : "\t") + "\n"; break;
            case 6: text += words(12, 20) + "\n"; break;
            case 7: text += words(1, 3) + " caf\xc3\xa9 \xe2\x82\xac " + words(1, 3) + "\n"; break;
            default: text += words(1, 8) + "\n"; break;
            }
        }
        if (chance(4))
            text += words(1, 5) + (chance(3) ? " " : "");
        return text;
    }

    // Quoted-printable of a text: each LF a hard line break, lines kept
    // within width by soft line breaks, blanks before a line end sent as
    // they stand or escaped, now and then a soft line break at the very
    // end; no line end after the last line.
    std::string quoted_lines(const std::string& text)
    {
        const std::size_t width = static_cast<std::size_t>(number(20, 75));
        std::string body, line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char ch = text[i];
            const auto b = static_cast<unsigned char>(ch);
            if (ch == '\n') {
                body += line + "\n";
                line.clear();
                continue;
            }
            const bool before_line_end = i + 1 == text.size() || text[i + 1] == '\n';
            std::string token;
            if ((ch == ' ' || ch == '\t') && before_line_end && chance(2))
                token = hex_escape(b, '=');
            else if ((b >= ' ' && b < 0x7F && b != '=') || ch == '\t')
                token = std::string(1, ch);
            else
                token = hex_escape(b, '=', chance(6));
            put_token(body, line, token, width);
        }
        body += line;
        // The boundary's line end then follows the "=".
        if (!text.empty() && text.back() != '\n' && chance(3))
            body += "=";
        return body;
    }

    // Adds token to the line, ending the line first with a soft line break
    // where the token would take it past width.
    static void put_token(std::string& body, std::string& line, const std::string& token,
                          std::size_t width)
    {
        if (!line.empty() && line.size() + token.size() > width) {
            body += line + "=\n";
            line.clear();
        }
        line += token;
    }

    std::string base64_body(const std::string& bytes)
    {
        const std::string text = support::base64(bytes);
        const std::size_t width = 4 * static_cast<std::size_t>(number(15, 19));
        std::string body;
        for (std::size_t at = 0; at < text.size(); at += width)
            body += text.substr(at, width) + "\n";
        // The next boundary ends it, with or without an empty line first.
        return body + (chance(2) ? "\n" : "");
    }

    // Bytes of any value as one logical line of escapes and printable
    // characters, continued by soft line breaks; the boundary's line end
    // after it.
    std::string quoted_body(const std::string& bytes)
    {
        const std::size_t width = static_cast<std::size_t>(number(20, 75));
        std::string body, line;
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            std::string token;
            if (((b > ' ' && b < 0x7F && b != '=') || b == ' ' || b == '\t') && !chance(8))
                token = std::string(1, ch);
            else
                token = hex_escape(b, '=', chance(6));
            put_token(body, line, token, width);
        }
        return body + line + "\n";
    }

    // ---- Names --------------------------------------------------------------------

    // A name: one to three words of letters, some above ASCII, the
    // attachment's number and an extension. charset says which letters it
    // may hold: "utf-8", "latin1" or "cp1252"; blanks only where the form
    // can carry them; ASCII letters small only where asked.
    Name make_name(int index, const std::string& charset, bool with_blanks, bool with_8bit,
                   bool small_only)
    {
        static const std::vector<Letter> above_ascii = {
            {"\xc3\xa9", 0xE9, 0xE9}, {"\xc3\x89", 0xC9, 0xC9}, {"\xc3\xbc", 0xFC, 0xFC},
            {"\xc3\x9c", 0xDC, 0xDC}, {"\xc3\x9f", 0xDF, 0xDF}, {"\xc3\xb8", 0xF8, 0xF8},
            {"\xc3\xb1", 0xF1, 0xF1}, {"\xe2\x82\xac", 0, 0x80}, {"\xd0\x96", 0, 0},
            {"\xd0\xb4", 0, 0},       {"\xe6\x97\xa5", 0, 0},    {"\xe6\x9c\xac", 0, 0}};
        static const std::vector<std::string> extensions = {"bin", "dat", "txt", "pdf", "zip", "dbf"};
        const std::string ascii = small_only ? "abcdefghijklmnopqrstuvwxyz0123456789-_"
                                             : "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
        Name name;
        const auto add = [&name](const std::string& text) {
            for (char ch : text)
                name.push_back({std::string(1, ch), static_cast<unsigned char>(ch),
                                static_cast<unsigned char>(ch)});
        };
        for (int w = with_blanks ? number(1, 3) : 1; w > 0; --w) {
            if (!name.empty())
                add(" ");
            for (int n = number(1, 6); n > 0; --n) {
                Letter letter = pick(above_ascii);
                const bool held = charset == "utf-8" || (charset == "latin1" ? letter.latin1 : letter.cp1252);
                if (with_8bit && held && chance(3))
                    name.push_back(letter);
                else
                    add(word(1, 1, ascii));
            }
        }
        add(std::to_string(index) + "." + pick(extensions));
        return name;
    }

    static std::string utf8_of(const Name& name)
    {
        std::string text;
        for (const auto& l : name)
            text += l.utf8;
        return text;
    }

    static std::string bytes_of(const Name& name, const std::string& charset)
    {
        std::string bytes;
        for (const auto& l : name)
            bytes += charset == "utf-8" ? l.utf8
                                        : std::string(1, static_cast<char>(charset == "latin1" ? l.latin1 : l.cp1252));
        return bytes;
    }

    static std::string percent(const std::string& bytes)
    {
        std::string text;
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || ch == '.' ||
                ch == '-' || ch == '_')
                text += ch;
            else
                text += hex_escape(b, '%');
        }
        return text;
    }

    std::string encoded_word(char kind, const std::string& charset_name, const std::string& bytes)
    {
        std::string text = "=?" + charset_name + "?" + std::string(1, kind) + "?";
        if (kind == 'B')
            return text + support::base64(bytes) + "?=";
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (ch == ' ')
                text += '_';
            else if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                     ch == '.' || ch == '-')
                text += ch;
            else
                text += hex_escape(b, '=');
        }
        return text + "?=";
    }

    // Splits a name into 1 to pieces parts at letter boundaries.
    std::vector<Name> split(const Name& name, int pieces)
    {
        std::vector<Name> parts(1);
        const std::size_t cut = std::max<std::size_t>(1, name.size() / static_cast<std::size_t>(pieces));
        for (const auto& l : name) {
            if (parts.back().size() >= cut && static_cast<int>(parts.size()) < pieces)
                parts.emplace_back();
            parts.back().push_back(l);
        }
        return parts;
    }

    // How a sender names its charset.
    std::string charset_name(const std::string& charset)
    {
        static const std::vector<std::string> utf8 = {"utf-8", "UTF-8"};
        static const std::vector<std::string> latin1 = {"iso-8859-1", "ISO-8859-1"};
        return pick(charset == "utf-8" ? utf8 : latin1);
    }

    // The parameter param (name or filename) holding name in form; folded
    // lets a value run over continuation lines. Returns the text from the
    // parameter's name on; next_line puts the value on a line of its own.
    std::string parameter(const std::string& param, Form form, const Name& name,
                          const std::string& charset, bool folded, bool next_line)
    {
        const std::string fold = chance(2) ? "\n\t" : "\n ";
        const std::string gap = next_line ? "\n" + std::string(chance(2) ? "\t" : "  ") : "";
        const std::string bytes = bytes_of(name, charset);
        switch (form) {
        case kBare:
            return param + "=" + gap + bytes;
        case kQuoted: {
            std::string value = bytes;
            const auto blank = value.find(' ');
            // A quoted value broken at a blank: the blank begins the next line.
            if (folded && blank != std::string::npos)
                value.replace(blank, 1, "\n ");
            return param + "=" + gap + "\"" + value + "\"";
        }
        case kRaw:
            return param + "=" + gap + "\"" + bytes + "\"";
        case kWordB:
        case kWordQ: {
            const char kind = form == kWordB ? 'B' : 'Q';
            const std::string cs = charset_name(charset);
            const auto parts = split(name, number(1, 3));
            if (parts.size() == 1 && chance(2))
                return param + "=" + gap + encoded_word(kind, cs, bytes);
            std::string value;
            for (const auto& part : parts) {
                if (!value.empty())
                    value += folded ? fold : pick(std::vector<std::string>{" ", "\t", "", "  "});
                value += encoded_word(kind, cs, bytes_of(part, charset));
            }
            return param + "=" + gap + "\"" + value + "\"";
        }
        case kExtended:
            return param + "*=" + gap + charset_name(charset) + (chance(3) ? "'en'" : "''") + percent(bytes);
        default: {
            // RFC 2231 pieces; one that needs no escape may go as it stands.
            const auto parts = split(name, number(2, 4));
            std::string text;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const std::string piece = bytes_of(parts[i], charset);
                const bool plain = i > 0 && piece.find_first_of(" \"") == std::string::npos &&
                                   std::all_of(piece.begin(), piece.end(),
                                               [](char ch) { return ch > ' ' && ch < 0x7F; }) &&
                                   chance(2);
                if (i > 0)
                    text += ";" + (folded && chance(3) != 1 ? fold : std::string(" "));
                text += param + "*" + std::to_string(i) +
                        (plain ? "=" + (chance(2) ? piece : "\"" + piece + "\"")
                               : "*=" + (i == 0 ? charset_name(charset) + "''" : "") + percent(piece));
            }
            return text;
        }
        }
    }

    // The name partcodec prints for printed when it was already written
    // in this run: "-2", "-3", ... before its last dot.
    std::string numbered(const std::string& printed)
    {
        std::string name = printed;
        const auto dot = printed.rfind('.');
        for (int n = 2; written_.count(name) != 0; ++n)
            name = dot == std::string::npos ? printed + "-" + std::to_string(n)
                                            : printed.substr(0, dot) + "-" + std::to_string(n) +
                                                  printed.substr(dot);
        written_.insert(name);
        return name;
    }

    // ---- Attachments ------------------------------------------------------------

    std::string attachment(std::vector<Attachment>& attachments)
    {
        const int index = next_index_++;
        const auto form = static_cast<Form>(number(0, kForms - 1));
        auto place = static_cast<Place>(number(0, kPlaces - 1));
        if (place == kValueOnNextLine && form == kContinued)
            place = kOnFoldedLine;
        const bool folded = place != kValueOnNextLine && chance(2);
        // Where a value runs on over lines of the field, a name on the
        // disposition line gets small ASCII letters only, so that its
        // case says nothing about which line it stands on.
        const bool small_only = place == kOnDispositionLine && folded;
        const bool made_small = place == kOnDispositionLine || place == kValueOnNextLine;

        std::string charset = "utf-8";
        if (form == kRaw && chance(2))
            charset = "cp1252";
        else if (form != kBare && form != kQuoted && form != kRaw && chance(3))
            charset = "latin1";
        Name name = make_name(index, charset, form != kBare, form != kBare && form != kQuoted,
                              small_only);
        // Another attachment of the same name, now and then.
        if (!last_name_.empty() && chance(8) && !small_only && charset != "cp1252") {
            name = last_name_;
            charset = "utf-8";
        }
        if (form == kBare || form == kQuoted) {
            bool ascii = true;
            for (const auto& l : name)
                ascii = ascii && l.utf8.size() == 1 && (form == kQuoted || l.utf8 != " ");
            if (!ascii)
                name = make_name(index, "utf-8", form == kQuoted, false, small_only);
        }
        // Bytes in windows-1252 that happen to be valid UTF-8 are read as UTF-8.
        if (charset == "cp1252" && valid_utf8(bytes_of(name, "cp1252")))
            charset = "utf-8";
        last_name_ = name;

        std::string printed = utf8_of(name);
        if (made_small)
            for (char& ch : printed)
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');

        static const std::vector<Sent> ways = {
            kSentBase64,     kSentBase64, kSentBase64, kSentQuoted, kSentQuoted,   kSentQuotedText,
            kSentQuotedText, kSentText,   kSentBytes,  kSentMail,   kSentUuencoded};
        Sent sent = pick(ways);
        if (sent == kSentMail && depth_ > 0)
            sent = kSentText;
        const bool lines = sent == kSentQuotedText || sent == kSentText;
        const std::string type = sent == kSentMail ? "message/rfc822"
                                 : lines       ? "text/plain; charset=utf-8"
                                               : "application/octet-stream";
        std::string encoding;
        if (sent == kSentBase64 || sent == kSentQuoted || sent == kSentQuotedText)
            encoding = mixed_case("Content-Transfer-Encoding") + ":" + blanks() +
                       mixed_case(sent == kSentBase64 ? "base64" : "quoted-printable") +
                       (chance(5) ? " (" + words(1, 2) + ")" : "") + "\n";
        else if (sent == kSentUuencoded)
            encoding = value_field(pick(kUuencodeValues));
        else if (chance(4) != 1)
            encoding = value_field(pick(kAsIsValues));

        const std::string kind = chance(2) ? "attachment" : "inline";
        const std::string size_field = chance(3) ? "; size=" + std::to_string(number(0, 99999)) : "";
        const std::string date_field =
            chance(3) ? ";\n\tmodification-date=\"Mon, 2 Mar 2009 10:15:00 GMT\"" : "";
        std::string content_type, disposition;
        if (place == kOnContentType) {
            content_type = mixed_case("Content-Type") + ": " + type + (chance(2) ? "; " : ";\n\t") +
                           parameter("name", form, name, charset, folded, false) + "\n";
            // No disposition, or one without a name, with a field after it.
            if (chance(3) != 1)
                disposition = mixed_case("Content-Disposition") + ": " + kind + size_field + "\n" +
                              (chance(2) ? mixed_case("Content-ID") + ": <" + word(5, 12) + "@example.org>\n"
                                         : "X-Attachment-Id: f_" + word(6, 10, "0123456789abcdef") + "\n");
        } else {
            // The same name on Content-Type as well, in another form.
            content_type = mixed_case("Content-Type") + ": " + type +
                           (chance(2) ? "; name=\"" + encoded_word('B', "UTF-8", utf8_of(name)) + "\"" : "") +
                           "\n";
            const std::string param =
                form == kBare || form == kQuoted ? (place == kOnDispositionLine ? mixed_case("filename") : "filename")
                                                 : "filename";
            disposition = mixed_case("Content-Disposition") + ": " + kind +
                          (place == kOnFoldedLine ? ";\n\t" : "; ") +
                          parameter(param, form, name, charset, folded, place == kValueOnNextLine) +
                          size_field + date_field + "\n";
        }

        // The three fields in any order, with other fields before, between
        // and after them. A uuencoded part may be named by its begin line alone.
        const bool named = sent != kSentUuencoded || chance(4) != 1;
        if (!named) {
            content_type = mixed_case("Content-Type") + ": " + type + "\n";
            disposition.clear();
        }
        std::vector<std::string> fields = {content_type};
        if (!encoding.empty())
            fields.push_back(encoding);
        if (!disposition.empty())
            fields.push_back(disposition);
        std::shuffle(fields.begin(), fields.end(), rng_);
        std::string header;
        for (const auto& field : fields) {
            for (int n = chance(2) ? number(1, 2) : 0; n > 0; --n)
                header += other_field();
            header += field;
        }
        for (int n = number(0, 2); n > 0; --n)
            header += other_field();

        std::string bytes, body;
        switch (sent) {
        case kSentQuotedText:
            bytes = text_content();
            body = "\n" + quoted_lines(bytes) + "\n";
            break;
        case kSentQuoted:
            bytes = binary_content();
            body = "\n" + quoted_body(bytes);
            break;
        case kSentBase64:
            bytes = binary_content();
            if (!bytes.empty() && chance(8))
                body = base64_body(bytes);   // no empty line after the header
            else
                body = (chance(8) ? "\n\n\n" : "\n") + base64_body(bytes);
            break;
        case kSentUuencoded: {
            // Lines of text may stand before the begin line.
            body = "\n";
            for (int n = chance(3) ? number(1, 2) : 0; n > 0; --n)
                body += words(1, 8) + "\n";
            body += uuencoded_block(attachments, false, named ? printed : "");
            return header + body + (chance(2) ? "\n" : "");
        }
        default:
            // As it stands: the line end before the boundary line is the
            // boundary's, so the body's own last byte stays its own.
            bytes = sent == kSentText   ? as_is_text()
                    : sent == kSentMail ? attached_mail()
                                        : binary_content();
            if (!bytes.empty() && bytes.back() == '\r')
                bytes.back() = '.';
            body = "\n" + bytes + "\n";
            break;
        }
        attachments.push_back({numbered(printed), bytes, sent != kSentQuoted && sent != kSentBase64});
        return header + body;
    }

    // A Content-Transfer-Encoding field of value: in any letter case, with
    // blanks around it, now and then on a continuation line.
    std::string value_field(const std::string& value)
    {
        const std::string gap =
            chance(6) ? pick(std::vector<std::string>{"\n\t", "\n ", " \n "}) : blanks();
        return mixed_case("Content-Transfer-Encoding") + ":" + gap + mixed_case(value) +
               (chance(4) ? blanks() : "") + "\n";
    }

    // A text sent as it stands; now and then with a uuencoded block in
    // it, which is its content and no attachment of its own.
    std::string as_is_text()
    {
        std::string text = text_content();
        if (chance(4)) {
            std::vector<Attachment> inside;
            const auto names = written_;
            if (!text.empty() && text.back() != '\n')
                text += "\n";
            text += uuencoded_block(inside, true) + words(1, 4) + "\n";
            written_ = names;
        }
        return text;
    }

    // A mail attached whole: what it holds is its content, so its
    // attachments are none of the run's.
    std::string attached_mail()
    {
        std::vector<Attachment> inside;
        const auto names = written_;
        const Name last = last_name_;
        const std::string text = inner_mail(inside);
        written_ = names;
        last_name_ = last;
        return text;
    }

    // How an attachment is sent.
    enum Sent {
        kSentBase64,
        kSentQuoted,       // bytes as one logical line
        kSentQuotedText,   // a text of many lines
        kSentText,         // a text as it stands
        kSentBytes,        // bytes as they stand
        kSentMail,         // a mail attached whole
        kSentUuencoded,
    };

    std::mt19937 rng_;
    int depth_ = 0;   // inside an attached mail
    int next_index_ = 0;
    Name last_name_;
    std::set<std::string> written_;
};

class RandomMessage : public Folder, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomMessage, DecodesToItsAttachments)
{
    const unsigned seed = GetParam();
    Message m = MessageMaker(seed).make();
    const bool crlf_lines = seed % 3 == 0;
    if (crlf_lines)
        m.text = support::crlf(m.text);
    std::vector<std::pair<std::string, std::string>> attachments;
    for (const auto& a : m.attachments)
        attachments.push_back({a.name, a.text && crlf_lines ? support::crlf(a.bytes) : a.bytes});
    expect_decoded(m.text, attachments);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMessage, testing::Range(1u, 61u));

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!support::Options().value("program", g_program).parse(argc, argv))
        return 2;
    return RUN_ALL_TESTS();
}
