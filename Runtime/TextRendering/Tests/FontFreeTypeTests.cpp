#include "Runtime/TextRendering/DynamicFontData.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace FontTesting;
using TextRenderingPrivate::Font;

namespace
{
struct Glyph
{
    const uint8_t* bits = nullptr;
    unsigned width = 0;
    unsigned rows = 0;
    unsigned pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

Glyph Rasterise(Font& font, unsigned ch, int size, float scale, unsigned style)
{
    Glyph g;
    g.bits = font.GetCharacterBitmap(g.width, g.rows, g.pitch, g.vert, g.advance, ch, size, scale, style);
    return g;
}

// A glyph with its rows copied out, which the next rasterisation overwrites.
struct KeptGlyph
{
    Glyph glyph;
    std::vector<uint8_t> bytes;
};
KeptGlyph Keep(const Glyph& g)
{
    KeptGlyph kept{g, {}};
    if (g.bits != nullptr)
        kept.bytes.assign(g.bits, g.bits + static_cast<size_t>(g.pitch) * g.rows);
    return kept;
}

// A character both faces have under different numbers, so a glyph taken from the wrong face
// shows, and one only the proportional face has; 0 for one not found.
struct FaceCharacters
{
    unsigned apart = 0;
    unsigned sansOnly = 0;
};
FaceCharacters FindFaceCharacters(FT_Face sans, FT_Face mono)
{
    FaceCharacters found;
    for (unsigned ch = 0x21; ch < 0x3000 && (found.apart == 0 || found.sansOnly == 0); ++ch)
    {
        const FT_UInt r = FT_Get_Char_Index(sans, ch);
        const FT_UInt m = FT_Get_Char_Index(mono, ch);
        if (found.apart == 0 && r != 0 && m != 0 && r != m)
            found.apart = ch;
        if (found.sansOnly == 0 && r != 0 && m == 0)
            found.sansOnly = ch;
    }
    return found;
}
} // namespace

class FontFreeTypeTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Regular = ReadSystemFontFile("DejaVuSans.ttf");
        m_Bold = ReadSystemFontFile("DejaVuSans-Bold.ttf");
        if (m_Regular.empty() || m_Bold.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    std::vector<char> m_Regular;
    std::vector<char> m_Bold;
};

TEST_F(FontFreeTypeTest, EmbeddedDataNamesTheFontAndGivesItsMetrics)
{
    Font& font = MakeEmbeddedFont(m_Regular, 16, {"Arial"});
    EXPECT_EQ(font.GetFontNames(), (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    // DejaVu Sans: ascender 1901, height 2384 in 2048 units per EM.
    EXPECT_FLOAT_EQ(font.GetAscent(), 1901.0f * 16.0f / 2048.0f);
    EXPECT_FLOAT_EQ(font.GetLineSpacing(), 2384.0f * 16.0f / 2048.0f);
    Glyph a = Rasterise(font, 'A', 0, 1.0f, 0);
    ASSERT_NE(a.bits, nullptr);
    EXPECT_GT(a.width, 5u);
    EXPECT_EQ(a.vert.height, -static_cast<float>(a.rows));
    EXPECT_EQ(Rasterise(font, 0x4E2D, 0, 1.0f, 0).bits, nullptr) << "no CJK glyph in the face, no platform font";
}

TEST_F(FontFreeTypeTest, ABoldFaceIsMappedUnderItsStyleAndRegularAndNeedsNoStretch)
{
    Font& bold = MakeEmbeddedFont(m_Bold, 16);
    EXPECT_NE(bold.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 1}, {}), nullptr);
    EXPECT_NE(bold.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 0}, {}), nullptr);
    const Glyph plain = Rasterise(bold, 'M', 0, 1.0f, 0);
    const Glyph asked = Rasterise(bold, 'M', 0, 1.0f, TextRenderingPrivate::kStyleBold);
    EXPECT_EQ(plain.width, asked.width);
}

