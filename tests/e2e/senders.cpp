// Mail laid out as common senders write it, each with LF and with CR LF
// lines: every attachment must come out whole, under the file name its
// host gives it, and be listed once, and nothing else may be written. The
// layouts follow what each sender's messages look like on the wire: field
// order, extra fields, folding, nesting, boundaries, how names are
// written, and whether an empty line ends a base64 body.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case.h"
#include "support/bytes.h"
#include "support/files.h"

namespace e2e {
namespace {

using support::base64;
using support::crlf;
using support::mode_e_lines;
using support::random_bytes;

struct Attachment {
    Attachment(std::string file_name, std::string content_type, std::string content)
        : name(std::move(file_name)), type(std::move(content_type)), bytes(std::move(content))
    {
    }

    std::string name;          // written by the layout as its sender writes names
    std::string type;          // its Content-Type
    std::string bytes;         // the original; a text's lines end in LF
    bool quoted = false;       // sent quoted-printable, each LF a hard line break
    std::string sent;          // quoted: the body as sent; empty: made from bytes
    bool unpadded = false;     // base64 without its "=" pad
    std::string type_field;    // the Content-Type field as sent; empty: the layout's
    std::optional<std::string> disposition_field;   // as sent ("": none); unset: the layout's
    bool related = false;      // an inline image beside the HTML that shows it
    std::string linux_file;    // the file it lands in; empty: name
    std::string windows_file;  // empty: as on Linux
    std::string dos_file;      // empty: as on Windows; DOS stores it in 8.3
    std::optional<std::string> encoding;   // as sent ("": no field); unset: base64 or quoted-printable
    std::string begin_name;    // uuencoded under a begin line naming this; empty: the body as it stands
    bool blank_zeros = false;  // uuencoded with zero bits as blanks, the blanks ending a line dropped

    Attachment& as_quoted(std::string body = "")
    {
        quoted = true;
        sent = std::move(body);
        return *this;
    }
    Attachment& without_pad() { unpadded = true; return *this; }
    Attachment& typed(std::string field) { type_field = std::move(field); return *this; }
    Attachment& disposed(std::string field) { disposition_field = std::move(field); return *this; }
    Attachment& beside_html() { related = true; return *this; }
    // The body as it stands, under this encoding ("": none named).
    Attachment& sent_as(std::string value)
    {
        encoding = std::move(value);
        return *this;
    }
    Attachment& uuencoded(std::string value, std::string on_begin_line, bool blanks = false)
    {
        encoding = std::move(value);
        begin_name = std::move(on_begin_line);
        blank_zeros = blanks;
        return *this;
    }
    bool as_is() const { return encoding && begin_name.empty(); }
    Attachment& lands(std::string on_linux, std::string on_windows = "", std::string on_dos = "")
    {
        linux_file = std::move(on_linux);
        windows_file = std::move(on_windows);
        dos_file = std::move(on_dos);
        return *this;
    }

    std::string file_on(PlatformBit host) const
    {
        const std::string on_linux = linux_file.empty() ? name : linux_file;
        const std::string on_windows = windows_file.empty() ? on_linux : windows_file;
        const std::string on_dos = dos_file.empty() ? on_windows : dos_file;
        return host == kLinux ? on_linux : host == kWine ? on_windows : on_dos;
    }

    // A text, and a body sent as it stands, keep the mail's line ends
    // where the host reads the mail as it stands; the Windows and DOS text
    // reading gives LF for CR LF.
    std::string content_on(PlatformBit host, bool crlf_lines) const
    {
        return (quoted || as_is()) && crlf_lines && host == kLinux ? crlf(bytes) : bytes;
    }
};

using Attachments = std::vector<Attachment>;   // in the order they appear

// Base64 in lines of width characters, each ended by LF; nothing for no bytes.
std::string base64_lines(const std::string& bytes, std::size_t width, bool unpadded)
{
    std::string text = base64(bytes);
    if (unpadded)
        text.erase(text.find_last_not_of('=') + 1);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += width)
        lines += text.substr(at, width) + "\n";
    return lines;
}

// Quoted-printable of bytes: each LF a hard line break, soft line breaks
// keeping lines within 76 characters; no line end after the last line.
std::string quoted_printable(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string body, line;
    for (char ch : bytes) {
        if (ch == '\n') {
            body += line + "\n";
            line.clear();
            continue;
        }
        const auto b = static_cast<unsigned char>(ch);
        const std::string token = (b >= ' ' && b < 0x7F && b != '=')
                                      ? std::string(1, ch)
                                      : std::string("=") + hex[b >> 4] + hex[b & 15];
        if (line.size() + token.size() > 75) {
            body += line + "=\n";
            line.clear();
        }
        line += token;
    }
    return body + line;
}

// uuencoded data lines of bytes, 45 bytes a line, then the count-0 line
// and "end". blanks: zero bits as blanks, as older encoders wrote them,
// and every line's trailing blanks dropped, as some relays do (so the
// count-0 line is empty).
std::string uu_lines(const std::string& bytes, bool blanks)
{
    return support::uu_data_lines(bytes, blanks, blanks) + (blanks ? "" : "`") + "\nend\n";
}

std::string uu_block(const std::string& begin_name, const std::string& bytes, bool blanks = false)
{
    return "begin 644 " + begin_name + "\n" + uu_lines(bytes, blanks);
}

// The body as sent, ended by the line end that the boundary after it
// takes; gap: an empty line after base64 lines, as some senders write.
// A text's own last line end stays its own, and so does that of a body
// sent as it stands.
std::string body_of(const Attachment& a, std::size_t width, bool gap)
{
    if (a.quoted)
        return (a.sent.empty() ? quoted_printable(a.bytes) : a.sent) + "\n";
    if (!a.begin_name.empty())
        return uu_block(a.begin_name, a.bytes, a.blank_zeros) + "\n";
    if (a.as_is())
        return a.bytes + "\n";
    return base64_lines(a.bytes, width, a.unpadded) + (gap ? "\n" : "");
}

// The Content-Transfer-Encoding field, or nothing where none is sent.
std::string encoding_field(const Attachment& a)
{
    const std::string value = a.encoding ? *a.encoding : a.quoted ? "quoted-printable" : "base64";
    return value.empty() ? "" : "Content-Transfer-Encoding: " + value + "\n";
}

std::string type_field(const Attachment& a, const std::string& layouts_own)
{
    return a.type_field.empty() ? layouts_own : a.type_field;
}

std::string disposition_field(const Attachment& a, const std::string& layouts_own)
{
    return a.disposition_field ? *a.disposition_field : layouts_own;
}

// ---- How senders write names that are not plain ASCII ----------------------

// RFC 2047 encoded words.
std::string b_word(const std::string& charset, const std::string& text)
{
    return "=?" + charset + "?B?" + base64(text) + "?=";
}

std::string q_word(const std::string& charset, const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string word = "=?" + charset + "?Q?";
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == ' ')
            word += '_';
        else if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')
                 || ch == '.' || ch == '-')
            word += ch;
        else
            word += std::string("=") + hex[b >> 4] + hex[b & 15];
    }
    return word + "?=";
}

