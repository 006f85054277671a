// The header-field reader: where a name stands in a field, how its value
// is read (plain, quoted, folded), RFC 2231 pieces and encoded words, and
// the boundaries Content-Type declares.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "boundaries.h"
#include "header_field.h"
#include "support/files.h"

namespace {

struct FieldRow {
    const char* title;
    std::string field;                  // its lines as they stand
    // An empty string is something else: the field has a name parameter, but its value is empty.
    // Callers can tell the two apart by the reader's return value.
    std::optional<std::string> name;    // nothing: the field gives none
};

header_field field_of(const std::string& text) {
    header_field field;
    // The reader gets an address and a length, so the end of the field is given by the count and
    // not by a terminator. In both functions below, text stays alive until the name has been read.
    field_start(&field, text.data(), static_cast<unsigned>(text.size()));
    return field;
}

std::optional<std::string> disposition(const std::string& text) {
    header_field field = field_of(text);
    char name[NAME_SIZE];
    // The buffer starts out uninitialised and is read only after a nonzero result. Turning zero
    // into nullopt here keeps "no name" apart from an empty one in the tables.
    if (!disposition_name(&field, name)) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> content_type(const std::string& text) {
    header_field field = field_of(text);
    char name[NAME_SIZE];
    // Same steps as disposition(), but through type_name, whose rules on letter case and on what
    // counts as name= differ; hence the separate wrapper.
    if (!type_name(&field, name)) return std::nullopt;
    return std::string(name);
}

// The reader is passed as a function pointer, so one loop serves the tables of both fields. The
// trace names the row in a failure, as many rows share the two comparisons.
void check(const std::vector<FieldRow>& rows,
           std::optional<std::string> (*read)(const std::string&)) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(read(row.field), row.name) << testing::PrintToString(row.field);
        // The same field with CR LF line ends gives the same name.
        const std::string crlf = support::crlf(row.field);
        // In folded values the CR must vanish along with the LF: "a long", a line end, a tab and
        // "name.txt" give the same name with the tab either way.
        EXPECT_EQ(read(crlf), row.name) << testing::PrintToString(crlf);
    }
}

TEST(DispositionName, WhereTheNameStands) {
    // The line on which name= stands decides about letter case, not the line with the value: after
    // "filename=" at the end of the first line, "Long Name.PDF" on the next is still made small.
    // On continuation lines case is kept, and only name= in small letters is found. The word also
    // matches as the tail of filename=, so a plain name= earlier on the line wins.
    check({
        {"on the first line, made small", "Content-Disposition: attachment; filename=Report.PDF\n",
         "report.pdf"},
        {"name= in any case on the first line",
         "Content-Disposition: attachment; FILENAME=Up.Bin\n", "up.bin"},
        {"the first name= of the line", "Content-Disposition: attachment; name=\"a.txt\"; filename=\"b.txt\"\n",
         "a.txt"},
        {"on a continuation line, case kept",
         "Content-Disposition: attachment;\n\tfilename=\"Report.PDF\"\n", "Report.PDF"},
        {"on the third line of its field",
         "Content-Disposition: inline;\n\tsize=370;\n\tfilename=img.png\n", "img.png"},
        {"continuation lines only in small letters",
         "Content-Disposition: attachment;\n FILENAME=\"Big.bin\"\n", std::nullopt},
        {"value begins on the next line",
         "Content-Disposition: attachment; filename=\n  \"Long Name.PDF\"\n", "long name.pdf"},
        {"value begins two lines on",
         "Content-Disposition: attachment;\n filename= \t\n \n\tLate.txt\n", "Late.txt"},
        {"value missing at the field's end", "Content-Disposition: attachment; filename=\n", ""},
        {"no name", "Content-Disposition: inline\n", std::nullopt},
        {"no name on any line", "Content-Disposition: attachment;\n\tsize=3;\n\tcreation-date=x\n",
         std::nullopt},
    }, disposition);
}

