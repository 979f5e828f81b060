#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/UTF16String.h"

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>
#include <vector>

using namespace FontTesting;
using namespace ObjectTransferTesting;
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;

namespace
{
// Older serialised fonts, written as their own layout so the checked read converts them.
struct LegacyFontData
{
    int version = 3;
    float lineSpacing = 0.0f;
    int asciiStartOffset = 0;
    bool gridFont = false;
    int countX = 0;
    int countY = 0;
    std::vector<std::pair<int, float>> kerning;
    PPtr<Texture> texture;

    static const char* GetTypeString() { return "Font"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(gridFont, "m_GridFont");
        transfer.Transfer(countX, "m_FontCountX");
        transfer.Transfer(countY, "m_FontCountY");
        transfer.Transfer(kerning, "m_PerCharacterKerning");
    }
};

void ReadLegacy(Font& font, LegacyFontData& legacy)
{
    TypeTree tree;
    serialize_test::GenerateTree(legacy, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(legacy);
    SafeReadObject(font, tree, bytes);
}
} // namespace

class FontAssetTest : public FontTest
{
protected:
    // Records for 'a' (own size), glyph 300, and 'a' at size 500 and in bold, on a dynamic font
    // of size 16.
    Font& MakeCachedDynamicFont()
    {
        Font& font = MakeStaticFont();
        font.SetConvertCase(TextRenderingPrivate::kDynamicFont);
        font.SetFontSize(16);
        font.GetCharacterRects() = {MakeRecord('a', 7.0f), MakeRecord(300, 9.0f), MakeRecord('a', 70.0f, 500),
                                    MakeRecord('a', 8.0f, 0, TextRenderingPrivate::kStyleBold)};
        font.CacheRects();
        return font;
    }
};

TEST_F(FontAssetTest, LookupsNormaliseSizeAndFindTableOrSortedRecords)
{
    Font& font = MakeCachedDynamicFont();
    struct Case
    {
        unsigned ch;
        int size;
        unsigned style;
        float advance;
    } cases[] = {
        {'a', 0, 0, 7.0f}, {'a', 16, 0, 7.0f}, {'a', 800, 0, 70.0f}, {'a', 500, 0, 70.0f}, {'a', 0, 1, 8.0f},
        {300, 0, 0, 9.0f}, {'b', 0, 0, 0.0f},  {'a', 20, 0, 0.0f},   {300, 16, 0, 9.0f},   {'a', 0, 2, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ch << " size " << c.size << " style " << c.style);
        EXPECT_EQ(font.GetCharacterAdvance(c.ch, c.size, c.style), c.advance);
        EXPECT_EQ(font.HasCharacterInTexture(c.ch, c.size, c.style), c.advance != 0.0f);
        Rectf vert, uv;
        bool flipped = true;
        font.GetCharacterRenderInfo(c.ch, c.size, c.style, vert, uv, flipped);
        EXPECT_EQ(vert.width, c.advance);
        EXPECT_FALSE(flipped);
    }
    font.SetTracking(2.0f);
    EXPECT_EQ(font.GetCharacterAdvance('a', 0, 0), 14.0f);
}

TEST_F(FontAssetTest, CaseConversionAndStartOffsetMapCharactersToGlyphs)
{
    Font& font = MakeStaticFont();
    struct Case
    {
        int convertCase;
        int startOffset;
        unsigned ch;
        unsigned glyph;
    } cases[] = {
        {2, 0, 'A', 'a'}, {2, 0, '[', '['},       {2, 0, 0xE9, 0xE9},       {1, 0, 'z', 'Z'},  {1, 0, 'Z', 'Z'},
        {0, 0, 'a', 'a'}, {0, 32, 'a', 'a' - 32}, {0, 32, 31, 0xFFFFFFFFu}, {-2, 0, 'a', 'a'},
    };
    for (const Case& c : cases)
    {
        font.SetConvertCase(c.convertCase);
        font.SetAsciiStartOffset(c.startOffset);
        EXPECT_EQ(font.GetGlyphNo(c.ch), c.glyph) << c.ch;
    }
}

TEST_F(FontAssetTest, GlyphsOutsideTheTableUseTheSortedCacheAndTheFirstRecordOfAKeyStays)
{
    Font& font = MakeStaticFont();
    font.SetAsciiStartOffset(32);
    CharacterInfo below = MakeRecord(0xFFFFFFFFu, 3.0f);
    CharacterInfo high = MakeRecord(256, 4.0f);
    CharacterInfo duplicate = MakeRecord(256, 5.0f);
    font.AddRectToCache(below);
    font.AddRectToCache(high);
    font.AddRectToCache(duplicate);
    ASSERT_EQ(font.GetCharacterCache().size(), 2u);
    EXPECT_EQ(font.GetCharacterAdvance(31, 0, 0), 3.0f);
    EXPECT_EQ(font.GetCharacterAdvance(256 + 32, 0, 0), 4.0f);
}

// Glyph numbers that share their low 16 bits (as 0xFFFFFFFE shares them with 0xFFFE) are found
// each under its own key only, whichever way the records came in: entered one by one in and out
// of key order, or rebuilt from the font's rectangles; a rebuild that drops a record forgets it.
TEST_F(FontAssetTest, GlyphNumbersSharingTheirLowBitsAreEachFoundUnderTheirOwnKeyOnly)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned> entered; // in this order, advance = position + 1
        std::vector<unsigned> absent;
    };
    const Case cases[] = {
        {"ascending", {300, 65836, 131372}, {301, 196908, 44}},
        {"descending", {131372, 65836, 300}, {196908, 65837, 299}},
        {"out of order, with a glyph number near the top",
         {70000, 300, 0xFFFFFFFEu, 65836, 4464},
         {0xFFFEu, 131372, 69999}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font& font = MakeStaticFont();
        std::vector<CharacterInfo> rects;
        for (size_t k = 0; k < c.entered.size(); ++k)
        {
            CharacterInfo info = MakeRecord(c.entered[k], static_cast<float>(k + 1));
            rects.push_back(info);
            font.AddRectToCache(info);
        }
        auto check = [&](size_t present)
        {
            for (size_t k = 0; k < c.entered.size(); ++k)
                EXPECT_EQ(font.GetCharacterAdvance(c.entered[k], 0, 0), k < present ? static_cast<float>(k + 1) : 0.0f)
                    << c.entered[k];
            for (unsigned glyph : c.absent)
                EXPECT_FALSE(font.HasCharacterInTexture(glyph, 0, 0)) << glyph;
        };
        check(c.entered.size());
        // Rebuilt from the rectangles, then without the last of them.
        font.GetCharacterRects() = rects;
        font.CacheRects();
        check(c.entered.size());
        rects.pop_back();
        font.GetCharacterRects() = rects;
        font.CacheRects();
        check(c.entered.size() - 1);
    }
}

