// The arguments the launcher makes of a query: as Apache passes them for
// the same query (probed with a script that prints its arguments), but for
// the backslash Apache puts before shell characters; none where a query
// holds "=", is empty, or has a piece that can't be decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query.h"

namespace {

using Arguments = std::vector<std::string>;

struct Row {
    const char* name;
    std::string query;
    Arguments arguments;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Query : public testing::TestWithParam<Row> {};

TEST_P(Query, GivesTheArguments)
{
    EXPECT_EQ(GetParam().arguments, launcher::arguments_of(GetParam().query));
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
        // None at all.
        Row{"empty_query", "", {}},
        Row{"equals_sign", "e=order.dbf", {}},
        Row{"equals_sign_in_a_later_piece", "e+a=b", {}},
        Row{"bad_escape", "e+a%zzb", {}},
        Row{"escape_cut_short", "e+a%2", {}},
        Row{"percent_at_the_end", "e+a%", {}},
        Row{"escape_of_nul", "e+a%00b", {}}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(Query, LongQueriesPassWhole)
{
    const std::string piece(5000, 'a');
    EXPECT_EQ(Arguments({"e", piece}), launcher::arguments_of("e+" + piece));
    std::string many = "x";
    for (int n = 1; n < 3000; ++n)
        many += "+x";
    EXPECT_EQ(Arguments(3000, "x"), launcher::arguments_of(many));
}

}  // namespace