TEST(DispositionName, Values) {
    // A backslash is an escape only before a quote or another backslash: a\"b\\c\d.txt is read as
    // a"b\c\d.txt, which is how C:\TEMP survives unescaped. A blank right behind name= ends a bare
    // value if text follows on the same line; with nothing but blanks there, the value is looked
    // for on the next line. Making a name small touches ASCII letters alone, so É stays as it is.
    check({
        {"quoted with blanks and ;", "Content-Disposition: attachment; filename=\"Hello from a; b.docx\"\n",
         "hello from a; b.docx"},
        {"quoted, escapes", "Content-Disposition: attachment;\n filename=\"a\\\"b\\\\c\\d.txt\"\n",
         "a\"b\\c\\d.txt"},
        {"backslashes of folders kept", "Content-Disposition: attachment;\n filename=\"C:\\TEMP\\x.png\"\n",
         "C:\\TEMP\\x.png"},
        {"quoted, folded", "Content-Disposition: attachment;\n filename=\"a long\n\tname.txt\"\n",
         "a long\tname.txt"},
        {"quoted without its closing quote runs to the field's end",
         "Content-Disposition: attachment;\n filename=\"open.txt; size=3\n", "open.txt; size=3"},
        {"bare ends at ;", "Content-Disposition: attachment; filename=a.txt;size=3\n", "a.txt"},
        {"bare ends at a blank", "Content-Disposition: attachment;\n filename=my file.txt\n", "my"},
        {"bare ends at a tab", "Content-Disposition: attachment;\n filename=a\tb\n", "a"},
        {"bare ends at a control byte", "Content-Disposition: attachment;\n filename=a\x01" "b\n", "a"},
        {"bare ends at DEL", "Content-Disposition: attachment;\n filename=a\x7f" "b\n", "a"},
        {"blank right behind name= is an empty value",
         "Content-Disposition: attachment;\n filename= x.bin\n", ""},
        {"8-bit bytes kept (valid UTF-8)",
         "Content-Disposition: attachment;\n filename=caf\xc3\xa9.txt\n", "caf\xc3\xa9.txt"},
        {"8-bit bytes kept (windows-1252)",
         "Content-Disposition: attachment;\n filename=\"\xe9t\xe9 \x80.txt\"\n",
         "\xc3\xa9t\xc3\xa9 \xe2\x82\xac.txt"},
        {"8-bit first on the line made small",
         "Content-Disposition: attachment; filename=\xc3\x89T\xc3\x89.TXT\n", "\xc3\x89t\xc3\x89.txt"},
    }, disposition);
}

TEST(DispositionName, Rfc2231) {
    // Pieces are collected over the whole field before they are joined, so piece 1 may stand
    // before piece 0, and a plain filename= read first still gives way. Percent escapes are
    // decoded just in pieces whose name ends in "*": "a%20b" without it keeps its three
    // characters. Of the high numbers, 65536 would be 0 in 16 bits, and 4294967296 and 4294967297
    // would be 0 and 1 in 32 bits, where their "evil" would compete with the real pieces.
    check({
        {"one piece", "Content-Disposition: attachment;\n filename*=utf-8''nyan%20cat%20%E2%9C%94.gif\n",
         "nyan cat \xe2\x9c\x94.gif"},
        {"one piece on the first line, made small",
         "Content-Disposition: attachment; filename*=UTF-8''Big%20File.TXT\n", "big file.txt"},
        {"language and ISO-8859-1",
         "Content-Disposition: attachment;\n filename*=iso-8859-1'fr'r%E9sum%E9.pdf\n",
         "r\xc3\xa9sum\xc3\xa9.pdf"},
        {"continuations joined in number order",
         "Content-Disposition: attachment;\n filename*1*=%20part%20two;\n filename*0*=UTF-8''Part%20one;\n"
         " filename*2=\" end.txt\"\n",
         "Part one part two end.txt"},
        {"plain continuations are not percent-decoded",
         "Content-Disposition: attachment;\n filename*0=\"a%20b\";\n filename*1=\".txt\"\n", "a%20b.txt"},
        {"taken over a plain one, also one before it",
         "Content-Disposition: attachment;\n filename=\"plain.txt\";\n filename*=utf-8''fancy.txt\n",
         "fancy.txt"},
        {"no charset: UTF-8 where valid", "Content-Disposition: attachment;\n filename*=''caf%C3%A9\n",
         "caf\xc3\xa9"},
        {"a bad escape stays", "Content-Disposition: attachment;\n filename*=utf-8''100%zz.txt\n",
         "100%zz.txt"},
        {"quoted value", "Content-Disposition: attachment;\n filename*=\"utf-8''a%20b.txt\"\n", "a b.txt"},
        // A piece number past 999 is no piece, however many digits it has:
        // none of these wraps round to piece 0 or 1.
        {"piece numbers past 999 are not kept",
         "Content-Disposition: attachment;\n filename*4294967296*=evil;\n filename*65536*=evil;\n"
         " filename*4294967297=evil;\n filename*1000=evil;\n filename*99999999999999999999=evil;\n"
         " filename*0*=utf-8''real;\n filename*1=\".txt\"\n",
         "real.txt"},
    }, disposition);
}