// Records entered in no order (each below, between or above those before it, at other sizes
// and styles, some twice) are each found after every entry, a key entered again keeps its
// first record, and a walk of the cache, and the characters a refill collects, come in key order.
TEST_F(FontAssetTest, RecordsEnteredInAnyOrderAreFoundAndWalkedInKeyOrder)
{
    Font& font = MakeStaticFont();
    font.SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font.SetFontSize(16);
    font.CacheRects();
    struct Key
    {
        unsigned ch;
        int size;
        unsigned style;
        bool operator<(const Key& o) const
        {
            return ch != o.ch ? ch < o.ch : size != o.size ? size < o.size : style < o.style;
        }
    };
    std::map<Key, float> model;
    uint32_t random = 99;
    for (int n = 0; n < 400; ++n)
    {
        random = random * 1664525u + 1013904223u;
        // Mostly ascending, as text comes, with characters from anywhere in between.
        const unsigned ch = (random >> 28) < 11 ? 300u + static_cast<unsigned>(n) * 3u : 260u + (random >> 8) % 1400u;
        const int size = (random >> 4) % 5 == 0 ? 30 : 16;
        const unsigned style = (random >> 6) % 7 == 0 ? TextRenderingPrivate::kStyleItalic : 0u;
        const float advance = static_cast<float>(n + 1);
        font.AddCharacterInfoEntry(Rectf(), Rectf(0.0f, 0.0f, advance, 1.0f), advance, static_cast<int>(ch), false,
                                   size, style);
        model.insert({Key{ch, size == 16 ? 0 : size, style}, advance});
        if (n % 37 != 0 && n != 399)
            continue;
        for (const auto& [key, expected] : model)
            ASSERT_EQ(font.GetCharacterAdvance(key.ch, key.size, key.style), expected)
                << "after " << n << ": " << key.ch << " size " << key.size << " style " << key.style;
        EXPECT_FALSE(font.HasCharacterInTexture(259, 0, 0));
        EXPECT_FALSE(font.HasCharacterInTexture(1661, 0, 0));
    }

    // Entered after the last walk, so a collection that forgot to merge would list them late.
    for (unsigned ch : {1500u, 270u, 999u})
    {
        font.AddCharacterInfoEntry(Rectf(), Rectf(), 1.0f, static_cast<int>(ch), false, 16, 0);
        model.insert({Key{ch, 0, 0}, 1.0f});
    }
    std::vector<uint16_t> chars;
    std::vector<int> sizes;
    std::vector<unsigned> styles;
    font.CollectAllUsedCharacters(chars, sizes, styles);
    ASSERT_EQ(chars.size(), model.size());
    size_t k = 0;
    for (const auto& entry : model)
    {
        EXPECT_EQ(chars[k], entry.first.ch) << k;
        EXPECT_EQ(sizes[k], entry.first.size) << k;
        EXPECT_EQ(styles[k], entry.first.style) << k;
        ++k;
    }
    const auto& cache = font.GetCharacterCache();
    ASSERT_EQ(cache.size(), model.size());
    EXPECT_TRUE(std::is_sorted(cache.begin(), cache.end()));
}

