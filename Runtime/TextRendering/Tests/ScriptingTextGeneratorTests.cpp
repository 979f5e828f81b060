#include "Runtime/TextRendering/ScriptingTextGenerator.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace FontTesting;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::ScriptingTextGenerator;

TEST(BestFitTest, TrialSizesBisectTowardsTheLargestThatFits)
{
    int low = 10;
    int high = 40;
    int trial = 14;
    std::vector<int> trials = {trial};
    while (low < high)
    {
        trial = TextRenderingPrivate::NextBestFitTrial(low, high, trial <= 23, trial);
        trials.push_back(trial);
    }
    EXPECT_EQ(trials, (std::vector<int>{14, 28, 21, 25, 23, 24, 23}));
}

// A bitmap font of size 10 whose line height equals the size in use, so a size fits a
// rectangle exactly when it is no taller than the rectangle.
class ScriptingTextGeneratorTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        Font& font = MakeStaticFont();
        font.SetFontSize(10);
        font.SetLineSpacing(10.0f);
        font.SetAscent(8.0f);
        TextRenderingPrivate::CharacterInfo info = MakeRecord('a', 10.0f);
        info.vert = Rectf(0.0f, 8.0f, 10.0f, -10.0f);
        font.GetCharacterRects().push_back(info);
        font.CacheRects();
        m_Font = &font;
    }
    void Generate(const char* text, int fontSize, float scaleFactor, bool bestFit, int minSize, int maxSize, int anchor,
                  Vector2f extents, Vector2f pivot = Vector2f(0.0f, 1.0f))
    {
        CapturedLog quiet; // the bitmap font reports every size override
        ScriptingTextGenerator::GetStringRenderInfo(
            result, text, m_Font, ColorRGBA32(255, 255, 255, 255), fontSize, scaleFactor, 1.0f, 0, true, bestFit,
            minSize, maxSize, TextRenderingPrivate::kVerticalTruncate, TextRenderingPrivate::kHorizontalWrap, false,
            anchor, extents, pivot, false, false);
    }
    Font* m_Font = nullptr;
    ScriptingTextGenerator result;
};

TEST_F(ScriptingTextGeneratorTest, BestFitUsesTheLargestSizeThatFits)
{
    Generate("a", 14, 1.0f, true, 10, 40, 0, Vector2f(100.0f, 23.0f));
    EXPECT_TRUE(result.hasGenerated);
    EXPECT_EQ(result.fontSizeUsedForBestFit, 23);
    Generate("a", 14, 1.0f, true, 30, 20, 0, Vector2f(100.0f, 100.0f));
    EXPECT_EQ(result.fontSizeUsedForBestFit, 30) << "a maximum below the minimum becomes the minimum";
    Generate("a", 14, 2.0f, false, 10, 40, 0, Vector2f(100.0f, 100.0f));
    EXPECT_EQ(result.fontSizeUsedForBestFit, 28);
    EXPECT_EQ(result.extentsSize, Vector2f(200.0001f, 200.0001f));
}

