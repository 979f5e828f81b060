/*
 * Exercises how a dynamic font packs glyphs into its atlas texture, by caching text and then
 * reading back cells, candidate positions, UVs and the bytes that a recording graphics device
 * received. The fixture installs that device and loads one font file; each test builds its own
 * fonts from those bytes. The early tests pin down concrete values, such as sizes, the error
 * message and upload contents. The later ones run the optimised code against plain reference
 * versions written inside the test: a pixel walk, an overlap scan and a packer over a std::set.
 * Those rely on fixed pseudo-random seeds or generated text, so a failure repeats on the next run.
 */
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/UTF16String.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace FontTesting;
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextFormatChange;

// Shares the font bytes and the recording device among the tests. GoogleTest builds a new fixture
// object for each test, so uploads recorded in one test are not seen by the next.
class FontAtlasTest : public FontTest
{
protected:
    // The old texture limit is saved before it is overwritten, because TearDown runs after a skip
    // as well and puts it back. The limit of 8192 lies above the 4096 at which the font itself
    // stops, so the size test meets the font's own limit and not the device's.
    void SetUp() override
    {
        FontTest::SetUp();
        m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 8192;
        SetGfxDevice(&device);
        m_Regular = ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Regular.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    void TearDown() override
    {
        // The global device pointer is cleared while the device member it points to is still
        // alive; the fixture object is destroyed after TearDown returns.
        SetGfxDevice(nullptr);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
        FontTest::TearDown();
    }
    // Hides the base method of the same name, so tests give a size alone and the loaded font bytes
    // are filled in here.
    Font& MakeAtlasFont(int size) { return FontTest::MakeAtlasFont(m_Regular, size); }
    // Caches text given as a C string. Size 0 stands for the font's own size: on a size-16 font,
    // sizes 0 and 16 lead to the same glyph records. Tags in the text are not parsed here, so a
    // caller with markup has to pass the matching changes.
    static bool Cache(Font& font, const char* text, int size = 0, float scale = 1.0f, unsigned style = 0,
                      const std::vector<TextFormatChange>& changes = {})
    {
        const UTF16String s(text);
        return font.CacheFontForText(s.text, s.length, size, scale, style, changes);
    }
    // Looks the texture up by the font's current texture ID at each call, so a test that asks
    // again after a reset gets the record for the ID then in use.
    const RecordingGfxDevice::RecordedTexture& Atlas(Font& font)
    {
        const RecordingGfxDevice::RecordedTexture* t = device.FindTexture(font.GetTexture()->GetTextureID());
        EXPECT_NE(t, nullptr);
        return *t;
    }

    RecordingGfxDevice device;
    std::vector<char> m_Regular;
    int m_SavedMaxTextureSize = 0;
};

TEST_F(FontAtlasTest, AFreshAtlasHasFourAreasOf128AndTheFirstGlyphAtTheOrigin)
{
    Font& font = MakeAtlasFont(16);
    // Areas of 128 in an atlas of 256 by 256 make two across and two down, which are the four
    // areas of the test's name.
    EXPECT_EQ(font.GetPackingAreaSize(), 128);
    EXPECT_EQ(font.GetTexWidth(), 256u);
    EXPECT_EQ(Atlas(font).width, 256);
    EXPECT_EQ(Atlas(font).height, 256);

    unsigned w = 0, h = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    ASSERT_NE(font.GetCharacterBitmap(w, h, pitch, vert, advance, 'H', 0, 1.0f, 0), nullptr);
    // The cell checks below need an upright glyph: one wider than high is stored rotated, and its
    // cell would have the two sides exchanged.
    ASSERT_LE(w, h);
    ASSERT_TRUE(Cache(font, "H"));
    ASSERT_EQ(font.GetUsedRects().size(), 1u);
    const Font::IntRect& cell = font.GetUsedRects()[0];
    EXPECT_EQ(cell.x, 0);
    EXPECT_EQ(cell.y, 0);
    EXPECT_EQ(cell.width, int(w) + 1) << "spacing 1, padding 0";
    EXPECT_EQ(cell.height, int(h) + 1);
    const std::vector<Font::TexturePosition>& positions = font.GetPackingPositions();
    // The set starts with the origin alone. Placing a cell there uses that position up and adds
    // two, one at the cell's right edge and one at its lower edge. With a 10 by 12 bitmap these
    // would be (11, 0) and (0, 13).
    EXPECT_EQ(positions.size(), 2u);
    auto count = [&positions](int x, int y)
    {
        return std::count_if(positions.begin(), positions.end(),
                             [x, y](const Font::TexturePosition& p) { return p.x == x && p.y == y; });
    };
    EXPECT_EQ(count(int(w) + 1, 0), 1);
    EXPECT_EQ(count(0, int(h) + 1), 1);
    Rectf uv, quad;
    bool flipped = true;
    font.GetCharacterRenderInfo('H', 0, 0, quad, uv, flipped);
    // The UV rectangle starts at the glyph's last row and has a negative height, so y plus height
    // gives the first row. A 10 by 12 glyph at the origin gives x 0, y 12/256, width 10/256 and
    // height -12/256. The spacing pixel is part of the cell but not of the UVs.
    EXPECT_EQ(uv, Rectf(0.0f, float(h) / 256.0f, float(w) / 256.0f, -float(h) / 256.0f));
    EXPECT_FALSE(flipped);
}

TEST_F(FontAtlasTest, AtlasBytesAreTheGlyphBitmapsAndWideGlyphsAreStoredRotated)
{
    // Smoothed glyphs come with rows as wide as the glyph; monochrome ones are converted to rows
    // padded to four bytes, which the atlas must not copy.
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Font& font = MakeAtlasFont(24);
        font.SetFontRenderingMode(mode);
        bool padded = false;
        for (unsigned ch : {unsigned('Q'), 0x2014u /* em dash: wider than high */, unsigned('i')})
        {
            SCOPED_TRACE(ch);
            unsigned w = 0, h = 0, pitch = 0;
            Rectf vert;
            float advance = 0.0f;
            const uint8_t* bits = font.GetCharacterBitmap(w, h, pitch, vert, advance, ch, 0, 1.0f, 0);
            ASSERT_NE(bits, nullptr);
            padded = padded || pitch != w;
            // The bitmap is copied, all pitch times h bytes of it, before the caching call, so the
            // comparison does not depend on how long the returned pointer stays valid.
            const std::vector<uint8_t> glyph(bits, bits + size_t(pitch) * h);
            const uint16_t text[] = {uint16_t(ch)};
            ASSERT_TRUE(font.CacheFontForText(text, 1, 0, 1.0f, 0, {}));
            Rectf uv, quad;
            bool flipped = false;
            font.GetCharacterRenderInfo(ch, 0, 0, quad, uv, flipped);
            EXPECT_EQ(flipped, w > h);
            // Turns UVs back into the pixel of the stored glyph's first corner; adding 0.5 before
            // truncating absorbs float error. For a glyph stored from row 20 with height 12, y is
            // 32/256 and height is -12/256, so the sum is 20/256 and the result 20.
            const int x0 = int(uv.x * 256.0f + 0.5f);
            const int y0 = int((uv.y + uv.height) * 256.0f + 0.5f);
            const auto& atlas = Atlas(font);
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                {
                    // For a rotated glyph the atlas column comes from the bitmap row and the atlas
                    // row from the bitmap column, both counted backwards. With w 5 and h 2, bitmap
                    // pixel (0, 0) is stored at offset (1, 4) and pixel (4, 1) at offset (0, 0).
                    const uint8_t stored = flipped ? atlas.At(x0 + int(h - 1 - y), y0 + int(w - 1 - x))
                                                   : atlas.At(x0 + int(x), y0 + int(y));
                    // Source rows are pitch bytes apart while x runs only to w, so padding bytes
                    // at a row's end are never compared.
                    ASSERT_EQ(stored, glyph[size_t(y) * pitch + x]) << x << "," << y;
                }
        }
        EXPECT_EQ(padded, mode == 2) << "the cases must cover rows wider than the glyph";
    }
}