TEST(DispositionName, EncodedWords) {
    // A word is decoded at the start, after a blank or right behind another decoded word; behind
    // one that stayed as it was, it stays too. For B, three characters carry 18 bits, so "QUI"
    // gives two bytes, "AB"; a single leftover character has 6 bits, too few for a byte, and
    // "QUJDR" is left alone. Decoding must come before letters are made small, because base64
    // depends on their case. "8NLJ18XU" decodes to six 8-bit bytes, hence six "_".
    check({
        {"B, UTF-8", "Content-Disposition: attachment;\n filename=\"=?UTF-8?B?44Gm44GZ44GoLnR4dA==?=\"\n",
         "\xe3\x81\xa6\xe3\x81\x99\xe3\x81\xa8.txt"},
        {"B on the first line: decoded before it is made small",
         "Content-Disposition: attachment; filename=\"=?UTF-8?B?QUJDLlRYVA==?=\"\n", "abc.txt"},
        {"Q, ISO-8859-1, underscore is a blank",
         "Content-Disposition: attachment;\n filename=\"=?iso-8859-1?Q?r=E9sum=E9_final.pdf?=\"\n",
         "r\xc3\xa9sum\xc3\xa9 final.pdf"},
        {"bare", "Content-Disposition: attachment;\n filename==?utf-8?q?a=C3=A9.txt?=\n",
         "a\xc3\xa9.txt"},
        {"two words, the blank between dropped",
         "Content-Disposition: attachment;\n filename=\"=?utf-8?Q?ab?= =?utf-8?Q?cd.txt?=\"\n", "abcd.txt"},
        {"two words right behind each other",
         "Content-Disposition: attachment;\n filename=\"=?utf-8?Q?ab?==?utf-8?B?Y2QudHh0?=\"\n", "abcd.txt"},
        {"after a blank, the blank kept",
         "Content-Disposition: attachment;\n filename=\"my =?utf-8?Q?file?=.txt\"\n", "my file.txt"},
        {"inside a word stays", "Content-Disposition: attachment;\n filename=\"x=?utf-8?Q?y?=\"\n",
         "x=?utf-8?Q?y?="},
        {"behind a word that stayed", 
         "Content-Disposition: attachment;\n filename=\"=?utf-8?X?a?==?utf-8?Q?b?=\"\n",
         "=?utf-8?X?a?==?utf-8?Q?b?="},
        {"B skips what is outside its alphabet and stops at a pad",
         "Content-Disposition: attachment;\n filename=\"=?utf-8?B?QU*JD=RE?=\"\n", "ABC"},
        {"B of 4n+1 characters stays",
         "Content-Disposition: attachment;\n filename=\"=?utf-8?B?QUJDR?=\"\n", "=?utf-8?B?QUJDR?="},
        {"B without its pads", "Content-Disposition: attachment;\n filename=\"=?utf-8?B?QUI?=\"\n", "AB"},
        {"Q with a bad escape stays",
         "Content-Disposition: attachment;\n filename=\"=?utf-8?Q?a=G1?=\"\n", "=?utf-8?Q?a=G1?="},
        {"unknown charset: 8-bit bytes become _",
         "Content-Disposition: attachment;\n filename=\"=?koi8-r?B?8NLJ18XU?=.txt\"\n", "______.txt"},
        {"a language behind the charset",
         "Content-Disposition: attachment;\n filename=\"=?utf-8*en?Q?x.txt?=\"\n", "x.txt"},
        {"unterminated stays", "Content-Disposition: attachment;\n filename=\"=?utf-8?Q?x.txt\"\n",
         "=?utf-8?Q?x.txt"},
    }, disposition);
}

TEST(TypeName, NameParameter) {
    // Unlike Content-Disposition, case is kept on the first line too, and name= must be a
    // parameter of its own: the tail of filename= doesn't count here.
    check({
        {"quoted, case kept", "Content-Type: image/png; name=\"BlueBall.png\"\n", "BlueBall.png"},
        {"folded", "Content-Type: image/png;\n\tx-unix-mode=0644;\n\tname=\"Ball.PNG\"\n", "Ball.PNG"},
        {"not a part of filename=", "Content-Type: image/png; filename=x.png\n", std::nullopt},
        {"RFC 2231", "Content-Type: text/plain;\n name*=utf-8''%D0%BE%D1%82%D1%87%D1%91%D1%82.txt\n",
         "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82.txt"},
        {"encoded word", "Content-Type: text/plain; name=\"=?UTF-8?B?0J7RgtGH0ZHRgi5wZGY=?=\"\n",
         "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.pdf"},
        {"none", "Content-Type: multipart/mixed; boundary=\"b1\"\n", std::nullopt},
    }, content_type);
}

