// The rich text's rewrite gives each link, position tag and emotion the character index the
// layout will find it at, also when the text holds broken UTF-8 (a received line may).
#include "Runtime/Utilities/UTF8.h"
#include "game/VqGUI/RichTextRewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(RichTextRewriteTest, IndicesCountTheTextAsTheLayoutDecodesItAlsoAroundBrokenBytes)
{
    struct Case
    {
        const char* name;
        std::string markup;
    };
    // A tag the rewrite takes out can join the bytes on either side into one character (a
    // lead byte before it, a continuation byte after it): counted piece by piece they would be
    // two, and the indices after them would point past the text.
    const Case cases[] = {
        {"a character split by a position tag", "ab\xC3<pos=p/>\xAD<pos=q/>"},
        {"two split characters", "\xC4<pos=p/>\x80x\xE3\x80<pos=q/>\x80<pos=r/>"},
        {"a split character before a link", "\xC3<pos=p/>\xAD<a href=n>link</a><pos=q/>"},
        {"a split character before an emotion", "\xC3<pos=p/>\xAD#07 tail<pos=q/>"},
        {"a lone broken byte", "x\xC4<a href=n>li\xC4</a>z<pos=p/>"},
        {"plain text", "plain <a href=n>link</a> #01 end<pos=p/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<VqGUI::HrefInfo> hrefs;
        std::vector<VqGUI::PosIndexInfo> positions;
        std::vector<VqGUI::TextEmotionIndexInfo2> emotions;
        const std::string links = VqGUI::RewriteLinksAndPositions(c.markup, hrefs, positions);
        const std::string out = VqGUI::ReplaceEmotionTokens(links, emotions, hrefs, positions);
        const int characters = static_cast<int>(UTF16UnitCount(out));
        ASSERT_FALSE(positions.empty());
        // Every case ends on a position tag: it stands after the last character shown.
        EXPECT_EQ(positions.back().VertexIndex, 4 * characters);
        for (const auto& p : positions)
            EXPECT_LE(p.VertexIndex, 4 * characters) << p.Name;
        for (const auto& h : hrefs)
        {
            EXPECT_GE(h.StartIndex, 0);
            EXPECT_LE(h.StartIndex, h.EndIndex + 1);
            EXPECT_LT(h.EndIndex, 4 * characters);
        }
        for (const auto& e : emotions)
        {
            EXPECT_GE(e.CharIndex, 0);
            EXPECT_LT(e.CharIndex, characters) << e.Name;
        }
    }
}
} // namespace