TEST_F(FontAtlasTest, GrowingDoublesOneSideAndSizesTheAreas)
{
    Font& font = MakeAtlasFont(0);
    EXPECT_EQ(font.GetPackingAreaSize(), 1);
    // With equal sides the height doubles first, from 256x256 to 256x512, and the next call evens
    // the sides to 512x512. The area follows the size passed to the call: this font has size 0,
    // yet passing 40 makes the areas 256.
    font.GrowTexture(0);
    EXPECT_EQ(font.GetTexWidth(), 256u);
    EXPECT_EQ(font.GetTexHeight(), 512u);
    EXPECT_EQ(font.GetPackingAreaSize(), 1);
    font.GrowTexture(40);
    EXPECT_EQ(font.GetTexWidth(), 512u);
    EXPECT_EQ(font.GetPackingAreaSize(), 256);
    font.GrowTexture(1000);
    EXPECT_EQ(font.GetPackingAreaSize(), 512) << "never wider than the atlas";
}

TEST_F(FontAtlasTest, TheAtlasStopsAt4096WithTheError)
{
    Font& font = MakeAtlasFont(16);
    // The name appears in the error message checked below.
    font.SetName("Big");
    font.SetAtlasSizeForTests(4096, 4096);
    // Growing does not stop at the limit by itself, so the height reads 8192 for now. The reset
    // that follows refuses that size, logs the error, returns false and leaves the atlas at 4096
    // by 4096.
    font.GrowTexture(16);
    EXPECT_EQ(font.GetTexHeight(), 8192u);
    CapturedLog log;
    EXPECT_FALSE(font.ResetCachedTexture());
    EXPECT_TRUE(log.Contains("Failed to update dynamic font (Big) texture; all the needed characters do not fit onto a "
                             "single texture (max size 4096). Try using less text or a smaller font size."));
    EXPECT_EQ(font.GetTexWidth(), 4096u);
    EXPECT_EQ(font.GetTexHeight(), 4096u);
}

