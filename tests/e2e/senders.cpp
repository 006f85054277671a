// Mail laid out as common senders write it, each with LF and with CR LF
// lines: every attachment must come out whole and be listed once, and
// nothing else may be written. The layouts follow what each sender's
// messages look like on the wire: field order, extra fields, folding,
// boundaries, and whether an empty line ends a base64 body.
#include <functional>
#include <string>
#include <vector>

#include "case.h"
#include "files.h"

namespace e2e {
namespace {

struct Attachment {
    std::string name;          // 8.3 and small letters: printed as it stands
    std::string type;          // its Content-Type
    std::string bytes;
    bool quoted = false;       // quoted-printable: one line of text, no line end
};

using Attachments = std::vector<Attachment>;   // in the order they appear

// Base64 in lines of width characters, each ended by LF; nothing for no bytes.
std::string base64_lines(const std::string& bytes, std::size_t width)
{
    const std::string text = base64(bytes);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += width)
        lines += text.substr(at, width) + "\n";
    return lines;
}

// One line of quoted-printable, soft line breaks keeping lines within 76
// characters, ended by a hard line break.
std::string quoted_line(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string body, line;
    for (char ch : bytes) {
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
    return body + line + "\n";
}

std::string body_of(const Attachment& a, std::size_t width)
{
    return a.quoted ? quoted_line(a.bytes) : base64_lines(a.bytes, width);
}

std::string encoding_of(const Attachment& a)
{
    return a.quoted ? "quoted-printable" : "base64";
}

// Each layout writes a whole message around the attachments.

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
        m += "--" + mixed + "\n"
             "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n"
             "Content-Disposition: attachment; filename=\"" + a.name + "\"\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "Content-ID: <" + id + ">\n"
             "X-Attachment-Id: " + id + "\n"
             "\n" + body_of(a, 76);
    }
    return m + "--" + mixed + "--\n";
}

// Outlook: multipart/alternative inside multipart/mixed, folded
// Content-Type; the disposition first, with size and dates folded onto
// lines of their own; an empty line after each body.
std::string outlook(const Attachments& files)
{
    const std::string mixed = "_004_AM6PR04MB5730D1E2F3A4B5C6D7E8EURP_";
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
        "<html><body><p class=3D\"MsoNormal\">Hello,</p></body></html>\n"
        "\n"
        "--" + alternative + "--\n"
        "\n";
    for (const auto& a : files)
        m += "--" + mixed + "\n"
             "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n"
             "Content-Description: " + a.name + "\n"
             "Content-Disposition: attachment; filename=\"" + a.name + "\"; size=" +
             std::to_string(a.bytes.size()) + ";\n"
             "\tcreation-date=\"Tue, 22 Dec 2026 09:03:40 GMT\";\n"
             "\tmodification-date=\"Tue, 22 Dec 2026 09:03:40 GMT\"\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "\n" + body_of(a, 76) + "\n";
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
        m += "--" + boundary + "\n"
             "Content-Type: " + a.type + "; name=\"" + a.name + "\"\n"
             "Content-Disposition: attachment; filename=\"" + a.name + "\"\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "\n" + body_of(a, 72) + "\n";
    return m + "--" + boundary + "--\n";
}

// Apple Mail: folded Content-Type parameters, the disposition line first
// with its filename folded onto the next line, and the boundary right
// after the body.
std::string apple_mail(const Attachments& files)
{
    const std::string boundary = "Apple-Mail=_0C4F1B9E-7A2D-4E6B-9F3C-8D5A1E2B7C40";
    std::string m =
        "From: Alice Example <alice@example.com>\n"
        "Content-Type: multipart/mixed;\n"
        "\tboundary=\"" + boundary + "\"\n"
        "Mime-Version: 1.0 (Mac OS X Mail 16.0 \\(3774.600.62\\))\n"
        "Subject: Files for the order\n"
        "Date: Tue, 22 Dec 2026 10:04:11 +0100\n"
        "Message-Id: <5E3B2C1A-9D8F-4A7B-B6C5-D4E3F2A1B0C9@example.com>\n"
        "To: orders@example.org\n"
        "X-Mailer: Apple Mail (2.3774.600.62)\n"
        "\n"
        "\n"
        "--" + boundary + "\n"
        "Content-Transfer-Encoding: 7bit\n"
        "Content-Type: text/plain;\n"
        "\tcharset=us-ascii\n"
        "\n"
        "Hello, the files are attached.\n"
        "\n";
    for (const auto& a : files)
        m += "--" + boundary + "\n"
             "Content-Disposition: attachment;\n"
             "\tfilename=" + a.name + "\n"
             "Content-Type: " + a.type + ";\n"
             "\tx-unix-mode=0644;\n"
             "\tname=\"" + a.name + "\"\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "\n" + body_of(a, 76);
    return m + "--" + boundary + "--\n";
}

// Python's email package, EmailMessage.add_attachment: the encoding before
// the disposition, then a MIME-Version field of the part's own; an empty
// line after each body.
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
        m += "--" + boundary + "\n"
             "Content-Type: " + a.type + (a.quoted ? "; charset=\"utf-8\"" : "") + "\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "Content-Disposition: attachment; filename=\"" + a.name + "\"\n"
             "MIME-Version: 1.0\n"
             "\n" + body_of(a, 76) + "\n";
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
        m += "--" + boundary + "\n"
             "Content-Type: " + a.type + "\n"
             "MIME-Version: 1.0\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "Content-Disposition: attachment; filename=\"" + a.name + "\"\n"
             "\n" + body_of(a, 76) + "\n";
    return m + "--" + boundary + "--\n";
}

// PHPMailer: a folded boundary parameter, a preamble, the encoding before
// the disposition, names unquoted; an empty line after each body.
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
        m += "--" + boundary + "\n"
             "Content-Type: " + a.type + "; name=" + a.name + "\n"
             "Content-Transfer-Encoding: " + encoding_of(a) + "\n"
             "Content-Disposition: attachment; filename=" + a.name + "\n"
             "\n" + body_of(a, 76) + "\n";
    return m + "--" + boundary + "--\n";
}

// The program's own mode E output, pasted by a script between boundary
// lines: its header's mixed line ends, 76-character lines and the one LF
// after them, the boundary right behind.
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

// One line of text for a quoted-printable attachment: blanks, "=", bytes
// above 127, and no line end, which would end the body.
const std::string kNotes =
    "Caf\xc3\xa9 au lait = 2,50; th\xc3\xa9 = 1,80; cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e = 4,20 "
    "\xe2\x82\xac, with a line long enough to need two soft line breaks to be sent whole.";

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
        files.insert(files.begin() + 2, {"notes.txt", "text/plain", kNotes, true});
    return files;
}

struct Sender {
    const char* label;
    std::function<std::string(const Attachments&)> layout;
    bool with_quoted;
};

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
    unsigned seed = 1;
    for (const auto& sender : senders) {
        const Attachments files = attachments_for(seed++, sender.with_quoted);
        const std::string lf = sender.layout(files);
        for (bool crlf_lines : {false, true}) {
            Case c = Case(std::string("decode_sender_") + sender.label +
                          (crlf_lines ? "_crlf" : "_lf"))
                         .file("mail.eml", crlf_lines ? crlf(lf) : lf)
                         .args({"d", "mail.eml"});
            std::string names;
            for (const auto& a : files) {
                names += a.name + "\n";
                c.leaves(a.name, a.bytes);
            }
            cases.push_back(c.prints(kHeader + names));
        }
    }
}

}  // namespace e2e