TEST_F(FontFreeTypeTest, SyntheticBoldIsAQuarterWiderAndStyleWordsAreParsedOutOfNames)
{
    Font& font = MakeEmbeddedFont(m_Regular, 64);
    const Glyph plain = Rasterise(font, 'M', 0, 1.0f, 0);
    const Glyph bold = Rasterise(font, 'M', 0, 1.0f, TextRenderingPrivate::kStyleBold);
    EXPECT_NEAR(static_cast<float>(bold.width), static_cast<float>(plain.width) * 1.25f, 2.0f);

    // "DejaVu Sans Bold Italic" names no face; stripped it is (DejaVu Sans, 3), then regular.
    font.SetFontNames({"DejaVu Sans Bold Italic"});
    const Glyph parsed = Rasterise(font, 'M', 0, 1.0f, 0);
    ASSERT_NE(parsed.bits, nullptr);
    EXPECT_EQ(parsed.width, plain.width) << "the transform follows the requested style only";
}

TEST_F(FontFreeTypeTest, TheFaceChosenForACharacterComesWithThatFacesGlyphOfIt)
{
    const std::vector<char> monoData = ReadSystemFontFile("DejaVuSansMono.ttf");
    if (monoData.empty())
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    Font& regular = MakeEmbeddedFont(m_Regular, 16);
    Font& bold = MakeEmbeddedFont(m_Bold, 16);
    Font& mono = MakeEmbeddedFont(monoData, 16);
    FT_Face regularFace = regular.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 0}, {});
    FT_Face boldFace = bold.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 1}, {});
    FT_Face monoFace = mono.GetDynamicData().GetFaceForFontRef({"DejaVu Sans Mono", 0}, {});
    ASSERT_NE(regularFace, nullptr);
    ASSERT_NE(boldFace, nullptr);
    ASSERT_NE(monoFace, nullptr);
    const auto [apart, sansOnly] = FindFaceCharacters(regularFace, monoFace);
    ASSERT_NE(apart, 0u);
    ASSERT_NE(sansOnly, 0u);

    const std::vector<PPtr<Font>> none;
    const std::vector<PPtr<Font>> withBold{PPtr<Font>(&bold)};
    const std::vector<PPtr<Font>> withMono{PPtr<Font>(&mono)};
    struct Case
    {
        std::vector<std::string> names;
        const std::vector<PPtr<Font>>* fallbacks;
        unsigned style;
        unsigned ch;
        FT_Face expected;
    };
    const Case cases[] = {
        {{"DejaVu Sans"}, &none, 0, apart, regularFace},
        // Bold asked of a font with only a regular face: the family's normal style serves.
        {{"DejaVu Sans"}, &none, TextRenderingPrivate::kStyleBold, apart, regularFace},
        // The fallback font has the bold face under the name.
        {{"DejaVu Sans"}, &withBold, TextRenderingPrivate::kStyleBold, apart, boldFace},
        // No such family; style words parsed out of the next name find the regular face.
        {{"Missing Family", "DejaVu Sans Bold"}, &none, 0, apart, regularFace},
        // The first name's face (from the fallback font) has the character; then one it lacks.
        {{"DejaVu Sans Mono", "DejaVu Sans"}, &withMono, 0, apart, monoFace},
        {{"DejaVu Sans Mono", "DejaVu Sans"}, &withMono, 0, sansOnly, regularFace},
        // No face has the character.
        {{"DejaVu Sans Mono", "DejaVu Sans"}, &withMono, TextRenderingPrivate::kStyleBold, 0x4E2D, nullptr},
    };
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        unsigned glyph = 12345;
        FT_Face face = regular.GetDynamicData().GetFaceForCharacter(c.names, *c.fallbacks, c.style, c.ch, &glyph);
        EXPECT_EQ(face, c.expected) << k;
        EXPECT_EQ(face, regular.GetDynamicData().GetFaceForCharacter(c.names, *c.fallbacks, c.style, c.ch)) << k;
        EXPECT_EQ(glyph, c.expected != nullptr ? FT_Get_Char_Index(c.expected, c.ch) : 0u) << k;
        if (c.expected != nullptr)
        {
            EXPECT_NE(glyph, 0u) << k;
        }
    }
}