// Rebuilding the lookups from the rectangles, and entering the records one by one as glyphs are
// placed, both give the cache in key order with the first record of each key, and the table with
// the last. The lists come in order, with late records between or below earlier ones, with keys
// met again at once or after the cache passed them (first among the appended ones, or among the
// late ones), and at other sizes and styles.
TEST_F(FontAssetTest, LookupsKeepTheFirstCachedRecordOfEachKeyInKeyOrderWhetherRebuiltOrEntered)
{
    struct Entry
    {
        unsigned index;
        int size;
        unsigned style;
    };
    struct Case
    {
        const char* name;
        std::vector<Entry> rects; // advance = position + 1
    };
    const Case cases[] = {
        {"ascending", {{300, 0, 0}, {301, 0, 0}, {302, 0, 0}}},
        {"late between and below", {{300, 0, 0}, {310, 0, 0}, {305, 0, 0}, {320, 0, 0}, {301, 0, 0}, {256, 0, 0}}},
        {"late again after the cache passed an appended key",
         {{300, 0, 0}, {310, 0, 0}, {305, 0, 0}, {310, 0, 0}, {300, 0, 0}, {330, 0, 0}}},
        {"late key again among late ones",
         {{300, 0, 0}, {400, 0, 0}, {350, 0, 0}, {350, 0, 0}, {320, 0, 0}, {350, 0, 0}, {401, 0, 0}}},
        {"sizes, styles and the table",
         {{65, 0, 0}, {65, 30, 0}, {65, 0, 2}, {300, 0, 0}, {65, 30, 0}, {66, 30, 0}, {65, 0, 0}, {65, 0, 1}}},
        {"descending", {{500, 0, 0}, {400, 0, 0}, {300, 0, 0}, {200, 0, 0}, {256, 0, 0}, {400, 0, 0}}},
        {"a key again at once",
         {{300, 0, 0}, {300, 0, 0}, {301, 0, 0}, {301, 30, 0}, {301, 30, 0}, {301, 30, 1}, {301, 30, 1}}},
    };
    for (const Case& c : cases)
    {
        for (const bool rebuilt : {true, false})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(rebuilt ? "rebuilt" : "entered");
            Font& font = MakeStaticFont();
            std::map<std::tuple<unsigned, int, unsigned>, float> cached;
            std::map<unsigned, float> table;
            Font::CharacterInfos rects;
            for (size_t k = 0; k < c.rects.size(); ++k)
            {
                const Entry& e = c.rects[k];
                const float advance = static_cast<float>(k + 1);
                rects.push_back(MakeRecord(e.index, advance, e.size, e.style));
                if (e.index < 256 && e.size == 0 && e.style == 0)
                    table[e.index] = advance;
                else
                    cached.insert({{e.index, e.size, e.style}, advance});
            }
            if (rebuilt)
            {
                font.GetCharacterRects() = rects;
                font.CacheRects();
            }
            else
            {
                for (const CharacterInfo& info : rects)
                    font.AddCharacterInfoEntry(info.uv, info.vert, info.advance, static_cast<int>(info.index), false,
                                               info.size, info.style);
            }
            const Font::CharacterInfos& cache = font.GetCharacterCache();
            ASSERT_EQ(cache.size(), cached.size());
            size_t k = 0;
            for (const auto& [key, advance] : cached)
            {
                EXPECT_EQ(cache[k].index, std::get<0>(key)) << k;
                EXPECT_EQ(cache[k].size, std::get<1>(key)) << k;
                EXPECT_EQ(cache[k].style, std::get<2>(key)) << k;
                EXPECT_EQ(cache[k].advance, advance) << k;
                ++k;
            }
            for (const auto& [index, advance] : table)
                EXPECT_EQ(font.GetCharacterAdvance(index, 0, 0), advance) << index;
            for (const auto& [key, advance] : cached)
            {
                if (std::get<1>(key) == 0 && std::get<2>(key) == 0)
                {
                    EXPECT_EQ(font.GetCharacterAdvance(std::get<0>(key), 0, 0), advance) << std::get<0>(key);
                }
            }
        }
    }
}

