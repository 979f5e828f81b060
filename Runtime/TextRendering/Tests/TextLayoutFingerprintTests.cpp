// Every byte a layout run hands back (vertex positions, colours and texture coordinates, caret
// positions, advances, index lists, line records, bounds) is what meshes, carets and hit tests
// are built from, so a faster layout must reproduce it exactly. The cases mix sizes and styles
// of one character in one text, wide (rotated) glyphs, kerning, wrapping, alignment and pixel
// scales of 1, 1.5 and 2, and compare fingerprints with those of the layout as first written
// (FreeType 2.12 and DejaVu Sans of this host).
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextGenerator.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ios>
#include <span>
#include <string>
#include <vector>

using namespace FontTesting;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::NativeTextGenerator;

namespace
{
struct LayoutCase
{
    const char* name;
    std::string text;
    int fontSize;
    float pixelScale;
    bool pixelCorrect;
    int alignment;
    float width;
    int fontStyle;
    bool kerning;
    uint64_t expected;
    // A height that truncates the text, for the cases that compare runs with each other.
    float height = FLT_MAX;
    bool generateBeyondExtents = false;
    bool alignByGeometry = false;
};

// Whether a run builds its index lists and whether they go into the fingerprint.
enum class IndexLists
{
    kPrinted,
    kBuiltNotPrinted,
    kSkipped
};

// Wide glyphs (stored rotated), repeated characters at three sizes and four styles, and
// characters whose codes differ by exact powers of two (which share any small table slot).
std::string MixedText()
{
    std::string text = "Wm\xE2\x80\x94mW <b>mW</b> <i>mW</i> <b><i>Wm</i></b> <size=9>mW</size> <size=40>Wm</size>\n";
    text += "A\xC4\x81 \xC4\x81\xC8\x81 a\xC4\x81\xCC\x81 AVAVA To\tTab\t\tEnd ";
    for (int i = 0; i < 6; ++i)
        text += "wrapping words of the same few letters again and again ";
    return text;
}

std::string TallThenLongWord()
{
    return "<size=40>W</size> " + std::string(30, 'm') + "\nend";
}

uint64_t LayoutPrint(Font& font, const LayoutCase& c, IndexLists lists = IndexLists::kPrinted,
                     TextRenderingPrivate::PlacedGlyphTable* glyphs = nullptr)
{
    const UTF16String text(c.text.c_str());
    dynamic_array<UI::UIVertex> vertices;
    vertices.resize_initialized(static_cast<size_t>(text.length) * 4 + 4, UI::UIVertex());
    NativeTextGenerator generator(text, &font, ColorRGBA32(10, 20, 30, 255), c.fontSize, 1.0f,
                                  Vector2f(c.width, c.height), true, c.fontStyle, 1.25f, c.alignment, 4, c.pixelCorrect,
                                  c.pixelScale, 1.0f, c.generateBeyondExtents, c.alignByGeometry, &vertices);
    if (lists == IndexLists::kSkipped)
        generator.SetBuildsIndexLists(false);
    generator.UseGlyphTable(glyphs);
    Fingerprint print;
    print.Int(generator.Setup());
    print.Int(generator.ProcessString());
    print.Int(generator.GetQuadCount());
    for (int i = 0; i < generator.GetQuadCount() * 4; ++i)
    {
        const UI::UIVertex& v = vertices[static_cast<size_t>(i)];
        print.Bytes(v.position, sizeof(v.position));
        print.Bytes(&v.color, sizeof(v.color));
        print.Bytes(v.uv0, sizeof(v.uv0));
    }
    for (const Vector2f& p : generator.GetCursorPositions())
    {
        print.Float(p.x);
        print.Float(p.y);
    }
    for (float a : generator.GetAdvances())
        print.Float(a);
    for (int m = 0; m < TextRenderingPrivate::kMaxTextMaterials; ++m)
    {
        if (lists == IndexLists::kSkipped)
        {
            EXPECT_TRUE(generator.GetIndices(m).empty()) << c.name << ": material " << m;
        }
        if (lists != IndexLists::kPrinted)
            continue;
        print.Int(static_cast<int64_t>(generator.GetIndices(m).size()));
        for (uint16_t index : generator.GetIndices(m))
            print.Int(index);
    }
    for (const TextRenderingPrivate::LineInfo& line : generator.GetLineInfos())
    {
        print.Int(line.firstCharacter);
        print.Int(line.lineHeight);
        print.Float(line.top);
    }
    const Rectf bounds = generator.GetBounds();
    print.Float(bounds.x);
    print.Float(bounds.y);
    print.Float(bounds.width);
    print.Float(bounds.height);
    return print.Value();
}
} // namespace

class TextLayoutFingerprintTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Data = ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Data.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    std::vector<char> m_Data;

    // Each case in a new font (the atlas the run fills is the run's own) gives its fingerprint,
    // and laid out again over the glyphs the first run cached, the same bytes.
    void ExpectTheBytesAsFirstWritten(std::span<const LayoutCase> cases)
    {
        for (const LayoutCase& c : cases)
        {
            Font& font = MakeAtlasFont(m_Data, 16);
            font.GetKerningValues().clear();
            if (c.kerning)
            {
                font.GetKerningValues()[{'A', 'V'}] = -2.0f;
                font.GetKerningValues()[{'V', 'A'}] = -1.5f;
                font.GetKerningValues()[{'T', 'o'}] = -1.25f;
            }
            const uint64_t first = LayoutPrint(font, c);
            EXPECT_EQ(first, c.expected) << c.name << ": 0x" << std::hex << first << "ull";
            EXPECT_EQ(LayoutPrint(font, c), first) << c.name;
        }
    }
};

TEST_F(TextLayoutFingerprintTest, EveryResultOfARunMatchesTheLayoutAsFirstWritten)
{
    const LayoutCase cases[] = {
        {"plain, snapped at one pixel a unit", MixedText(), 0, 1.0f, true, 0, 300.0f, 0, false, 0xbbcae23cd89dcd2bull},
        {"kerned, centred", MixedText(), 0, 1.0f, true, 1, 260.0f, 0, true, 0xe9c779a7c1b89dd6ull},
        {"right aligned at one and a half pixels a unit", MixedText(), 0, 1.5f, true, 2, 280.0f, 0, true,
         0x8da5a456dc19cad5ull},
        {"two pixels a unit, bold base style", MixedText(), 20, 2.0f, true, 0, 350.0f, 1, false, 0x307cb6bbf41bd881ull},
        {"not snapped, no wrapping", MixedText(), 0, 1.0f, false, 0, 0.0f, 2, true, 0x71f15ffa04203bfdull},
        {"not snapped, a narrow column", MixedText(), 13, 1.0f, false, 1, 40.0f, 0, false, 0xaaab795daa8b133dull},
        // Wrapped inside a word, past a line with a taller glyph: the line the break closes has
        // the height of its own glyphs.
        {"a tall glyph before a word longer than the line", TallThenLongWord(), 0, 1.0f, true, 0, 150.0f, 0, false,
         0xadd0cdc020a6d95bull},
    };
    ExpectTheBytesAsFirstWritten(cases);
}

