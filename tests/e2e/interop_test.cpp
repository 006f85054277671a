// partcodec against another mail tool and against messages built here:
// what mpack writes, mode d takes apart; what mode E writes, munpack takes
// apart; and random well-formed messages decode to exactly their files.
//   partcodec_interop --program=PATH [gtest flags]
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "files.h"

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
    std::vector<char*> argv;
    for (const auto& a : argv_text)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out_path = io + "/out";
    const std::string err_path = io + "/err";

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        setpgid(0, 0);
        unsetenv("SPLITSIZE");   // mpack would split large files into several messages
        if (!e2e::redirect_child(out_path, err_path, cwd))
            _exit(126);
        execvp(argv[0], argv.data());
        const std::string message = "can't start " + argv_text[0] + "\n";
        ssize_t ignored = write(2, message.data(), message.size());
        (void)ignored;
        _exit(127);
    }
    setpgid(pid, pid);

    Outcome result;
    const int wstatus = e2e::wait_or_kill(pid, kTimeout, result.timed_out);
    result.status = WIFEXITED(wstatus) && !result.timed_out ? WEXITSTATUS(wstatus) : -1;
    result.out = e2e::read_bytes(out_path);
    result.err = e2e::read_bytes(err_path);
    return result;
}

// The regular files directly in dir, by name.
Files files_in(const std::string& dir)
{
    Files files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? e2e::read_bytes(entry.path()) : "<not a regular file>";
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
        root_ = e2e::make_temp_dir("partcodec-interop");
        fs::create_directories(root_ + "/cgi");
        fs::create_directories(work());
        fs::create_directories(io());
        fs::copy_file(g_program, root_ + "/cgi/partcodec");
        fs::permissions(root_ + "/cgi/partcodec", fs::perms::owner_all);
        e2e::write_bytes(root_ + "/cgi/partcodec.ini", work() + "/\n");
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
        e2e::write_bytes(work() + "/mail.txt", message);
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
    const std::string original = e2e::random_bytes(size, static_cast<unsigned>(size) + 7);
    const std::string source = folder("src");
    e2e::write_bytes(source + "/" + name, original);

    const Outcome packed = run({"mpack", "-s", "interop", "-o", "msg.txt", name}, source, io());
    ASSERT_FALSE(packed.timed_out);
    ASSERT_EQ(packed.status, 0) << packed.err;
    std::string message = e2e::read_bytes(source + "/msg.txt");
    ASSERT_NE(message.find("filename=\"" + name + "\""), std::string::npos) << message;
    if (with_crlf)
        message = e2e::crlf(message);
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

TEST_P(FromPython, DecodesToOriginalBytes)
{
    const auto [way, with_crlf] = GetParam();
    std::vector<std::pair<std::string, std::string>> originals;
    unsigned seed = 21;
    for (std::size_t size : {0, 1, 2, 3, 57, 100000})
        originals.push_back({"f" + std::to_string(size) + ".bin", e2e::random_bytes(size, seed++)});
    // One line of text, no line end: quoted-printable bodies end at a hard one.
    if (way == "add_attachment")
        originals.push_back({"notes.txt", "Caf\xc3\xa9 au lait = 2,50; th\xc3\xa9 = 1,80; and a "
                                          "line long enough for soft line breaks \xe2\x82\xac"});
    const std::string source = folder("src");
    std::vector<std::string> argv{"python3", "-c", kPythonMaker, way, "msg.txt"};
    for (const auto& [name, bytes] : originals) {
        e2e::write_bytes(source + "/" + name, bytes);
        argv.push_back(name);
    }
    const Outcome made = run(argv, source, io());
    ASSERT_FALSE(made.timed_out);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string message = e2e::read_bytes(source + "/msg.txt");
    if (way == "add_attachment") {
        ASSERT_NE(message.find("Content-Transfer-Encoding: quoted-printable\n"
                               "Content-Disposition: attachment; filename=\"notes.txt\""),
                  std::string::npos) << message.substr(0, 2000);
    }
    if (with_crlf)
        message = e2e::crlf(message);
    expect_decoded(message, originals);
}

INSTANTIATE_TEST_SUITE_P(Ways, FromPython,
                         testing::Combine(testing::Values("add_attachment", "mimebase"),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<PythonParam>& info) {
                             return std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "_crlf" : "_lf");
                         });