TEST_F(FontFreeTypeTest, AGlyphRunGivesEachCharacterWhatItsOwnLookUpGives)
{
    const std::vector<char> monoData = ReadSystemFontFile("DejaVuSansMono.ttf");
    if (monoData.empty())
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    Font& mono = MakeEmbeddedFont(monoData, 16);
    // The first name is the fallback font's face; the font's own face has what that one lacks.
    Font& font = MakeEmbeddedFont(m_Regular, 16);
    font.SetFontNames({"DejaVu Sans Mono", "DejaVu Sans"});
    font.GetFallbackFonts().push_back(PPtr<Font>(&mono));
    FT_Face monoFace = mono.GetDynamicData().GetFaceForFontRef({"DejaVu Sans Mono", 0}, {});
    FT_Face sansFace = font.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 0}, {});
    ASSERT_NE(monoFace, nullptr);
    ASSERT_NE(sansFace, nullptr);
    const auto [apart, sansOnly] = FindFaceCharacters(sansFace, monoFace);
    ASSERT_NE(apart, 0u);
    ASSERT_NE(sansOnly, 0u);
    // Characters of the first face, one of the next face between them, and one no face has.
    const unsigned text[] = {apart, 'M', sansOnly, 'g', sansOnly, 0x4E2D, apart};

    struct Case
    {
        int size;
        float scale;
        unsigned style;
    };
    // Each style unlike the one before, so a run that took the face as the last look-up left it
    // (its transform or height) shows.
    const Case cases[] = {
        {0, 1.0f, TextRenderingPrivate::kStyleBold},
        {0, 1.0f, 0},
        {24, 1.0f, TextRenderingPrivate::kStyleItalic},
        {24, 2.0f, TextRenderingPrivate::kStyleBold | TextRenderingPrivate::kStyleItalic},
        {16, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        std::vector<KeptGlyph> alone;
        for (unsigned ch : text)
            alone.push_back(Keep(Rasterise(font, ch, c.size, c.scale, c.style)));
        // The last look-up left the first face at another style than the run's.
        Rasterise(font, apart, 40, 1.0f, c.style ^ TextRenderingPrivate::kStyleBold);

        Font::GlyphRun run;
        font.BeginGlyphRun(run, c.size, c.scale, c.style);
        for (size_t i = 0; i < std::size(text); ++i)
        {
            Glyph g;
            g.bits = font.GetCharacterBitmap(run, g.width, g.rows, g.pitch, g.vert, g.advance, text[i]);
            const KeptGlyph got = Keep(g);
            const Glyph& want = alone[i].glyph;
            EXPECT_EQ(got.glyph.bits == nullptr, want.bits == nullptr) << k << " " << i;
            EXPECT_EQ(got.bytes, alone[i].bytes) << k << " " << i;
            EXPECT_EQ(std::make_tuple(g.width, g.rows, g.pitch, g.advance),
                      std::make_tuple(want.width, want.rows, want.pitch, want.advance))
                << k << " " << i;
            EXPECT_EQ(g.vert, want.vert) << k << " " << i;
        }
        EXPECT_TRUE(alone[0].bytes != alone[2].bytes && !alone[0].bytes.empty() && alone[5].glyph.bits == nullptr) << k;
    }
}

TEST_F(FontFreeTypeTest, SizeAndScaleGiveTheHeightAndTheOutputsInFontUnits)
{
    Font& font = MakeEmbeddedFont(m_Regular, 16);
    const Glyph one = Rasterise(font, 'H', 16, 1.0f, 0);
    const Glyph two = Rasterise(font, 'H', 16, 2.0f, 0);
    FT_Face face = font.GetDynamicData().GetFaceForCharacter(font.GetFontNames(), {}, 0, 'H');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->size->metrics.y_ppem, 32) << "character height 2048 in 26.6";
    EXPECT_NEAR(two.vert.height, one.vert.height, 1.0f);
    EXPECT_NEAR(two.advance, one.advance, 1.0f);
    EXPECT_NEAR(static_cast<float>(two.rows), 2.0f * static_cast<float>(one.rows), 2.0f);

    // Scales that are not finite or not positive are 1; huge sizes are clamped.
    for (float scale : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(Rasterise(font, 'H', 16, scale, 0).width, one.width) << scale;
    const Glyph huge = Rasterise(font, 'H', 500, 1e30f, 0);
    EXPECT_LE(huge.rows, 1024u);
}