// Texts without a single tag: every line of them has the one line height, whatever closes it (a
// wrap inside or after a word, a tab past the width, a break, the end, a height that cuts the
// text there), after leading spaces and tabs, beside kerned pairs, in every alignment.
TEST_F(TextLayoutFingerprintTest, TextsWithoutTagsGiveTheBytesOfTheLayoutAsFirstWritten)
{
    const std::string prose = "Lines  of plain text, wrapped at words; then a tab\tand two\t\tthen "
                              "averylongwordthatfitsonnolineatall and on. AVAVA To\nA break,\n\n"
                              "an empty line, then\t\t\t\t\t\t\t\t\ttabs past the width   and trailing spaces   ";
    const std::string leading = "\t  \tleading tabs and spaces\n \tand again";
    const LayoutCase cases[] = {
        {"snapped, left", prose, 0, 1.0f, true, 0, 150.0f, 0, false, 0x28e8a92ea6edcdc9ull},
        {"kerned, centred at one and a half pixels a unit", prose, 0, 1.5f, true, 1, 130.0f, 0, true,
         0xa3d3d85ba9115802ull},
        {"not snapped, right aligned", prose, 0, 1.0f, false, 2, 97.0f, 0, false, 0x2ac5201782248a02ull},
        {"no wrapping, size 20, bold", prose, 20, 1.0f, true, 0, 0.0f, 1, false, 0x4f8ab125c0186d2eull},
        {"a column narrower than any word, by geometry", leading + prose, 13, 2.0f, true, 0, 30.0f, 2, false,
         0x34aa80d3451bbbcbull, FLT_MAX, false, true},
        {"cut at a wrap", prose, 0, 1.0f, true, 0, 150.0f, 0, false, 0xdc04bd8fa042b03cull, 45.0f},
        {"cut inside a long word", prose, 0, 1.0f, false, 1, 150.0f, 0, false, 0x86aca40db81dba28ull, 100.0f},
        {"cut at a break", prose, 0, 1.0f, true, 2, 0.0f, 0, false, 0xecf9eed9d26d87e0ull, 30.0f},
        {"cut at a tab", "ab cd\t\t\t\t\t\tef", 0, 1.0f, true, 0, 60.0f, 0, false, 0xa12618986c57219eull, 20.0f},
        {"laid out beyond a height it overflows", prose, 0, 1.0f, true, 1, 120.0f, 0, true, 0x231fac6b57078c97ull,
         45.0f, true},
    };
    ExpectTheBytesAsFirstWritten(cases);
}

namespace
{
// What a run hands back, as bytes.
struct LayoutResult
{
    bool fits = false;
    int quads = 0;
    std::vector<uint8_t> vertices;
    std::vector<Vector2f> cursors;
    std::vector<float> advances;
    std::vector<uint16_t> indices;
    std::vector<int> lines;
    Rectf bounds;
};

LayoutResult LayOut(Font& font, const std::string& utf8, const LayoutCase& c)
{
    const UTF16String text(utf8.c_str());
    dynamic_array<UI::UIVertex> vertices;
    vertices.resize_initialized(static_cast<size_t>(text.length) * 4 + 4, UI::UIVertex());
    NativeTextGenerator generator(text, &font, ColorRGBA32(10, 20, 30, 255), c.fontSize, 1.0f,
                                  Vector2f(c.width, c.height), true, c.fontStyle, 1.25f, c.alignment, 4, c.pixelCorrect,
                                  c.pixelScale, 1.0f, c.generateBeyondExtents, false, &vertices);
    LayoutResult r;
    r.fits = generator.Setup();
    r.fits = generator.ProcessString() && r.fits;
    r.quads = generator.GetQuadCount();
    for (int i = 0; i < r.quads * 4; ++i)
    {
        const UI::UIVertex& v = vertices[static_cast<size_t>(i)];
        const auto* position = reinterpret_cast<const uint8_t*>(v.position);
        const auto* color = reinterpret_cast<const uint8_t*>(&v.color);
        const auto* uv = reinterpret_cast<const uint8_t*>(v.uv0);
        r.vertices.insert(r.vertices.end(), position, position + sizeof(v.position));
        r.vertices.insert(r.vertices.end(), color, color + sizeof(v.color));
        r.vertices.insert(r.vertices.end(), uv, uv + sizeof(v.uv0));
    }
    r.cursors = generator.GetCursorPositions();
    r.advances = generator.GetAdvances();
    r.indices = generator.GetIndices(0);
    for (const TextRenderingPrivate::LineInfo& line : generator.GetLineInfos())
        r.lines.insert(r.lines.end(), {line.firstCharacter, line.lineHeight, std::bit_cast<int>(line.top)});
    r.bounds = generator.GetBounds();
    return r;
}
} // namespace