TEST(NameInLine, OnlyTheLineItself) {
    char name[NAME_SIZE];
    const std::string line = "Content-Type: text/plain; name=\"Ct.txt\"\n\tname=\"other\"\n";
    // The length given covers both lines, so the reader itself has to stop at the first line end.
    // It also keeps the capital in "Ct.txt", where disposition_name would make it small.
    ASSERT_TRUE(name_in_line(line.data(), static_cast<unsigned>(line.size()), name));
    EXPECT_STREQ(name, "Ct.txt");
    const std::string folded = "Content-Type: text/plain;\n\tname=\"Ct.txt\"\n";
    // The first line ends without a name, and the one on the continuation line is within the
    // length given but must not be used.
    EXPECT_FALSE(name_in_line(folded.data(), static_cast<unsigned>(folded.size()), name));
    const std::string capitals = "Content-Type: text/plain; NAME=x\n";
    // Here name= is matched in small letters only, even though this is the first line.
    EXPECT_FALSE(name_in_line(capitals.data(), static_cast<unsigned>(capitals.size()), name));
}

TEST(FieldName, AnyLetterCaseAndItsColon) {
    // The colon must follow the name directly: a blank before it, a longer name or a missing colon
    // all mean that the text is not this field. A blank in front rules it out as well, since that
    // marks a continuation line.
    const std::vector<std::pair<std::string, bool>> rows = {
        {"Content-Type: x", true},
        {"CONTENT-TYPE:x", true},
        {"content-type : x", false},
        {" Content-Type: x", false},
        {"Content-Typex: x", false},
        {"Content-Type", false},
    };
    for (const auto& [text, named] : rows)
        EXPECT_EQ(names_field(text.data(), static_cast<unsigned>(text.size()), "content-type") != 0, named)
            << text;
}

// ---------------------------------------------------------------------------
// Declared boundaries

bool closes(const std::string& line) {
    // "Closing" covers more than the final delimiter: any line made of a declared boundary counts,
    // with or without the "--" at its end.
    return is_closing_line(reinterpret_cast<const unsigned char*>(line.data()),
                           static_cast<unsigned>(line.size())) != 0;
}

// Goes through the field reader, so quoting, folding and the parameter's name are tested along
// with the list. keep() further down hands a bare value straight to the list instead.
void declare(const std::string& field_text) {
    header_field field = field_of(field_text);
    declare_boundary(&field);
}

TEST(Boundaries, DeclaredByContentType) {
    boundaries_forget();
    declare("Content-Type: multipart/mixed; boundary=\"Outer=_1 x\"\n");
    declare("Content-Type: multipart/alternative;\n\tBOUNDARY=inner_2;charset=x\n");
    declare("Content-Type: text/plain; xboundary=not_one\n");
    declare("Content-Type: multipart/mixed; boundary=\"\"\n");
    // Two of the four fields count: xboundary is another parameter although it ends in the same
    // word, and an empty value is not kept.
    EXPECT_EQ(boundaries_declared(), 2);
    // Behind "--" and the value, an optional "--" and then blanks, tabs and the line end may
    // follow, nothing else. So "---" at the end fails, as does a value with one letter more. The
    // lines "-- " and "--" would match if the empty boundary had been kept.
    const std::vector<std::pair<std::string, bool>> lines = {
        {"--Outer=_1 x\n", true},
        {"--Outer=_1 x--\n", true},
        {"--Outer=_1 x-- \t\r\n", true},
        {"--Outer=_1 x\r", true},
        {"--Outer=_1 x", true},
        {"--outer=_1 x\n", false},          // letter case kept
        {"--Outer=_1 xy\n", false},
        {"--Outer=_1 x---\n", false},
        {"--inner_2\n", true},
        {"--not_one\n", false},
        {"-- \n", false},
        {"--\n", false},
        {"-inner_2\n", false},
        {" --inner_2\n", false},
    };
    for (const auto& [line, closing] : lines) EXPECT_EQ(closes(line), closing) << line;
    boundaries_forget();
    EXPECT_EQ(boundaries_declared(), 0);
    // The list is shared by the whole program, so the reset must empty it and not just set the
    // count to 0: a line that matched before has to stop matching.
    EXPECT_FALSE(closes("--inner_2\n"));
}

