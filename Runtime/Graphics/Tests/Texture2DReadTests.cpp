/*
 * Checks what Texture2D accepts when it is read from stored bytes or initialised directly, and
 * that a refusal leaves the texture as it was. The fixture writes a small valid texture to memory,
 * tests patch single fields or cut bytes at known offsets, and the result is read into a second
 * texture. An older layout is read through a type tree altered to match it. Size fitting is tested
 * on its own under changed graphics caps, and the last test rebuilds mip levels in a stored chain
 * that was cut short.
 */
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace Texture2DReadTesting
{
using ObjectModelTesting::ObjectModelTest;

// Offsets in the stored form of a texture named "tex" (the name takes 8 bytes).
enum Offset : size_t
{
    // These offsets hold as long as the stored name still takes 8 bytes. A name too long for that
    // would move every field, and Put would then patch the wrong ones.
    kWidth = 8,
    kHeight = 12,
    kCompleteImageSize = 16,
    kFormat = 20,
    kMipCount = 24,
    // This flag and the one after it take a byte each, and padding fills up to the image count at
    // 32. It is therefore set as a single byte and not with Put.
    kReadable = 28,
    kImageCount = 32,
    kFilterMode = 40,
    kByteCount = 64,
    // The pixels follow their four-byte count directly. When the count is 0 the stream data starts
    // here instead.
    kImageData = 68,
};

// Holds the round trip the tests share: Written gives valid bytes, Put breaks or adapts them, Read
// feeds them to a texture from Make.
class Texture2DReadTest : public ObjectModelTest
{
protected:
    // The texture has a name but no size or pixels yet, so tests can either read into it or
    // initialise it first.
    Texture2D* Make()
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetName("tex");
        return texture;
    }
    // A 4x4 RGBA32 texture of distinct bytes, written.
    dynamic_array<uint8_t> Written()
    {
        Texture2D* source = Make();
        source->InitTexture(4, 4, kTexFormatRGBA32);
        std::vector<uint8_t> pixels(64);
        // Values 1 to 64, none of them equal to the 0xCD fill, so bytes that were not read back
        // show up.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i + 1);
        EXPECT_TRUE(source->SetPixelData(pixels.data(), pixels.size()));
        // Both settings differ from what a fresh texture has (bilinear, repeat), so finding them
        // after a read proves they came from the stream.
        source->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
        return Write(*source);
    }
    static dynamic_array<uint8_t> Write(Texture2D& texture)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        texture.VirtualRedirectTransfer(writer);
        // The writer works through a cache, which has to be completed before the bytes are handed
        // back.
        cache.CompleteWriting();
        return bytes;
    }
    static void Read(Texture2D& texture, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        // The readable range is set to exactly the given bytes before the transfer starts.
        cache.InitRead(cacher, 0, bytes.size());
        texture.VirtualRedirectTransfer(reader);
        cache.End();
    }
    // Overwrites four bytes in place without checking the offset, so offset + 4 must lie within
    // the bytes. The copy avoids any demand on alignment.
    static void Put(dynamic_array<uint8_t>& bytes, size_t offset, int32_t value)
    {
        std::memcpy(bytes.data() + offset, &value, 4);
    }
};

TEST_F(Texture2DReadTest, AWrittenTextureReadsBackWithItsPixelsAndSettings)
{
    const dynamic_array<uint8_t> bytes = Written();
    // 68 bytes of header, 64 of pixels and 12 of stream data make 144. If this fails, the offsets
    // above no longer fit the stored layout.
    ASSERT_EQ(bytes.size(), size_t(kImageData + 64 + 12)); // pixels, then offset, size and an empty path
    Texture2D* texture = Make();
    CapturedLog log;
    Read(*texture, bytes);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetDataFormat(), kTexFormatRGBA32);
    EXPECT_EQ(texture->GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    ASSERT_EQ(texture->GetPixelData().size(), 64u);
    EXPECT_EQ(texture->GetPixelData()[63], 64);
}