TEST_F(FontFreeTypeTest, MonochromeRenderingGivesOnlyEmptyAndFullCoverage)
{
    Font& font = MakeEmbeddedFont(m_Regular, 24);
    font.SetFontRenderingMode(2);
    const Glyph g = Rasterise(font, 'g', 0, 1.0f, 0);
    ASSERT_NE(g.bits, nullptr);
    std::set<uint8_t> values(g.bits, g.bits + static_cast<size_t>(g.pitch) * g.rows);
    EXPECT_EQ(values, (std::set<uint8_t>{0, 255}));
}

TEST_F(FontFreeTypeTest, TheCoverageIsFreeTypesOwnBitmap)
{
    Font& font = MakeEmbeddedFont(m_Regular, 20);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(TextRenderingPrivate::GetFreeTypeLibrary(),
                                 reinterpret_cast<const FT_Byte*>(m_Regular.data()), FT_Long(m_Regular.size()), 0,
                                 &face),
              0);
    FT_Set_Char_Size(face, 0, 20 * 64, 72, 72);
    for (unsigned ch : {unsigned('Q'), 0xE9u, unsigned('&')})
    {
        const Glyph g = Rasterise(font, ch, 0, 1.0f, 0);
        ASSERT_EQ(FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        ASSERT_EQ(g.width, face->glyph->bitmap.width);
        ASSERT_EQ(g.rows, face->glyph->bitmap.rows);
        for (unsigned row = 0; row < g.rows; ++row)
            EXPECT_EQ(std::memcmp(g.bits + row * g.pitch, face->glyph->bitmap.buffer + row * face->glyph->bitmap.pitch,
                                  g.width),
                      0);
        EXPECT_EQ(g.advance, std::floor(static_cast<float>(face->glyph->advance.x) / 64.0f + 0.5f));
    }
    FT_Done_Face(face);
}

// Each rendering mode's coverage is what FreeType gives for a load with that mode's flags
// followed by a render in that mode, a monochrome bit becoming full coverage.
TEST_F(FontFreeTypeTest, TheCoverageOfEachRenderingModeIsThatOfALoadAndARenderInThatMode)
{
    struct Case
    {
        int mode;
        FT_Int32 loadFlags;
        FT_Render_Mode renderMode;
    };
    const Case cases[] = {
        {0, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL},
        {1, FT_LOAD_DEFAULT, FT_RENDER_MODE_NORMAL},
        {2, FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO},
        {3, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL},
    };
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(TextRenderingPrivate::GetFreeTypeLibrary(),
                                 reinterpret_cast<const FT_Byte*>(m_Regular.data()), FT_Long(m_Regular.size()), 0,
                                 &face),
              0);
    for (const Case& c : cases)
    {
        Font& font = MakeEmbeddedFont(m_Regular, 13);
        font.SetFontRenderingMode(c.mode);
        FT_Set_Char_Size(face, 0, 13 * 64, 72, 72);
        for (unsigned ch : {unsigned('w'), unsigned('Q'), 0x416u, unsigned('%')})
        {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", character " << ch);
            const Glyph g = Rasterise(font, ch, 0, 1.0f, 0);
            ASSERT_EQ(FT_Load_Char(face, ch, c.loadFlags), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, c.renderMode), 0);
            const FT_Bitmap& expected = face->glyph->bitmap;
            ASSERT_NE(g.bits, nullptr);
            ASSERT_EQ(g.width, expected.width);
            ASSERT_EQ(g.rows, expected.rows);
            EXPECT_EQ(g.vert,
                      Rectf(static_cast<float>(face->glyph->bitmap_left), static_cast<float>(face->glyph->bitmap_top),
                            static_cast<float>(expected.width), -static_cast<float>(expected.rows)));
            EXPECT_EQ(g.advance, std::floor(static_cast<float>(face->glyph->advance.x) / 64.0f + 0.5f));
            for (unsigned row = 0; row < g.rows; ++row)
                for (unsigned x = 0; x < g.width; ++x)
                {
                    const uint8_t* line = expected.buffer + static_cast<ptrdiff_t>(row) * expected.pitch;
                    const uint8_t want = c.renderMode == FT_RENDER_MODE_MONO
                                             ? ((line[x / 8] >> (7 - x % 8)) & 1) != 0 ? 255 : 0
                                             : line[x];
                    ASSERT_EQ(g.bits[row * g.pitch + x], want) << "row " << row << ", column " << x;
                }
        }
    }
    FT_Done_Face(face);
}