// RFC 2231 percent escapes.
std::string percent(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')
            || ch == '.' || ch == '-' || ch == '_')
            escaped += ch;
        else
            escaped += std::string("%") + hex[b >> 4] + hex[b & 15];
    }
    return escaped;
}

// An RFC 2231 parameter in numbered pieces, each on a continuation line
// of its own and at most width characters of escapes, as Thunderbird
// writes long names.
std::string continued_2231(const std::string& param, const std::string& charset,
                           const std::string& text, std::size_t width)
{
    const std::string escaped = percent(text);
    std::string lines;
    std::size_t at = 0;
    for (int piece = 0; at < escaped.size(); ++piece) {
        std::size_t end = std::min(at + width, escaped.size());
        // Never between a "%" and its two digits.
        if (end < escaped.size() && escaped[end - 1] == '%')
            end -= 1;
        else if (end < escaped.size() && end >= 2 && escaped[end - 2] == '%')
            end -= 2;
        lines += "\n " + param + "*" + std::to_string(piece) + "*=" +
                 (piece == 0 ? charset + "''" : "") + escaped.substr(at, end - at) +
                 (end < escaped.size() ? ";" : "");
        at = end;
    }
    return lines;
}

bool ascii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= ' ' && ch < 0x7F; });
}

// Outlook's disposition field: the name, then size and dates folded.
std::string outlook_disposition(const std::string& kind_and_name, std::size_t size)
{
    return "Content-Disposition: " + kind_and_name + "; size=" + std::to_string(size) + ";\n"
           "\tcreation-date=\"Tue, 22 Dec 2026 09:03:40 GMT\";\n"
           "\tmodification-date=\"Tue, 22 Dec 2026 09:03:40 GMT\"\n";
}

// ---- Layouts: each writes a whole message around the attachments -------------

// Gmail: a quoted-printable text part in multipart/alternative inside
// multipart/mixed; each attachment's disposition before its encoding,
// then Content-ID and X-Attachment-Id; the boundary right after the body.
std::string gmail(const Attachments& files)
{
    const std::string mixed = "000000000000f1a2b3c4d5e6f708";
    const std::string alternative = "000000000000f1a2b3c4d5e6f706";
    std::string m =
        "MIME-Version: 1.0\n"
        "Date: Tue, 22 Dec 2026 10:04:11 +0100\n"
        "Message-ID: <CAB9sQ1u8Zp4oJ2mX7Wq3LkT@mail.gmail.com>\n"
        "Subject: Files for the order\n"
        "From: Alice Example <alice@example.com>\n"
        "To: orders@example.org\n"
        "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"\n"
        "\n"
        "--" + mixed + "\n"
        "Content-Type: multipart/alternative; boundary=\"" + alternative + "\"\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Type: text/plain; charset=\"UTF-8\"\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "Hello, the files are attached =E2=80=94 see you on Monday, and thanks for t=\n"
        "he quick answer.\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Type: text/html; charset=\"UTF-8\"\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "<div dir=3D\"ltr\">Hello, the files are attached =E2=80=94 see you on Monday=\n"
        ".</div>\n"
        "\n"
        "--" + alternative + "--\n";
    int n = 0;
    for (const auto& a : files) {
        const std::string id = "f_m4x" + std::to_string(++n) + "k2q0";
        m += "--" + mixed + "\n" +
             type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
             disposition_field(a, "Content-Disposition: attachment; filename=\"" + a.name + "\"\n") +
             encoding_field(a) +
             "Content-ID: <" + id + ">\n"
             "X-Attachment-Id: " + id + "\n"
             "\n" + body_of(a, 76, false);
    }
    return m + "--" + mixed + "--\n";
}

// Outlook: multipart/alternative inside multipart/related, beside the
// inline images, inside multipart/mixed; folded Content-Type parameters;
// the disposition before the encoding, with size and dates folded onto
// lines of their own; an empty line after each base64 body.
std::string outlook(const Attachments& files)
{
    const std::string mixed = "_004_AM6PR04MB5730D1E2F3A4B5C6D7E8EURP_";
    const std::string related = "_003_AM6PR04MB5730D1E2F3A4B5C6D7E8EURP_";
    const std::string alternative = "_000_AM6PR04MB5730D1E2F3A4B5C6D7E8EURP_";
    std::string m =
        "From: Alice Example <alice@example.com>\n"
        "To: \"orders@example.org\" <orders@example.org>\n"
        "Subject: Files for the order\n"
        "Thread-Topic: Files for the order\n"
        "Date: Tue, 22 Dec 2026 09:04:11 +0000\n"
        "Message-ID: <AM6PR04MB5730D1E2F3A4B5C6D7E8@AM6PR04MB5730.eurprd04.prod.outlook.com>\n"
        "Accept-Language: en-US\n"
        "Content-Language: en-US\n"
        "X-MS-Has-Attach: yes\n"
        "X-MS-TNEF-Correlator:\n"
        "Content-Type: multipart/mixed;\n"
        "\tboundary=\"" + mixed + "\"\n"
        "MIME-Version: 1.0\n"
        "\n"
        "--" + mixed + "\n"
        "Content-Type: multipart/related;\n"
        "\tboundary=\"" + related + "\";\n"
        "\ttype=\"multipart/alternative\"\n"
        "\n"
        "--" + related + "\n"
        "Content-Type: multipart/alternative;\n"
        "\tboundary=\"" + alternative + "\"\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Type: text/plain; charset=\"us-ascii\"\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "Hello,\n"
        "\n"
        "the files are attached.\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Type: text/html; charset=\"us-ascii\"\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "<html><body><p class=3D\"MsoNormal\">Hello,<img src=3D\"cid:image001.png@01DB=\n"
        "5432.A1B2C3D0\"></p></body></html>\n"
        "\n"
        "--" + alternative + "--\n"
        "\n";
    const auto part = [](const Attachment& a, int n) {
        return type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
               (ascii(a.name) ? "Content-Description: " + a.name + "\n" : "") +
               disposition_field(a, outlook_disposition("attachment; filename=\"" + a.name + "\"",
                                                        a.bytes.size())) +
               (a.related ? "Content-ID: <image00" + std::to_string(n) + ".png@01DB5432.A1B2C3D0>\n"
                          : "") +
               encoding_field(a) +
               "\n" + body_of(a, 76, true);
    };
    int n = 0;
    for (const auto& a : files)
        if (a.related)
            m += "--" + related + "\n" + part(a, ++n);
    m += "--" + related + "--\n\n";
    for (const auto& a : files)
        if (!a.related)
            m += "--" + mixed + "\n" + part(a, 0);
    return m + "--" + mixed + "--\n";
}

