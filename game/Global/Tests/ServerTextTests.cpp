// Server text made fit to show: markup that cannot form, bytes that are no UTF-8 shown as the
// replacement character, control characters dropped, and a bound on the length.
#include "game/Global/ServerText.h"

#include <gtest/gtest.h>

#include <string>

namespace ServerTextTests
{
namespace
{
const std::string kZws = "\xE2\x80\x8B";
const std::string kFffd = "\xEF\xBF\xBD";
const std::string kEllipsis = "\xE2\x80\xA6";

TEST(ServerTextTest, EachTextShowsAsTheCharactersItHolds)
{
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain name", "plain name"},
        {"<color=red><size=80>HACKED", "<" + kZws + "color=red><" + kZws + "size=80>HACKED"},
        {"a<b>c</b>", "a<" + kZws + "b>c<" + kZws + "/b>"},
        {"\xff\xfeok", kFffd + kFffd + "ok"},
        {"cut \xE4\xB8", "cut " + kFffd + kFffd},
        {"\xC0\xAF", kFffd + kFffd}, // an overlong slash is no slash
        {"\xE9\x80\x9A\xE8\xA1\x8C", "\xE9\x80\x9A\xE8\xA1\x8C"},
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
        {"two\nlines\tand\x01\x1b[31m", "two\nlines\tand[31m"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerText::Plain(c.in), c.out) << c.in;
}

TEST(ServerTextTest, AWellFormedTextKeepsItsMarkupAndLength)
{
    EXPECT_EQ(ServerText::WellFormed("<b>\xff" + std::string(300, 'x')), "<b>" + kFffd + std::string(300, 'x'));
}

TEST(ServerTextTest, ALongTextIsCutByCharactersWithAnEllipsis)
{
    EXPECT_EQ(ServerText::Plain(std::string(3000, '9'), 20), std::string(20, '9') + kEllipsis);
    EXPECT_EQ(ServerText::Plain(std::string(20, '9'), 20), std::string(20, '9'));
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "\xE4\xB8\xAD";
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += "\xE4\xB8\xAD";
    EXPECT_EQ(ServerText::Plain(wide, 10), expected + kEllipsis);
    // A '<' counts once, however many bytes make it harmless.
    EXPECT_EQ(ServerText::Plain("<<<<", 3), "<" + kZws + "<" + kZws + "<" + kZws + kEllipsis);
    EXPECT_LE(ServerText::Plain(std::string(1 << 20, '<')).size(),
              ServerText::kMaxCharacters * (1 + kZws.size()) + kEllipsis.size());
}
} // namespace
} // namespace ServerTextTests
