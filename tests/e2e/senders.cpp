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

    // A text keeps the mail's line ends where the host reads the mail as
    // it stands; the Windows and DOS text reading gives LF for CR LF.
    std::string content_on(PlatformBit host, bool crlf_lines) const
    {
        return quoted && crlf_lines && host == kLinux ? crlf(bytes) : bytes;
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

// The body as sent, ended by the line end that the boundary after it
// takes; gap: an empty line after base64 lines, as some senders write.
// A text's own last line end stays its own.
std::string body_of(const Attachment& a, std::size_t width, bool gap)
{
    if (a.quoted)
        return (a.sent.empty() ? quoted_printable(a.bytes) : a.sent) + "\n";
    return base64_lines(a.bytes, width, a.unpadded) + (gap ? "\n" : "");
}

std::string encoding_of(const Attachment& a)
{
    return a.quoted ? "quoted-printable" : "base64";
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
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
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
               "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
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
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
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
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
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
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n" +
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
             "MIME-Version: 1.0\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n" +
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
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n" +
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
}

}  // namespace e2e