// Every caret record is the layout's cursor moved to the anchor with y flipped, and its advance:
// to the bit, for texts of every length from 0 to 9 (records are exported several at a time, so
// the lengths cover whole groups and every remainder), wrapped and centred so the cursors move
// by fractions.
TEST_F(ScriptingTextGeneratorTest, CaretRecordsAreTheLayoutsCursorsPlacedWhateverTheirCount)
{
    const std::string pattern = "aaaa\naaaaa";
    const Vector2f extents(37.0f, 100.0f);
    const Vector2f pivot(0.3f, 0.7f);
    auto bitsOf = [](float f)
    {
        uint32_t b;
        std::memcpy(&b, &f, sizeof(b));
        return b;
    };
    for (size_t length = 0; length <= 9; ++length)
    {
        const std::string text = pattern.substr(0, length);
        Generate(text.c_str(), 0, 1.0f, false, 0, 0, 4, extents, pivot);
        // The same layout run alone, and the anchor's offset as the generator works it out.
        CapturedLog quiet;
        const UTF16String utf16(text.c_str());
        dynamic_array<UI::UIVertex> vertices;
        vertices.resize_initialized(text.size() * 4 + 4, UI::UIVertex());
        const Vector2f scaled(extents.x + 0.0001f, extents.y + 0.0001f);
        TextRenderingPrivate::NativeTextGenerator layout(utf16, m_Font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f,
                                                         scaled, true, 0, 1.0f, 1, 4, true, 1.0f, 1.0f, false, false,
                                                         &vertices);
        ASSERT_TRUE(layout.Setup());
        layout.ProcessString();
        const Vector3f offset =
            ScriptingTextGenerator::GetTextOffset(scaled, scaled.y - layout.GetBounds().height, 4, pivot, true);
        const std::vector<Vector2f>& cursors = layout.GetCursorPositions();
        ASSERT_EQ(result.characters.size(), cursors.size()) << length << " characters";
        for (size_t i = 0; i < cursors.size(); ++i)
        {
            const TextRenderingPrivate::CharInfo& record = result.characters[i];
            EXPECT_EQ(bitsOf(record.caretPosition.x), bitsOf(cursors[i].x + offset.x)) << length << ": " << i;
            EXPECT_EQ(bitsOf(record.caretPosition.y), bitsOf(-(cursors[i].y + offset.y))) << length << ": " << i;
            EXPECT_EQ(bitsOf(record.advance), bitsOf(layout.GetAdvances()[i])) << length << ": " << i;
        }
    }
}

// The text is converted to UTF-16 into a buffer kept from run to run: every run must lay out its
// own text's units and no more, however long the run before was, up to the first NUL, with no
// units at all for an illegal sequence, and each the same caret records as the first run of it.
TEST_F(ScriptingTextGeneratorTest, EachRunLaysOutItsOwnTextWhateverRanBefore)
{
    struct Case
    {
        const char* what;
        std::string text;
        size_t units;
    };
    const Case cases[] = {
        {"a long text", std::string(40, 'a'), 40},
        {"a shorter one after it", "aa", 2},
        {"a NUL inside", std::string("a\0aaa", 5), 1},
        {"an illegal sequence",
         "a\xC0\x80"
         "a",
         0},
        {"a pair of bytes for one unit",
         "a\xC3\xA9"
         "a",
         3},
        {"the shorter one again", "aa", 2},
    };
    std::vector<std::vector<float>> first(std::size(cases));
    for (int round = 0; round < 2; ++round)
        for (size_t n = 0; n < std::size(cases); ++n)
        {
            // The second round runs them in the opposite order.
            const size_t k = round == 0 ? n : std::size(cases) - 1 - n;
            const Case& c = cases[k];
            SCOPED_TRACE(c.what);
            {
                CapturedLog quiet;
                ScriptingTextGenerator::GetStringRenderInfo(
                    result, c.text, m_Font, ColorRGBA32(255, 255, 255, 255), 10, 1.0f, 1.0f, 0, true, false, 0, 0,
                    TextRenderingPrivate::kVerticalTruncate, TextRenderingPrivate::kHorizontalWrap, false, 0,
                    Vector2f(1000.0f, 100.0f), Vector2f(0.0f, 1.0f), false, false);
            }
            ASSERT_TRUE(result.hasGenerated);
            ASSERT_EQ(result.characters.size(), c.units + 1);
            std::vector<float> records;
            for (const TextRenderingPrivate::CharInfo& info : result.characters)
            {
                records.push_back(info.caretPosition.x);
                records.push_back(info.caretPosition.y);
                records.push_back(info.advance);
            }
            if (round == 0)
                first[k] = records;
            else
                EXPECT_EQ(records, first[k]) << "after another order of runs";
        }
}

TEST_F(ScriptingTextGeneratorTest, ThePivotPlacesTheBlockAndYPointsUp)
{
    Generate("a", 10, 1.0f, false, 10, 40, 0, Vector2f(100.0f, 50.0f), Vector2f(0.5f, 0.5f));
    ASSERT_EQ(result.characters.size(), 2u);
    EXPECT_FLOAT_EQ(result.characters[0].caretPosition.x, -50.00005f);
    EXPECT_FLOAT_EQ(result.characters[0].caretPosition.y, 25.00005f);
    EXPECT_EQ(result.characters[0].advance, 10.0f);
    EXPECT_EQ(result.vertexCount, 8);
    EXPECT_GT(result.vertices[0].position[1], result.vertices[3].position[1]) << "the top edge is above the bottom";
    EXPECT_EQ(result.vertices[0].normal[2], -1.0f);
    EXPECT_EQ(result.vertices[0].tangent[3], -1.0f);
}