TEST_F(FontFreeTypeTest, TruncatedOrHostileDataLeavesTheFontWithoutAFaceAndLogs)
{
    std::vector<char> truncated(m_Regular.begin(), m_Regular.begin() + 200);
    std::vector<char> garbage(4096, '\x7f');
    std::vector<char> tableHeaderOnly(m_Regular.begin(), m_Regular.begin() + 12);
    for (const auto* data : {&truncated, &garbage, &tableHeaderOnly})
    {
        CapturedLog log;
        Font& font = MakeEmbeddedFont(*data, 16, {"Mine"});
        EXPECT_TRUE(log.Contains("Failed to load font from memory"));
        EXPECT_TRUE(font.GetDynamicData().IsEmpty());
        EXPECT_EQ(font.GetFontNames(), std::vector<std::string>{"Mine"});
        EXPECT_EQ(Rasterise(font, 'A', 0, 1.0f, 0).bits, nullptr);
    }
}

TEST_F(FontFreeTypeTest, LoadTargetsOfTheRenderingModes)
{
    CapturedLog log;
    EXPECT_EQ(TextRenderingPrivate::GetLoadTarget(0), 2);
    EXPECT_EQ(TextRenderingPrivate::GetLoadTarget(1), 0);
    EXPECT_EQ(TextRenderingPrivate::GetLoadTarget(2), 0x20000);
    EXPECT_EQ(TextRenderingPrivate::GetLoadTarget(3), 2);
    EXPECT_FALSE(log.Contains("Unknown font rendering mode."));
    EXPECT_EQ(TextRenderingPrivate::GetLoadTarget(9), 2);
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));
}

namespace
{
// A glyph's bytes and measures, copied out of FreeType's slot.
struct GlyphCopy
{
    std::vector<uint8_t> bytes;
    unsigned width = 0;
    unsigned rows = 0;
    Rectf vert;
    float advance = 0.0f;
    bool operator==(const GlyphCopy& o) const
    {
        return bytes == o.bytes && width == o.width && rows == o.rows && vert == o.vert && advance == o.advance;
    }
};

GlyphCopy CopyOf(const Glyph& g)
{
    GlyphCopy c;
    c.width = g.width;
    c.rows = g.rows;
    c.vert = g.vert;
    c.advance = g.advance;
    for (unsigned row = 0; g.bits != nullptr && row < g.rows; ++row)
        c.bytes.insert(c.bytes.end(), g.bits + row * g.pitch, g.bits + row * g.pitch + g.width);
    return c;
}

// FreeType memory that hands a freed block of the asked size out again, last freed first, so
// that a face made after one was freed lies where the freed one lay.
struct ReusingMemory
{
    std::map<void*, long> sizes;
    std::map<long, std::vector<void*>> freed;

    static void* Alloc(FT_Memory memory, long size)
    {
        auto& self = *static_cast<ReusingMemory*>(memory->user);
        std::vector<void*>& spare = self.freed[size];
        void* block = nullptr;
        if (!spare.empty())
        {
            block = spare.back();
            spare.pop_back();
        }
        else
            block = std::malloc(static_cast<size_t>(size));
        self.sizes[block] = size;
        return block;
    }
    static void Free(FT_Memory memory, void* block)
    {
        auto& self = *static_cast<ReusingMemory*>(memory->user);
        self.freed[self.sizes[block]].push_back(block);
        self.sizes.erase(block);
    }
    static void* Realloc(FT_Memory memory, long, long newSize, void* block)
    {
        auto& self = *static_cast<ReusingMemory*>(memory->user);
        void* moved = std::realloc(block, static_cast<size_t>(newSize));
        self.sizes.erase(block);
        self.sizes[moved] = newSize;
        return moved;
    }
    ~ReusingMemory()
    {
        for (auto& entry : freed)
            for (void* block : entry.second)
                std::free(block);
    }
};
} // namespace

