/*
 * Packs small textures of known size and content into an atlas, then reads the atlas back and
 * compares it with what went in. The fixture supplies the inputs: textures of one colour, whose
 * pixels reveal which texture they came from, and block-compressed ones with counting bytes.
 * Packing returns rectangles as fractions of the atlas, so the checks first turn them back into
 * pixels, which works only once the pack has given the atlas its final size. Two pieces of global
 * state, the graphics caps and the current device, are replaced for the length of a test and
 * restored afterwards.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TexturePacking.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/TestSequence.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace TexturePackingTesting
{
using ObjectModelTesting::ObjectModelTest;

class TexturePackingTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the caps saved next are those in force once it has
        // finished its own setup.
        ObjectModelTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        // Pinned so that results don't depend on the machine's caps. 4096 is also the largest
        // atlas size requested by these tests.
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The base teardown runs while the recording device is still current. The device is a
        // member of the fixture and dies with it, so the global pointer must be cleared before
        // this method returns.
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // The texture comes back without InitTexture having been called, and its data width is 0 until
    // something initialises it. Tests use that 0 to tell that a pack left the atlas alone.
    Texture2D* NewTexture()
    {
        return static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // A texture of one colour.
    Texture2D* Solid(int width, int height, ColorRGBA32 color, int flags = 0)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, flags));
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height, color);
        // Writes level 0 only. With kInitMipMaps the smaller levels exist but get no colour here,
        // which the mip rebuild test depends on.
        texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        return texture;
    }
    // A block-compressed texture whose blocks hold their own index.
    Texture2D* Blocks(int width, int height, TextureFormat format, uint8_t tag, int flags = 0)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags));
        // Must come before the bytes are fetched, so that the writes below go to data belonging to
        // this texture alone.
        texture->UnshareTextureData();
        std::vector<uint8_t>& bytes = texture->GetSharedTextureData()->GetBytes();
        // Bytes count up from the tag and wrap at 256. With 8-byte blocks and tag 1, the blocks
        // start with 1, 9, 17 and so on, so a misplaced block shows up in a byte comparison.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(tag + i);
        return texture;
    }
    static ColorRGBA32 At(Texture2D& atlas, int x, int y)
    {
        // Copies the whole of level 0 for a single pixel, so it suits a lone probe. Loops over
        // many pixels should read the atlas once, as the overlap test does.
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(atlas.GetDataWidth()) * atlas.GetDataHeight());
        EXPECT_TRUE(atlas.GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())));
        return pixels[static_cast<size_t>(x + y * atlas.GetDataWidth())];
    }
    // A rectangle in atlas pixels.
    static RectInt Pixels(const Rectf& r, const Texture2D& atlas)
    {
        // The fractions are floats, so a product can land just below a whole number. Rounding
        // turns 15.9999 into 16, where a plain cast would give 15 and fail an exact size check.
        const float W = static_cast<float>(atlas.GetDataWidth()), H = static_cast<float>(atlas.GetDataHeight());
        return RectInt(static_cast<int>(std::lround(r.x * W)), static_cast<int>(std::lround(r.y * H)),
                       static_cast<int>(std::lround(r.width * W)), static_cast<int>(std::lround(r.height * H)));
    }

    GraphicsCaps m_SavedCaps;
    RecordingGfxDevice m_Device;
};

TEST_F(TexturePackingTest, RectanglesNeverOverlapAndLeaveThePaddingEmpty)
{
    TestSequence next(7);
    const int padding = 2;
    std::vector<Texture2D*> textures;
    std::vector<ColorRGBA32> colors;
    for (int i = 0; i < 40; ++i)
    {
        // Red runs from 10 to 49 and green from 200 down to 161, so no two textures share a colour
        // and a pixel identifies its texture.
        const ColorRGBA32 color(static_cast<uint8_t>(10 + i), static_cast<uint8_t>(200 - i), 77, 255);
        colors.push_back(color);
        const int width = 1 + static_cast<int>(next() % 48);
        const int height = 1 + static_cast<int>(next() % 48);
        textures.push_back(Solid(width, height, color));
    }
    Texture2D* atlas = NewTexture();
    std::vector<Rectf> rects(textures.size());
    // Even the largest possible inputs, 40 of 48x48 with padding, cover about 100,000 of the
    // 1,048,576 pixels allowed. The last argument stays false because the pixels are read back
    // below.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 1024, static_cast<int>(textures.size()), textures.data(), rects.data(),
                                       padding, false, false));
    EXPECT_EQ(atlas->GetTextureFormatCurrent(), kTexFormatARGB32);

    const int W = atlas->GetDataWidth(), H = atlas->GetDataHeight();
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(W) * H);
    ASSERT_TRUE(atlas->GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())));
    // Holds the index of the texture covering each atlas pixel, or -1 for none.
    std::vector<int> owner(static_cast<size_t>(W) * H, -1);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const RectInt r = Pixels(rects[i], *atlas);
        // Exactly the texture's size: the padding is not part of the rectangle.
        EXPECT_EQ(r.width, textures[i]->GetDataWidth()) << i;
        EXPECT_EQ(r.height, textures[i]->GetDataHeight()) << i;
        // These bounds stop the test on failure instead of merely recording it, because the loops
        // below use the rectangle to index owner and pixels.
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.width, W);
        ASSERT_LE(r.y + r.height, H);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
            {
                int& o = owner[static_cast<size_t>(x + y * W)];
                ASSERT_EQ(o, -1) << "textures " << o << " and " << i << " overlap at " << x << "," << y;
                o = static_cast<int>(i);
                const ColorRGBA32& p = pixels[static_cast<size_t>(x + y * W)];
                ASSERT_EQ(p.r, colors[i].r) << i;
                ASSERT_EQ(p.g, colors[i].g) << i;
            }
    }
    // Two rectangles are at least the padding apart, and every pixel no texture owns is clear.
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const RectInt a = Pixels(rects[i], *atlas);
        for (size_t j = i + 1; j < textures.size(); ++j)
        {
            const RectInt b = Pixels(rects[j], *atlas);
            // A gap on one axis is enough. With padding 2, a rectangle at x 0 and 10 wide needs
            // its neighbour to start at x 12 or later, unless the two are separated vertically.
            const bool apartX = a.x + a.width + padding <= b.x || b.x + b.width + padding <= a.x;
            const bool apartY = a.y + a.height + padding <= b.y || b.y + b.height + padding <= a.y;
            EXPECT_TRUE(apartX || apartY) << i << " and " << j;
        }
    }
    // Needs the owner map complete from the first loop. Every source pixel has alpha 255, so an
    // alpha of 0 means nothing was drawn or bled there.
    for (size_t k = 0; k < owner.size(); ++k)
        if (owner[k] < 0)
        {
            ASSERT_EQ(pixels[k].a, 0) << "pixel " << k % W << "," << k / W;
        }
}

TEST_F(TexturePackingTest, RepeatsShareARectangleAndNullsGetNone)
{
    Texture2D* a = Solid(16, 8, ColorRGBA32(255, 0, 0, 255));
    Texture2D* b = Solid(8, 8, ColorRGBA32(0, 255, 0, 255));
    Texture2D* inputs[] = {a, nullptr, b, a};
    Rectf rects[4];
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 64, 4, inputs, rects, 0, false, false));
    EXPECT_EQ(rects[0], rects[3]);
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    EXPECT_NE(rects[0], rects[2]);
    EXPECT_EQ(Pixels(rects[0], *atlas).width, 16);
    EXPECT_EQ(Pixels(rects[2], *atlas).width, 8);

    // Nothing but nulls: true, an untouched atlas.
    Texture2D* none[] = {nullptr, nullptr};
    // Filled with ones beforehand, so the zeros checked below can only have been written by the
    // call.
    Rectf two[2] = {Rectf(1, 1, 1, 1), Rectf(1, 1, 1, 1)};
    Texture2D* empty = NewTexture();
    EXPECT_TRUE(PackTextureAtlasSimple(empty, 64, 2, none, two, 0, false, false));
    EXPECT_EQ(two[0], Rectf(0, 0, 0, 0));
    EXPECT_EQ(empty->GetDataWidth(), 0);
}

TEST_F(TexturePackingTest, EqualAreasArePlacedInInputOrder)
{
    // Equal areas in three shapes: the tree must see them as given.
    // More than a small sort's insertion threshold, so an unstable sort would show.
    const int shapes[][2] = {{8, 32}, {32, 8}, {16, 16}, {32, 8}, {16, 16}, {8, 32}, {16, 16}, {32, 8}};
    std::vector<std::array<int, 2>> sizes;
    // Every shape covers 256 pixels. Odd rounds swap width and height, so 8x32 becomes 32x8 and
    // the order of shapes varies between rounds while the areas stay equal.
    for (int round = 0; round < 5; ++round)
        for (const auto& s : shapes)
            sizes.push_back({s[(round & 1)], s[1 - (round & 1)]});
    std::vector<Texture2D*> textures;
    for (const auto& s : sizes)
        textures.push_back(Solid(s[0], s[1], ColorRGBA32(1, 2, 3, 255)));
    Texture2D* atlas = NewTexture();
    std::vector<Rectf> rects(textures.size());
    ASSERT_TRUE(
        PackTextureAtlas(atlas, 256, static_cast<int>(textures.size()), textures.data(), rects.data(), 1, false));

    // Replays the packing in a fresh tree of the atlas's final size. Where a leaf lands depends on
    // what was inserted before it, so matching positions show that the packer used input order.
    // The padding of 1 must equal the one passed above.
    TexturePackingNode root(0, 0, static_cast<float>(atlas->GetDataWidth()),
                            static_cast<float>(atlas->GetDataHeight()));
    for (size_t i = 0; i < textures.size(); ++i)
    {
        TexturePackingNode* leaf = root.Insert(sizes[i][0], sizes[i][1], 1, false);
        ASSERT_NE(leaf, nullptr);
        const RectInt r = Pixels(rects[i], *atlas);
        EXPECT_EQ(r.x, static_cast<int>(leaf->x)) << i;
        EXPECT_EQ(r.y, static_cast<int>(leaf->y)) << i;
    }
}

TEST_F(TexturePackingTest, AtlasSizeLimits)
{
    // In the last row, a 128x128 atlas already has room for four squares of 60, so a generous
    // limit must not produce a larger atlas than needed.
    const struct
    {
        int maxAtlasSize;
        int side; // of each of three square textures
        int expectedMax;
    } cases[] = {
        {100, 60, 64}, // not a power of two: rounded down to 64
        {3, 20, 8},    // below 8: 8
        {4096, 60, 128},
    };
    for (const auto& c : cases)
    {
        std::vector<Texture2D*> textures;
        for (int i = 0; i < 3; ++i)
            textures.push_back(Solid(c.side, c.side, ColorRGBA32(9, 9, 9, 255)));
        Texture2D* atlas = NewTexture();
        std::vector<Rectf> rects(3);
        ASSERT_TRUE(PackTextureAtlas(atlas, c.maxAtlasSize, 3, textures.data(), rects.data(), 0, false))
            << c.maxAtlasSize;
        EXPECT_LE(atlas->GetDataWidth(), c.expectedMax) << c.maxAtlasSize;
        EXPECT_LE(atlas->GetDataHeight(), c.expectedMax) << c.maxAtlasSize;
        // Clearing the lowest set bit of a power of two leaves nothing: 64 & 63 is 0, whereas 96 &
        // 95 is 64.
        EXPECT_EQ(atlas->GetDataWidth() & (atlas->GetDataWidth() - 1), 0) << c.maxAtlasSize;
        EXPECT_EQ(atlas->GetDataHeight() & (atlas->GetDataHeight() - 1), 0) << c.maxAtlasSize;
        for (const Rectf& r : rects)
        {
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.x + r.width, 1.0f);
            EXPECT_LE(r.y + r.height, 1.0f);
        }
    }
}

TEST_F(TexturePackingTest, ShrinkPassesSpareSmallTextures)
{
    // 8x8 and 4x4 in at most 8x8: the large one shrinks to 6, then 4; the small one never.
    Texture2D* inputs[] = {Solid(8, 8, ColorRGBA32(1, 1, 1, 255)), Solid(4, 4, ColorRGBA32(2, 2, 2, 255))};
    Rectf rects[2];
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(PackTextureAtlas(atlas, 8, 2, inputs, rects, 0, false));
    EXPECT_EQ(atlas->GetDataWidth(), 8);
    EXPECT_EQ(atlas->GetDataHeight(), 8);
    // At 6 the large texture still fails, since 6 + 4 exceeds the side of 8. At 4 both fit, and 4
    // / 8 gives 0.5 for each.
    EXPECT_FLOAT_EQ(rects[0].width, 0.5f);
    EXPECT_FLOAT_EQ(rects[1].width, 0.5f);
    EXPECT_FLOAT_EQ(rects[1].height, 0.5f);
    // The shrunk texture is scaled into its place.
    const RectInt r = Pixels(rects[0], *atlas);
    EXPECT_EQ(At(*atlas, r.x + 1, r.y + 1).r, 1);

    // What does not fit even after every pass fails and leaves the rectangles alone.
    std::vector<Texture2D*> many;
    // Five 4x4 textures need 80 pixels and an 8x8 atlas has 64. Textures this small are not
    // shrunk, so no pass can help.
    for (int i = 0; i < 5; ++i)
        many.push_back(Solid(4, 4, ColorRGBA32(3, 3, 3, 255)));
    std::vector<Rectf> untouched(5, Rectf(7, 7, 7, 7));
    Texture2D* small = NewTexture();
    EXPECT_FALSE(PackTextureAtlas(small, 8, 5, many.data(), untouched.data(), 0, false));
    EXPECT_EQ(untouched[0], Rectf(7, 7, 7, 7));
    EXPECT_EQ(small->GetDataWidth(), 0);
}

TEST_F(TexturePackingTest, OversizedTexturesAreHalvedIntoAnUncompressedAtlas)
{
    // Each side is brought within the limit separately: 128 drops to 32 and so does 64, so the 2:1
    // shape becomes square.
    Texture2D* inputs[] = {Blocks(128, 64, kTexFormatDXT1, 0)};
    Rectf rects[1];
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(PackTextureAtlas(atlas, 32, 1, inputs, rects, 0, false));
    EXPECT_EQ(atlas->GetTextureFormatCurrent(), kTexFormatARGB32);
    EXPECT_EQ(atlas->GetDataWidth(), 32);
    EXPECT_EQ(Pixels(rects[0], *atlas).width, 32);
    EXPECT_EQ(Pixels(rects[0], *atlas).height, 32);
}

TEST_F(TexturePackingTest, CompressedInputsChooseTheAtlasFormat)
{
    // The first input is DXT1 throughout. A DXT5 partner raises the atlas to DXT5, and an
    // uncompressed one makes it ARGB32.
    const struct
    {
        TextureFormat second;
        TextureFormat atlas;
    } cases[] = {
        {kTexFormatDXT1, kTexFormatDXT1}, {kTexFormatDXT5, kTexFormatDXT5}, {kTexFormatRGBA32, kTexFormatARGB32}};
    for (const auto& c : cases)
    {
        Texture2D* first = Blocks(16, 16, kTexFormatDXT1, 1);
        Texture2D* second =
            c.second == kTexFormatRGBA32 ? Solid(8, 8, ColorRGBA32(5, 5, 5, 255)) : Blocks(8, 8, c.second, 101);
        Texture2D* inputs[] = {first, second};
        Rectf rects[2];
        Texture2D* atlas = NewTexture();
        ASSERT_TRUE(PackTextureAtlas(atlas, 64, 2, inputs, rects, 0, false));
        EXPECT_EQ(atlas->GetTextureFormatCurrent(), c.atlas) << int(c.second);
        // The comparison below assumes 8-byte blocks copied as they are, which holds only when
        // both inputs and the atlas are DXT1.
        if (c.atlas != kTexFormatDXT1)
            continue;
        // Blocks are copied unchanged, row by row, to their place.
        const uint8_t* data = atlas->GetSharedTextureData()->GetMipData(0, 0);
        const int blocksPerRow = atlas->GetDataWidth() / 4;
        for (int k = 0; k < 2; ++k)
        {
            const RectInt r = Pixels(rects[k], *atlas);
            const uint8_t* source = inputs[k]->GetSharedTextureData()->GetMipData(0, 0);
            // Sizes and positions are divided by 4 because a block covers 4x4 pixels. In an atlas
            // 32 wide, a rectangle at (16, 4) starts at block 1 * 8 + 4 = 12, which is byte 96.
            const int w = inputs[k]->GetDataWidth() / 4, h = inputs[k]->GetDataHeight() / 4;
            for (int by = 0; by < h; ++by)
                EXPECT_EQ(std::memcmp(data + ((r.y / 4 + by) * blocksPerRow + r.x / 4) * 8, source + by * w * 8,
                                      static_cast<size_t>(w) * 8),
                          0)
                    << k << " row " << by;
        }
    }
}

TEST_F(TexturePackingTest, MixedMipPresenceDecompresses)
{
    // Both inputs are DXT1 of equal size and differ only in having mips. That alone rules out
    // copying blocks, and one input with mips is enough to give the atlas mips.
    Texture2D* inputs[] = {Blocks(16, 16, kTexFormatDXT1, 1, Texture2D::kInitMipMaps),
                           Blocks(16, 16, kTexFormatDXT1, 2)};
    Rectf rects[2];
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(PackTextureAtlas(atlas, 64, 2, inputs, rects, 0, false));
    EXPECT_EQ(atlas->GetTextureFormatCurrent(), kTexFormatARGB32);
    EXPECT_TRUE(atlas->HasMipMap());
}

TEST_F(TexturePackingTest, UploadRebuildsMipsAndCanDropReadability)
{
    // The source's level 1 is never written: only a rebuild gives the atlas the right colour there.
    Texture2D* inputs[] = {Solid(16, 16, ColorRGBA32(200, 100, 50, 255), Texture2D::kInitMipMaps)};
    Rectf rects[1];
    Texture2D* atlas = NewTexture();
    // Of the last two arguments, the first uploads the atlas and the second gives up its readable
    // copy.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 64, 1, inputs, rects, 0, true, false));
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_TRUE(atlas->IsReadable());
    ImageReference level1;
    ASSERT_TRUE(atlas->GetSharedTextureData()->GetImageReference(&level1, 0, 1));
    ASSERT_EQ(level1.GetFormat(), kTexFormatARGB32);
    EXPECT_EQ(level1.GetRowPtr(0)[1], 200); // bytes A, R, G, B

    // Packs the same source a second time. This atlas can no longer be read, so only its state
    // flags are checked.
    Texture2D* locked = NewTexture();
    ASSERT_TRUE(PackTextureAtlasSimple(locked, 64, 1, inputs, rects, 0, true, true));
    EXPECT_FALSE(locked->IsReadable());
    EXPECT_TRUE(locked->IsMadeUnreadable());
    EXPECT_TRUE(locked->IsUploaded());
}
} // namespace TexturePackingTesting