// Thunderbird: a preamble, a 7bit text part, the disposition before the
// encoding, base64 lines of 72 characters and an empty line after them.
std::string thunderbird(const Attachments& files)
{
    const std::string boundary = "------------8sK2mZr0QwYc4TnVb6LdXe1H";
    std::string m =
        "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
        "Message-ID: <6d1f0a52-3c4b-4e8f-9a21-7b5c0d9e8f10@example.com>\n"
        "Date: Tue, 22 Dec 2026 10:04:11 +0100\n"
        "MIME-Version: 1.0\n"
        "User-Agent: Mozilla Thunderbird\n"
        "Content-Language: en-US\n"
        "To: orders@example.org\n"
        "From: Alice Example <alice@example.com>\n"
        "Subject: Files for the order\n"
        "\n"
        "This is a multi-part message in MIME format.\n"
        "--" + boundary + "\n"
        "Content-Type: text/plain; charset=UTF-8; format=flowed\n"
        "Content-Transfer-Encoding: 7bit\n"
        "\n"
        "Hello,\n"
        "\n"
        "the files are attached.\n"
        "\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n" +
             type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
             disposition_field(a, "Content-Disposition: attachment; filename=\"" + a.name + "\"\n") +
             encoding_field(a) +
             "\n" + body_of(a, 72, true);
    return m + "--" + boundary + "--\n";
}

// Apple Mail, attachments placed in the text: multipart/mixed inside
// multipart/alternative, an HTML piece after each attachment; folded
// Content-Type parameters, the disposition line first with its filename
// folded onto the next line, and the boundary right after the body.
std::string apple_mail(const Attachments& files)
{
    const std::string alternative = "Apple-Mail=_0C4F1B9E-7A2D-4E6B-9F3C-8D5A1E2B7C40";
    const std::string mixed = "Apple-Mail=_5B7E2D14-3F8A-4C61-A09D-2E6F1B8C4A93";
    std::string m =
        "From: Alice Example <alice@example.com>\n"
        "Content-Type: multipart/alternative;\n"
        "\tboundary=\"" + alternative + "\"\n"
        "Mime-Version: 1.0 (Mac OS X Mail 16.0 \\(3774.600.62\\))\n"
        "Subject: Files for the order\n"
        "Date: Tue, 22 Dec 2026 10:04:11 +0100\n"
        "Message-Id: <5E3B2C1A-9D8F-4A7B-B6C5-D4E3F2A1B0C9@example.com>\n"
        "To: orders@example.org\n"
        "X-Mailer: Apple Mail (2.3774.600.62)\n"
        "\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Transfer-Encoding: 7bit\n"
        "Content-Type: text/plain;\n"
        "\tcharset=us-ascii\n"
        "\n"
        "Hello, the files are attached.\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Type: multipart/mixed;\n"
        "\tboundary=\"" + mixed + "\"\n"
        "\n"
        "\n"
        "--" + mixed + "\n"
        "Content-Transfer-Encoding: 7bit\n"
        "Content-Type: text/html;\n"
        "\tcharset=us-ascii\n"
        "\n"
        "<html><head></head><body>Hello, the files are attached.</body></html>\n";
    for (const auto& a : files)
        m += "--" + mixed + "\n" +
             disposition_field(a, "Content-Disposition: attachment;\n"
                                  "\tfilename=" + a.name + "\n") +
             type_field(a, "Content-Type: " + a.type + ";\n"
                           "\tx-unix-mode=0644;\n"
                           "\tname=\"" + a.name + "\"\n") +
             encoding_field(a) +
             "\n" + body_of(a, 76, false) +
             "--" + mixed + "\n"
             "Content-Transfer-Encoding: 7bit\n"
             "Content-Type: text/html;\n"
             "\tcharset=us-ascii\n"
             "\n"
             "<html><head></head><body></body></html>\n";
    return m + "--" + mixed + "--\n\n--" + alternative + "--\n";
}

// Python's email package, EmailMessage.add_attachment: the encoding before
// the disposition, then a MIME-Version field of the part's own; an empty
// line after each base64 body.
std::string python_add_attachment(const Attachments& files)
{
    const std::string boundary = "===============4386221917505391637==";
    std::string m =
        "From: alice@example.com\n"
        "To: orders@example.org\n"
        "Subject: Files for the order\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
        "\n"
        "--" + boundary + "\n"
        "Content-Type: text/plain; charset=\"utf-8\"\n"
        "Content-Transfer-Encoding: 7bit\n"
        "\n"
        "Hello, the files are attached.\n"
        "\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n" +
             type_field(a, "Content-Type: " + a.type + (a.quoted ? "; charset=\"utf-8\"" : "") + "\n") +
             encoding_field(a) +
             disposition_field(a, "Content-Disposition: attachment; filename=\"" + a.name + "\"\n") +
             "MIME-Version: 1.0\n"
             "\n" + body_of(a, 76, true);
    return m + "--" + boundary + "--\n";
}

// Python's older way, MIMEBase with encoders.encode_base64 and a
// disposition added last: the empty line right behind the disposition.
std::string python_mimebase(const Attachments& files)
{
    const std::string boundary = "===============0652177412829130947==";
    std::string m =
        "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
        "MIME-Version: 1.0\n"
        "From: alice@example.com\n"
        "To: orders@example.org\n"
        "Subject: Files for the order\n"
        "\n"
        "--" + boundary + "\n"
        "Content-Type: text/plain; charset=\"us-ascii\"\n"
        "MIME-Version: 1.0\n"
        "Content-Transfer-Encoding: 7bit\n"
        "\n"
        "Hello, the files are attached.\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n" +
             type_field(a, "Content-Type: " + a.type + "\n") +
             "MIME-Version: 1.0\n" +
             encoding_field(a) +
             disposition_field(a, "Content-Disposition: attachment; filename=\"" + a.name + "\"\n") +
             "\n" + body_of(a, 76, true);
    return m + "--" + boundary + "--\n";
}