TEST_F(FontAssetTest, ATableRecordWithoutAdvanceIsAbsentAndCacheRectsNumbersUnindexedRecords)
{
    Font& font = MakeStaticFont();
    font.GetCharacterRects() = {MakeRecord(static_cast<unsigned>(-1), 5.0f),
                                MakeRecord(static_cast<unsigned>(-1), 0.0f)};
    font.CacheRects();
    EXPECT_EQ(font.GetCharacterRects()[1].index, 1u);
    EXPECT_TRUE(font.HasCharacterInTexture(0, 0, 0));
    EXPECT_FALSE(font.HasCharacterInTexture(1, 0, 0));
}

TEST_F(FontAssetTest, OverridesOnAStaticFontAreLoggedAndIgnored)
{
    Font& font = MakeStaticFont();
    font.GetCharacterRects() = {MakeRecord('a', 6.0f)};
    font.CacheRects();
    CapturedLog log;
    EXPECT_EQ(font.GetCharacterAdvance('a', 30, 1), 6.0f);
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
    font.SetFontNames({"Other"});
    EXPECT_TRUE(log.Contains("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(font.GetFontNames().empty());
}

TEST_F(FontAssetTest, FitCountStopsWhenTheSumExceedsTheWidth)
{
    Font& font = MakeStaticFont();
    font.GetCharacterRects() = {MakeRecord('a', 5.0f), MakeRecord('b', 6.0f), MakeRecord('c', 7.0f)};
    font.CacheRects();
    struct Case
    {
        const char* text;
        float width;
        int fit;
    } cases[] = {{"abc", 4.0f, 0}, {"abc", 18.0f, 3}, {"abc", 17.9f, 2}, {"abd", 100.0f, -1}, {"", 10.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(font.GetNumCharactersThatFitWithinWidth(UTF16String(c.text), c.width, 0, 0), c.fit) << c.text;
}

TEST_F(FontAssetTest, ADynamicFontWritesAndReadsNoCharacterRects)
{
    Font& source = MakeCachedDynamicFont();
    source.SetLineSpacing(12.5f);
    source.GetKerningValues()[{'A', 'V'}] = -1.5f;
    const dynamic_array<uint8_t> bytes = WriteObject(source);

    Font::CharacterInfos kept = source.GetCharacterRects();
    source.GetCharacterRects().clear();
    EXPECT_EQ(WriteObject(source).size(), bytes.size());
    source.GetCharacterRects() = kept;

    Font& target = MakeStaticFont();
    EXPECT_EQ(ReadObject<false>(target, bytes), bytes.size());
    EXPECT_TRUE(target.IsDynamic());
    EXPECT_TRUE(target.GetCharacterRects().empty());
    EXPECT_EQ(target.GetLineSpacing(), 12.5f);
    EXPECT_EQ(target.GetFontSize(), 16);
    EXPECT_EQ(target.GetKerningValues().at({'A', 'V'}), -1.5f);
}

TEST_F(FontAssetTest, AStaticFontRoundTripsItsRectanglesAllWays)
{
    Font& source = MakeStaticFont();
    source.GetCharacterRects() = {MakeRecord('a', 5.0f), MakeRecord(400, 6.0f)};
    source.SetFontSize(13);
    source.GetCharacterRects()[1].flipped = true;
    ExpectRoundTripsAllWays<Font>(
        source, [] { return Produce<Font>(); },
        [](Font& f)
        {
            ASSERT_EQ(f.GetCharacterRects().size(), 2u);
            EXPECT_EQ(f.GetCharacterRects()[1].index, 400u);
            EXPECT_TRUE(f.GetCharacterRects()[1].flipped);
            EXPECT_EQ(f.GetCharacterRects()[0].advance, 5.0f);
            EXPECT_EQ(f.GetFontSize(), 13);
        });
}

TEST_F(FontAssetTest, VersionOneLineSpacingGrowsByOne)
{
    LegacyFontData legacy;
    legacy.version = 1;
    legacy.lineSpacing = 15.0f;
    Font& font = MakeStaticFont();
    ReadLegacy(font, legacy);
    EXPECT_EQ(font.GetLineSpacing(), 16.0f);
}

TEST_F(FontAssetTest, AVersionThreeGridFontIsBuiltAndFixedUpAtLoad)
{
    auto* texture = Produce<Texture2D>();
    texture->InitTexture(256, 256);
    LegacyFontData legacy;
    legacy.gridFont = true;
    legacy.countX = 16;
    legacy.countY = 16;
    legacy.asciiStartOffset = 32;
    legacy.lineSpacing = 1.0f;
    legacy.kerning = {{32 + 17, 0.5f}, {32 + 17, 0.25f}};
    legacy.texture = texture;
    Font& font = MakeStaticFont();
    ReadLegacy(font, legacy);
    font.AwakeFromLoad(kDefaultAwakeFromLoad);

    EXPECT_EQ(font.GetPixelScale(), 0.0625f);
    EXPECT_EQ(font.GetLineSpacing(), 16.0f);
    ASSERT_EQ(font.GetCharacterRects().size(), 256u);
    for (const CharacterInfo& info : font.GetCharacterRects())
        EXPECT_EQ(info.vert, Rectf(0.0f, 0.0f, 16.0f, -16.0f));
    const CharacterInfo& cell = font.GetCharacterRects()[17];
    EXPECT_EQ(cell.uv, Rectf(1.0f / 16.0f, 1.0f - 1.0f / 16.0f - 1.0f / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f));
    EXPECT_EQ(cell.advance, 0.25f * 16.0f);
    EXPECT_EQ(font.GetCharacterAdvance(32 + 18, 0, 0), 16.0f);
}

TEST_F(FontAssetTest, HostileGridCountsGiveAnEmptyGridAndAMissingTextureScaleOne)
{
    const int counts[][2] = {{0, 16}, {16, -1}, {65537, 1}, {70000, 70000}, {-16, -16}};
    for (const auto& count : counts)
    {
        LegacyFontData legacy;
        legacy.gridFont = true;
        legacy.countX = count[0];
        legacy.countY = count[1];
        Font& font = MakeStaticFont();
        CapturedLog log;
        ReadLegacy(font, legacy);
        font.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(font.GetCharacterRects().empty());
        EXPECT_TRUE(log.Contains("grid counts"));
        EXPECT_GT(font.GetPixelScale(), 0.0f);
    }
    LegacyFontData noTexture;
    noTexture.gridFont = true;
    noTexture.countX = 4;
    noTexture.countY = 2;
    Font& font = MakeStaticFont();
    ReadLegacy(font, noTexture);
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(font.GetPixelScale(), 1.0f);
    ASSERT_EQ(font.GetCharacterRects().size(), 8u);
    EXPECT_EQ(font.GetCharacterRects()[7].vert, Rectf(0.0f, 0.0f, 1.0f, -1.0f));
}

TEST_F(FontAssetTest, AGridCellTakesTheAdvanceOfTheLastKerningEntryNamingItsCharacter)
{
    // A 4 x 4 grid from character 32: entries for characters outside 32..47 name no cell.
    LegacyFontData legacy;
    legacy.gridFont = true;
    legacy.countX = 4;
    legacy.countY = 4;
    legacy.asciiStartOffset = 32;
    legacy.kerning = {{33, 0.5f}, {33, 0.75f}, {31, 9.0f},      {48, 9.0f},      {47, 0.125f},
                      {32, 2.0f}, {40, 3.0f},  {INT_MIN, 9.0f}, {INT_MAX, 9.0f}, {40, 0.0f}};
    Font& font = MakeStaticFont();
    ReadLegacy(font, legacy);
    const std::vector<CharacterInfo>& cells = font.GetCharacterRects();
    ASSERT_EQ(cells.size(), 16u);
    const std::map<size_t, float> expected = {{0, 2.0f}, {1, 0.75f}, {8, 0.0f}, {15, 0.125f}};
    for (size_t c = 0; c < cells.size(); ++c)
    {
        const auto it = expected.find(c);
        EXPECT_EQ(cells[c].advance, it != expected.end() ? it->second : 1.0f) << "cell " << c;
    }
}

TEST_F(FontAssetTest, AGridFontWithAKerningEntryForEveryCellManyTimesOverLoadsInOnePass)
{
    // The largest grid a file may declare, with far more kerning entries than cells: matching
    // every cell against every entry would take about 65,536 x 1,048,576 steps, which no load
    // finishes; each entry is looked at once.
    constexpr int kCells = 65536;
    constexpr int kEntries = 1 << 20;
    LegacyFontData legacy;
    legacy.gridFont = true;
    legacy.countX = 256;
    legacy.countY = 256;
    legacy.kerning.reserve(kEntries);
    for (int k = 0; k < kEntries; ++k)
        legacy.kerning.emplace_back(k % kCells, static_cast<float>(k));
    Font& font = MakeStaticFont();
    ReadLegacy(font, legacy);
    const std::vector<CharacterInfo>& cells = font.GetCharacterRects();
    ASSERT_EQ(cells.size(), static_cast<size_t>(kCells));
    for (int c : {0, 1, 255, 256, 40000, kCells - 1})
        EXPECT_EQ(cells[static_cast<size_t>(c)].advance, static_cast<float>(kEntries - kCells + c)) << "cell " << c;
}

TEST_F(FontAssetTest, ADynamicFontWithoutNamesGetsArial)
{
    Font& font = MakeStaticFont();
    font.SetConvertCase(TextRenderingPrivate::kDynamicFont);
    CapturedLog log;
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(log.Contains("Font does not contain font names!"));
    EXPECT_EQ(font.GetFontNames(), std::vector<std::string>{"Arial"});
}
