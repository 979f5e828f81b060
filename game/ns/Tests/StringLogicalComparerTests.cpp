#include "game/ns/StringLogicalComparer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ns::StringLogicalComparer;

TEST(StringLogicalComparer, NaturalOrder)
{
    std::vector<std::string> texts{"x10", "x9a", "x2", "x02", "x1"};
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return StringLogicalComparer::Compare(a, b) < 0; });
    EXPECT_EQ(texts, (std::vector<std::string>{"x1", "x02", "x2", "x9a", "x10"}));
}

TEST(StringLogicalComparer, Pairs)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},  {"a", "a0", -1},  {"a0", "a", 1},     {"", "a", -1},
        {"a", "", 1},       {"", "", 0},      {"#a", "a", -1},    {"a", "#a", 1},
        {"a1b", "a1c", -1}, {"007", "7", -1}, {"a-b", "a_b", -1}, {"a b", "ab", -1},
        {"9", "10", -1},    {"00", "0", -1},  {"x5y", "x5y", 0},  {"\xE4\xB8\xAD", "a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringLogicalComparer::Compare(c.a, c.b), c.order) << c.a << " / " << c.b;
    const std::string text = "a";
    EXPECT_EQ(StringLogicalComparer::Compare(nullptr, &text), -1);
    EXPECT_EQ(StringLogicalComparer::Compare(&text, nullptr), 1);
    EXPECT_EQ(StringLogicalComparer::Compare(nullptr, nullptr), 0);
}

// Letters and digits are Unicode classes, whatever the process locale: accented Latin, Cyrillic
// and kana letters compare without case and after digits; other scripts' digits are digits.
TEST(StringLogicalComparer, UnicodeLettersAndDigits)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0}, // Été / éTÉ
        {"\xD0\x91", "\xD0\xB1", 0},                   // Б / б
        {"\xD0\x91", "#", 1},                          // a letter starts a word
        {"\xC3\x89", "9", 1},                          // digits before letters
        {"\xE3\x81\x82", "-", 1},                      // kana あ is a letter
        {"\xE3\x81\x82", "\xE3\x82\xA2", -1},          // あ before ア, neither has case
        {"x\xD9\xA2", "x\xD9\xA1\xD9\xA0", -1},        // Arabic-Indic 2 before 10
        {"\xC3\xA9-", "\xC3\xA9\xC3\xA0", -1},         // after a letter, other characters first
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringLogicalComparer::Compare(c.a, c.b), c.order) << c.a << " / " << c.b;
}

TEST(NumericComparer, TextsOnly)
{
    const ns::NumericComparer comparer;
    EXPECT_EQ(comparer.Compare(std::string("x2"), std::string("x10")), -1);
    EXPECT_EQ(comparer.Compare(std::string("x2"), 5), -1);
    EXPECT_EQ(comparer.Compare(5, std::string("x2")), -1);
}