// Glyphs are those a fresh font gives at the size asked, whatever sizes its faces were set to
// before: by other glyph sizes, a scale, the metrics (pixel sizes) or a hinted load.
TEST_F(FontFreeTypeTest, GlyphsAreThoseOfAFreshFontWhateverSizesItsFaceWasSetToBefore)
{
    struct Step
    {
        int size;
        float scale;
        int metricsSize; // > 0: the font's metrics asked at this size before the glyph
    };
    struct Case
    {
        const char* name;
        int renderingMode;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"sizes in turn", 0, {{16, 1.0f, 0}, {32, 1.0f, 0}, {16, 1.0f, 0}, {16, 1.0f, 0}, {24, 1.0f, 0}}},
        {"a scale", 0, {{16, 1.0f, 0}, {16, 2.0f, 0}, {16, 1.0f, 0}, {8, 4.0f, 0}, {32, 1.0f, 0}}},
        {"metrics between", 0, {{16, 1.0f, 0}, {16, 1.0f, 40}, {16, 1.0f, 16}, {20, 1.0f, 0}, {20, 1.0f, 11}}},
        {"hinted", 1, {{16, 1.0f, 0}, {24, 1.0f, 0}, {16, 1.0f, 40}, {16, 1.0f, 0}}},
        {"light", 3, {{16, 1.0f, 0}, {16, 1.0f, 40}, {16, 1.0f, 0}}},
    };
    for (const Case& c : cases)
    {
        Font& font = MakeEmbeddedFont(m_Regular, 16);
        font.SetFontRenderingMode(c.renderingMode);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& step = c.steps[i];
            if (step.metricsSize > 0)
            {
                float ascent = 0.0f, lineSpacing = 0.0f;
                ASSERT_TRUE(font.GetDynamicData().GetFontMetricsForFace(font.GetFontNames(), step.metricsSize, {},
                                                                        &ascent, &lineSpacing));
            }
            Font& fresh = MakeEmbeddedFont(m_Regular, 16);
            fresh.SetFontRenderingMode(c.renderingMode);
            for (unsigned ch : {unsigned('g'), unsigned('W'), 0x416u})
            {
                const GlyphCopy seen = CopyOf(Rasterise(font, ch, step.size, step.scale, 0));
                const GlyphCopy expected = CopyOf(Rasterise(fresh, ch, step.size, step.scale, 0));
                ASSERT_FALSE(expected.bytes.empty());
                EXPECT_TRUE(seen == expected) << c.name << ", step " << i << ", character " << ch;
            }
        }
    }
}

// The height a face was last set to goes with the face: a face made where a freed one lay is
// set to the height asked, and a face whose size was set otherwise is set again.
TEST_F(FontFreeTypeTest, AFaceMadeWhereAFreedOneLayIsSetToTheHeightAsked)
{
    using TextRenderingPrivate::SetFaceCharHeight;
    ReusingMemory reusing;
    FT_MemoryRec_ memory{&reusing, &ReusingMemory::Alloc, &ReusingMemory::Free, &ReusingMemory::Realloc};
    FT_Library library = nullptr;
    ASSERT_EQ(TextRenderingPrivate::Orvane_FT_Init_FreeType(&library, memory), 0);
    auto open = [&]()
    {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_Regular.data()),
                                     FT_Long(m_Regular.size()), 0, &face),
                  0);
        return face;
    };
    FT_Face first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SetFaceCharHeight(first, 16 * 64, true), 0);
    EXPECT_EQ(first->size->metrics.y_ppem, 16);
    FT_Done_Face(first);
    for (int round = 0; round < 3; ++round)
    {
        FT_Face face = open();
        ASSERT_EQ(face, first) << "the test's memory hands the freed blocks out again";
        EXPECT_EQ(face->size->metrics.y_ppem, 0) << "a new face has no size yet";
        EXPECT_EQ(SetFaceCharHeight(face, 16 * 64, true), 0);
        EXPECT_EQ(face->size->metrics.y_ppem, 16) << round;
        ASSERT_EQ(FT_Load_Char(face, 'W', FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        EXPECT_GT(face->glyph->bitmap.rows, 8u);
        // Set by other means: the same height asked again is set again.
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 40), 0);
        TextRenderingPrivate::ForgetFaceCharHeight(face);
        EXPECT_EQ(SetFaceCharHeight(face, 16 * 64, true), 0);
        EXPECT_EQ(face->size->metrics.y_ppem, 16) << round;
        FT_Done_Face(face);
    }
    TextRenderingPrivate::Orvane_FT_Done_FreeType(library);
}