TEST_F(ScriptingTextGeneratorTest, ARectangleLowerThanALineFallsBackToTheUpperRow)
{
    Generate("", 10, 1.0f, false, 10, 40, 4, Vector2f(100.0f, 5.0f));
    ASSERT_FALSE(result.characters.empty());
    EXPECT_EQ(result.characters[0].caretPosition.y, 0.0f) << "upper row; the middle row would give -3";
    EXPECT_EQ(result.vertexCount, 0);
    Generate("", 10, 1.0f, false, 10, 40, 4, Vector2f(100.0f, 30.0f));
    EXPECT_EQ(result.characters.size(), 1u);
    EXPECT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.vertexCount, 4);
    EXPECT_EQ(result.characters[0].caretPosition.y, -10.0f) << "middle row: half the free height, snapped";
}

TEST_F(ScriptingTextGeneratorTest, ANullFontGeneratesNothing)
{
    Generate("a", 10, 1.0f, false, 10, 40, 0, Vector2f(100.0f, 50.0f));
    ASSERT_TRUE(result.hasGenerated);
    ScriptingTextGenerator::GetStringRenderInfo(result, "a", nullptr, ColorRGBA32(), 10, 1.0f, 1.0f, 0, true, false, 0,
                                                0, TextRenderingPrivate::kVerticalTruncate,
                                                TextRenderingPrivate::kHorizontalWrap, false, 0, Vector2f(1, 1),
                                                Vector2f(0, 0), false, false);
    EXPECT_FALSE(result.hasGenerated);
    EXPECT_EQ(result.vertexCount, 8) << "the previous arrays stay";
}

// The placement moves each vertex and turns its y upwards; the vertices around the positions
// (the normal's first component shares a four-lane word with them) and the vertices after the
// run stay as they were, to the bit. Counts around a multiple of four, and values whose sum or
// sign flip goes wrong in a careless word-wide version: zeros of both signs, NaNs with payloads
// (in the positions only: which of two NaNs a sum keeps is the compiler's choice), infinities,
// subnormals.
TEST(MoveAndFlipTest, MovesAndFlipsPositionsAsACoordinateAtATimeAndTouchesNothingElse)
{
    auto bits = [](uint32_t b)
    {
        float f;
        std::memcpy(&f, &b, sizeof(f));
        return f;
    };
    const float specials[] = {0.0f,
                              -0.0f,
                              1.5f,
                              -7.25f,
                              bits(0x7FC01234u),
                              bits(0xFFC00042u),
                              bits(0x7F800000u),
                              bits(0xFF800000u),
                              bits(0x00000001u),
                              bits(0x80000003u),
                              3.0e38f,
                              -123.456f,
                              bits(0x7F800001u)};
    const Vector3f offsets[] = {Vector3f(-50.00005f, 25.00005f, 0.0f), Vector3f(0.0f, -0.0f, -0.0f),
                                Vector3f(3.0e38f, -3.0e38f, 1.0f), Vector3f(-0.0f, 0.5f, -2.0f)};
    for (int count : {0, 1, 3, 4, 5, 8, 13})
        for (const Vector3f& offset : offsets)
        {
            std::vector<UI::UIVertex> vertices(static_cast<size_t>(count) + 2);
            // Every float of every vertex distinct, the specials spread over all of them.
            for (size_t v = 0; v < vertices.size(); ++v)
            {
                auto* words = reinterpret_cast<uint32_t*>(&vertices[v]);
                for (size_t w = 0; w < sizeof(UI::UIVertex) / 4; ++w)
                {
                    const float f = specials[(v * 5 + w) % std::size(specials)];
                    std::memcpy(&words[w], &f, 4);
                    // Beyond the position and the normal's first component (kept special): any bits.
                    if (w >= 4)
                        words[w] ^= static_cast<uint32_t>(v * 131 + w);
                }
            }
            std::vector<UI::UIVertex> expected = vertices;
            for (int i = 0; i < count; ++i)
            {
                UI::UIVertex& e = expected[static_cast<size_t>(i)];
                e.position[0] += offset.x;
                e.position[1] = -(e.position[1] + offset.y);
                e.position[2] += offset.z;
            }
            ScriptingTextGenerator::MoveAndFlip(vertices.data(), count, offset);
            for (size_t v = 0; v < vertices.size(); ++v)
                EXPECT_EQ(std::memcmp(&vertices[v], &expected[v], sizeof(UI::UIVertex)), 0)
                    << "vertex " << v << " of " << count << ", offset " << offset.x << ", " << offset.y;
        }
}

