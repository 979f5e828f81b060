/*
 * Checks the layout on a small bitmap font whose numbers can be worked out by hand. Each run sets
 * up a generator, processes the text and leaves its results in vertices, cursor positions, line
 * records and one index list per material, all of which refer to a character by its position in
 * the text. Setup has to run before ProcessString, and their two results say different things
 * about a text that does not fit. The tests go from single lines through wrapping, alignment and
 * tags to limits and to which vertex bytes may be written.
 */
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace FontTesting;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::NativeTextGenerator;

namespace
{
// As the height of the extents this means no line is ever dropped. A width of 0 beside it turns
// wrapping off.
constexpr float kUnlimited = FLT_MAX;
}

// A bitmap font of size 10: line spacing 12, ascent 8; 'a'..'c' and the space advance 10, their
// quads 10 wide from 8 above the baseline to 2 below it.
class TextGeneratorTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        Font& font = MakeStaticFont();
        font.SetFontSize(10);
        font.SetLineSpacing(12.0f);
        font.SetAscent(8.0f);
        for (unsigned ch : {unsigned('a'), unsigned('b'), unsigned('c'), unsigned(' ')})
        {
            TextRenderingPrivate::CharacterInfo info = MakeRecord(ch, 10.0f);
            // Glyph rectangles have y up and a negative height: from 8 down by 10 is 2 below the
            // baseline. The space has a quad of no width but still advances by 10.
            info.vert = Rectf(0.0f, 8.0f, ch == ' ' ? 0.0f : 10.0f, -10.0f);
            font.GetCharacterRects().push_back(info);
        }
        font.CacheRects();
        m_Font = &font;
    }

    // The defaults give an unwrapped, unlimited, left-aligned text with rich text on. The
    // reference returned is good until the next Run, which replaces the generator; m_Vertices,
    // m_Setup and m_Fits are overwritten then too.
    NativeTextGenerator& Run(const std::string& text, Vector2f extents = Vector2f(0.0f, kUnlimited), int alignment = 0,
                             bool richText = true, int tabSize = 4, float lineSpacing = 1.0f)
    {
        m_Text = UTF16String(text.c_str());
        m_Vertices.resize_initialized(static_cast<size_t>(m_Text.length) * 4 + 4, UI::UIVertex());
        m_Generator = std::make_unique<NativeTextGenerator>(m_Text, m_Font, ColorRGBA32(1, 2, 3, 4), 0, 1.0f, extents,
                                                            richText, 0, lineSpacing, alignment, tabSize, false, 1.0f,
                                                            1.0f, false, false, &m_Vertices);
        // The two results are kept apart: Setup fails when not even one line has room,
        // ProcessString when the text could not be placed as it should.
        m_Setup = m_Generator->Setup();
        m_Fits = m_Generator->ProcessString();
        return *m_Generator;
    }
    // Corners 0 and 1 are the left and right ends of the top edge and 3 lies below 0. In the
    // layout y grows downward, so a bottom corner has the larger value.
    float X(int quad, int corner) const { return m_Vertices[size_t(quad) * 4 + corner].position[0]; }
    float Y(int quad, int corner) const { return m_Vertices[size_t(quad) * 4 + corner].position[1]; }

    Font* m_Font = nullptr;
    UTF16String m_Text;
    dynamic_array<UI::UIVertex> m_Vertices;
    std::unique_ptr<NativeTextGenerator> m_Generator;
    bool m_Setup = false;
    bool m_Fits = false;
};

TEST_F(TextGeneratorTest, EmptyTextHasOneDegenerateQuadAndOneLine)
{
    NativeTextGenerator& g = Run("");
    EXPECT_TRUE(m_Fits);
    // The trailing quad is there even without text, so the quad count is always one more than the
    // characters laid out. The bounds keep the height of one line, 12, with no width.
    EXPECT_EQ(g.GetQuadCount(), 1);
    ASSERT_EQ(g.GetCursorPositions().size(), 1u);
    EXPECT_EQ(g.GetCursorPositions()[0], Vector2f(0.0f, 0.0f));
    EXPECT_EQ(g.GetLineInfos().size(), 1u);
    EXPECT_EQ(g.GetBounds(), Rectf(0.0f, 0.0f, 0.0f, 12.0f));
}