// PHPMailer: a folded boundary parameter, a preamble, the encoding before
// the disposition, names unquoted; an empty line after each base64 body.
std::string phpmailer(const Attachments& files)
{
    const std::string boundary = "b1_Xq7Lr2Vt9Kp4Wm6Ns8Jd0Hf3Gc5Bz1Ay";
    std::string m =
        "Date: Tue, 22 Dec 2026 10:04:11 +0100\n"
        "To: orders@example.org\n"
        "From: Shop <shop@example.com>\n"
        "Subject: Files for the order\n"
        "Message-ID: <Xq7Lr2Vt9Kp4Wm6Ns8Jd0Hf3Gc5Bz1Ay@example.com>\n"
        "X-Mailer: PHPMailer 6.9.1 (https://github.com/PHPMailer/PHPMailer)\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed;\n"
        " boundary=\"" + boundary + "\"\n"
        "Content-Transfer-Encoding: 8bit\n"
        "\n"
        "This is a multi-part message in MIME format.\n"
        "\n"
        "--" + boundary + "\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "\n"
        "Hello, the files are attached.\n"
        "\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n" +
             type_field(a, "Content-Type: " + a.type + "; name=" + a.name + "\n") +
             encoding_field(a) +
             disposition_field(a, "Content-Disposition: attachment; filename=" + a.name + "\n") +
             "\n" + body_of(a, 76, true);
    return m + "--" + boundary + "--\n";
}

// The program's own mode E output, pasted by a script between boundary
// lines: its header's mixed line ends, 76-character lines and the one LF
// after them, the boundary right behind. The name is the script's, as it
// stands.
std::string mode_e_pasted(const Attachments& files)
{
    const std::string boundary = "=_order_20261222_0001";
    std::string m =
        "From: shop@example.com\n"
        "To: orders@example.org\n"
        "Subject: Order 4711\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
        "\n"
        "--" + boundary + "\n"
        "Content-Type: text/plain\n"
        "\n"
        "Order 4711, files attached.\n"
        "\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n"
             "Content-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment;\n"
             "\tfilename=\"" + a.name + "\"\r\n"
             "\n" + mode_e_lines(a.bytes);
    return m + "--" + boundary + "--\n";
}

// A mail whose own header names its text: a single part, no boundary
// declared, so the text runs to the end of the mail.
std::string single_part(const Attachments& files)
{
    const Attachment& a = files.front();
    return "From: Alice Example <alice@example.com>\n"
           "To: team@example.org\n"
           "Subject: Minutes of the meeting\n"
           "Date: Tue, 22 Dec 2026 10:04:11 +0100\n"
           "MIME-Version: 1.0\n" +
           type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
           encoding_field(a) + "\n" + a.bytes;
}

// A script's mail that declares no boundary: its texts, each named on
// Content-Type, behind "--" lines of its own, and mode E output pasted
// right after the last text. Each text ends where the next part begins.
std::string script_without_boundary(const Attachments& files)
{
    const std::string separator = "=_order_4711";
    std::string m =
        "From: shop@example.com\n"
        "To: orders@example.org\n"
        "Subject: Order 4711\n"
        "\n";
    for (const auto& a : files)
        if (a.as_is())
            m += "--" + separator + "\n" +
                 type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
                 encoding_field(a) + "\n" + body_of(a, 76, false);
        else
            m += "Content-Transfer-Encoding: base64\r\n"
                 "Content-Disposition: attachment;\n"
                 "\tfilename=\"" + a.name + "\"\r\n"
                 "\n" + mode_e_lines(a.bytes);
    return m + "--" + separator + "--\n";
}

// An older mailer: each file a part of its own, uuencoded under its
// begin line and an empty line after "end".
std::string old_mailer(const Attachments& files)
{
    const std::string boundary = "=_old_mailer_0042";
    std::string m =
        "From: Bob Example <bob@example.net>\n"
        "To: orders@example.org\n"
        "Subject: Scans\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n"
        "\n"
        "--" + boundary + "\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "\n"
        "The scans, uuencoded.\n"
        "\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n" +
             type_field(a, "Content-Type: application/octet-stream; name=\"" + a.name + "\"\n") +
             encoding_field(a) +
             disposition_field(a, "Content-Disposition: attachment; filename=\"" + a.name + "\"\n") +
             "\n" + body_of(a, 76, false);
    return m + "--" + boundary + "--\n";
}

// A news gateway's plain text with uuencoded blocks pasted into it, and
// lines that only look like a block's first two: a begin line with a
// sentence after it, and the block of an empty file.
std::string uuencode_in_text(const Attachments& files)
{
    std::string m =
        "From: Bob Example <bob@example.net>\n"
        "Newsgroups: misc.test\n"
        "Subject: The order files\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "Content-Transfer-Encoding: 7bit\n"
        "\n"
        "Hello,\n"
        "\n"
        "the shop's story:\n"
        "begin 100 years ago\n"
        "the war ended, and the shop opened soon after.\n"
        "begin 644 now\n"
        "HELLO WORLD\n"
        "\n"
        "An empty file first:\n"
        "\n" + uu_block("empty.txt", "") + "\n";
    for (const auto& a : files)
        m += "Then " + a.name + ":\n\n" + uu_block(a.begin_name, a.bytes) + "\n";
    return m + "Regards,\n-- \nBob\n";
}

// multipart/alternative holding seven multipart/related parts, each
// declared and ended before the next, every one with an inline image;
// then the outer part's own attachments. The outer boundary is longer
// than the 70 characters RFC 2046 allows, as some senders write it.
std::string related_parade(const Attachments& files)
{
    const std::string mixed =
        "----=_Part_4711_1234567890.1766394251000_Newsletter_December_2026_"
        "0123456789ABCDEF";
    const std::string alternative = "----=_Part_4712_0987654321.1766394251000";
    std::string m =
        "From: News <news@example.com>\n"
        "To: alice@example.com\n"
        "Subject: The year in pictures\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed;\n"
        "\tboundary=\"" + mixed + "\"\n"
        "\n"
        "--" + mixed + "\n"
        "Content-Type: multipart/alternative;\n"
        "\tboundary=\"" + alternative + "\"\n"
        "\n"
        "--" + alternative + "\n"
        "Content-Type: text/plain; charset=utf-8\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "Seven editions, a picture each.\n"
        "\n";
    int n = 0;
    for (const auto& a : files) {
        if (!a.related)
            continue;
        const std::string related = "----=_Part_" + std::to_string(4720 + ++n) + "_related";
        m += "--" + alternative + "\n"
             "Content-Type: multipart/related;\n"
             "\tboundary=\"" + related + "\"\n"
             "\n"
             "--" + related + "\n"
             "Content-Type: text/html; charset=utf-8\n"
             "Content-Transfer-Encoding: quoted-printable\n"
             "\n"
             "<html><body><p>Edition " + std::to_string(n) + "</p><img src=3D\"cid:" + a.name +
             "\"></body></html>\n"
             "--" + related + "\n" +
             type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
             encoding_field(a) +
             "Content-ID: <" + a.name + ">\n"
             "Content-Disposition: inline\n"
             "\n" + body_of(a, 76, false) +
             "--" + related + "--\n";
    }
    m += "--" + alternative + "--\n";
    for (const auto& a : files)
        if (!a.related)
            m += "--" + mixed + "\n" +
                 type_field(a, "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n") +
                 encoding_field(a) +
                 disposition_field(a, "Content-Disposition: attachment; filename=\"" + a.name + "\"\n") +
                 "\n" + body_of(a, 76, false);
    return m + "--" + mixed + "--\n";
}

