/*
 * Checks how rich text markup becomes formatting. The parser turns a text into a flat list of
 * changes, an opening and a closing one per tag, each with its position in the text, and hands
 * back an empty list when the tags do not pair up. The values inside a tag are read by a parameter
 * reader that moves a position along the text. A format stack then takes the changes in text
 * order, pushing on an opening one and popping on a closing one.
 */
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/Utilities/UTF16String.h"

#include <gtest/gtest.h>

#include <string>

using namespace TextRenderingPrivate;

namespace
{
// The markup is UTF-8 but positions and lengths in the result count UTF-16 units. The list is
// returned by value, so a caller that keeps an element past the statement has to copy it; indexing
// with [0] needs markup known to give a change.
std::vector<TextFormatChange> Parse(const char* markup)
{
    std::vector<TextFormatChange> changes;
    GetFormatString(UTF16String(markup), changes);
    return changes;
}

struct ChangeShape
{
    int start;
    int length;
    // The low bits tell what is set: 0x1 bold, 0x2 italic, 0x4 colour, 0x8 size, 0x10 material,
    // 0x20 an image. 0x8000 is added for the closing change, so an image with material and size
    // has 0x38 and closes with 0x8038.
    int flags;
};
} // namespace

TEST(TextFormatTest, ChangesOfTheMarkupCases)
{
    // In "<b>bold</b> text" the opening tag is 3 units at 0 and the closing one 4 units at 3 + 4 =
    // 7. A crossed or unclosed tag empties the whole list. An image has no closing tag, so a
    // closing change of length 0 follows at the same start. "<b=1>" ends at its equals sign, hence
    // length 3 with "1>" left as text.
    struct Case
    {
        const char* markup;
        std::vector<ChangeShape> changes;
    } cases[] = {
        {"<b>bold</b> text", {{0, 3, 0x1}, {7, 4, 0x8001}}},
        {"<B><i>x</i></b>", {{0, 3, 0x1}, {3, 3, 0x2}, {7, 4, 0x8002}, {11, 4, 0x8001}}},
        {"<b><i>x</b></i>", {}},
        {"<b>unclosed", {}},
        {"</b>stray", {}},
        {"<x=3>text", {}},
        {"<width=3>text</width>", {}},
        {"a < b", {}},
        {"<bold>x</bold>", {}},
        {"<b=1>x</b>", {{0, 3, 0x1}, {6, 4, 0x8001}}},
        {"<color=red>x</color=red>", {}},
        {"<COLOR=Red>x</color>", {{0, 11, 0x4}, {12, 8, 0x8004}}},
        {"<size=30>big</size>", {{0, 9, 0x8}, {12, 7, 0x8008}}},
        {"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>", {{0, 54, 0x38}, {0, 0, 0x8038}}},
        {"<quad>", {{0, 6, 0x20}, {0, 0, 0x8020}}},
        {"<quad x=inf>", {}},
        {"<quad width=1e99>", {}},
        {"<", {}},
        {"<b", {}},
        {"<quad m", {{0, 7, 0x20}, {0, 0, 0x8020}}},
        {"<quad size=3", {{0, 12, 0x28}, {0, 0, 0x8028}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        const std::vector<TextFormatChange> changes = Parse(c.markup);
        // Stops here on a mismatch, since the loop indexes both lists with one counter.
        ASSERT_EQ(changes.size(), c.changes.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(changes[i].startPosition, c.changes[i].start) << i;
            EXPECT_EQ(changes[i].length, c.changes[i].length) << i;
            EXPECT_EQ(changes[i].flags, c.changes[i].flags) << i;
        }
    }
}

// Tags are searched for several units at a time: one is found wherever it starts and ends
// against those steps, and a '<' in the last units, a unit whose low byte is '<' (U+013C) or a
// '<' that starts no tag leave the search going.
TEST(TextFormatTest, TagsAreFoundAtEveryOffsetAndOnlyAFullLessThanStartsOne)
{
    for (int lead = 0; lead < 20; ++lead)
    {
        // The second filler is two bytes but a single UTF-16 unit, so the tag still starts at unit
        // number lead. The third puts a run of '<' right in front of the real one.
        for (const char* filler : {"x", "\xC4\xBC", "<"})
        {
            std::string markup;
            for (int i = 0; i < lead; ++i)
                markup += filler;
            markup += "<b>y</b>";
            // The tail's length follows another cycle than the lead's, so the closing tag ends at
            // varying distances from the end of the text. The last '<' then sits in the final
            // unit, where no tag can follow.
            for (int i = 0; i < lead % 9; ++i)
                markup += filler;
            markup += "<";
            SCOPED_TRACE(testing::Message() << lead << " of " << filler);
            const std::vector<TextFormatChange> changes = Parse(markup.c_str());
            ASSERT_EQ(changes.size(), 2u);
            EXPECT_EQ(changes[0].startPosition, lead);
            EXPECT_EQ(changes[0].flags, 0x1);
            // "<b>y" is four units long, so the closing tag starts four after the opening one.
            EXPECT_EQ(changes[1].startPosition, lead + 4);
            EXPECT_EQ(changes[1].flags, 0x8001);
        }
    }
}

TEST(TextFormatTest, ValuesOfColoursSizesAndImages)
{
    // Eight hex digits are red, green, blue and alpha, so 80 gives 128; with six digits alpha is
    // 255. A value that names no colour, or a missing one, gives white and still counts as a tag.
    EXPECT_EQ(Parse("<color=#ff000080>red</color>")[0].color, ColorRGBA32(255, 0, 0, 128));
    EXPECT_EQ(Parse("<COLOR=Red>x</color>")[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(Parse("<color='#00ff00'>x</color>")[0].color, ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(Parse("<color=red  >x</color>")[0].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(Parse("<color>x</color>")[0].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(Parse("<size=30>big</size>")[0].size, 30);
    EXPECT_EQ(Parse("<size=abc>x</size>")[0].size, 0);
    EXPECT_EQ(Parse("<material=3>x</material>")[0].material, 3);

    const TextFormatChange quad = Parse("<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>")[0];
    EXPECT_EQ(quad.material, 1);
    EXPECT_EQ(quad.size, 20);
    EXPECT_EQ(quad.imageRect, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // An image value that is not a number keeps its default: x stays 0 while the quoted y is read
    // as 0.25, and the width and height not given stay 1.
    const TextFormatChange keeps = Parse("<quad x=abc y=\"0.25\" color=#0000ff>")[0];
    EXPECT_EQ(keeps.imageRect, Rectf(0.0f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(keeps.color, ColorRGBA32(0, 0, 255, 255));
}

TEST(TextFormatTest, ParametersDropMatchingQuotesOfThreeOrMoreCharacters)
{
    // The end is the index of the unit that stopped the reading, not the one after it: in
    // "='red'>" the '>' is at 6. Two quotes with nothing between them are kept as the value, as
    // are quotes that do not match, and without an equals sign the position does not move.
    struct Case
    {
        const char* text;
        bool stopAtSpace;
        const char* value;
        int end;
    } cases[] = {
        {"='red'>", false, "red", 6}, {"=\"a b\">", false, "a b", 6}, {"=''>", false, "''", 3},
        {"=a b>", true, "a", 2},      {"=a b>", false, "a b", 4},     {"x", false, "", 0},
        {"=abc", false, "abc", 4},    {"='a\">", false, "'a\"", 4},
    };
    for (const Case& c : cases)
    {
        int pos = 0;
        EXPECT_EQ(GetParameter(UTF16String(c.text), pos, c.stopAtSpace), c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

TEST(TextFormatTest, TheFormatStackAccumulatesStylesAndPopsBack)
{
    // The base entry has style 0 and size 14 and is what the stack must return to.
    FormatStack stack(0, ColorRGBA32(1, 2, 3, 4), 14, 0);
    const std::vector<TextFormatChange> changes = Parse("<b><color=red><i><size=20>x</size></i></color></b>");
    ASSERT_EQ(changes.size(), 8u);
    for (size_t i = 0; i < 4; ++i)
        stack.PushFormat(changes[i]);
    // Bold is 1 and italic 2, so the top holds 3: each pushed entry starts from the one below it
    // and changes its own part.
    EXPECT_EQ(stack.Top().style, 3);
    EXPECT_EQ(stack.Top().color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(stack.Top().size, 20);
    for (size_t i = 4; i < 8; ++i)
        stack.PushFormat(changes[i]);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.Top().size, 14);
    // A closing change with nothing left to close has to be ignored, or Top would have no entry to
    // return.
    stack.PushFormat(changes.back());
    EXPECT_EQ(stack.size(), 1u) << "the base entry is never popped";
}

TEST(TextFormatTest, NestingDeeperThanTheBoundGetsNoFormatting)
{
    auto nested = [](int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<b>";
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</b>";
        return text;
    };
    // The bound itself is still allowed and gives one opening and one closing change per level.
    // One level more drops the formatting of the whole text, not just that of the innermost tag.
    EXPECT_EQ(Parse(nested(kMaxFormatNesting).c_str()).size(), size_t(2 * kMaxFormatNesting));
    EXPECT_TRUE(Parse(nested(kMaxFormatNesting + 1).c_str()).empty());
}