TEST_F(TextGeneratorTest, GlyphsSitBelowTheLineTopByTheAscent)
{
    NativeTextGenerator& g = Run("ab");
    ASSERT_EQ(g.GetQuadCount(), 3);
    // Top -8 from the glyph, moved down by 12 / 12 x 8.
    EXPECT_EQ(Y(0, 0), 0.0f);
    EXPECT_EQ(Y(0, 3), 10.0f);
    EXPECT_EQ(X(1, 0), 10.0f);
    EXPECT_EQ(X(1, 1), 20.0f);
    // Two triangles per quad, 1 2 0 and 2 3 0, shifted by 4 for each quad. The third, trailing
    // quad has no indices.
    EXPECT_EQ(g.GetIndices(0), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(m_Vertices[0].color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(g.GetBounds(), Rectf(0.0f, 0.0f, 20.0f, 12.0f));
}

TEST_F(TextGeneratorTest, TheHeightLimitTruncatesAndTheFinalLineKeepsTheFitsFlag)
{
    // Only one line of 12 fits. Losing just the last line leaves the flag true, while in the text
    // of three lines the cut comes with another line still to follow and clears it.
    NativeTextGenerator& two = Run("a\nb", Vector2f(0.0f, 12.0f));
    EXPECT_TRUE(m_Setup);
    EXPECT_TRUE(m_Fits);
    EXPECT_EQ(two.GetQuadCount(), 3) << "a, the line break, and the trailing quad of the dropped line";
    // Cursors remain for the 'a' and the line break alone, so their number also tells that the
    // text was cut.
    EXPECT_EQ(two.GetCursorPositions().size(), 2u);
    EXPECT_EQ(two.GetIndices(0).size(), 6u) << "the dropped b is not drawn";
    Run("a\nb\nc", Vector2f(0.0f, 12.0f));
    EXPECT_FALSE(m_Fits);
    // A limit of 11 is less than the first line's 12, so the failure is reported by Setup already.
    Run("a", Vector2f(0.0f, 11.0f));
    EXPECT_FALSE(m_Setup);
}

TEST_F(TextGeneratorTest, ExtraLineSpacingMovesEveryLineAndAHugeOneLeavesTheLayoutFinite)
{
    // At spacing 2 each line advances its height, 12, and the extra 12 x (2 - 1); the bounds end
    // at the last line's bottom, without the extra below it.
    NativeTextGenerator& two = Run("a\nb", Vector2f(0.0f, kUnlimited), 0, true, 4, 2.0f);
    ASSERT_EQ(two.GetLineInfos().size(), 2u);
    EXPECT_EQ(two.GetLineInfos()[1].top, 24.0f);
    EXPECT_EQ(two.GetBounds(), Rectf(0.0f, 0.0f, 10.0f, 36.0f));

    // A stored component's spacing is any finite float: times the line height it overflows, and
    // the pen and the bounds became infinite, then NaN (inf - inf).
    for (const char* text : {"a", "a\nb\nc"})
        for (float spacing : {-1.728e38f, FLT_MAX, -FLT_MAX, 1e30f})
        {
            SCOPED_TRACE(::testing::Message() << text << " at " << spacing);
            NativeTextGenerator& g = Run(text, Vector2f(0.0f, kUnlimited), 0, true, 4, spacing);
            // At -1.728e38 the line height alone takes the product to about -2e39, outside the
            // float range, while 1e30 x 12 still fits. Both have to give a finite layout, and so
            // does a text of one line, which has no next line to move to.
            const Rectf b = g.GetBounds();
            EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height))
                << b.x << " " << b.y << " " << b.width << " " << b.height;
            // Run fills the vertices with initialised values, so the ones the layout did not write
            // can be checked along with the rest.
            for (const UI::UIVertex& v : m_Vertices)
                ASSERT_TRUE(std::isfinite(v.position[0]) && std::isfinite(v.position[1])) << v.position[1];
            for (const Vector2f& c : g.GetCursorPositions())
                ASSERT_TRUE(std::isfinite(c.y)) << c.y;
            for (const TextRenderingPrivate::LineInfo& line : g.GetLineInfos())
                ASSERT_TRUE(std::isfinite(line.top)) << line.top;
        }
}

TEST_F(TextGeneratorTest, TabsMoveToTheNextStopAndATabWidthOfZeroToZero)
{
    // A stop comes every tab size x 10, the space's advance. A pen already on a stop goes to the
    // next: with tab size 1, "aa" ends at 20, the tab moves it to 30 and the 'b' ends at 40. With
    // tab size 0 the pen goes back to 0.
    struct Case
    {
        const char* text;
        int tabSize;
        float end;
    } cases[] = {{"\t", 4, 40.0f}, {"\t\t", 4, 80.0f}, {"a\t", 4, 40.0f}, {"aa\tb", 1, 40.0f}, {"a\t", 0, 0.0f}};
    for (const Case& c : cases)
    {
        NativeTextGenerator& g = Run(c.text, Vector2f(0.0f, kUnlimited), 0, false, c.tabSize);
        // The last cursor is the one after the final character, so it holds where the pen came to
        // rest.
        EXPECT_EQ(g.GetCursorPositions().back().x, c.end) << c.text << " tab size " << c.tabSize;
    }
    NativeTextGenerator& g = Run("a\t");
    // From 10, after the 'a', to the stop at 40 is 30.
    EXPECT_EQ(g.GetAdvances()[1], 30.0f) << "a tab's advance is the distance it moved the pen";
}