// ---- What the senders carry ---------------------------------------------------

// One line of text for a quoted-printable attachment: blanks, "=", bytes
// above 127, soft line breaks, and no line end.
const std::string kNotes =
    "Caf\xc3\xa9 au lait = 2,50; th\xc3\xa9 = 1,80; cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e = 4,20 "
    "\xe2\x82\xac, with a line long enough to need two soft line breaks to be sent whole.";

// A CSV file of several lines, as sent quoted-printable.
const std::string kPrices =
    "id;product;price;note\n"
    "1;Caf\xc3\xa9 cr\xc3\xa8me;2,50;=B2*2\n"
    "2;Th\xc3\xa9 vert;1,80;\"a \"\"quoted\"\" note\"\n"
    "3;A product whose name is long enough that its line needs a soft line break;9,99;\n"
    "4;\xe2\x82\xac sign;0,00;\n";
const std::string kPricesSent =
    "id;product;price;note\n"
    "1;Caf=C3=A9 cr=C3=A8me;2,50;=3DB2*2\n"
    "2;Th=C3=A9 vert;1,80;\"a \"\"quoted\"\" note\"\n"
    "3;A product whose name is long enough that its line needs a soft line b=\n"
    "reak;9,99;\n"
    "4;=E2=82=AC sign;0,00;\n";

// A text whose lines begin with "--": SQL comments, a lone "--", and the
// "-- " that opens a signature, its blank sent as it stands (as
// quoted_printable sends it).
const std::string kQuery =
    "Here is the query for the December report.\n"
    "\n"
    "-- totals per customer, largest first\n"
    "SELECT customer, SUM(total) AS total -- every order of the year\n"
    "  FROM orders\n"
    " WHERE year = 2026\n"
    " GROUP BY customer\n"
    " ORDER BY total DESC;\n"
    "--\n"
    "-- end of query\n"
    "\n"
    "-- \n"
    "Alice\n";

// Texts sent as they stand (7bit, 8bit or with no encoding named):
// lines that begin with "--" and "-----" rulers are text, and so, under a
// declared boundary, is a line that looks like a field.
const std::string kReleaseNotes =
    "Release 2.4 of the order tool\n"
    "\n"
    "- the CSV export keeps leading zeros\n"
    "--verbose now lists every file it reads\n"
    "-----\n"
    "Known problems: none.\n"
    "\n"
    "-- \n"
    "Alice\n";

const std::string kReadMe =
    "Import notes\n"
    "\n"
    "Serve the export with this header:\n"
    "Content-Type: text/csv; charset=utf-8\n"
    "\n"
    "--\n"
    "Alice\n";

// A CSV with a line longer than DOS reads at once.
const std::string kStock =
    "sku;name;stock;description\n"
    "0042;Tea, green;120;\n"
    "0043;Tea, black;80;" + support::repeat("loose leaf, ", 50) + "from the hills\n"
    "0044;Cups;12;\"a \"\"quoted\"\" note\"\n";

// Starts with an empty line of its own and ends with a signature.
const std::string kMinutes =
    "\n"
    "Minutes of the meeting, 22 December 2026\n"
    "----------------------------------------\n"
    "\n"
    "1. Caf\xc3\xa9 prices go up by 10 %.\n"
    "2. The shop opens at 9.\n"
    "--\n"
    "-----\n"
    "\n"
    "-- \n"
    "Alice\n";

const std::string kOrderText =
    "Order 4711\n"
    "-----\n"
    "2 x tea\n"
    "1 x cups\n"
    "\n"
    "-- \n"
    "shop\n";

const std::string kTerms =
    "Terms of sale\n"
    "\n"
    "Payment within 30 days.\n";

// Forwarded mails, attached whole: each holds named attachments of its
// own, which are its content and not the outer mail's attachments.
const std::string kForwarded =
    "Message-ID: <0b8e2f4a-1c3d-4e5f-8a9b-0c1d2e3f4a5b@example.net>\n"
    "Date: Mon, 21 Dec 2026 16:20:00 +0100\n"
    "MIME-Version: 1.0\n"
    "From: Bob Example <bob@example.net>\n"
    "To: Alice Example <alice@example.com>\n"
    "Subject: Files for the order\n"
    "Content-Type: multipart/mixed; boundary=\"------------Zq4Xw8Vn2Mb6Lc0Kd5Jf9Hg3\"\n"
    "\n"
    "This is a multi-part message in MIME format.\n"
    "--------------Zq4Xw8Vn2Mb6Lc0Kd5Jf9Hg3\n"
    "Content-Type: text/plain; charset=UTF-8; format=flowed\n"
    "Content-Transfer-Encoding: 7bit\n"
    "\n"
    "The invoice and the terms are attached.\n"
    "\n"
    "--------------Zq4Xw8Vn2Mb6Lc0Kd5Jf9Hg3\n"
    "Content-Type: application/pdf; name=\"invoice.pdf\"\n"
    "Content-Disposition: attachment; filename=\"invoice.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n" + base64_lines(random_bytes(500, 127), 72, false) +
    "\n"
    "--------------Zq4Xw8Vn2Mb6Lc0Kd5Jf9Hg3\n"
    "Content-Type: text/plain; charset=UTF-8; name=\"terms.txt\"\n"
    "Content-Disposition: attachment; filename=\"terms.txt\"\n"
    "Content-Transfer-Encoding: 7bit\n"
    "\n"
    "Payment within 30 days.\n"
    "\n"
    "--------------Zq4Xw8Vn2Mb6Lc0Kd5Jf9Hg3--\n";

// Its text carries a uuencoded block too.
const std::string kQuarterly =
    "From: Carol Example <carol@example.org>\n"
    "To: Alice Example <alice@example.com>\n"
    "Subject: Quarterly figures\n"
    "Date: Mon, 21 Dec 2026 08:00:00 +0000\n"
    "Content-Type: multipart/mixed;\n"
    "\tboundary=\"_002_DB9PR01MB1234A1B2C3D4E5F6EURP_\"\n"
    "MIME-Version: 1.0\n"
    "\n"
    "--_002_DB9PR01MB1234A1B2C3D4E5F6EURP_\n"
    "Content-Type: text/plain; charset=\"us-ascii\"\n"
    "Content-Transfer-Encoding: 7bit\n"
    "\n"
    "The figures are attached, and last year's table as it came:\n"
    "\n" + uu_block("table.txt", "2025;101;202\n") +
    "\n"
    "--_002_DB9PR01MB1234A1B2C3D4E5F6EURP_\n"
    "Content-Type: application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n"
    "\tname=\"figures.xlsx\"\n"
    "Content-Description: figures.xlsx\n" +
    outlook_disposition("attachment; filename=\"figures.xlsx\"", 300) +
    "Content-Transfer-Encoding: base64\n"
    "\n" + base64_lines(random_bytes(300, 128), 76, false) +
    "\n"
    "--_002_DB9PR01MB1234A1B2C3D4E5F6EURP_\n"
    "Content-Type: text/plain; name=\"summary.txt\"\n"
    "Content-Description: summary.txt\n" +
    outlook_disposition("attachment; filename=\"summary.txt\"", 12) +
    "Content-Transfer-Encoding: 7bit\n"
    "\n"
    "Q4: up 4 %.\n"
    "\n"
    "--_002_DB9PR01MB1234A1B2C3D4E5F6EURP_--\n";

