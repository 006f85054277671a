// The DOS build's text reading of the mail, built here from its own
// source: whatever the buffer size, the bytes that come out are those of a
// text stream, CR LF as LF and nothing from Ctrl-Z on, so that each pair
// and each Ctrl-Z falls on a buffer boundary somewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include "reader.h"
}
#include "stream_helpers.h"

namespace {

using namespace std::string_literals;

// What the text stream gives, one byte at a time.
std::string as_text_stream(const std::string& raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1a')
            break;
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return text;
}

struct Read {
    std::string bytes;
    std::vector<std::string> lines;
};

Read read_through(const std::string& raw, unsigned size, bool by_lines)
{
    Read read;
    stream_helpers::MailReader source(raw, size);
    if (by_lines) {
        char line[8];
        while (reader_line(line, sizeof line, &source.mail) > 0)
            read.lines.push_back(line);
    } else {
        for (int ch; (ch = reader_getc(&source.mail)) != EOF;)
            read.bytes += static_cast<char>(ch);
    }
    EXPECT_TRUE(reader_ended(&source.mail));
    return read;
}

// Lines as fgets gives them from the text: at most 7 bytes, up to an LF.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char ch : text) {
        if (ch == '\0')
            continue;   // the table holds none
        line += ch;
        if (ch == '\n' || line.size() == 7) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

TEST(DosText, EveryBufferSizeGivesTheTextStream)
{
    const std::vector<std::string> inputs = {
        "",
        "a\r\nb\r\n",
        "\r\n\r\n\r\n\r\n",
        "\r\r\n\n\r",
        "a\rb\r\rc",
        "line one\r\nline two\r\n\x1a" "after the end\r\n",
        "\x1a",
        "ab\r\x1a\n",
        "end with CR\r",
        "QUJD\r\nREVG\r\n\r\nR0hJ==\r\n",
    };
    for (const std::string& raw : inputs)
        for (unsigned size : {2u, 3u, 4u, 5u, 6u, 7u, 9u, 512u}) {
            EXPECT_EQ(as_text_stream(raw), read_through(raw, size, false).bytes)
                << testing::PrintToString(raw) << " through " << size;
            EXPECT_EQ(lines_of(as_text_stream(raw)), read_through(raw, size, true).lines)
                << testing::PrintToString(raw) << " by lines through " << size;
        }
}

// What the scanner and the base64 decoder leave unread (a line, or two
// bytes taken one at a time) comes back in order, also where it spans the
// blocks and a CR held back between them.
TEST(DosText, BytesLeftUnreadComeBackInOrder)
{
    const std::vector<std::string> inputs = {
        "QUJD\r\n--b\r\nX: y\r\n\r\nREVG\r\n--b--\r\n",
        "ab\r\r\n--\r--\n\r\n",
        "--\r\n--\r\n--",
        "abcdefghijklmnop\r\nqr\r\x1a" "st\r\n",
    };
    for (const std::string& raw : inputs)
        for (unsigned size : {2u, 3u, 4u, 5u, 6u, 7u, 9u, 512u}) {
            SCOPED_TRACE(testing::PrintToString(raw) + " through " + std::to_string(size));
            stream_helpers::MailReader source(raw, size);
            reader* mail = &source.mail;
            std::string got;
            for (int step = 0;; ++step) {
                if (step % 2 == 0) {
                    char line[8], again[8];
                    const int length = reader_line(line, sizeof line, mail);
                    if (length == 0)
                        break;
                    reader_unread(mail, reinterpret_cast<unsigned char*>(line),
                                  static_cast<unsigned>(length));
                    const int length_again = reader_line(again, sizeof again, mail);
                    ASSERT_EQ(std::string(line, length), std::string(again, length_again));
                    got.append(again, length_again);
                } else {
                    const int first = reader_getc(mail);
                    if (first == EOF)
                        break;
                    const int second = reader_getc(mail);
                    const unsigned char two[2] = {static_cast<unsigned char>(first),
                                                  static_cast<unsigned char>(second)};
                    reader_unread(mail, two, second == EOF ? 1u : 2u);
                    ASSERT_EQ(reader_getc(mail), first);
                    got += static_cast<char>(first);
                    if (second != EOF) {
                        ASSERT_EQ(reader_getc(mail), second);
                        got += static_cast<char>(second);
                    }
                }
            }
            EXPECT_EQ(got, as_text_stream(raw));
            EXPECT_TRUE(reader_ended(mail));
        }
}

// Leaving unread more than a line, or bytes taken before those the back
// buffer holds, would lose bytes: the reader stops the program instead.
void unread_more_than_a_line()
{
    const std::string raw(2 * READER_BACK_SIZE, 'a');
    const std::vector<unsigned char> more(READER_BACK_SIZE + 1, 'a');
    stream_helpers::MailReader source(raw, 2 * READER_BACK_SIZE);
    for (unsigned n = 0; n < more.size(); ++n)
        reader_getc(&source.mail);
    reader_unread(&source.mail, more.data(), static_cast<unsigned>(more.size()));
}

void unread_past_the_back_buffer()
{
    stream_helpers::MailReader source(std::string(16, 'a'), 4);   // blocks of 3 bytes
    char line[8];
    const unsigned char two[2] = {'a', 'a'};
    reader_line(line, 5, &source.mail);   // one block's 3 and the next one's first
    reader_unread(&source.mail, two, 2);  // back holds the last two
    reader_getc(&source.mail);            // one from back
    reader_unread(&source.mail, two, 2);  // and one taken before back was filled
}

TEST(DosTextDeathTest, UnreadBeyondWhatCanComeBackIsAProgramError)
{
    EXPECT_DEATH(unread_more_than_a_line(), "READER_BACK_SIZE");
    EXPECT_DEATH(unread_past_the_back_buffer(), "back");
}

}  // namespace