TEST_F(TextGeneratorTest, AWordLongerThanTheWidthBreaksAndClearsTheFitsFlag)
{
    // Two letters take 20 of the 25 and the third would reach 30, so the break falls before
    // character 2. The flag is cleared because the break is inside a word.
    NativeTextGenerator& g = Run("aaa", Vector2f(25.0f, kUnlimited));
    EXPECT_FALSE(m_Fits);
    ASSERT_EQ(g.GetLineInfos().size(), 2u);
    EXPECT_EQ(g.GetLineInfos()[1].firstCharacter, 2);
    EXPECT_EQ(X(2, 0), 0.0f);
    EXPECT_EQ(Y(2, 0), 12.0f);

    // "ab " takes 30 and the 'c' would end at 40, past 35, so the whole word "ca" moves down.
    // Breaking at a space is normal wrapping and leaves the flag set.
    NativeTextGenerator& words = Run("ab ca", Vector2f(35.0f, kUnlimited));
    EXPECT_TRUE(m_Fits);
    ASSERT_EQ(words.GetLineInfos().size(), 2u);
    EXPECT_EQ(words.GetLineInfos()[1].firstCharacter, 3);
    EXPECT_EQ(X(3, 0), 0.0f);
    EXPECT_EQ(X(4, 0), 10.0f);
}

TEST_F(TextGeneratorTest, AlignmentIgnoresTrailingSpacesBeforeAWrapButNotBeforeABreak)
{
    // Aligned text is placed around x 0, not inside a box of the given width: right-aligned lines
    // end at 0 and centred ones reach equally far to both sides. Here the space after "ab" falls
    // beyond 0.
    Run("ab ca", Vector2f(35.0f, kUnlimited), 2);
    EXPECT_EQ(X(1, 1), 0.0f) << "right-aligned: the first line ends at its last glyph";
    Run("ab \nc", Vector2f(0.0f, kUnlimited), 2);
    // The line counts as 30 wide with its space, so the 'b' ends 10 short of 0.
    EXPECT_EQ(X(1, 1), -10.0f) << "the trailing space counts before an explicit break";
    NativeTextGenerator& centred = Run("aa", Vector2f(0.0f, kUnlimited), 1);
    EXPECT_EQ(X(0, 0), -10.0f);
    // The bounds move with the alignment: 20 wide from -10, not from 0.
    EXPECT_EQ(centred.GetBounds(), Rectf(-10.0f, 0.0f, 20.0f, 12.0f));
}

TEST_F(TextGeneratorTest, KerningPairsMoveThePen)
{
    m_Font->GetKerningValues()[{'a', 'b'}] = -2.0f;
    Run("ab");
    // The pen stands at 10 after the 'a' and the pair takes 2 off before the 'b' is placed.
    EXPECT_EQ(X(1, 0), 8.0f);
    // A font of size 0 has no size to scale by: the pair applies as stored.
    m_Font->SetFontSize(0);
    Run("ab");
    EXPECT_EQ(X(1, 0), 8.0f);
}