// Attachments of 0 to 3 bytes and larger ones; the larger fill whole
// lines, half of one, and many.
Attachments attachments_for(unsigned seed, bool with_quoted)
{
    Attachments files = {
        {"report.pdf", "application/pdf", random_bytes(4000 + seed, seed)},
        {"empty.dat", "application/octet-stream", ""},
        {"one.bin", "application/octet-stream", random_bytes(1, seed + 1)},
        {"two.bin", "application/octet-stream", random_bytes(2, seed + 2)},
        {"three.bin", "application/octet-stream", random_bytes(3, seed + 3)},
        {"photo.jpg", "image/jpeg", random_bytes(57 * 40, seed + 4)},
        {"order.dbf", "application/octet-stream", random_bytes(29, seed + 5)},
    };
    if (with_quoted)
        files.insert(files.begin() + 2, Attachment("notes.txt", "text/plain", kNotes).as_quoted());
    return files;
}

// A run of "_", as DOS writes the bytes of a name it cannot hold.
std::string underscores(std::size_t n) { return std::string(n, '_'); }

// Names as each sender writes them, and the attachments only some
// senders send, each with the sender that carries it, after the common
// ones.
std::vector<std::pair<std::string, Attachment>> sender_specific()
{
    const std::string docx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    const std::string tesuto = "\xe3\x81\xa6\xe3\x81\x99\xe3\x81\xa8.txt";    // 3 characters, 9 bytes
    const std::string praesentation = "Pr\xc3\xa4sentation Q3.pdf";
    const std::string otchet = "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xd0\xb7\xd0\xb0 Q4 2026 "
                               "\xe2\x80\x94 \xd0\xb8\xd1\x82\xd0\xbe\xd0\xb3\xd0\xb8.pdf";
    const std::string check = "\xe2\x9c\x94 Check list.pdf";
    const std::string resume = "R\xe9sum\xe9 2026.pdf";                        // ISO-8859-1
    const std::string minutes_1 = "\xed\x9a\x8c\xec\x9d\x98\xeb\xa1\x9d 2026\xeb\x85\x84";
    const std::string minutes_2 = " 12\xec\x9b\x94 Final.docx";
    const std::string minutes_ks = "\xc8\xb8\xc0\xc7\xb7\xcf.docx";             // KS C 5601
    const std::string specials = "a<b>c:d\"e|f?g*h+i,j;k=l[m]n o\tp.txt";
    return {
        // Gmail: encoded words in base64, the name made small on the
        // disposition line, letters above ASCII as they are.
        {"gmail", Attachment(tesuto, "text/plain", random_bytes(300, 101))
                      .typed("Content-Type: text/plain; charset=\"UTF-8\"; "
                             "name=\"=?UTF-8?B?44Gm44GZ44GoLnR4dA==?=\"\n")
                      .disposed("Content-Disposition: attachment; "
                                "filename=\"=?UTF-8?B?44Gm44GZ44GoLnR4dA==?=\"\n")
                      .lands(tesuto, "", underscores(9) + ".txt")},
        {"gmail", Attachment(praesentation, "application/pdf", random_bytes(1000, 102))
                      .typed("Content-Type: application/pdf; name=\"" +
                             b_word("UTF-8", praesentation) + "\"\n")
                      .disposed("Content-Disposition: attachment; filename=\"" +
                                b_word("UTF-8", praesentation) + "\"\n")
                      .lands("pr\xc3\xa4sentation q3.pdf", "", "pr__sentation_q3.pdf")},

        // Outlook: inline images named on Content-Type only, with no
        // disposition or a nameless one; encoded words in ISO-8859-1, in
        // UTF-8 over two words folded inside the quotes, and in a charset
        // the program doesn't know; a name in raw windows-1252; a CSV.
        {"outlook", Attachment("BlueBall.png", "image/png", random_bytes(870, 103))
                        .typed("Content-Type: image/png; name=\"BlueBall.png\"\n")
                        .disposed("")
                        .beside_html()},
        {"outlook", Attachment("image001.png", "image/png", random_bytes(2, 104))
                        .typed("Content-Type: image/png; name=\"image001.png\"\n")
                        .disposed("Content-Disposition: inline\n")
                        .beside_html()},
        {"outlook", Attachment(resume, "application/pdf", random_bytes(5000, 105))
                        .typed("Content-Type: application/pdf; name=\"" +
                               q_word("iso-8859-1", resume) + "\"\n")
                        .disposed(outlook_disposition(
                            "attachment; filename=\"" + q_word("iso-8859-1", resume) + "\"", 5000))
                        .lands("r\xc3\xa9sum\xc3\xa9 2026.pdf", "", "r__sum___2026.pdf")},
        {"outlook", Attachment(minutes_1 + minutes_2, docx, random_bytes(1201, 106))
                        .typed("Content-Type: " + docx + ";\n"
                               "\tname=\"" + b_word("utf-8", minutes_1) + "\n"
                               " " + b_word("utf-8", minutes_2) + "\"\n")
                        .disposed(outlook_disposition(
                            "attachment;\n"
                            "\tfilename=\"" + b_word("utf-8", minutes_1) + "\n"
                            " " + b_word("utf-8", minutes_2) + "\"", 1201))
                        .lands(minutes_1 + minutes_2, "",
                               underscores(10) + "2026____12____Final.docx")},
        {"outlook", Attachment("minutes.docx", docx, random_bytes(64, 107))
                        .typed("Content-Type: " + docx + ";\n"
                               "\tname=\"" + b_word("ks_c_5601-1987", minutes_ks) + "\"\n")
                        .disposed(outlook_disposition(
                            "attachment; filename=\"" + b_word("ks_c_5601-1987", minutes_ks) + "\"",
                            64))
                        .lands("______.docx")},
        {"outlook", Attachment("B\xfc" "cher \x80.txt", "text/plain", random_bytes(33, 108))
                        .lands("b\xc3\xbc" "cher \xe2\x82\xac.txt", "", "b__cher____.txt")},
        {"outlook", Attachment("prices.csv", "text/csv", kPrices).as_quoted(kPricesSent)},
        // A CSV sent 7bit, and a mail attached whole.
        {"outlook", Attachment("Stock list.csv", "text/csv", kStock)
                        .sent_as("7bit")
                        .lands("stock list.csv", "", "stock_list.csv")},
        {"outlook", Attachment("Quarterly figures.eml", "message/rfc822", kQuarterly)
                        .sent_as("7bit")
                        .lands("quarterly figures.eml", "", "quarterly_figures.eml")},

        // Thunderbird: a long name in RFC 2231 pieces on lines of their
        // own, keeping its case; names with blanks, made small; two
        // attachments of one name; a text of many lines.
        {"thunderbird", Attachment(otchet, "application/pdf", random_bytes(2500, 109))
                            .typed("Content-Type: application/pdf;\n"
                                   " name=\"" + b_word("UTF-8", otchet) + "\"\n")
                            .disposed("Content-Disposition: attachment;" +
                                      continued_2231("filename", "UTF-8", otchet, 54) + "\n")
                            .lands(otchet, "", underscores(16) + "Q4_2026" + underscores(15) + ".pdf")},
        {"thunderbird", Attachment("Hello from SwiftMailer.docx", docx, random_bytes(700, 110))
                            .lands("hello from swiftmailer.docx", "", "hello_from_swiftmailer.docx")},
        {"thunderbird", Attachment("Hello from SwiftMailer.pdf", "application/pdf", random_bytes(701, 111))
                            .lands("hello from swiftmailer.pdf", "", "hello_from_swiftmailer.pdf")},
        {"thunderbird", Attachment("Hello from SwiftMailer.odt", "application/vnd.oasis.opendocument.text",
                                   random_bytes(702, 112))
                            .lands("hello from swiftmailer.odt", "", "hello_from_swiftmailer.odt")},
        {"thunderbird", Attachment("one.gif", "image/gif", random_bytes(43, 113))},
        {"thunderbird", Attachment("one.gif", "image/gif", random_bytes(44, 114)).lands("one-2.gif")},
        {"thunderbird", Attachment("query.txt", "text/plain; charset=UTF-8", kQuery).as_quoted()},
        // A text sent 7bit, and a mail forwarded as an attachment.
        {"thunderbird", Attachment("Release notes.txt", "text/plain; charset=UTF-8", kReleaseNotes)
                            .sent_as("7bit")
                            .lands("release notes.txt", "", "release_notes.txt")},
        {"thunderbird", Attachment("Files for the order.eml", "message/rfc822", kForwarded)
                            .sent_as("7bit")
                            .typed("Content-Type: message/rfc822; charset=UTF-8;\n"
                                   " name=\"Files for the order.eml\"\n")
                            .lands("files for the order.eml", "", "files_for_the_order.eml")},

        // Apple Mail: an RFC 2231 name on the folded line, keeping its
        // case; the texts inside the inner multipart.
        {"apple_mail", Attachment(check, "application/pdf", random_bytes(1500, 115))
                           .disposed("Content-Disposition: attachment;\n"
                                     "\tfilename*=utf-8''" + percent(check) + "\n")
                           .typed("Content-Type: application/pdf;\n"
                                  "\tx-unix-mode=0644;\n"
                                  "\tname=\"=?utf-8?Q?=E2=9C=94_Check_list=2Epdf?=\"\n")
                           .lands(check, "", "____Check_list.pdf")},
        {"apple_mail", Attachment("prices.csv", "text/csv", kPrices).as_quoted(kPricesSent)},
        {"apple_mail", Attachment("query.txt", "text/plain", kQuery).as_quoted()},
        // A text with no encoding named.
        {"apple_mail", Attachment("ReadMe.txt", "text/plain", kReadMe).sent_as("")},

        // Python: characters some host can't hold, and an empty name.
        {"python_add_attachment",
         Attachment(specials, "text/plain", random_bytes(20, 116))
             .disposed("Content-Disposition: attachment; "
                       "filename=\"a<b>c:d\\\"e|f?g*h+i,j;k=l[m]n o\tp.txt\"\n")
             .lands("a_b_c:d\"e|f?g*h+i,j;k=l[m]n o_p.txt", "a_b_c_d_e_f_g_h+i,j;k=l[m]n o_p.txt",
                    "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p.txt")},
        {"python_add_attachment", Attachment("", "application/octet-stream", random_bytes(5, 117))
                                      .lands("attachment")},
        // Devices, and dots DOS can't hold.
        {"python_mimebase", Attachment("con.txt", "text/plain", random_bytes(6, 118))
                                .lands("con.txt", "_con.txt")},
        {"python_mimebase", Attachment("nul .txt", "text/plain", random_bytes(7, 119))
                                .lands("nul .txt", "_nul .txt", "nul_.txt")},
        {"python_mimebase", Attachment("clock$.txt", "text/plain", random_bytes(8, 120))
                                .lands("clock$.txt", "", "_clock$.txt")},
        {"python_mimebase", Attachment("report.2026.tar.gz", "application/gzip", random_bytes(90, 121))
                                .lands("report.2026.tar.gz", "", "report_2026_tar.gz")},
        {"python_mimebase", Attachment(".htaccess", "text/plain", random_bytes(10, 122))
                                .lands(".htaccess", "", "_htaccess")},

        // PHPMailer: an encoded word in quoted-printable form; base64
        // bodies without their pad, one and two bytes short of a group.
        {"phpmailer", Attachment("Caf\xc3\xa9 cr\xc3\xa8me.txt", "text/plain", random_bytes(50, 123))
                          .typed("Content-Type: text/plain; name=\"" +
                                 q_word("UTF-8", "Caf\xc3\xa9 cr\xc3\xa8me.txt") + "\"\n")
                          .disposed("Content-Disposition: attachment; filename=\"" +
                                    q_word("UTF-8", "Caf\xc3\xa9 cr\xc3\xa8me.txt") + "\"\n")
                          .lands("caf\xc3\xa9 cr\xc3\xa8me.txt", "", "caf___cr__me.txt")},
        {"phpmailer", Attachment("logo.png", "image/png", random_bytes(61, 124)).without_pad()},
        {"phpmailer", Attachment("sign.png", "image/png", random_bytes(62, 125)).without_pad()},
        // A mail attached as any file, in base64.
        {"phpmailer", Attachment("Invoice-4711.eml", "message/rfc822", crlf(kForwarded))
                          .lands("invoice-4711.eml")},

        // A script's name in raw UTF-8.
        {"mode_e_pasted", Attachment("\xc3\x9c" "bersicht.txt", "text/plain", random_bytes(40, 126))
                              .lands("\xc3\x9c" "bersicht.txt", "", "__bersicht.txt")},
    };
}