// A run that leaves the move to its anchor for later reads, once the move is made, the same
// vertex bytes as a run that moves at once, whatever the runs before it left in the array: runs
// follow each other without a read in between (as an input field lays out its whole text at
// each keystroke), over texts longer and shorter than the last, tags, images, tabs, line breaks,
// wrapping, truncation, best fit and anchors whose offsets differ; a run without a font keeps the
// last run's vertices, and a second read moves nothing again.
class ScriptingTextGeneratorDeferredMoveTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Regular = ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Regular.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    std::vector<char> m_Regular;
};

TEST_F(ScriptingTextGeneratorDeferredMoveTest, VerticesReadAfterADeferredMoveAreThoseOfAnImmediateOne)
{
    Font& font = MakeAtlasFont(m_Regular, 16);
    struct Case
    {
        const char* text;
        int anchor;
        Vector2f extents;
        bool bestFit;
        bool withFont;
        bool readAfter;
    };
    const Case cases[] = {
        {"Gold reward collected for quest 42 in the northern valley of the old kingdom", 0, {200, 400}, false, true,
         false},
        {"short", 4, {300, 100}, false, true, true},
        {"<b>Bold</b> and <size=30>big</size>\tTab\nline two <quad size=20 x=0 y=0 width=1 height=1> end", 8,
         {150, 300}, false, true, false},
        {"a much longer text that wraps over several lines and is cut off at the bottom of the box", 2, {120, 40},
         false, true, false},
        {"fit me in", 5, {90, 30}, true, true, true},
        {"kept by the run without a font", 0, {200, 100}, false, true, false},
        {"ignored", 0, {200, 100}, false, false, true},
        {"x", 7, {50.5f, 20.25f}, false, true, false},
        {"\n\n<color=#ff0000>red</color>\t\tend", 1, {400, 400}, false, true, true},
        {"", 3, {100, 100}, false, true, true},
    };
    ScriptingTextGenerator immediate, deferred;
    auto run = [&](ScriptingTextGenerator& into, const Case& c, bool defer)
    {
        CapturedLog quiet;
        ScriptingTextGenerator::GetStringRenderInfo(
            into, c.text, c.withFont ? &font : nullptr, ColorRGBA32(10, 20, 30, 255), 16, 1.0f, 1.0f, 0, true,
            c.bestFit, 8, 40, TextRenderingPrivate::kVerticalTruncate, TextRenderingPrivate::kHorizontalWrap, false,
            c.anchor, c.extents, Vector2f(0.5f, 0.5f), false, false, defer);
    };
    auto sameBytes = [](const ScriptingTextGenerator& a, const ScriptingTextGenerator& b)
    {
        return a.vertices.size() == b.vertices.size() &&
               std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(a.vertices[0])) == 0;
    };
    int compared = 0;
    for (const Case& c : cases)
    {
        run(immediate, c, false);
        run(deferred, c, true);
        ASSERT_EQ(deferred.vertexCount, immediate.vertexCount) << c.text;
        ASSERT_EQ(deferred.characters.size(), immediate.characters.size()) << c.text;
        if (!c.readAfter)
            continue;
        deferred.ApplyPendingMove();
        EXPECT_TRUE(sameBytes(deferred, immediate)) << c.text;
        deferred.ApplyPendingMove();
        EXPECT_TRUE(sameBytes(deferred, immediate)) << "moved twice after: " << c.text;
        compared += immediate.vertexCount > 0;
    }
    EXPECT_GE(compared, 3) << "the reads must see drawn text";
}