TEST_F(Texture2DReadTest, BrokenRulesAreRefusedNamingTheTextureWhichStaysAsItWas)
{
    struct Case
    {
        size_t offset;
        int32_t value;
        const char* reason;
    };
    // The stored texture is 4 x 4 with 64 bytes. Its chain is 4, 2, 1, so 3 levels are the most
    // and 4 is refused. 16385 is one past the largest side, and 60 differs from the 64 bytes one
    // image needs. Two images need 128 bytes while the byte count still says 64.
    const Case cases[] = {
        {kWidth, 0, "width / height out of range"},        {kHeight, -4, "width / height out of range"},
        {kWidth, 16385, "width / height out of range"},    {kFormat, -1, "invalid texture format"},
        {kFormat, 23, "invalid texture format"},           {kFormat, 28, "invalid texture format"},
        {kFormat, 38, "invalid texture format"},           {kFormat, 62, "invalid texture format"},
        {kMipCount, 4, "mip count beyond the mip chain"},  {kMipCount, 0, "mip count beyond the mip chain"},
        {kImageCount, 0, "image count below 1"},           {kCompleteImageSize, 60, "complete image size differs"},
        {kImageCount, 2, "image data byte count differs"}, {kImageCount, 0x7FFFFFFF, "image data too large"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes = Written();
        // One field is changed per case. A new width or format can also disagree with the stored
        // image size, so the expected reason shows which rule gets reported.
        Put(bytes, c.offset, c.value);
        Texture2D* texture = Make();
        // Gives the target a state that differs from the stream in size, format and filter, so
        // that a partly applied read would be noticed.
        texture->InitTexture(2, 2, kTexFormatAlpha8);
        CapturedLog log;
        Read(*texture, bytes);
        EXPECT_TRUE(log.Contains("Texture2D 'tex' refused: ")) << c.reason;
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        EXPECT_EQ(texture->GetDataWidth(), 2) << c.reason;
        EXPECT_EQ(texture->GetDataFormat(), kTexFormatAlpha8) << c.reason;
        // The stream holds the nearest filter, so bilinear here means the settings were not taken
        // over either.
        EXPECT_EQ(texture->GetFilterMode(), kTexFilterBilinear) << c.reason;
    }
}

TEST_F(Texture2DReadTest, NoInlineBytesGiveCPUDataOnlyToAReadableTextureAtItsFirstWrite)
{
    for (const bool readable : {false, true})
    {
        dynamic_array<uint8_t> bytes = Written();
        // Drop the 64 pixel bytes: the byte count becomes 0 and the stream data follows at once.
        Put(bytes, kByteCount, 0);
        bytes[kReadable] = readable ? 1 : 0;
        // The bytes are erased along with setting the count to 0; otherwise the reader would take
        // pixel bytes for the stream data.
        bytes.erase(bytes.begin() + kImageData, bytes.begin() + kImageData + 64);
        Texture2D* texture = Make();
        CapturedLog log;
        Read(*texture, bytes);
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(texture->GetDataWidth(), 4);
        EXPECT_TRUE(texture->GetPixelData().empty()) << "nothing is allocated by the read";
        // A readable texture gets a block to write into, filled with 0xCD.
        const uint8_t pixel[4] = {1, 2, 3, 4};
        // A 1 x 1 block at (0, 0) of level 0. On the readable texture this write makes the 64-byte
        // block; on the other one it has no effect.
        texture->SetPixels32(0, 0, 1, 1, 0, reinterpret_cast<const ColorRGBA32*>(pixel));
        std::vector<uint8_t> expected(64, 0xCD);
        std::copy(pixel, pixel + 4, expected.begin());
        EXPECT_EQ(texture->GetPixelData(), readable ? expected : std::vector<uint8_t>()) << readable;
    }
}

TEST_F(Texture2DReadTest, InitTextureChecksSidesFormatMipsAndSize)
{
    struct Case
    {
        int width, height, format, flags, imageCount, mipCount;
        bool ok;
        const char* message; // "" for none
        int mips;
        size_t bytes;
    };
    // With mips, 64 x 64 at four bytes a pixel is 4 * (4096 + 1024 + 256 + 64 + 16 + 4 + 1) =
    // 21844 bytes. The buffer has that size whatever count is asked for: 20 is past the 7 possible
    // levels and gives 1, -1 gives all 7, and 3 stays 3. The two oversized cases are refused
    // without a message.
    const Case cases[] = {
        {16384, 1, 4, 0, 1, 1, true, "", 1, 16384 * 4},
        {16385, 1, 4, 0, 1, 1, false, "Texture has out of range width / height", 0, 0},
        {1, -1, 4, 0, 1, 1, false, "Texture has out of range width / height", 0, 0},
        {4, 4, 28, 0, 1, 1, false, "TextureFormat is invalid!", 0, 0},
        {64, 64, 4, 1, 1, 20, true, "", 1, 21844},
        {64, 64, 4, 1, 1, -1, true, "", 7, 21844},
        {64, 64, 4, 1, 1, 3, true, "", 3, 21844},
        {64, 64, 4, 0, 2, -1, true, "", 1, 2 * 64 * 64 * 4},
        {16384, 16384, 20, 0, 1, 1, false, "", 0, 0}, // 4 GiB
        {16384, 8192, 4, 0, 4, 1, false, "", 0, 0},   // 2 GiB in four images
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make();
        // A refused call must leave this earlier 2 x 2 texture in place, which the checks after a
        // failure look for.
        texture->InitTexture(2, 2, kTexFormatAlpha8);
        CapturedLog log;
        EXPECT_EQ(texture->InitTexture(c.width, c.height, static_cast<TextureFormat>(c.format), c.flags, c.imageCount,
                                       c.mipCount),
                  c.ok)
            << c.width << "x" << c.height << " format " << c.format;
        if (*c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
        if (!c.ok)
        {
            EXPECT_EQ(texture->GetDataWidth(), 2);
            EXPECT_EQ(texture->GetDataFormat(), kTexFormatAlpha8);
            continue;
        }
        EXPECT_EQ(texture->CountMipmaps(), c.mips) << c.width << " mips " << c.mipCount;
        ASSERT_EQ(texture->GetPixelData().size(), c.bytes) << c.width << " mips " << c.mipCount;
        // The last byte holds the fill, so the whole buffer was filled and not just its start.
        EXPECT_EQ(texture->GetPixelData().back(), 0xCD);
    }
}

// Version 1 stored "m_MipMap" (a bool) where version 2 stores "m_MipCount": the texture's own
// tree with that field renamed reads a version 1 file, whose mip count follows the fitted size.
TEST_F(Texture2DReadTest, AVersionOneMipMapFlagTakesTheChainOfTheFittedSize)
{
    struct Case
    {
        int npot, mips;
    };
    // With full support 100 x 60 is kept and its chain is 100, 50, 25, 12, 6, 3, 1: 7 levels.
    // Without support it is fitted to 128 x 64, and 128 down to 1 makes 8.
    const Case cases[] = {{2, 7}, {0, 8}};
    // The caps are global, so they are copied here and put back at the end. The test has no ASSERT
    // that could return before that.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotTexture = c.npot;
        Texture2D* texture = Make();
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, texture, 0);
        // Transferring through the proxy records the present field layout in the tree, which is
        // then edited into the older one.
        texture->VirtualRedirectTransfer(proxy);
        tree.GetNode(0).m_Version = 1;
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeIterator node(&tree, i);
            if (std::string(node.Name()) != "m_MipCount")
                continue;
            tree.AssignNameString(node, "m_MipMap");
            tree.AssignTypeString(node, "bool");
            // The stored size has to change with the type, or the reader would step over four
            // bytes where the old file has one.
            tree.GetNode(i).m_ByteSize = 1;
        }
        // 100 x 60 Alpha8 without inline bytes, its chain sized for the mip count read.
        dynamic_array<uint8_t> bytes = Written();
        Put(bytes, kWidth, 100);
        Put(bytes, kHeight, 60);
        Put(bytes, kFormat, kTexFormatAlpha8);
        // The offset of the level after the last one equals the size of the levels before it,
        // which is what the size check expects.
        Put(bytes, kCompleteImageSize, CalculateMipMapOffset(100, 60, kTexFormatAlpha8, c.mips));
        Put(bytes, kByteCount, 0);
        bytes.erase(bytes.begin() + kImageData, bytes.begin() + kImageData + 64);
        // m_MipMap, m_IsReadable and m_ReadAllowed, then the alignment: 4 bytes where 8 were.
        const uint8_t flags[4] = {1, 1, 1, 0};
        std::memcpy(bytes.data() + kMipCount, flags, 4);
        // The mip count and the two padded flags took 8 bytes. The three flags and one padding
        // byte now fill the first 4, so the other 4 are removed and the later fields move down to
        // where the old layout has them.
        bytes.erase(bytes.begin() + kMipCount + 4, bytes.begin() + kMipCount + 8);

        MemoryCacheReader cacher(bytes);
        SafeBinaryRead reader;
        // This reader is given the tree and finds fields through it, so the altered tree and the
        // altered bytes must agree.
        CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
        cache.InitRead(cacher, 0, bytes.size());
        CapturedLog log;
        texture->VirtualRedirectTransfer(reader);
        cache.End();
        EXPECT_EQ(log.Text(), "") << c.npot;
        EXPECT_EQ(texture->GetDataWidth(), 100);
        EXPECT_EQ(texture->CountMipmaps(), c.mips) << "npot " << c.npot;
    }
    GetGraphicsCaps() = saved;
}