struct Sender {
    const char* label;
    std::function<std::string(const Attachments&)> layout;
    bool with_quoted;
};

// Layouts that carry attachments of their own instead of the common ones.
struct OwnMail {
    const char* label;
    std::function<std::string(const Attachments&)> layout;
    Attachments files;
};

std::vector<OwnMail> own_mails()
{
    // Uuencoded with blanks, the old way: zero bytes end its lines (and
    // lose their blanks), and its fourth line, 13 bytes from a "4",
    // begins with "--".
    std::string scan = random_bytes(148, 130);
    for (std::size_t i = 0; i < scan.size(); ++i)
        if (i % 45 >= 43 || i + 1 == scan.size())
            scan[i] = '\0';
    scan[135] = '4';

    Attachments parade;
    for (int n = 1; n <= 7; ++n)
        parade.push_back(Attachment("image00" + std::to_string(n) + ".png", "image/png",
                                    random_bytes(200 + n, 140 + n))
                             .beside_html());
    parade.push_back(Attachment("query.txt", "text/plain; charset=utf-8", kQuery).as_quoted());
    parade.push_back(Attachment("report.pdf", "application/pdf", random_bytes(3000, 150)));
    parade.push_back(Attachment("prices.csv", "text/csv", kPrices).as_quoted(kPricesSent));

    return {
        {"single_part", single_part,
         {Attachment("Minutes.txt", "text/plain; charset=utf-8", kMinutes).sent_as("8bit")}},
        {"script_without_boundary", script_without_boundary,
         {Attachment("order.txt", "text/plain", kOrderText).sent_as(""),
          Attachment("terms.txt", "text/plain", kTerms).sent_as("7bit"),
          Attachment("order.dbf", "application/octet-stream", random_bytes(300, 131))}},
        // The part's own name wins over the begin line's; a part named
        // nowhere takes the begin line's, without its folder.
        {"old_mailer", old_mailer,
         {Attachment("Report.PDF", "application/pdf", random_bytes(1000, 132))
              .uuencoded("x-uuencode", "REPORT.PDF")
              .lands("report.pdf"),
          Attachment("Pic.GIF", "image/gif", scan)
              .uuencoded("uuencode", "pics/Pic.GIF", true)
              .typed("Content-Type: application/octet-stream\n")
              .disposed("")}},
        // Begin lines name the files, as each host can hold them.
        {"uuencode_in_text", uuencode_in_text,
         {Attachment("Orders 2026.dbf", "", random_bytes(1000, 133))
              .uuencoded("", "orders/Orders 2026.dbf")
              .lands("Orders 2026.dbf", "", "Orders_2026.dbf"),
          Attachment("sum.txt", "", "total 12\n").uuencoded("", "sum.txt"),
          Attachment("Con.txt", "", random_bytes(10, 134))
              .uuencoded("", "Con.txt")
              .lands("Con.txt", "_Con.txt"),
          Attachment("con a;b.txt", "", random_bytes(11, 135))
              .uuencoded("", "con a;b.txt")
              .lands("con a;b.txt", "", "con_a_b.txt"),
          Attachment("my file.txt", "", random_bytes(12, 136))
              .uuencoded("", "my file.txt")
              .lands("my file.txt", "", "my_file.txt"),
          Attachment("MY FILE.TXT", "", random_bytes(13, 137))
              .uuencoded("", "MY FILE.TXT")
              .lands("MY FILE.TXT", "MY FILE-2.TXT", "MY_FIL-2.TXT")}},
        {"related_parade", related_parade, parade},
    };
}

