// The arguments the launcher makes of a query: as Apache passes them for
// the same query (probed with a script that prints its arguments), but for
// the backslash Apache puts before shell characters; none where a query
// holds "=", is empty, or has a piece that can't be decoded. And the
// launcher's own answer, an HTML page that shows names as text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "answer.h"
#include "query.h"

namespace {

using Arguments = std::vector<std::string>;

// query_arguments over a copy of query, with exactly the room the header
// asks for and a guard behind it; checks the end mark, the guard, and that
// a query giving no arguments is left as it was.
Arguments arguments_of(const std::string& query)
{
    std::string text = query;
    char guard = 0;
    const std::size_t room = static_cast<std::size_t>(query_pieces(text.c_str())) + 1;
    std::vector<char*> pointers(room + 1, &guard);
    const int n = query_arguments(text.data(), pointers.data());

    EXPECT_GE(n, 0);
    EXPECT_LT(static_cast<std::size_t>(n), room);
    EXPECT_EQ(&guard, pointers[room]) << "a pointer written past the room";
    if (n < 0 || static_cast<std::size_t>(n) >= room)
        return {};
    EXPECT_EQ(nullptr, pointers[n]);
    if (n == 0)
        EXPECT_EQ(query, text);
    Arguments arguments;
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(pointers[i], text.data());
        EXPECT_LE(pointers[i], text.data() + text.size());
        arguments.emplace_back(pointers[i]);
    }
    return arguments;
}

struct Row {
    const char* name;
    std::string query;
    Arguments arguments;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Query : public testing::TestWithParam<Row> {};

TEST_P(Query, GivesTheArguments)
{
    EXPECT_EQ(GetParam().arguments, arguments_of(GetParam().query));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Query,
    testing::Values(
        Row{"mode_source_target", "e+order.dbf+mime.tmp", {"e", "order.dbf", "mime.tmp"}},
        Row{"source_alone", "order.dbf", {"order.dbf"}},
        Row{"empty_pieces_stay", "e++x", {"e", "", "x"}},
        Row{"final_plus_gives_an_empty_piece", "e+x+", {"e", "x", ""}},
        Row{"leading_plus", "+e", {"", "e"}},
        Row{"plus_alone", "+", {"", ""}},
        Row{"encoded_plus_stays_in_the_piece", "a%2Bb", {"a+b"}},
        Row{"encoded_blank", "a%20b", {"a b"}},
        Row{"encoded_percent", "a%25b", {"a%b"}},
        Row{"encoded_slash_either_case", "sub%2forder.dbf+x%2Fy", {"sub/order.dbf", "x/y"}},
        Row{"encoded_equals_sign", "a%3Db", {"a=b"}},
        Row{"high_byte", "caf%E9", {"caf\xe9"}},
        Row{"shell_characters_without_backslash", "x&y+a'b+a;b+a(b)*+a$b", {"x&y", "a'b", "a;b", "a(b)*", "a$b"}},
        Row{"encoded_ampersand", "a%26b", {"a&b"}},
        Row{"encoded_line_end", "a%0Ab", {"a\nb"}},
        Row{"escapes_decoded_once", "a%2541+%2B%2B", {"a%41", "++"}},
        Row{"escapes_side_by_side", "%41%42%43+%30%31", {"ABC", "01"}},
        // None at all.
        Row{"empty_query", "", {}},
        Row{"equals_sign", "e=order.dbf", {}},
        Row{"equals_sign_in_a_later_piece", "e+a=b", {}},
        Row{"bad_escape", "e+a%zzb", {}},
        Row{"escape_cut_short", "e+a%2", {}},
        Row{"percent_at_the_end", "e+a%", {}},
        Row{"escape_of_nul", "e+a%00b", {}},
        Row{"escape_cut_short_by_a_plus", "a%2+b", {}},
        Row{"percent_before_a_plus", "a%+2b", {}}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(Query, LongQueriesPassWhole)
{
    const std::string piece(5000, 'a');
    EXPECT_EQ(Arguments({"e", piece}), arguments_of("e+" + piece));
    std::string many = "x";
    for (int n = 1; n < 3000; ++n)
        many += "+x";
    EXPECT_EQ(Arguments(3000, "x"), arguments_of(many));
}

}  // namespace

// ---- The launcher's own answer ---------------------------------------------

namespace {

std::string as_html_text(const std::string& text)
{
    std::FILE* file = std::tmpfile();
    put_html_text(text.c_str(), file);
    std::rewind(file);
    std::string written;
    for (int ch; (ch = std::fgetc(file)) != EOF;)
        written += static_cast<char>(ch);
    std::fclose(file);
    return written;
}

TEST(Answer, MarkupLeavesAsEntities)
{
    EXPECT_EQ("/usr/lib/cgi-bin/partcodec", as_html_text("/usr/lib/cgi-bin/partcodec"));
    EXPECT_EQ("/srv/&lt;iframe src=//evil.example&gt;/a&amp;b", as_html_text("/srv/<iframe src=//evil.example>/a&b"));
    EXPECT_EQ("&amp;lt;", as_html_text("&lt;"));
    EXPECT_EQ("", as_html_text(""));
}

#ifdef LAUNCHER_FILE
// A launcher whose program is missing names it in its answer as HTML text.
TEST(Answer, MissingProgramIsNamedAsHtmlText)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("launcher-" + std::to_string(getpid()) + "-a&b<i>");
    fs::create_directories(dir);
    fs::copy_file(LAUNCHER_FILE, dir / "partcodec-launcher", fs::copy_options::overwrite_existing);
    const std::string command =
        "QUERY_STRING='e+%3Ciframe%20src%3D%2F%2Fevil.example%3E' '" +
        (dir / "partcodec-launcher").string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string answer;
    for (int ch; (ch = std::fgetc(pipe)) != EOF;)
        answer += static_cast<char>(ch);
    pclose(pipe);
    fs::remove_all(dir);

    const std::string program = LAUNCHER_PROGRAM[0] != '\0'
                                    ? std::string(LAUNCHER_PROGRAM)
                                    : (dir / "partcodec").string();
    std::string shown;
    for (const char ch : program)
        shown += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : std::string(1, ch);
    EXPECT_EQ("Status: 500 Internal Server Error\r\n"
              "Content-Type: text/html;charset=iso-8859-1\r\n\r\n"
              "partcodec launcher: can't start " + shown + ": No such file or directory\n",
              answer);
}
#endif

}  // namespace