TEST_F(FontAtlasTest, EveryResetSendsABlankAtlasOfItsOwnSizeWhateverWasResetOrDrawnBefore)
{
    // Larger, smaller, wider and again larger atlases of two fonts, glyphs drawn between the
    // resets: each reset sends exactly its own atlas's bytes, all of them zero.
    struct Step
    {
        // Index into the fonts array, so that two fonts take turns and one font's reset follows
        // work done by the other.
        int font;
        unsigned width, height;
        const char* drawnAfter;
    };
    // The sizes are chosen to vary shape and byte count separately: 512x512 and 1024x256 both hold
    // 262144 bytes, while the last step drops from 1048576 bytes to 65536.
    const Step steps[] = {
        {0, 512, 512, "Hello"}, {1, 256, 256, "World"}, {0, 1024, 256, "abc"},
        {1, 256, 512, ""},      {0, 1024, 1024, "xyz"}, {1, 256, 256, "Q"},
    };
    Font* fonts[] = {&MakeAtlasFont(16), &MakeAtlasFont(16)};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "font " << step.font << " at " << step.width << "x" << step.height);
        Font& font = *fonts[step.font];
        font.SetAtlasSizeForTests(step.width, step.height);
        // The count is taken just before the reset, so the check for one more upload covers the
        // reset alone and not the glyphs drawn in earlier steps.
        const size_t before = device.textureUploads.size();
        ASSERT_TRUE(font.ResetCachedTexture());
        ASSERT_EQ(device.textureUploads.size(), before + 1);
        // Read only before the Cache call below, since drawing glyphs may record further uploads
        // and so change the list this refers into.
        const RecordingGfxDevice::RecordedUpload& blank = device.textureUploads.back();
        EXPECT_EQ(blank.texture.m_ID, font.GetTexture()->GetTextureID().m_ID);
        EXPECT_EQ(blank.width, int(step.width));
        EXPECT_EQ(blank.height, int(step.height));
        ASSERT_EQ(blank.bytes.size(), size_t(step.width) * step.height);
        EXPECT_TRUE(std::all_of(blank.bytes.begin(), blank.bytes.end(), [](uint8_t b) { return b == 0; }));
        // Caching empty text has to succeed too; the check for drawn bytes is then passed over,
        // because nothing was to be drawn.
        ASSERT_TRUE(Cache(font, step.drawnAfter));
        if (step.drawnAfter[0] != '\0')
        {
            const std::vector<uint8_t>& atlas = Atlas(font).bytes;
            EXPECT_TRUE(std::any_of(atlas.begin(), atlas.end(), [](uint8_t b) { return b != 0; }))
                << "the glyphs drawn must reach the atlas";
        }
    }
}

TEST_F(FontAtlasTest, FormatChangesSkipTheirTagAndSetTheStyle)
{
    Font& font = MakeAtlasFont(16);
    // The change is built by hand to keep the tag parser out of this test. It covers characters 0
    // to 2, the tag itself, so the walk goes on at index 3 with 'x' in bold and makes no records
    // for the three tag characters.
    TextFormatChange bold;
    bold.startPosition = 0;
    bold.length = 3;
    bold.flags = TextRenderingPrivate::kFormatBold;
    ASSERT_TRUE(Cache(font, "<b>x", 0, 1.0f, 0, {bold}));
    ASSERT_EQ(font.GetCharacterRects().size(), 1u);
    EXPECT_EQ(font.GetCharacterRects()[0].index, unsigned('x'));
    EXPECT_EQ(font.GetCharacterRects()[0].style, 1u);
}

TEST_F(FontAtlasTest, AGlyphCachedAtOneScaleIsReusedAtAnother)
{
    Font& font = MakeAtlasFont(16);
    ASSERT_TRUE(Cache(font, "ab", 0, 1.0f));
    Rectf before, quad;
    bool flipped = false;
    font.GetCharacterRenderInfo('a', 0, 0, quad, before, flipped);
    // Size 16 is the font's own size, so only the scale differs from the first call. Two records
    // and an unchanged UV rectangle show that the glyphs were neither added again nor moved.
    ASSERT_TRUE(Cache(font, "ab", 16, 2.0f));
    EXPECT_EQ(font.GetCharacterRects().size(), 2u);
    Rectf after;
    font.GetCharacterRenderInfo('a', 0, 0, quad, after, flipped);
    EXPECT_EQ(before, after);
}