// The rows of one mail: one for the hosts that expect the same, named
// after the first of them.
void push_per_host(std::vector<Case>& cases, const std::string& name, const std::string& mail,
                   const Attachments& files, bool crlf_lines)
{
    struct Expected {
        std::string out;
        std::string err;
        Files files;
        unsigned hosts;
    };
    std::vector<Expected> groups;
    for (PlatformBit host : {kLinux, kWine, kDos}) {
        Expected e{kHeader, "", {}, static_cast<unsigned>(host)};
        for (const auto& a : files) {
            e.out += a.file_on(host) + "\n";
            e.files[a.file_on(host)] = a.content_on(host, crlf_lines);
            if (a.unpadded && a.bytes.size() % 3 != 0)
                e.err += "Character count illegal!\n";
        }
        bool merged = false;
        for (auto& g : groups)
            if (g.out == e.out && g.err == e.err && g.files == e.files) {
                g.hosts |= host;
                merged = true;
            }
        if (!merged)
            groups.push_back(e);
    }
    for (const auto& g : groups) {
        const std::string suffix = (g.hosts & kLinux) ? ""
                                   : g.hosts == (kWine | kDos) ? "_on_windows_and_dos"
                                   : g.hosts == kWine ? "_on_windows"
                                                      : "_on_dos";
        Case c = Case(name + suffix)
                     .only_on(g.hosts)
                     .file("mail.eml", mail)
                     .args({"d", "mail.eml"})
                     .prints(g.out)
                     .complains(g.err);
        for (const auto& [file_name, bytes] : g.files)
            c.leaves(file_name, bytes);
        cases.push_back(c);
    }
}

}  // namespace

void add_sender_cases(std::vector<Case>& cases)
{
    const std::vector<Sender> senders = {
        {"gmail", gmail, false},
        {"outlook", outlook, false},
        {"thunderbird", thunderbird, false},
        {"apple_mail", apple_mail, false},
        {"python_add_attachment", python_add_attachment, true},
        {"python_mimebase", python_mimebase, false},
        {"phpmailer", phpmailer, true},
        {"mode_e_pasted", mode_e_pasted, false},
    };
    const auto specific = sender_specific();
    unsigned seed = 1;
    for (const auto& sender : senders) {
        Attachments files = attachments_for(seed++, sender.with_quoted);
        for (const auto& [label, a] : specific)
            if (label == sender.label)
                files.push_back(a);
        // Inline images come first in the mail, in the part that holds the HTML.
        std::stable_partition(files.begin(), files.end(), [](const Attachment& a) { return a.related; });
        const std::string lf = sender.layout(files);
        for (bool crlf_lines : {false, true})
            push_per_host(cases,
                          std::string("decode_sender_") + sender.label + (crlf_lines ? "_crlf" : "_lf"),
                          crlf_lines ? crlf(lf) : lf, files, crlf_lines);
    }
    for (const auto& mail : own_mails()) {
        const std::string lf = mail.layout(mail.files);
        for (bool crlf_lines : {false, true})
            push_per_host(cases,
                          std::string("decode_sender_") + mail.label + (crlf_lines ? "_crlf" : "_lf"),
                          crlf_lines ? crlf(lf) : lf, mail.files, crlf_lines);
    }
}

}  // namespace e2e