// A text without tags, and the same text followed by a tag pair that changes nothing before it
// (so laid out as a text with tags is), give the same bytes for every position of the text:
// pseudo-random words, spaces, tabs and breaks over widths, heights that cut the text or are
// overflowed, alignments, pixel scales, sizes, styles and kerning.
TEST_F(TextLayoutFingerprintTest, ATextWithoutTagsLaysOutAsTheSameTextFollowedByATagPair)
{
    uint32_t state = 12345;
    auto next = [&state](uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const float widths[] = {0.0f, 25.0f, 60.0f, 97.5f, 150.0f, 400.0f};
    const float scales[] = {1.0f, 1.5f, 2.0f};
    const int sizes[] = {0, 13, 20};
    int compared = 0;
    for (int k = 0; k < 48; ++k)
    {
        std::string text;
        const int words = 1 + static_cast<int>(next(40));
        for (int w = 0; w < words; ++w)
        {
            const int length = next(8) == 0 ? 20 + static_cast<int>(next(30)) : 1 + static_cast<int>(next(9));
            for (int i = 0; i < length; ++i)
                text += "abcdefghijklmnopqrstuvwxyzAVTolW"[next(32)];
            const uint32_t gap = next(12);
            text += gap < 8 ? " " : gap == 8 ? "  " : gap == 9 ? "\t" : gap == 10 ? "\t\t\t" : "\n";
        }
        LayoutCase c = {"random",        text,
                        sizes[next(3)],  scales[next(3)],
                        next(4) != 0,    static_cast<int>(next(3)),
                        widths[next(6)], static_cast<int>(next(3)),
                        next(3) == 0,    0};
        c.height = next(3) == 0 ? 20.0f + static_cast<float>(next(180)) : FLT_MAX;
        c.generateBeyondExtents = next(3) == 0;
        Font& font = MakeAtlasFont(m_Data, 16);
        font.GetKerningValues().clear();
        if (c.kerning)
        {
            font.GetKerningValues()[{'A', 'V'}] = -2.0f;
            font.GetKerningValues()[{'T', 'o'}] = -1.25f;
        }
        // Both texts' glyphs cached before either is compared, so the atlas holds still.
        LayOut(font, text + "<b></b>", c);
        const LayoutResult plain = LayOut(font, text, c);
        const LayoutResult tagged = LayOut(font, text + "<b></b>", c);
        const int length = UTF16String(text.c_str()).length;
        const std::string name = "case " + std::to_string(k) + ": \"" + text + "\"";
        EXPECT_EQ(plain.fits, tagged.fits) << name;
        EXPECT_EQ(tagged.quads, plain.quads == length + 1 ? length + 8 : plain.quads) << name;
        const size_t kept = static_cast<size_t>(std::min(plain.quads, length)) * 4 * 24;
        ASSERT_LE(kept, tagged.vertices.size()) << name;
        EXPECT_TRUE(std::equal(plain.vertices.begin(), plain.vertices.begin() + static_cast<std::ptrdiff_t>(kept),
                               tagged.vertices.begin()))
            << name;
        const size_t positions = std::min(plain.cursors.size(), static_cast<size_t>(length));
        ASSERT_LE(positions, tagged.cursors.size()) << name;
        EXPECT_EQ(0, std::memcmp(plain.cursors.data(), tagged.cursors.data(), positions * sizeof(Vector2f))) << name;
        EXPECT_EQ(0, std::memcmp(plain.advances.data(), tagged.advances.data(), positions * sizeof(float))) << name;
        EXPECT_EQ(plain.indices, tagged.indices) << name;
        EXPECT_EQ(plain.lines, tagged.lines) << name;
        EXPECT_EQ(0, std::memcmp(&plain.bounds, &tagged.bounds, sizeof(Rectf))) << name;
        compared += plain.quads > 1 ? 1 : 0;
    }
    EXPECT_GT(compared, 40) << "most cases lay out some text";
}

// A run told its index lists go unread (the scripting text generator's) builds none, and every
// other result is the bytes of a run that builds them: mixed materials and image quads,
// wrapping, alignment, kerning, and heights that cut the text at a line.
TEST_F(TextLayoutFingerprintTest, ARunThatBuildsNoIndexListsGivesEveryOtherResultTheSame)
{
    const std::string images = "A <quad material=2 size=20 x=0 y=0 width=1 height=1> B <material=1>m W</material> "
                               "<quad material=3 width=0.5 height=0> " +
                               MixedText();
    const LayoutCase cases[] = {
        {"plain", MixedText(), 0, 1.0f, true, 0, 300.0f, 0, false, 0},
        {"kerned, centred", MixedText(), 0, 1.0f, true, 1, 260.0f, 0, true, 0},
        {"materials and images, right aligned", images, 0, 1.5f, true, 2, 200.0f, 1, false, 0},
        {"cut after two lines", images, 0, 1.0f, true, 0, 150.0f, 0, true, 0, 45.0f},
        {"cut inside the first line", MixedText(), 16, 2.0f, false, 1, 90.0f, 2, false, 0, 10.0f},
    };
    for (const LayoutCase& c : cases)
    {
        Font& built = MakeAtlasFont(m_Data, 16);
        Font& skipped = MakeAtlasFont(m_Data, 16);
        for (Font* font : {&built, &skipped})
        {
            font->GetKerningValues().clear();
            if (c.kerning)
                font->GetKerningValues()[{'A', 'V'}] = -2.0f;
        }
        EXPECT_EQ(LayoutPrint(skipped, c, IndexLists::kSkipped), LayoutPrint(built, c, IndexLists::kBuiltNotPrinted))
            << c.name;
    }
}

// One glyph table lent to run after run (as the scripting text generator lends its own): each
// run gives the bytes of a run with a table of its own, whatever the runs before left in it:
// the same characters at other sizes, styles and pixel scales, a short text before a long one,
// and the same text in a font whose atlas holds its glyphs elsewhere.
TEST_F(TextLayoutFingerprintTest, RunsSharingAGlyphTableEachGiveTheResultsOfTheirOwn)
{
    const LayoutCase shortText = {"short", "mW Wm", 0, 1.0f, true, 0, 300.0f, 0, false, 0};
    const LayoutCase mixed = {"mixed", MixedText(), 0, 1.0f, true, 1, 260.0f, 0, true, 0};
    const LayoutCase doubled = {"two pixels a unit, bold", MixedText(), 20, 2.0f, true, 0, 350.0f, 1, false, 0};
    const LayoutCase narrow = {"narrow, not snapped", MixedText(), 13, 1.0f, false, 2, 40.0f, 2, false, 0};
    Font& first = MakeAtlasFont(m_Data, 16);
    // Other glyphs first: the text's glyphs lie elsewhere in this atlas than in the first's.
    Font& second = MakeAtlasFont(m_Data, 16);
    const std::u16string before = u"QZqz0123456789@#%&";
    second.CacheFontForText(reinterpret_cast<const uint16_t*>(before.data()), static_cast<int>(before.size()), 16, 1.0f,
                            0, {});
    struct Step
    {
        Font* font;
        const LayoutCase* layout;
    } steps[] = {{&first, &shortText}, {&first, &mixed},  {&first, &doubled},  {&first, &narrow},
                 {&first, &mixed},     {&second, &mixed}, {&second, &doubled}, {&first, &shortText}};
    TextRenderingPrivate::PlacedGlyphTable shared;
    for (const Step& step : steps)
    {
        const uint64_t own = LayoutPrint(*step.font, *step.layout);
        EXPECT_EQ(LayoutPrint(*step.font, *step.layout, IndexLists::kPrinted, &shared), own)
            << step.layout->name << (step.font == &second ? " in the second font" : "");
    }
}

// Left aligned lines start at the pen, so their alignment moves nothing; aligned by geometry,
// each line moves left by its first glyph's bearing ('l' has a wide one) until that glyph's
// edge is at 0: wrapped lines and lines after a break alike.
TEST_F(TextLayoutFingerprintTest, LeftAlignedLinesStartAtThePenOrWithTheirFirstGlyphsEdgeAtZero)
{
    Font& font = MakeAtlasFont(m_Data, 16);
    const UTF16String text("ll ll ll ll\nll ll");
    for (bool byGeometry : {false, true})
    {
        dynamic_array<UI::UIVertex> vertices;
        vertices.resize_initialized(static_cast<size_t>(text.length) * 4 + 4, UI::UIVertex());
        NativeTextGenerator generator(text, &font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f, Vector2f(40.0f, FLT_MAX),
                                      false, 0, 1.0f, 0, 4, true, 1.0f, 1.0f, false, byGeometry, &vertices);
        ASSERT_TRUE(generator.Setup());
        ASSERT_TRUE(generator.ProcessString());
        ASSERT_GE(generator.GetLineInfos().size(), 3u) << "the column wraps the first line";
        for (const TextRenderingPrivate::LineInfo& line : generator.GetLineInfos())
        {
            const size_t first = static_cast<size_t>(line.firstCharacter);
            const float edge = vertices[first * 4].position[0];
            const float pen = generator.GetCursorPositions()[first].x;
            if (byGeometry)
            {
                EXPECT_EQ(edge, 0.0f) << "line at " << first;
                EXPECT_LT(pen, 0.0f) << "line at " << first;
            }
            else
            {
                EXPECT_GT(edge, 0.0f) << "line at " << first << ": the bearing";
                EXPECT_EQ(pen, 0.0f) << "line at " << first;
                EXPECT_FALSE(std::signbit(pen)) << "line at " << first;
            }
        }
    }
}

// More distinct glyphs than the glyph table starts with room for (about 1,500 characters at two
// sizes, so codes whose home slots coincide): the run places each once and gives the bytes of
// the layout as first written, with a table of its own and with one lent after a short run.
TEST_F(TextLayoutFingerprintTest, ATextOfMoreDistinctGlyphsThanTheTableStartsWithGivesTheSameBytes)
{
    auto append = [](std::string& text, unsigned code)
    {
        if (code < 0x80)
            text += static_cast<char>(code);
        else if (code < 0x800)
        {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    std::string text;
    for (unsigned code = 0x21; code < 0x600; ++code)
    {
        if (code == 0x300)
            text += "<size=20>";
        if (code != '<' && code != '>')
            append(text, code);
        if (code % 7 == 0)
            text += ' ';
    }
    text += "</size>";
    const LayoutCase many = {"many glyphs", text, 0, 1.0f, true, 0, 300.0f, 0, false, 0x5a5fa2c354328963ull};
    const LayoutCase shortText = {"short", "mW Wm", 0, 1.0f, true, 0, 300.0f, 0, false, 0};
    Font& font = MakeAtlasFont(m_Data, 16);
    const uint64_t own = LayoutPrint(font, many);
    EXPECT_EQ(own, many.expected) << "0x" << std::hex << own << "ull";
    TextRenderingPrivate::PlacedGlyphTable shared;
    LayoutPrint(font, shortText, IndexLists::kPrinted, &shared);
    EXPECT_EQ(LayoutPrint(font, many, IndexLists::kPrinted, &shared), own);
    EXPECT_EQ(LayoutPrint(font, many, IndexLists::kPrinted, &shared), own) << "a second run over the grown table";
}