TEST(TextureSizeFitting, NextAllowedSizeFollowsBlocksAndNPOTSupport)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    struct Case
    {
        int npot, size;
        bool mips;
        TextureFormat format;
        int expected;
    };
    // Value 2 keeps 100 as it is, 1 rounds up to a power of two only when there are mips (100 to
    // 128, but 60 stays 60), and 0 rounds in both cases. Block formats also round up to whole
    // blocks of four: 30 becomes 32 and 5 becomes 8.
    const Case cases[] = {
        {2, 100, true, kTexFormatRGBA32, 100}, {1, 100, true, kTexFormatRGBA32, 128},
        {1, 60, false, kTexFormatRGBA32, 60},  {0, 60, false, kTexFormatRGBA32, 64},
        {2, 30, true, kTexFormatDXT5, 32},     {0, 30, true, kTexFormatDXT5, 32},
        {2, 5, false, kTexFormatETC_RGB4, 8},  {0, 64, true, kTexFormatRGBA32, 64},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotTexture = c.npot;
        EXPECT_EQ(GetNextAllowedTextureSize(c.size, c.mips, c.format), c.expected)
            << c.size << " npot " << c.npot << " mips " << c.mips;
    }
    GetGraphicsCaps() = saved;
}
// A stored texture may keep fewer mip levels than its size allows: rebuilding them fills only
// those, leaving the next image's pixels and the bytes past the data alone.
TEST_F(Texture2DReadTest, RebuildingAShortStoredMipChainWritesOnlyItsLevels)
{
    constexpr size_t kFullChain = 340, kShortChain = 320; // 8x8 RGBA32: levels of 256, 64, 16, 4 bytes
    const ColorRGBA32 colours[2] = {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(200, 100, 50, 250)};
    Texture2D* source = Make();
    // Two images with full chains. Only level 0 is coloured below, so the smaller levels still
    // hold the fill and a correct level 1 can come only from the rebuild.
    ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kInitMipMaps, 2));
    for (int image = 0; image < 2; ++image)
    {
        auto* level0 = reinterpret_cast<ColorRGBA32*>(source->GetSharedTextureData()->GetMipData(image, 0));
        std::fill(level0, level0 + 64, colours[image]);
    }
    const dynamic_array<uint8_t> full = Write(*source);
    ASSERT_EQ(full.size(), kImageData + 2 * kFullChain + 12);

    // The same two images stored with two levels each.
    dynamic_array<uint8_t> bytes;
    bytes.insert(bytes.end(), full.begin(), full.begin() + kImageData);
    for (size_t image = 0; image < 2; ++image)
    {
        // Images lie one full chain apart in the source. Copying the first 320 of each 340 bytes
        // drops the 2 x 2 and 1 x 1 levels.
        const auto from = full.begin() + static_cast<std::ptrdiff_t>(kImageData + image * kFullChain);
        bytes.insert(bytes.end(), from, from + kShortChain);
    }
    bytes.insert(bytes.end(), full.end() - 12, full.end());
    // Size, mip count and byte count must all be changed together, since the read compares them.
    // The image count of 2 is already in the copied header.
    Put(bytes, kCompleteImageSize, kShortChain);
    Put(bytes, kMipCount, 2);
    Put(bytes, kByteCount, 2 * kShortChain);

    Texture2D* texture = Make();
    CapturedLog log;
    Read(*texture, bytes);
    ASSERT_EQ(log.Text(), "");
    ASSERT_EQ(texture->GetPixelData().size(), 2 * kShortChain);
    // A third level written for image 0 would fall on the first 16 bytes of image 1, and one
    // written for image 1 would go past the 640 bytes of data.
    texture->RebuildMipMap();
    for (int image = 0; image < 2; ++image)
    {
        for (int mip = 0; mip < 2; ++mip)
        {
            const auto* pixels =
                reinterpret_cast<const ColorRGBA32*>(texture->GetSharedTextureData()->GetMipData(image, mip));
            const int count = mip == 0 ? 64 : 16;
            for (int i = 0; i < count; ++i)
            {
                // Averaging a flat colour gives the same colour, so both levels must match
                // exactly, and each image must keep its own.
                EXPECT_EQ(pixels[i], colours[image]) << "image " << image << " mip " << mip << " pixel " << i;
            }
        }
    }
}
} // namespace Texture2DReadTesting