TEST_F(TextGeneratorTest, RichTextTagsAreSkippedAndColourTheGlyphs)
{
    NativeTextGenerator& g = Run("<color=red>a</color>b");
    // The tags are 11 and 8 units long, so the 'a' is at 11, the 'b' at 20, and 21 characters plus
    // the trailing quad make 22.
    ASSERT_EQ(g.GetQuadCount(), 22);
    EXPECT_EQ(g.GetCursorPositions()[11].x, 0.0f);
    EXPECT_EQ(m_Vertices[11 * 4].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(m_Vertices[20 * 4].color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(X(20, 0), 10.0f);
    // Tag characters have quads but are not drawn: just the 'a' and the 'b' have six indices each.
    EXPECT_EQ(g.GetIndices(0).size(), 12u);
    Run("<color=red>a</color>b", Vector2f(0.0f, kUnlimited), 0, false);
    // Characters the font has no record for advance by nothing, which leaves the 'c' of each tag
    // and the 'a' at 10 apiece.
    EXPECT_EQ(X(20, 0), 30.0f) << "without rich text the tags are laid out: the two c's and the a advance";
}

TEST_F(TextGeneratorTest, AnImageQuadTakesItsSizeAndMaterial)
{
    NativeTextGenerator& g = Run("<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>a");
    // The count is the highest material used plus one, so an image with material 1 makes two
    // lists.
    EXPECT_EQ(g.GetMaterialCount(), 2);
    // The image is its size times its width and height: 20 x 0.5 = 10 across and 20 x 1 down. The
    // same width also serves as the extent of its texture rectangle, which starts at 0.5.
    EXPECT_EQ(X(0, 1) - X(0, 0), 10.0f);
    EXPECT_EQ(Y(0, 3) - Y(0, 0), 20.0f);
    EXPECT_EQ(m_Vertices[0].uv0[0], 0.5f);
    EXPECT_EQ(g.GetIndices(1).size(), 6u);
    // The tag is 54 units long, so the 'a' has quad 54, and it starts where the 10 wide image
    // ends.
    EXPECT_EQ(X(54, 0), 10.0f);
    CapturedLog log;
    Run("<quad material=9 height=0>");
    EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(m_Generator->GetIndices(0).size(), 0u) << "an image of no height draws nothing";
}

TEST_F(TextGeneratorTest, TextBeyondTheCharacterLimitIsCutOnce)
{
    CapturedLog log;
    NativeTextGenerator& g = Run(std::string(20000, 'a'));
    // Quad vertices are addressed by 16-bit indices. 16382 characters and the trailing quad take
    // 65532 vertices, which stays within that range.
    EXPECT_EQ(g.GetCharacterCount(), 16382);
    EXPECT_EQ(log.Count("String too long for TextMeshGenerator. Cutting off characters."), 1u);
    // The last index of a quad's pattern is its corner 0, so the list ends at 4 times the last
    // character's position.
    EXPECT_EQ(g.GetIndices(0).back(), 4 * 16381);
}

// Each material's index list holds the two triangles of each of its drawn quads, in text order,
// and nothing of what a height limit dropped, whether the cut came at a line break or at a word
// moved down by a wrap, and whichever materials the kept and the dropped quads used.
TEST_F(TextGeneratorTest, EachMaterialListsItsDrawnQuadsInOrderAndNoneTheLimitDropped)
{
    // The tag "<quad material=M height=1>" takes 26 positions, its image quad the first.
    struct Case
    {
        const char* name;
        std::string text;
        Vector2f extents;
        // Text positions of the drawn quads for materials 0, 1 and 2. In the first case the image
        // at 2 takes 26 positions, so the 'c' is at 28, the next image at 29 and the last 'a' at
        // 55.
        std::vector<int> drawn[3];
    } cases[] = {
        {"materials interleaved",
         "ab<quad material=2 height=1>c<quad material=1 height=1>a",
         Vector2f(0.0f, kUnlimited),
         {{0, 1, 28, 55}, {29}, {2}}},
        {"cut at a line break",
         "a<quad material=1 height=1>\nb<quad material=2 height=1>\nc",
         Vector2f(0.0f, 12.0f),
         {{0}, {1}, {}}},
        {"cut at a wrapped word", "aa <quad material=1 height=1>b aa", Vector2f(45.0f, 12.0f), {{0, 1}, {}, {}}},
    };
    for (const Case& c : cases)
    {
        NativeTextGenerator& g = Run(c.text, c.extents);
        // Goes over all material slots, not just the three with a list in the case; for the others
        // nothing is expected, so a quad filed under a wrong material is found.
        for (int m = 0; m < TextRenderingPrivate::kMaxTextMaterials; ++m)
        {
            std::vector<uint16_t> expected;
            if (m < 3)
                for (int p : c.drawn[m])
                    for (int k : {1, 2, 0, 2, 3, 0})
                        expected.push_back(static_cast<uint16_t>(4 * p + k));
            EXPECT_EQ(g.GetIndices(m), expected) << c.name << ", material " << m;
        }
    }
}

// The layout writes a quad's positions, and a drawn quad's colour and texture coordinates, and
// nothing else of the caller's vertices: the scripting text generator fills the normal, the
// second texture coordinate and the tangent before the run and hands them on as they were, and
// a vertex past the last quad the run wrote is the caller's alone.
TEST_F(TextGeneratorTest, TheLayoutWritesOnlyPositionsAndADrawnQuadsColourAndTextureCoordinates)
{
    struct Case
    {
        const char* name;
        std::string text;
        Vector2f extents;
    } cases[] = {
        {"words wrapped at spaces", "ab ca bb ab c", Vector2f(35.0f, kUnlimited)},
        {"a word broken inside", "aaaaaa", Vector2f(25.0f, kUnlimited)},
        {"tabs and line breaks", "a\tb\n\nc a", Vector2f(0.0f, kUnlimited)},
        {"tags, colours and an image", "a<color=red>b <quad height=1>c</color>", Vector2f(0.0f, kUnlimited)},
        {"cut by the height limit", "ab ca bb ab", Vector2f(35.0f, 12.0f)},
    };
    // The bytes are filled with this before the run, and one that still has the value counts as
    // not written. The base colour 1, 2, 3, 4 shares no byte with it.
    constexpr uint8_t kUnwritten = 0xA5;
    constexpr size_t kSpareQuads = 3;
    for (const Case& c : cases)
    {
        const UTF16String text(c.text.c_str());
        // One quad per unit, one trailing quad, and three spare ones that the layout must not
        // reach.
        const size_t room = static_cast<size_t>(text.length) + 1 + kSpareQuads;
        dynamic_array<UI::UIVertex> vertices;
        vertices.resize_uninitialized(room * 4);
        // Run is not used here because it initialises the vertices and would wipe out the pattern.
        std::memset(static_cast<void*>(vertices.data()), kUnwritten, vertices.size() * sizeof(UI::UIVertex));
        NativeTextGenerator g(text, m_Font, ColorRGBA32(1, 2, 3, 4), 0, 1.0f, c.extents, true, 0, 1.0f, 0, 4, false,
                              1.0f, 1.0f, false, false, &vertices);
        g.Setup();
        g.ProcessString();
        // Built from the index lists of all materials: four vertices belong to a quad, so index /
        // 4 is the quad it draws.
        std::vector<bool> drawn(room, false);
        for (int m = 0; m < TextRenderingPrivate::kMaxTextMaterials; ++m)
            for (uint16_t index : g.GetIndices(m))
                drawn[index / 4] = true;
        auto unwritten = [&](size_t vertex, size_t offset, size_t size)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&vertices[vertex]) + offset;
            return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == kUnwritten; });
        };
        // The quads a truncation dropped were written before the cut (the first of them stays as
        // the trailing quad): past the end of the text only the spare quads are sure to be the
        // caller's.
        const size_t quads = static_cast<size_t>(g.GetQuadCount());
        // Ends the test if the layout claims a quad from the spare ones, as the checks below rely
        // on the two ranges being apart.
        ASSERT_LE(quads, room - kSpareQuads) << c.name;
        // An uncut text has a cursor for each unit and one for the end; fewer mean that the height
        // limit dropped something. The next check makes sure that this happens in the limited case
        // and in no other.
        const bool cut = g.GetCursorPositions().size() != static_cast<size_t>(text.length) + 1;
        EXPECT_EQ(cut, c.extents.y != kUnlimited) << c.name;
        // After a cut the trailing quad is one that was first written as a drawn glyph, so its
        // colour and texture coordinates may be filled in although no index uses it. It is left
        // out of the undrawn check.
        const size_t undrawnBefore = cut ? quads - 1 : quads;
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            const size_t quad = v / 4;
            EXPECT_TRUE(unwritten(v, offsetof(UI::UIVertex, normal), sizeof(UI::UIVertex::normal)))
                << c.name << ": the normal of vertex " << v;
            // Compares everything from uv1 to the end of the vertex in one go, and the colour
            // check below everything from color up to uv1. Both depend on the order of the members
            // in UIVertex, so moving one there changes what is covered here.
            EXPECT_TRUE(unwritten(v, offsetof(UI::UIVertex, uv1), sizeof(UI::UIVertex) - offsetof(UI::UIVertex, uv1)))
                << c.name << ": the second texture coordinate and tangent of vertex " << v;
            if (quad < undrawnBefore && !drawn[quad])
            {
                EXPECT_TRUE(unwritten(v, offsetof(UI::UIVertex, color),
                                      offsetof(UI::UIVertex, uv1) - offsetof(UI::UIVertex, color)))
                    << c.name << ": the colour and texture coordinate of undrawn vertex " << v;
            }
            // After a cut, quads between the reported count and the spare ones go through neither
            // branch, as they may or may not have been written.
            if (quad >= room - kSpareQuads)
                EXPECT_TRUE(unwritten(v, 0, sizeof(UI::UIVertex))) << c.name << ": spare vertex " << v;
            else if (quad < quads)
            {
                // This holds as soon as one byte of the position has changed; it shows that the
                // quad was written, not that each coordinate was.
                EXPECT_FALSE(unwritten(v, 0, sizeof(UI::UIVertex::position)))
                    << c.name << ": the position of vertex " << v;
            }
        }
    }
}
