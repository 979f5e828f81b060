// The layout over a dynamic DejaVu Sans font of size 16: rich text reaches the glyph cache
// with the size and style in force at each character, kerning scales with the size.
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextGenerator.h"

#include <cfloat>
#include <cmath>
#include <string>

using namespace FontTesting;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::NativeTextGenerator;

namespace
{
// Neither red nor the white that a bad colour value gives, so a glyph in this colour was touched
// by no tag.
const ColorRGBA32 kBaseColor(1, 2, 3, 4);
}

// Lays out one text at a time and keeps the text, the vertices and the generator together. The
// generator is given a pointer to the vertices, and being declared last it is destroyed before
// them.
class TextGeneratorDynamicFontTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        const std::vector<char> data = ReadSystemFontFile("DejaVuSans.ttf");
        // A skip in SetUp leaves at once and the test body is not run, so m_Font is not used while
        // it is null.
        if (data.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
        m_Font = &MakeAtlasFont(data, 16);
    }

    NativeTextGenerator& Run(const std::string& text, int fontSize = 0, float scaleFactor = 1.0f,
                             bool pixelCorrect = false)
    {
        m_Text = UTF16String(text.c_str());
        // Four vertices for each UTF-16 unit, tags included, and four more for the trailing quad:
        // "AV" needs 12.
        m_Vertices.resize_initialized(static_cast<size_t>(m_Text.length) * 4 + 4, UI::UIVertex());
        m_Generator = std::make_unique<NativeTextGenerator>(m_Text, m_Font, kBaseColor, fontSize, scaleFactor,
                                                            Vector2f(0.0f, FLT_MAX), true, 0, 1.0f, 0, 4, pixelCorrect,
                                                            1.0f, 1.0f, false, false, &m_Vertices);
        // Setup has to come before ProcessString. The reference returned is good until the next
        // Run, which replaces the generator.
        m_Generator->Setup();
        m_Generator->ProcessString();
        return *m_Generator;
    }
    // Cursors and quads are indexed by position in the text, with the characters of tags counted,
    // so a position can be read straight off the string.
    float CursorX(int position) const { return m_Generator->GetCursorPositions()[size_t(position)].x; }
    // Size 0 stands for the font's own size. Text at that size is cached under 0 as long as the
    // scale factor is 1; with a factor of 2 it is cached under 32.
    bool Cached(char ch, int size, unsigned style) const { return m_Font->HasCharacterInTexture(ch, size, style); }
    ColorRGBA32 ColorOf(int position) const { return m_Vertices[size_t(position) * 4].color; }

    Font* m_Font = nullptr;
    UTF16String m_Text;
    dynamic_array<UI::UIVertex> m_Vertices;
    std::unique_ptr<NativeTextGenerator> m_Generator;
};

TEST_F(TextGeneratorDynamicFontTest, ABoldTagCachesItsWordBoldAndTheRestPlain)
{
    // 'o' occurs only inside the tag and 't' only after it, so the style each is cached with tells
    // which format was in force there.
    Run("<b>bold</b> text");
    EXPECT_TRUE(Cached('o', 0, 1));
    EXPECT_FALSE(Cached('o', 0, 0));
    EXPECT_TRUE(Cached('t', 0, 0));
    EXPECT_FALSE(Cached('t', 0, 1));
    EXPECT_EQ(CursorX(3), 0.0f) << "the tag takes no room";
    EXPECT_EQ(CursorX(11), CursorX(7)) << "nor does the closing one";
    EXPECT_EQ(CursorX(12), CursorX(11) + m_Font->GetCharacterAdvance(' ', 0, 0));
}

TEST_F(TextGeneratorDynamicFontTest, ASizeTagIsScaledByTheScaleFactorAndZeroMeansTheBaseSize)
{
    // The tag's 30 times the factor 2 is 60, while 32 would be the base size 16 times 2. 'b'
    // occurs nowhere outside the tagged word, so it must not be cached at 32.
    Run("<size=30>big</size>", 0, 2.0f);
    EXPECT_TRUE(Cached('b', 60, 0));
    EXPECT_FALSE(Cached('b', 32, 0));
    Rectf vert, uv;
    bool flipped = false;
    m_Font->GetCharacterRenderInfo('b', 60, 0, vert, uv, flipped);
    // "<size=30>" is 9 units, so the 'b' has quad 9. Its width equals that of the glyph rendered
    // at 60, with no further scaling.
    const UI::UIVertex* b = &m_Vertices[9 * 4];
    EXPECT_FLOAT_EQ(b[1].position[0] - b[0].position[0], vert.width);

    for (const char* text : {"<size=0>q</size>", "<size=abc>q</size>"})
    {
        Run(text, 0, 2.0f);
        EXPECT_TRUE(Cached('q', 32, 0)) << text;
    }
}