TEST_F(FontAtlasTest, AFullAtlasIsRebuiltWithTheTextAndGrows)
{
    Font& font = MakeAtlasFont(100);
    // An area of 256 takes up the whole starting atlas, so there is no second area to move on to
    // and the 36 glyphs force it to grow.
    EXPECT_EQ(font.GetPackingAreaSize(), 256);
    const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    ASSERT_TRUE(Cache(font, text));
    EXPECT_GT(font.GetTexWidth() * font.GetTexHeight(), 256u * 256u);
    std::set<unsigned> cached;
    for (const CharacterInfo& info : font.GetCharacterRects())
        cached.insert(info.index);
    // Comparing with the text's length works because no character in it repeats.
    EXPECT_EQ(cached.size(), std::string(text).size());
    for (const char* c = text; *c != 0; ++c)
        EXPECT_TRUE(font.HasCharacterInTexture(unsigned(*c), 0, 0)) << *c;
    // No two cells of one area overlap.
    const auto& used = font.GetUsedRects();
    for (size_t i = 0; i < used.size(); ++i)
        for (size_t j = i + 1; j < used.size(); ++j)
        {
            const auto& a = used[i];
            const auto& b = used[j];
            // The comparisons are strict, so cells that share an edge do not count as overlapping:
            // with a from 0 to 10 and b starting at 10, b.x < a.x + a.width is false.
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height);
        }
}

TEST_F(FontAtlasTest, ChangingTheNamesEmptiesTheAtlas)
{
    Font& font = MakeAtlasFont(16);
    ASSERT_TRUE(Cache(font, "abc"));
    font.SetFontNames({"DejaVu Sans", "Other"});
    EXPECT_TRUE(font.GetCharacterRects().empty());
    EXPECT_FALSE(font.HasCharacterInTexture('a', 0, 0));
    EXPECT_TRUE(font.GetUsedRects().empty());
}

namespace
{
// Kept outside the fixture because the callback is a plain function without a context argument.
// The value outlives a test, so the test sets it to zero itself.
int s_MeshRebuilds = 0;
void CountMeshRebuild()
{
    ++s_MeshRebuilds;
}
} // namespace