// FreeType's blocks are handed out again once freed: every live block must still hold all the
// bytes asked for it, lie apart from every other live block, and keep its bytes through a
// reallocation. Each step fills its block whole with its own pattern; a block handed out too
// small, twice, or moved without its bytes, shows in another block's pattern (and to the address
// sanitizer).
TEST_F(FontFreeTypeTest, FreeTypeBlocksHandedOutAgainHoldWhatWasAskedAndKeepTheirBytes)
{
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(TextRenderingPrivate::GetFreeTypeLibrary(),
                                 reinterpret_cast<const FT_Byte*>(m_Regular.data()), FT_Long(m_Regular.size()), 0,
                                 &face),
              0);
    FT_Memory memory = face->memory;
    struct Live
    {
        uint8_t* bytes = nullptr;
        long size = 0;
        uint8_t pattern = 0;
    };
    std::vector<Live> live;
    uint8_t nextPattern = 1;
    auto fill = [](Live& block)
    {
        for (long i = 0; i < block.size; ++i)
            block.bytes[i] = static_cast<uint8_t>(block.pattern + i);
    };
    auto intact = [](const Live& block, long upTo)
    {
        for (long i = 0; i < upTo; ++i)
        {
            if (block.bytes[i] != static_cast<uint8_t>(block.pattern + i))
                return false;
        }
        return true;
    };
    auto allocate = [&](long size)
    {
        Live block{static_cast<uint8_t*>(memory->alloc(memory, size)), size, nextPattern++};
        ASSERT_NE(block.bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.bytes) % 16, 0u) << "16-byte alignment";
        fill(block);
        live.push_back(block);
    };
    auto release = [&](size_t index)
    {
        memory->free(memory, live[index].bytes);
        live.erase(live.begin() + static_cast<ptrdiff_t>(index));
    };
    auto reallocate = [&](size_t index, long size)
    {
        Live& block = live[index];
        block.bytes = static_cast<uint8_t*>(memory->realloc(memory, block.size, size, block.bytes));
        ASSERT_NE(block.bytes, nullptr);
        EXPECT_TRUE(intact(block, std::min(block.size, size))) << "the bytes move with the block";
        block.size = size;
        fill(block);
    };
    // Glyph bitmaps of several sizes freed and asked for in turn, as FreeType does glyph after
    // glyph, then larger ones that the kept blocks cannot hold, then reallocations both ways.
    const long sizes[] = {120, 96, 300, 64, 250, 1000, 130, 4000, 40, 20000, 700, 16};
    for (int round = 0; round < 6; ++round)
    {
        for (long size : sizes)
            allocate(size + round * 37);
        for (size_t k = 0; k < live.size(); k += 2)
            release(k);
        for (long size : sizes)
            allocate(size * 2 + round);
        reallocate(0, 5000);
        reallocate(1, 8);
        reallocate(2, live[2].size + 1);
        for (const Live& block : live)
            ASSERT_TRUE(intact(block, block.size)) << "round " << round << ", a block of " << block.size;
        while (live.size() > 4)
            release(live.size() / 2);
    }
    while (!live.empty())
        release(0);
    FT_Done_Face(face);
}