// Keeps value as a declared boundary.
void keep(const std::string& value) {
    boundary_declare(value.data(), static_cast<unsigned>(value.size()));
}
// The scanner meets line as a boundary line.
void meet(const std::string& line) {
    // Only tells the list about a line; it declares nothing. A final delimiter met this way marks
    // its boundary as ended, which matters once a new one needs a place.
    boundary_line_met(reinterpret_cast<const unsigned char*>(line.data()),
                      static_cast<unsigned>(line.size()));
}

TEST(Boundaries, KeepsValuesOfUpTo200Characters) {
    boundaries_forget();
    // A value of 201 characters is refused whole and not cut to 200, since a shortened one would
    // match other lines than the mail's own.
    keep(std::string(201, 'b'));
    EXPECT_EQ(boundaries_declared(), 0);
    keep(std::string(71, 'b'));
    keep(std::string(200, 'c'));
    EXPECT_EQ(boundaries_declared(), 2);
    EXPECT_TRUE(closes("--" + std::string(71, 'b') + "\n"));
    EXPECT_TRUE(closes("--" + std::string(200, 'c') + "--  \r\n"));
    // Comparison takes the full length: 199 of the 200 characters are not enough, even though all
    // of them agree.
    EXPECT_FALSE(closes("--" + std::string(199, 'c') + "\n"));
    boundaries_forget();
}

TEST(Boundaries, ANinthReplacesTheOldestEndedOne) {
    // No boundary has ended: the oldest gives way.
    boundaries_forget();
    keep("outer");
    // With "outer" this makes nine for eight places. Not one has ended, so the eighth, "b8",
    // pushes out "outer", the first declared.
    for (int n = 1; n <= 8; ++n) keep("b" + std::to_string(n));
    EXPECT_EQ(boundaries_declared(), 8);
    EXPECT_FALSE(closes("--outer\n"));
    for (int n = 1; n <= 8; ++n) EXPECT_TRUE(closes("--b" + std::to_string(n) + "\n")) << n;

    // An outer boundary stays open while inner ones are declared and
    // closed one after the other; an ended one still closes lines.
    boundaries_forget();
    keep("outer");
    keep("alt");
    // "outer", "alt" and r1 to r6 fill the eight places, so r7 needs one. The two oldest are still
    // open and stay; r1 is the oldest that has ended and goes.
    for (int n = 1; n <= 7; ++n) {
        keep("r" + std::to_string(n));
        meet("--r" + std::to_string(n) + "\n");      // no final delimiter: still open
        // The final "--" ends the boundary, also with CR LF behind it. It keeps its place in the
        // list until another needs it, which is why "--r2" still closes a line after the loop.
        meet("--r" + std::to_string(n) + "--\r\n");
    }
    EXPECT_EQ(boundaries_declared(), 8);
    EXPECT_FALSE(closes("--r1\n"));                  // r7 took its place
    for (const char* kept : {"--outer\n", "--alt\n", "--r2\n", "--r7--\n"})
        EXPECT_TRUE(closes(kept)) << kept;
    keep("late");                                  // takes r2's place
    EXPECT_FALSE(closes("--r2\n"));
    for (const char* kept : {"--outer\n", "--alt\n", "--r3\n", "--late\n"})
        EXPECT_TRUE(closes(kept)) << kept;

    // Declared again, an ended one is open again and keeps its place.
    boundaries_forget();
    for (int n = 1; n <= 8; ++n) keep("b" + std::to_string(n));
    meet("--b1--\n");
    meet("--b2--\n");
    // b1 has ended but is declared anew, so it counts as open and b2 becomes the oldest ended one.
    // It must also not take a second place, or the list would be full sooner.
    keep("b1");
    keep("ninth");                                 // b2, the oldest ended
    EXPECT_TRUE(closes("--b1\n"));
    EXPECT_FALSE(closes("--b2\n"));
    // A line that only begins like a final delimiter ends nothing.
    meet("--b3--x\n");
    meet("--b3 --\n");
    // The two lines above have text or a blank where a final delimiter has none, so b3 is still
    // open. b1 goes because it kept its first position; had it moved to the end when declared
    // again, b3 would have been the oldest and lost its place.
    keep("tenth");                                 // none ended: b1, the oldest
    EXPECT_FALSE(closes("--b1\n"));
    EXPECT_TRUE(closes("--b3\n"));
    // The list outlives the test, so it is emptied here for whatever runs next in the same
    // program.
    boundaries_forget();
}

}  // namespace