// ---- mode E writes, munpack reads ---------------------------------------------

class ToMunpack : public Folder, public testing::WithParamInterface<std::size_t> {};

TEST_P(ToMunpack, UnpacksToOriginalBytes)
{
    const std::size_t size = GetParam();
    const std::string name = "part" + std::to_string(size) + ".bin";
    const std::string original = e2e::random_bytes(size, static_cast<unsigned>(size) + 11);
    e2e::write_bytes(work() + "/" + name, original);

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
    e2e::write_bytes(message_path, message);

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

// ---- Random messages ------------------------------------------------------------

struct Attachment {
    std::string name;   // as partcodec must print it
    std::string bytes;
};

struct Message {
    std::string text;
    std::vector<Attachment> attachments;   // in the order they appear
};

// Writes one random message from a seed: header, preamble, text parts and
// base64 or quoted-printable attachments, with field names in random
// letter case and other fields around the two that matter.
class MessageMaker {
public:
    explicit MessageMaker(unsigned seed) : rng_(seed) {}

    Message make()
    {
        Message m;
        const std::string boundary = "=_" + word(6, 12, "abcdefghijklmnopqrstuvwxyz0123456789");
        m.text = "From: " + word(3, 8) + "@example.org\n"
                 "To: " + word(3, 8) + "@example.com\n"
                 "Subject: " + words(1, 6) + "\n"
                 "Date: Mon, 2 Mar 2009 10:15:00 +0100\n" +
                 mixed_case("MIME-Version") + ": 1.0\n" +
                 mixed_case("Content-Type") + ": multipart/mixed; boundary=\"" + boundary + "\"\n"
                 "\n";
        if (chance(2))
            m.text += "This is a multi-part message in MIME format.\n\n";
        const int count = number(1, 6);
        for (int i = 0; i < count; ++i) {
            if (chance(3))
                m.text += "--" + boundary + "\n" + text_part();
            m.text += "--" + boundary + "\n" + attachment(i, m.attachments);
        }
        m.text += "--" + boundary + "--\n";
        if (chance(3))
            m.text += words(1, 8) + "\n";
        return m;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int one_in) { return number(1, one_in) == 1; }

    std::string word(int low, int high, const std::string& letters = "abcdefghijklmnopqrstuvwxyz")
    {
        std::string text;
        for (int n = number(low, high); n > 0; --n)
            text += letters[number(0, static_cast<int>(letters.size()) - 1)];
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

    // A field that is neither of the two the scanner looks for.
    std::string other_field(const std::string& name)
    {
        switch (number(0, 5)) {
        case 0: return mixed_case("Content-Type") + ": application/octet-stream; name=\"" + name + "\"\n";
        case 5: return mixed_case("Content-Type") + ": application/octet-stream;\n"
                       "\tx-unix-mode=0644;\n\tname=\"" + name + "\"\n";
        case 1: return mixed_case("Content-Description") + ": " + words(1, 5) + "\n";
        case 2: return mixed_case("Content-ID") + ": <" + word(5, 12) + "@example.org>\n";
        case 3: return "X-Attachment-Id: f_" + word(6, 10, "0123456789abcdef") + "\n";
        default: return mixed_case("Content-Location") + ": " + name + "\n";
        }
    }

    std::string text_part()
    {
        std::string text = mixed_case("Content-Type") + ": text/plain; charset=us-ascii\n" +
                           mixed_case("Content-Transfer-Encoding") + ": " +
                           (chance(2) ? "7bit" : "8bit") + "\n";
        if (chance(2))
            text += mixed_case("Content-Disposition") + ": inline\n";
        text += "\n";
        for (int n = number(0, 4); n > 0; --n)
            text += words(1, 10) + "\n";
        return text + (chance(2) ? "\n" : "");
    }

    std::string content()
    {
        const int kind = number(1, 20);
        const int size = kind <= 14 ? number(0, 300) : kind <= 19 ? number(300, 5000)
                                                                  : number(5000, 60000);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(number(0, 255));
        return bytes;
    }

    std::string base64_body(const std::string& bytes)
    {
        const std::string text = e2e::base64(bytes);
        const std::size_t width = 4 * static_cast<std::size_t>(number(15, 19));
        std::string body;
        for (std::size_t at = 0; at < text.size(); at += width)
            body += text.substr(at, width) + "\n";
        // The next boundary ends it, with or without an empty line first.
        return body + (chance(2) ? "\n" : "");
    }

    // One logical line of escapes and printable characters, continued by
    // soft line breaks and ended by the first hard one.
    std::string quoted_body(const std::string& bytes)
    {
        static const char upper_hex[] = "0123456789ABCDEF";
        static const char lower_hex[] = "0123456789abcdef";
        const std::size_t width = static_cast<std::size_t>(number(20, 75));
        std::string body, line;
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            std::string token;
            if (((b > ' ' && b < 0x7F && b != '=') || b == ' ' || b == '\t') && !chance(8)) {
                token = std::string(1, ch);
            } else {
                const char* hex = chance(6) ? lower_hex : upper_hex;
                token = std::string("=") + hex[b >> 4] + hex[b & 15];
            }
            if (!line.empty() && line.size() + token.size() > width) {
                body += line + "=\n";
                line.clear();
            }
            line += token;
        }
        return body + line + "\n" + (chance(2) ? "\n" : "");
    }

    std::string attachment(int index, std::vector<Attachment>& attachments)
    {
        static const char* const extensions[] = {"bin", "dat", "txt", "pdf", "zip", "dbf"};
        const std::string base = word(1, 6) + std::to_string(index);
        const std::string lower = base + "." + extensions[number(0, 5)];
        const bool quoted = chance(3) != 1;
        const bool on_next_line = chance(3);
        // Only a name on the line after the field keeps its capitals.
        const std::string name = on_next_line ? mixed_case(lower) : lower;
        const std::string value = quoted ? "\"" + name + "\"" : name;

        const bool as_base64 = chance(2);
        const std::string encoding =
            mixed_case("Content-Transfer-Encoding") + ":" + blanks() +
            mixed_case(as_base64 ? "base64" : "quoted-printable") +
            (chance(5) ? " (" + words(1, 2) + ")" : "") + "\n";
        std::string disposition =
            mixed_case("Content-Disposition") + ": " + (chance(2) ? "attachment" : "inline");
        const std::string size_field = chance(3) ? "; size=" + std::to_string(number(0, 99999)) : "";
        const std::string folded_field =
            chance(3) ? ";\n\tmodification-date=\"Mon, 2 Mar 2009 10:15:00 GMT\"" : "";
        if (on_next_line)
            disposition += ";\n\tfilename=" + value + size_field + folded_field + "\n";
        else
            disposition += "; " + mixed_case("filename") + "=" + value + size_field + folded_field + "\n";

        // Either field may come first, with other fields before, between
        // and after them.
        const bool encoding_first = chance(2);
        std::string text;
        for (int n = number(0, 2); n > 0; --n)
            text += other_field(name);
        text += encoding_first ? encoding : disposition;
        for (int n = number(0, 2); n > 0; --n)
            text += other_field(name);
        text += encoding_first ? disposition : encoding;
        for (int n = number(0, 2); n > 0; --n)
            text += chance(2) ? other_field(name) : "Content-MD5: " + e2e::base64(word(16, 16)) + "\n";

        const std::string bytes = content();
        // A base64 body may follow its header without the empty line.
        if (!(as_base64 && !bytes.empty() && chance(8)))
            text += "\n";
        text += as_base64 ? base64_body(bytes) : quoted_body(bytes);
        attachments.push_back({name, bytes});
        return text;
    }

    std::mt19937 rng_;
};

class RandomMessage : public Folder, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomMessage, DecodesToItsAttachments)
{
    const unsigned seed = GetParam();
    Message m = MessageMaker(seed).make();
    if (seed % 3 == 0)
        m.text = e2e::crlf(m.text);
    std::vector<std::pair<std::string, std::string>> attachments;
    for (const auto& a : m.attachments)
        attachments.push_back({a.name, a.bytes});
    expect_decoded(m.text, attachments);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMessage, testing::Range(1u, 61u));

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--program=", 0) == 0) {
            g_program = arg.substr(std::strlen("--program="));
        } else {
            std::cerr << "unknown argument: " << arg << "\n";
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