TEST_F(FontAtlasTest, ARebuildRebuildsTheTextMeshesOnceAndADeviceResetEmptiesEveryAtlas)
{
    Font& big = MakeAtlasFont(100);
    Font& small = MakeAtlasFont(16);
    Font::GetApplyToMeshesCallbacks().Register(&CountMeshRebuild);
    s_MeshRebuilds = 0;
    ASSERT_TRUE(Cache(small, "abc"));
    EXPECT_EQ(s_MeshRebuilds, 0) << "no rebuild, no mesh work";
    // Overfills the size-100 font's atlas, as in the test above, so resets take place within this
    // one call; the meshes are to be told once, at its end result.
    ASSERT_TRUE(Cache(big, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_EQ(s_MeshRebuilds, 1) << "however many resets the call needed";

    Font::LoadAllFonts();
    // Both fonts held glyphs and both are emptied, yet the count goes up by one for the whole call
    // and not by one for each font.
    EXPECT_EQ(s_MeshRebuilds, 2);
    EXPECT_FALSE(small.HasCharacterInTexture('a', 0, 0));
    EXPECT_FALSE(big.HasCharacterInTexture('A', 0, 0));

    // New names empty the atlas under the meshes that hold places in it: they are rebuilt,
    // unless the atlas held nothing or the names did not change.
    ASSERT_TRUE(Cache(small, "abc"));
    small.SetFontNames({"DejaVu Sans", "Other"});
    EXPECT_EQ(s_MeshRebuilds, 3);
    small.SetFontNames({"DejaVu Sans", "Other"});
    // The names do differ here, but the atlas has held nothing since the first change, so the
    // meshes have no places in it to lose.
    small.SetFontNames({"DejaVu Sans"});
    EXPECT_EQ(s_MeshRebuilds, 3);

    small.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(s_MeshRebuilds, 3) << "a font read from disk leaves the meshes to the loader";
    // Nothing has been cached in this font since its names changed, yet this way of awaking calls
    // back all the same; the rule about an empty atlas belongs to name changes.
    small.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(s_MeshRebuilds, 4);
    Font::GetApplyToMeshesCallbacks().Unregister(&CountMeshRebuild);
}

// SlideStop computes in one call where a cell comes to rest when it moves towards 0 along one
// axis. The test repeats each slide one pixel at a time with IsRectFree and expects the same stop.
TEST_F(FontAtlasTest, TheSlideStopIsWhereThePixelByPixelWalkStops)
{
    Font& font = MakeAtlasFont(16);
    ASSERT_TRUE(Cache(font, "The quick brown fox jumps over the lazy dog: 0123456789 ,.;'[]{}()!?&%$#@~|"));
    ASSERT_GT(font.GetUsedRects().size(), 40u);
    const int area = font.GetPackingAreaSize();
    unsigned seed = 12345;
    // A linear congruential generator on unsigned arithmetic, where wrapping is well defined. The
    // shift drops the low bits, which repeat after short periods, and leaves 24 bits, so the cast
    // cannot turn negative and the result lies in 0 to n - 1.
    auto next = [&](int n) { return static_cast<int>((seed = seed * 1103515245u + 12345u) >> 8) % n; };
    int checked = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        Font::IntRect cell;
        // About one cell in four gets a side of 0 or 1 to cover the thin cases; the others have
        // sides from 1 to 20.
        cell.width = next(4) == 0 ? next(2) : 1 + next(20);
        cell.height = next(4) == 0 ? next(2) : 1 + next(20);
        cell.x = next(area);
        cell.y = next(area);
        // A slide starts from a free place, so trials that land on a used cell or reach out of the
        // area are dropped.
        if (!font.IsRectFree(cell))
            continue;
        ++checked;
        Font::IntRect walked = cell;
        Font::IntRect moved = walked;
        // The walk stops at 1 and does not enter 0. A cell at 5 with free space to its left tries
        // 4, 3, 2 and 1 and rests at 1, while a cell already at 0 stays there because the loop
        // does not run.
        for (moved.x = walked.x - 1; moved.x >= 1 && font.IsRectFree(moved); --moved.x)
            walked.x = moved.x;
        ASSERT_EQ(font.SlideStop(cell.x, cell.width, cell.y, cell.height, true), walked.x)
            << cell.x << "," << cell.y << " " << cell.width << "x" << cell.height;
        moved = walked;
        for (moved.y = walked.y - 1; moved.y >= 1 && font.IsRectFree(moved); --moved.y)
            walked.y = moved.y;
        // The second slide starts from the x where the first one ended, and the arguments swap
        // axes: position and extent along y come first, then those across it. Starting from cell.x
        // could meet different neighbours and give another stop.
        ASSERT_EQ(font.SlideStop(cell.y, cell.height, walked.x, cell.width, false), walked.y)
            << walked.x << "," << cell.y << " " << cell.width << "x" << cell.height;
    }
    // Guards against a run in which nearly every trial was dropped and the comparisons proved
    // little.
    EXPECT_GT(checked, 1000);
}

TEST_F(FontAtlasTest, AFreeCellIsOneNoUsedCellOverlapsWhateverTheWordBoundaries)
{
    Font& font = MakeAtlasFont(16);
    // Without spacing a cell is just as large as its bitmap, which is what lets a space have a
    // cell with no area.
    font.SetCharacterSpacing(0);
    // The reference answer: inside the area and overlapping no used cell, found by looking at each
    // one in turn.
    auto scanFree = [&font](const Font::IntRect& r)
    {
        if (r.x < 0 || r.y < 0 || r.x + r.width > font.GetPackingAreaSize() ||
            r.y + r.height > font.GetPackingAreaSize())
            return false;
        for (const Font::IntRect& u : font.GetUsedRects())
        {
            // Cells without area still count when they lie strictly inside another. A 0 by 0 cell
            // at (5, 5) blocks a 10 by 10 one at the origin, as 5 > 0 and 5 < 10 hold on both
            // axes, but it does not block one that starts at (5, 5).
            if (u.x + u.width > r.x && u.y + u.height > r.y && u.x < r.x + r.width && u.y < r.y + r.height)
                return false;
        }
        return true;
    };
    unsigned seed = 777;
    auto next = [&](int n) { return static_cast<int>((seed = seed * 1103515245u + 12345u) >> 8) % n; };
    // Spaces give cells without area; the second text lands after a clear of the packing data.
    for (const char* text : {"Jackdaws love my big sphinx of quartz!  The five boxing wizards jump quickly.",
                             "Pack my box with five dozen liquor jugs: 9876543210 ~ WMQ@#"})
    {
        ASSERT_TRUE(Cache(font, text));
        ASSERT_GT(font.GetUsedRects().size(), 20u);
        const int area = font.GetPackingAreaSize();
        ASSERT_GT(area, 64) << "cells must straddle a 64-bit word of the occupancy rows";
        for (int trial = 0; trial < 20000; ++trial)
        {
            Font::IntRect cell;
            // Widths go up to 70, more than one 64-bit word, so a cell can touch three words of a
            // row. One in five or so has no width, and the height is drawn the same way.
            cell.width = next(5) == 0 ? 0 : 1 + next(70);
            cell.height = next(5) == 0 ? 0 : 1 + next(30);
            // Runs from -4 to area + 3, so cells stick out past each side of the area as well as
            // lying within it.
            cell.x = next(area + 8) - 4;
            cell.y = next(area + 8) - 4;
            ASSERT_EQ(font.IsRectFree(cell), scanFree(cell))
                << cell.x << "," << cell.y << " " << cell.width << "x" << cell.height;
        }
        font.ResetCachedTexture();
        EXPECT_TRUE(font.GetUsedRects().empty());
    }
}

// A walk passes over characters it has already found at the same size and style; each one must
// still be in the texture afterwards at every size and style the text gives it, through a
// reset that forgets what was found (the first case fills the atlas of a size-100 font twice
// over and grows it), through size and style tags, and through both.
TEST_F(FontAtlasTest, EveryRepeatedCharacterIsInTheTextureAtEachSizeAndStyleAfterTheWalk)
{
    // One glyph record expected in the texture. Size 0 is the font's own size and style 1 is bold.
    struct Key
    {
        char ch;
        int size;
        unsigned style;
    };
    struct Case
    {
        const char* what;
        int fontSize;
        std::string before; // cached first: the reset then walks the text again from its start
        std::string text;
        std::vector<Key> expected;
        // Placed last with a default, so the cases that cache their first text at the font's own
        // size can leave it out.
        int beforeSize = 0;
    };
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<Key> every;
    for (char c : alphabet)
        every.push_back({c, 0, 0});
    std::vector<Key> everyAndBold = every;
    for (char c : std::string("AB"))
        everyAndBold.push_back({c, 0, 1});
    // 'x' and 'y' are expected twice, at the font's own size from the text and at 60 from the
    // lookup made before it, which gives 36 + 4 = 40 records.
    std::vector<Key> everyAndOtherSize = every;
    for (Key k : {Key{'x', 0, 0}, Key{'y', 0, 0}, Key{'x', 60, 0}, Key{'y', 60, 0}})
        everyAndOtherSize.push_back(k);
    std::vector<Key> everyAndBefore = every;
    for (char c : std::string("xyz"))
        everyAndBefore.push_back({c, 0, 0});
    const Case cases[] = {
        {"repeats through a reset", 100, "", "AABB" + alphabet + alphabet, every},
        {"repeats through a reset and a walk again", 100, "xyz", "AABB" + alphabet + alphabet, everyAndBefore},
        {"sizes and styles",
         16,
         "",
         "abab<size=40>abab</size>abab<b>abab</b>ab",
         {{'a', 0, 0}, {'b', 0, 0}, {'a', 40, 0}, {'b', 40, 0}, {'a', 0, 1}, {'b', 0, 1}}},
        {"a reset, then bold", 100, "", "ABAB<b>ABAB</b>" + alphabet + alphabet, everyAndBold},
        // The refill walks what was looked up at another size after the text, where the text's
        // own size no longer holds: those characters are placed again at that size.
        {"a reset keeps what another size looked up", 100, "xy", "AABB" + alphabet + alphabet + "xyxy",
         everyAndOtherSize, 60},
    };
    for (const Case& c : cases)
    {
        Font& font = MakeAtlasFont(c.fontSize);
        if (!c.before.empty())
        {
            ASSERT_TRUE(Cache(font, c.before.c_str(), c.beforeSize)) << c.what;
        }
        const UTF16String s(c.text.c_str());
        std::vector<TextFormatChange> changes;
        // The text keeps its tags; the changes collected here tell the walk which characters to
        // skip and what size and style apply from there on.
        TextRenderingPrivate::GetFormatString(s, changes);
        ASSERT_TRUE(font.CacheFontForText(s.text, s.length, 0, 1.0f, 0, changes)) << c.what;
        for (const Key& k : c.expected)
            EXPECT_TRUE(font.HasCharacterInTexture(unsigned(k.ch), k.size, k.style))
                << c.what << ": " << k.ch << " at " << k.size << ", style " << k.style;
        // The exact count catches what the lookups above cannot: a glyph recorded twice, or a
        // record made for a tag's characters.
        EXPECT_EQ(font.GetCharacterRects().size(), c.expected.size()) << c.what << ": one record each";
    }
}

// The candidate positions are a set in anti-diagonal order: each insert lands where that order
// puts it, and a position already there is not entered twice, whatever order the positions come
// in, ties on a diagonal included, and wherever the search for its place starts when a placement
// tells the set where to look (before the place, on it, past it, past the set's end).
TEST_F(FontAtlasTest, ThePositionSetStaysOrderedAndWithoutRepeatsHoweverPositionsArrive)
{
    using Position = Font::TexturePosition;
    struct Case
    {
        const char* what;
        std::vector<Position> inserts;
    };
    // Multiplying by 7 modulo 10 visits each column once, in the order 0, 7, 4, 1, 8, 5, 2, 9, 6,
    // 3, so the grid holds 100 different positions, none of them in diagonal order.
    std::vector<Position> grid;
    for (int y = 9; y >= 0; --y)
        for (int x = 0; x < 10; ++x)
            grid.push_back({(x * 7) % 10, y});
    std::vector<Position> twice = grid;
    // The second pass runs backwards, so each repeat meets a full set in a different order from
    // the first pass.
    twice.insert(twice.end(), grid.rbegin(), grid.rend());
    std::vector<Position> scattered;
    unsigned seed = 99;
    auto next = [&](int n) { return static_cast<int>((seed = seed * 1103515245u + 12345u) >> 8) % n; };
    for (int i = 0; i < 400; ++i)
        scattered.push_back({next(40), next(40)});
    const Case cases[] = {
        {"one diagonal, right to left, then again", {{3, 0}, {2, 1}, {1, 2}, {0, 3}, {2, 1}, {0, 3}, {3, 0}}},
        {"the origin again", {{0, 0}, {0, 0}, {1, 0}, {0, 1}, {0, 0}}},
        {"a grid in a shuffled order, twice", twice},
        {"many repeats in no order", scattered},
    };
    struct Start
    {
        const char* what;
        // From the set's size and the index of the position's place; SIZE_MAX: none given.
        size_t (*near)(size_t size, size_t place);
    };
    const Start starts[] = {
        {"no start given", [](size_t, size_t) { return SIZE_MAX; }},
        {"the first index", [](size_t, size_t) { return size_t(0); }},
        {"the place itself", [](size_t, size_t place) { return place; }},
        {"a few before the place", [](size_t, size_t place) { return place > 3 ? place - 3 : 0; }},
        {"a few past the place", [](size_t, size_t place) { return place + 3; }},
        {"the end", [](size_t size, size_t) { return size; }},
        {"far past the end", [](size_t size, size_t) { return size + 100; }},
    };
    Font& font = MakeAtlasFont(16);
    for (const Start& start : starts)
    {
        for (const Case& c : cases)
        {
            // Resetting the packing data leaves the origin as the one candidate, which is why the
            // expected set begins with a default position too.
            font.ResetPackingData();
            std::set<Position> expected{Position{}};
            for (const Position& p : c.inserts)
            {
                // Worked out before either set changes: the index p has if it is already there, or
                // else the one it will get. With a size of 5 and a place of 2, the starts below
                // come to SIZE_MAX, 0, 2, 0, 5, 5 and 105, and all must lead to the same set.
                const size_t place = static_cast<size_t>(std::distance(expected.begin(), expected.lower_bound(p)));
                font.InsertPackingPosition(p, start.near(expected.size(), place));
                expected.insert(p);
            }
            const std::vector<Position>& got = font.GetPackingPositions();
            ASSERT_EQ(got.size(), expected.size()) << c.what << ", " << start.what;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(),
                                   [](const Position& a, const Position& b) { return a.x == b.x && a.y == b.y; }))
                << c.what << ", " << start.what;
        }
    }
}

