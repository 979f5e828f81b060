// Where every glyph lands in the atlas is part of the atlas's contract (the texture bytes and
// every uv follow from it), so a faster packer must reproduce it exactly. These cases fill
// atlases with many distinct glyphs at several sizes and styles, through growth and rebuilds,
// and compare fingerprints of the records, the packing state and the texture bytes with those
// of the packer as first written (FreeType 2.12 and the DejaVu fonts of this host).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ios>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace FontAtlasPlacementTesting
{
using FontTesting::Fingerprint;
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextFormatChange;

struct AtlasPrint
{
    size_t records = 0;
    unsigned texWidth = 0;
    unsigned texHeight = 0;
    int areaSize = 0;
    int areaIndex = 0;
    uint64_t recordsHash = 0; // every record in placement order: character, size, style, uv, quad, advance
    uint64_t packingHash = 0; // the used cells and candidate positions of the current area
    uint64_t atlasHash = 0;   // the texture bytes as uploaded

    bool operator==(const AtlasPrint& o) const
    {
        return records == o.records && texWidth == o.texWidth && texHeight == o.texHeight && areaSize == o.areaSize &&
               areaIndex == o.areaIndex && recordsHash == o.recordsHash && packingHash == o.packingHash &&
               atlasHash == o.atlasHash;
    }
};

std::ostream& operator<<(std::ostream& out, const AtlasPrint& p)
{
    return out << "{" << p.records << ", " << p.texWidth << ", " << p.texHeight << ", " << p.areaSize << ", "
               << p.areaIndex << ", 0x" << std::hex << p.recordsHash << "ull, 0x" << p.packingHash << "ull, 0x"
               << p.atlasHash << "ull}" << std::dec;
}

AtlasPrint PrintOf(Font& font, const RecordingGfxDevice& device)
{
    AtlasPrint print;
    print.records = font.GetCharacterRects().size();
    print.texWidth = font.GetTexWidth();
    print.texHeight = font.GetTexHeight();
    print.areaSize = font.GetPackingAreaSize();
    print.areaIndex = font.GetPackingAreaIndex();
    Fingerprint records;
    for (const CharacterInfo& info : font.GetCharacterRects())
    {
        records.Int(info.index);
        records.Int(info.size);
        records.Int(info.style);
        records.Int(info.flipped ? 1 : 0);
        records.Rect(info.uv);
        records.Rect(info.vert);
        records.Float(info.advance);
    }
    print.recordsHash = records.Value();
    Fingerprint packing;
    for (const Font::IntRect& r : font.GetUsedRects())
    {
        packing.Int(r.x);
        packing.Int(r.y);
        packing.Int(r.width);
        packing.Int(r.height);
    }
    packing.Int(-1);
    for (const Font::TexturePosition& p : font.GetPackingPositions())
    {
        packing.Int(p.x);
        packing.Int(p.y);
    }
    print.packingHash = packing.Value();
    Fingerprint atlas;
    const RecordingGfxDevice::RecordedTexture* texture = device.FindTexture(font.GetTexture()->GetTextureID());
    if (texture != nullptr)
    {
        atlas.Int(texture->width);
        atlas.Int(texture->height);
        atlas.Bytes(texture->bytes.data(), texture->bytes.size());
    }
    print.atlasHash = atlas.Value();
    return print;
}

// The first count characters after the space that the face has, as the text benchmark picks them.
std::vector<uint16_t> DistinctCharacters(Font& font, size_t count)
{
    std::vector<uint16_t> chars;
    for (unsigned ch = 0x21; chars.size() < count && ch < 0x10000; ++ch)
    {
        if (font.HasCharacterDynamic(ch))
            chars.push_back(static_cast<uint16_t>(ch));
    }
    return chars;
}

struct PlacementCase
{
    const char* name;
    int fontSize;
    int spacing;
    int padding;
    // Caches one or more texts into the font.
    std::function<void(Font&)> fill;
    AtlasPrint expected;
};

// Every ninth character a space, as in running text.
std::vector<uint16_t> RunningText(const std::vector<uint16_t>& distinct, size_t length, size_t stride = 1)
{
    std::vector<uint16_t> text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(i % 9 == 8 ? uint16_t(' ') : distinct[(i * stride) % distinct.size()]);
    return text;
}

void Cache(Font& font, const std::vector<uint16_t>& text, int size = 0, float scale = 1.0f, unsigned style = 0,
           const std::vector<TextFormatChange>& changes = {})
{
    ASSERT_TRUE(font.CacheFontForText(text.data(), static_cast<int>(text.size()), size, scale, style, changes));
}

// Size and style changes every stretch of the text, closed again now and then; tags skip no
// characters, so every character is cached at the format in force.
std::vector<TextFormatChange> MixedFormats(size_t length)
{
    const int sizes[] = {12, 30, 9, 48, 20, 16, 64};
    std::vector<TextFormatChange> changes;
    for (size_t at = 0, k = 0; at < length; at += 37, ++k)
    {
        TextFormatChange change;
        change.startPosition = static_cast<int>(at);
        if (k % 5 == 4)
            change.flags = 0x8000;
        else
        {
            change.flags = TextRenderingPrivate::kFormatSize | (k % 3 == 1 ? TextRenderingPrivate::kFormatBold : 0) |
                           (k % 4 == 2 ? TextRenderingPrivate::kFormatItalic : 0);
            change.size = sizes[k % std::size(sizes)];
        }
        changes.push_back(change);
    }
    return changes;
}

const std::vector<PlacementCase>& Cases()
{
    static const std::vector<PlacementCase> cases = {
        {"the text benchmark's text: 1,000 distinct at 16, grown and rebuilt",
         16,
         1,
         0,
         [](Font& font) { Cache(font, RunningText(DistinctCharacters(font, 1000), 10000)); },
         {1261, 512, 512, 128, 8, 0x9d4dfd97c0d5df19ull, 0xa23ff41bb49d7722ull, 0x454ddf3c0b4e1e63ull}},
        {"several sizes and styles from format changes, then more text into the same atlas",
         16,
         1,
         0,
         [](Font& font)
         {
             const std::vector<uint16_t> distinct = DistinctCharacters(font, 700);
             const std::vector<uint16_t> first = RunningText(distinct, 1500, 7);
             Cache(font, first, 0, 1.0f, 0, MixedFormats(first.size()));
             Cache(font, RunningText(distinct, 400, 3), 24, 1.0f, 2);
         },
         {1113, 1024, 1024, 256, 11, 0x50081143cc9628e3ull, 0x39ab7ac3feb189b5ull, 0x69ae0a3f1834afa0ull}},
        {"padding, no spacing, wide glyphs stored rotated, a pixel scale",
         11,
         0,
         2,
         [](Font& font)
         {
             std::vector<uint16_t> text = DistinctCharacters(font, 300);
             for (uint16_t wide : {0x2014, 0x2015, 0x2026, 0x2192, 0x21D2, 0x2550, 0x2500, 0x3d})
                 text.push_back(wide);
             Cache(font, text, 0, 1.5f);
             Cache(font, text, 40, 1.5f, 1);
         },
         {581, 1024, 1024, 256, 12, 0xf03bf7e0eed5f17eull, 0x426fc0c85b487145ull, 0x55989584caf7cfdcull}},
    };
    return cases;
}

class FontAtlasPlacementTest : public FontTesting::FontTest, public ::testing::WithParamInterface<size_t>
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
        m_Regular = FontTesting::ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Regular.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
        FontTest::TearDown();
    }

    RecordingGfxDevice device;
    std::vector<char> m_Regular;
    int m_SavedMaxTextureSize = 0;
};