TEST_F(TextGeneratorDynamicFontTest, MarkupThatIsNoTagIsLaidOutVerbatim)
{
    struct Case
    {
        const char* text;
        int visible; // a character after the would-be tag, which must have moved right
    } cases[] = {{"<b>unclosed", 3}, {"<x=3>text", 5}, {"a < b", 4}, {"<color=red>x</color=red>", 11}};
    for (const Case& c : cases)
    {
        Run(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(m_Generator->GetFormatChanges().empty());
        // Adds up the advances of the would-be tag's characters. The cursor can match the sum only
        // if each of them was laid out as ordinary text.
        float pen = 0.0f;
        for (int i = 0; i < c.visible; ++i)
            pen += m_Font->GetCharacterAdvance(static_cast<unsigned>(c.text[i]), 0, 0);
        EXPECT_FLOAT_EQ(CursorX(c.visible), pen);
        EXPECT_EQ(ColorOf(c.visible), kBaseColor);
    }
    // The font is shared by the runs above, so this still covers the 'u' of the unclosed bold tag.
    EXPECT_FALSE(Cached('u', 0, 1));
}

TEST_F(TextGeneratorDynamicFontTest, ATagWithAnUnexpectedValueEndsAtItsEqualsSign)
{
    // The tag is "<b=", 3 units, so the rest, "1>x", is text and set in bold.
    Run("<b=1>x</b>");
    EXPECT_TRUE(Cached('1', 0, 1));
    EXPECT_TRUE(Cached('>', 0, 1));
    EXPECT_TRUE(Cached('x', 0, 1));
    EXPECT_EQ(CursorX(3), 0.0f);

    Run("<color=red  >x</color>");
    // "<color=red  >" is 13 units long, which puts the 'x' at 13.
    EXPECT_EQ(ColorOf(13), ColorRGBA32(255, 255, 255, 255)) << "the value keeps its spaces and is no colour";
}

TEST_F(TextGeneratorDynamicFontTest, KerningScalesByTheWholeRatioOfSizes)
{
    // The factor is the size divided by 16 in whole numbers: 20 / 16 is 1, 32 / 16 is 2, and 8 /
    // 16 is 0, so small text is not kerned at all.
    struct Case
    {
        int size;
        float factor;
    } cases[] = {{16, 1.0f}, {20, 1.0f}, {8, 0.0f}, {32, 2.0f}};
    for (const Case& c : cases)
    {
        // The pair from the previous case is removed first, so the plain position is measured
        // without kerning. Vertex 4 is the first corner of the 'V'; at size 32 it has to move by
        // -6.
        m_Font->GetKerningValues().clear();
        Run("AV", c.size);
        const float plain = m_Vertices[4].position[0];
        m_Font->GetKerningValues()[{'A', 'V'}] = -3.0f;
        Run("AV", c.size);
        EXPECT_FLOAT_EQ(m_Vertices[4].position[0] - plain, -3.0f * c.factor) << c.size;
    }
}

TEST_F(TextGeneratorDynamicFontTest, PixelCorrectLayoutHasWholeNumbersOnly)
{
    // The size tag in the second line mixes two glyph sizes on one baseline, where rounding just
    // the line's start would not be enough.
    NativeTextGenerator& g = Run("Hello, world\n<size=23>again</size> fy", 0, 1.0f, true);
    for (int q = 0; q < g.GetQuadCount(); ++q)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            const float* p = m_Vertices[size_t(q) * 4 + corner].position;
            EXPECT_EQ(p[0], std::floor(p[0])) << q;
            EXPECT_EQ(p[1], std::floor(p[1])) << q;
        }
    }
    for (const Vector2f& cursor : g.GetCursorPositions())
    {
        EXPECT_EQ(cursor.x, std::floor(cursor.x));
        EXPECT_EQ(cursor.y, std::floor(cursor.y));
    }
}