// Cells of one size meet corner to corner, so the two positions a placement adds are often ones
// already in the set. Characters the font lacks all get cells of the spacing square: the packer
// must leave the cells and positions that a plain walk over a std::set leaves, sliding one pixel
// at a time, through a change of area.
TEST_F(FontAtlasTest, EqualCellsMeetingAtTheirCornersLeaveThePlainPackersCellsAndPositions)
{
    using Position = Font::TexturePosition;
    auto samePosition = [](const Position& a, const Position& b) { return a.x == b.x && a.y == b.y; };
    for (int spacing : {3, 5})
    {
        Font& font = MakeAtlasFont(16);
        font.SetCharacterSpacing(spacing);
        const int area = font.GetPackingAreaSize();
        // One area's worth and more.
        const int perArea = (area / spacing) * (area / spacing);
        // A third more than one area can hold, so the area has to change. With an area of 128 and
        // spacing 3, 42 cells fit along a side, so 1764 fill an area and 2352 are placed. The
        // plain packer knows no atlas reset, so the count must also stay within the four areas.
        const int count = perArea + perArea / 3;
        std::vector<uint16_t> text;
        for (int i = 0; i < count; ++i)
            text.push_back(static_cast<uint16_t>(0x4E00 + i)); // ideographs: not in DejaVu Sans
        ASSERT_TRUE(font.CacheFontForText(text.data(), static_cast<int>(text.size()), 0, 1.0f, 0, {}));
        // Characters the font lacks are still recorded one by one, which keeps the number of cells
        // equal to the number of characters.
        ASSERT_EQ(font.GetCharacterRects().size(), text.size());

        // State of the plain packer: the cells and positions of the current area, in coordinates
        // local to it, and the number of areas left behind.
        std::vector<Font::IntRect> used;
        std::set<Position> positions{Position{}};
        int areaIndex = 0;
        auto isFree = [&](const Font::IntRect& r)
        {
            if (r.x < 0 || r.y < 0 || r.x + r.width > area || r.y + r.height > area)
                return false;
            return std::none_of(used.begin(), used.end(),
                                [&r](const Font::IntRect& u) {
                                    return u.x + u.width > r.x && u.y + u.height > r.y && u.x < r.x + r.width &&
                                           u.y < r.y + r.height;
                                });
        };
        // Where the next search starts. Going on from the last used position instead of the first
        // affects which free place is found, so it has to be modelled for the cells to match.
        Position resume{};
        for (int i = 0; i < count; ++i)
        {
            Font::IntRect cell{0, 0, spacing, spacing};
            auto found = positions.end();
            for (;;)
            {
                const auto start = positions.lower_bound(resume);
                for (auto it = start; it != positions.end() && found == positions.end(); ++it)
                {
                    cell.x = it->x;
                    cell.y = it->y;
                    if (isFree(cell))
                        found = it;
                }
                if (found != positions.end())
                    break;
                // The positions before the starting point have not been tried yet, so the search
                // goes round once from the first one. If that fails too, start equals begin and
                // the area is given up. The loop ends because an empty area accepts a cell at the
                // origin.
                if (start != positions.begin())
                {
                    resume = *positions.begin();
                    continue;
                }
                ++areaIndex;
                used.clear();
                positions = {Position{}};
                resume = Position{};
            }
            // Left first, then up, both stopping at 1, in the same order as the slides compared in
            // the SlideStop test.
            Font::IntRect moved = cell;
            for (moved.x = cell.x - 1; moved.x >= 1 && isFree(moved); --moved.x)
                cell.x = moved.x;
            moved = cell;
            for (moved.y = cell.y - 1; moved.y >= 1 && isFree(moved); --moved.y)
                cell.y = moved.y;
            used.push_back(cell);
            const auto after = std::next(found);
            const bool last = after == positions.end();
            // Copied before the set changes: it is the neighbour from before the two insertions,
            // so a new position that sorts ahead of it is passed over until the search goes round.
            const Position successor = last ? Position{} : *after;
            positions.erase(found);
            // The set drops a position it already has. With 3-pixel cells, the one at (3, 0) adds
            // (6, 0) and (3, 3), and the one at (0, 3) adds (3, 3) again and (0, 6).
            positions.insert({cell.x + cell.width, cell.y});
            positions.insert({cell.x, cell.y + cell.height});
            // After the last position the search goes back to the first of the updated set, which
            // cannot be empty as two positions were just offered to it.
            resume = last ? *positions.begin() : successor;
        }
        // Checks the plain packer itself: without a change of area the comparison would miss the
        // clearing of cells and positions.
        ASSERT_GT(areaIndex, 0) << "spacing " << spacing << ": the cells fill more than one area";
        EXPECT_EQ(font.GetPackingAreaIndex(), areaIndex) << "spacing " << spacing;
        const std::vector<Position>& got = font.GetPackingPositions();
        ASSERT_EQ(got.size(), positions.size()) << "spacing " << spacing;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), positions.begin(), samePosition)) << "spacing " << spacing;
        const std::vector<Font::IntRect>& cells = font.GetUsedRects();
        ASSERT_EQ(cells.size(), used.size()) << "spacing " << spacing;
        for (size_t k = 0; k < used.size(); ++k)
            ASSERT_TRUE(cells[k].x == used[k].x && cells[k].y == used[k].y && cells[k].width == used[k].width &&
                        cells[k].height == used[k].height)
                << "spacing " << spacing << ", cell " << k;
    }
}

// Room in the glyph lists is made for the glyphs a fill places, not for what the atlas could
// hold: a font that caches no text keeps empty lists, and a short text's fill makes room for
// about its own characters.
TEST_F(FontAtlasTest, TheGlyphListsHaveRoomForTheGlyphsAFillPlacesNotForAFullAtlas)
{
    for (const int size : {8, 16})
    {
        SCOPED_TRACE(size);
        Font& font = MakeAtlasFont(size);
        EXPECT_EQ(font.GetCharacterRects().capacity(), 0u) << "a font that caches no text";
        ASSERT_TRUE(Cache(font, "ab"));
        EXPECT_EQ(font.GetCharacterRects().size(), 2u);
        // A loose bound, since a vector may reserve more than it holds; it still rules out room on
        // the scale of a whole atlas of such small glyphs.
        EXPECT_LT(font.GetCharacterRects().capacity(), 16u) << "a two-character text's fill";
    }
}