TEST_P(FontAtlasPlacementTest, EveryGlyphLandsWhereThePackerFirstPutIt)
{
    const PlacementCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    Font& font = MakeAtlasFont(m_Regular, c.fontSize);
    font.SetCharacterSpacing(c.spacing);
    font.SetCharacterPadding(c.padding);
    ASSERT_TRUE(font.ResetCachedTexture());
    c.fill(font);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PrintOf(font, device), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontAtlasPlacementTest, ::testing::Range(size_t(0), Cases().size()));
} // namespace FontAtlasPlacementTesting

namespace FontAtlasPlacementTesting
{
// A full atlas that began the pass empty is refilled by taking up the fill that found it full;
// every result must be that of walking the text again from its first character: records with
// their uvs, the packing state, the texture bytes, and the answer.
struct RefillCase
{
    const char* name;
    int fontSize;
    int spacing;
    int padding;
    std::function<bool(Font&)> fill;
};

bool CacheAnswer(Font& font, const std::vector<uint16_t>& text, int size = 0, float scale = 1.0f, unsigned style = 0,
                 const std::vector<TextFormatChange>& changes = {})
{
    return font.CacheFontForText(text.data(), static_cast<int>(text.size()), size, scale, style, changes);
}

// Tags that each hide two characters of the text.
std::vector<TextFormatChange> SkippingTags(size_t length)
{
    std::vector<TextFormatChange> changes;
    for (size_t at = 5, k = 0; at + 2 < length; at += 53, ++k)
    {
        TextFormatChange change;
        change.startPosition = static_cast<int>(at);
        change.length = 2;
        change.flags = k % 3 == 2 ? 0x8000 : TextRenderingPrivate::kFormatBold;
        changes.push_back(change);
    }
    return changes;
}

const std::vector<RefillCase>& RefillCases()
{
    static const std::vector<RefillCase> cases = {
        {"1,000 distinct at 16: two refills, the atlas twice wider or taller", 16, 1, 0,
         [](Font& font) { return CacheAnswer(font, RunningText(DistinctCharacters(font, 1000), 10000)); }},
        {"tags that hide characters and set bold, then a second text into the filled atlas", 14, 1, 0,
         [](Font& font)
         {
             const std::vector<uint16_t> distinct = DistinctCharacters(font, 900);
             const std::vector<uint16_t> first = RunningText(distinct, 3000, 7);
             return CacheAnswer(font, first, 0, 1.0f, 0, SkippingTags(first.size())) &&
                    CacheAnswer(font, RunningText(distinct, 2000, 11), 20, 1.0f, 2);
         }},
        {"sizes that grow the packing areas, so the refill starts over", 16, 1, 0,
         [](Font& font)
         {
             const std::vector<uint16_t> text = RunningText(DistinctCharacters(font, 600), 1800, 5);
             return CacheAnswer(font, text, 0, 1.0f, 0, MixedFormats(text.size()));
         }},
        {"padding, no spacing, wide glyphs stored rotated, a pixel scale", 11, 0, 2,
         [](Font& font)
         {
             std::vector<uint16_t> text = DistinctCharacters(font, 700);
             for (uint16_t wide : {0x2014, 0x2015, 0x2026, 0x2192, 0x21D2, 0x2550, 0x2500, 0x3d})
                 text.insert(text.begin() + 350, wide);
             return CacheAnswer(font, text, 0, 1.5f);
         }},
        // Fills that did not begin on an empty atlas: thrown away when they find it full, so a
        // fill whose glyphs need more pixels than the atlas has left goes straight to the refill.
        {"the space cached first, as the generator does, then 1,000 distinct at 16", 16, 1, 0,
         [](Font& font)
         {
             return CacheAnswer(font, {uint16_t(' ')}) &&
                    CacheAnswer(font, RunningText(DistinctCharacters(font, 1000), 10000));
         }},
        {"a second text that fits in the areas the first left, then a third that does not", 16, 1, 0,
         [](Font& font)
         {
             // The second needs more than the area being filled has left, less than the atlas.
             const std::vector<uint16_t> distinct = DistinctCharacters(font, 900);
             const std::vector<uint16_t> first(distinct.begin(), distinct.begin() + 150);
             const std::vector<uint16_t> second(distinct.begin() + 150, distinct.begin() + 330);
             const std::vector<uint16_t> third(distinct.begin() + 330, distinct.end());
             return CacheAnswer(font, RunningText(first, 300)) && CacheAnswer(font, RunningText(second, 1000)) &&
                    CacheAnswer(font, RunningText(third, 2000));
         }},
        {"a text at another size and style, the space, then a text that overflows", 16, 1, 0,
         [](Font& font)
         {
             const std::vector<uint16_t> distinct = DistinctCharacters(font, 800);
             return CacheAnswer(font, RunningText(distinct, 60, 13), 30, 1.0f, TextRenderingPrivate::kStyleItalic) &&
                    CacheAnswer(font, {uint16_t(' ')}) && CacheAnswer(font, RunningText(distinct, 5000, 3));
         }},
        {"padding and no spacing, wide glyphs, a pixel scale, after a first text", 11, 0, 2,
         [](Font& font)
         {
             std::vector<uint16_t> text = DistinctCharacters(font, 900);
             for (uint16_t wide : {0x2014, 0x2015, 0x2026, 0x2192, 0x21D2, 0x2550, 0x2500, 0x3d})
                 text.insert(text.begin() + 20, wide);
             const std::vector<uint16_t> first(text.begin(), text.begin() + 40);
             return CacheAnswer(font, first, 0, 1.5f) && CacheAnswer(font, RunningText(text, 6000, 7), 0, 1.5f);
         }},
        {"the atlas limit reached in a refill: the answer false, the fill left as it was", 24, 1, 0,
         [](Font& font)
         {
             GetGraphicsCaps().maxTextureSize = 512;
             return CacheAnswer(font, RunningText(DistinctCharacters(font, 1000), 4000));
         }},
    };
    return cases;
}

class FontAtlasRefillTest : public FontAtlasPlacementTest
{
};

TEST_P(FontAtlasRefillTest, TakingUpTheFullFillLeavesWhatRefillingFromTheStartLeaves)
{
    const RefillCase& c = RefillCases()[GetParam()];
    SCOPED_TRACE(c.name);
    AtlasPrint prints[2];
    bool answers[2] = {};
    size_t rebuilds[2] = {};
    for (int fromStart = 0; fromStart < 2; ++fromStart)
    {
        Font& font = MakeAtlasFont(m_Regular, c.fontSize);
        font.SetCharacterSpacing(c.spacing);
        font.SetCharacterPadding(c.padding);
        font.SetRefillFromStartForTests(fromStart == 1);
        ASSERT_TRUE(font.ResetCachedTexture());
        const unsigned startHeight = font.GetTexHeight();
        answers[fromStart] = c.fill(font);
        prints[fromStart] = PrintOf(font, device);
        rebuilds[fromStart] = font.GetTexHeight() != startHeight || font.GetTexWidth() != startHeight;
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(prints[0], prints[1]);
    // Each case refills at least once, or it checks nothing.
    EXPECT_TRUE(rebuilds[0] && rebuilds[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontAtlasRefillTest, ::testing::Range(size_t(0), RefillCases().size()));
} // namespace FontAtlasPlacementTesting

namespace FontAtlasPlacementTesting
{
// Over frames, the records a refill keeps are only those looked up in the frame of the text
// that found the atlas full: glyphs of earlier frames are dropped, and whether the atlas grows
// depends on how many records were still in use. A fill that goes straight to the refill must
// leave what placing glyph by glyph until the atlas is full leaves, growth included.
struct FramesCase
{
    const char* name;
    // The texts cached in each frame, in order.
    std::function<std::vector<std::vector<std::vector<uint16_t>>>(const std::vector<uint16_t>& distinct)> frames;
    // Whether the atlas keeps its size at the refill of the last frame (on the glyph-by-glyph
    // fill): the case that only the records of earlier frames decide.
    bool keepsItsSize;
};

std::vector<uint16_t> Slice(const std::vector<uint16_t>& distinct, size_t from, size_t count)
{
    return std::vector<uint16_t>(distinct.begin() + static_cast<ptrdiff_t>(from),
                                 distinct.begin() + static_cast<ptrdiff_t>(from + count));
}

const std::vector<FramesCase>& FramesCases()
{
    using Frames = std::vector<std::vector<std::vector<uint16_t>>>;
    // The first frame leaves 350 records in the 256 x 256 atlas, room for some 60 more: a second
    // frame of n new characters makes the glyph-by-glyph fill grow it from n = 270 on (the n
    // text characters and the few placed before it found the atlas full, against 0.8 x the
    // records then), while 0.8 x the first frame's records alone is 280.
    static const std::vector<FramesCase> cases = {
        {"a second frame's new characters, too few to grow the atlas that the first frame's left full",
         [](const std::vector<uint16_t>& d) -> Frames {
             return {{RunningText(Slice(d, 0, 360), 720)}, {Slice(d, 360, 200)}};
         },
         true},
        {"a second frame's new characters, enough to grow it only with the glyphs placed before it is full",
         [](const std::vector<uint16_t>& d) -> Frames {
             return {{RunningText(Slice(d, 0, 360), 720)}, {Slice(d, 360, 270)}};
         },
         false},
        {"a second frame's new characters, more than the first frame's records",
         [](const std::vector<uint16_t>& d) -> Frames {
             return {{RunningText(Slice(d, 0, 360), 720)}, {Slice(d, 360, 420)}};
         },
         false},
        {"a second frame repeating some of the first frame's characters among new ones",
         [](const std::vector<uint16_t>& d) -> Frames
         {
             std::vector<uint16_t> mixed = Slice(d, 300, 60);
             const std::vector<uint16_t> fresh = Slice(d, 360, 230);
             mixed.insert(mixed.end(), fresh.begin(), fresh.end());
             return {{RunningText(Slice(d, 0, 360), 720)}, {RunningText(mixed, 580)}};
         },
         false},
        {"a second frame's new characters, then first-frame characters the fill has not reached when it is full",
         [](const std::vector<uint16_t>& d) -> Frames
         {
             std::vector<uint16_t> text = Slice(d, 360, 150);
             const std::vector<uint16_t> earlier = Slice(d, 200, 100);
             text.insert(text.end(), earlier.begin(), earlier.end());
             return {{RunningText(Slice(d, 0, 360), 720)}, {text}};
         },
         true},
        {"three frames, each refilling the atlas the one before left",
         [](const std::vector<uint16_t>& d) -> Frames {
             return {{RunningText(Slice(d, 0, 360), 720)}, {Slice(d, 360, 200), {uint16_t(' ')}}, {Slice(d, 560, 300)}};
         },
         false},
    };
    return cases;
}

// Whether the atlas holds the character at the font's size and normal style, without marking
// it as used in this frame as a look-up would.
bool HasRecord(Font& font, uint16_t ch)
{
    const std::vector<CharacterInfo>& records = font.GetCharacterRects();
    return std::any_of(records.begin(), records.end(),
                       [ch](const CharacterInfo& info)
                       { return info.index == ch && info.size == 0 && info.style == 0; });
}

class FontAtlasFramesTest : public FontAtlasPlacementTest
{
protected:
    void SetUp() override
    {
        FontAtlasPlacementTest::SetUp();
        if (IsSkipped())
            return;
        m_Time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        FontAtlasPlacementTest::TearDown();
    }

    TimeManager* m_Time = nullptr;
};

TEST_P(FontAtlasFramesTest, GoingStraightToTheRefillLeavesWhatPlacingGlyphByGlyphLeaves)
{
    const FramesCase& c = FramesCases()[GetParam()];
    SCOPED_TRACE(c.name);
    AtlasPrint prints[2];
    unsigned lastFrameSize[2][2] = {};
    for (int glyphByGlyph = 0; glyphByGlyph < 2; ++glyphByGlyph)
    {
        Font& font = MakeAtlasFont(m_Regular, 16);
        font.SetRefillFromStartForTests(glyphByGlyph == 1);
        ASSERT_TRUE(font.ResetCachedTexture());
        const std::vector<std::vector<std::vector<uint16_t>>> frames = c.frames(DistinctCharacters(font, 1000));
        for (size_t f = 0; f < frames.size(); ++f)
        {
            m_Time->Update();
            if (f + 1 == frames.size())
            {
                lastFrameSize[glyphByGlyph][0] = font.GetTexWidth() * font.GetTexHeight();
                // The first text of the last frame finds the atlas full: the glyphs of the
                // frame before are gone after it.
                ASSERT_TRUE(HasRecord(font, frames[f - 1][0][0]));
            }
            for (const std::vector<uint16_t>& text : frames[f])
                Cache(font, text);
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_FALSE(HasRecord(font, frames[frames.size() - 2][0][0])) << "the last frame refilled the atlas";
        lastFrameSize[glyphByGlyph][1] = font.GetTexWidth() * font.GetTexHeight();
        prints[glyphByGlyph] = PrintOf(font, device);
    }
    EXPECT_EQ(prints[0], prints[1]);
    EXPECT_EQ(lastFrameSize[1][0] == lastFrameSize[1][1], c.keepsItsSize) << "the case's refill growth";
}

INSTANTIATE_TEST_SUITE_P(Cases, FontAtlasFramesTest, ::testing::Range(size_t(0), FramesCases().size()));
} // namespace FontAtlasPlacementTesting

namespace FontAtlasPlacementTesting
{
// A caching pass that refills its atlas, growing it on the way, sends the device one blank atlas
// of the size it ends with, before any of its glyphs; the font's texture has that size too.
// Blank atlases of the sizes in between, or one sent after the glyphs, would leave the texture
// the wrong size or wipe glyphs already sent.
struct BlankAtlasCase
{
    const char* name;
    std::function<bool(Font&)> fill;
    unsigned width;
    unsigned height;
};

const std::vector<BlankAtlasCase>& BlankAtlasCases()
{
    static const std::vector<BlankAtlasCase> cases = {
        {"the space, then 1,000 distinct at 16: refilled at 256 x 512 and again at 512 x 512",
         [](Font& font) {
             return CacheAnswer(font, {uint16_t(' ')}) &&
                    CacheAnswer(font, RunningText(DistinctCharacters(font, 1000), 10000));
         },
         512, 512},
        {"1,000 distinct at 16 into the empty atlas: the full fill taken up at each size",
         [](Font& font) { return CacheAnswer(font, RunningText(DistinctCharacters(font, 1000), 10000)); }, 512, 512},
        {"a text that needs no refill: no blank atlas at all",
         [](Font& font) { return CacheAnswer(font, RunningText(DistinctCharacters(font, 100), 300)); }, 0, 0},
    };
    return cases;
}

class FontAtlasBlankTest : public FontAtlasPlacementTest
{
};

TEST_P(FontAtlasBlankTest, ARefillingPassSendsOneBlankAtlasOfItsLastSizeBeforeItsGlyphs)
{
    const BlankAtlasCase& c = BlankAtlasCases()[GetParam()];
    SCOPED_TRACE(c.name);
    Font& font = MakeAtlasFont(m_Regular, 16);
    ASSERT_TRUE(font.ResetCachedTexture());
    device.ClearCalls();
    const size_t blanksBefore = device.textureUploads.size();
    ASSERT_TRUE(c.fill(font));
    std::vector<std::string> blanks;
    size_t firstBlank = SIZE_MAX, lastBlank = 0, firstGlyph = SIZE_MAX;
    const std::vector<std::string>& calls = device.Calls();
    for (size_t k = 0; k < calls.size(); ++k)
    {
        if (calls[k].rfind("UploadTexture2D ", 0) == 0 && calls[k].rfind("UploadTexture2D data", 0) != 0)
        {
            blanks.push_back(calls[k]);
            firstBlank = std::min(firstBlank, k);
            lastBlank = k;
        }
        else if (calls[k].rfind("UploadTextureSubData2D ", 0) == 0)
            firstGlyph = std::min(firstGlyph, k);
    }
    ASSERT_NE(firstGlyph, SIZE_MAX) << "the pass sent its glyphs";
    if (c.width == 0)
    {
        EXPECT_TRUE(blanks.empty());
        return;
    }
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_EQ(blanks[0], "UploadTexture2D " + std::to_string(c.width) + "x" + std::to_string(c.height) + " format 1");
    EXPECT_LT(lastBlank, firstGlyph);
    EXPECT_EQ(firstBlank, lastBlank);
    ASSERT_EQ(device.textureUploads.size(), blanksBefore + 1);
    const std::vector<uint8_t>& zeros = device.textureUploads.back().bytes;
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(font.GetTexWidth(), c.width);
    EXPECT_EQ(font.GetTexHeight(), c.height);
    EXPECT_EQ(font.GetTexture()->GetDataWidth(), int(c.width));
    EXPECT_EQ(font.GetTexture()->GetDataHeight(), int(c.height));
}

INSTANTIATE_TEST_SUITE_P(Cases, FontAtlasBlankTest, ::testing::Range(size_t(0), BlankAtlasCases().size()));
} // namespace FontAtlasPlacementTesting
