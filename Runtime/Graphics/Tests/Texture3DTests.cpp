// Volume textures on the recording device: sizes and refusals, the level layout, pixel access
// and its messages, uploads by caps, and the stored form.
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Texture3DTesting
{
using ObjectModelTesting::ObjectModelTest;

// Offsets in the stored form of a texture named "vol" (the name takes 8 bytes).
enum Offset : size_t
{
    // Put overwrites four bytes at one of these offsets, so each one must be the start of a stored
    // 32-bit field. A change to the order or size of the stored fields, or a name of another
    // length, moves them all.
    kWidth = 8,
    kDepth = 16,
    kFormat = 20,
    kMipCount = 24,
    kDataSize = 28,
    // The count stored directly in front of the image bytes, separate from the data size at 28.
    // The bytes start four later, at 52, so a 292-byte chain gives a stored form of 344 bytes.
    kByteCount = 48,
    kImageData = 52,
};

// Puts a recording device in place of the real one for each test and keeps track of the textures
// Make hands out. Tests must not destroy a texture from Make themselves, because TearDown destroys
// all of them.
class Texture3DTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&m_Device);
        // Volume uploads depend on this flag, so it is on by default here. The upload test
        // switches it off and on again to see both results.
        GetGraphicsCaps().has3DTexture = true;
    }
    void TearDown() override
    {
        // The textures go first, while the recording device is still installed, because unloading
        // a texture calls the device to delete it.
        for (Texture3D* texture : m_Made)
            DestroySingleObject(texture);
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
        ObjectModelTest::TearDown();
    }
    Texture3D* Make()
    {
        // Made through the object factory by class ID, so the texture starts with no data and a
        // test must call InitTexture or Read before it expects any.
        auto* texture =
            static_cast<Texture3D*>(Object::Produce(Texture3D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        // The three-letter name is part of the stored layout that Offset describes, and the
        // refusal message quotes it too.
        texture->SetName("vol");
        m_Made.push_back(texture);
        return texture;
    }
    // Runs the texture's own transfer function into a memory buffer, so the result has the same
    // layout that Read takes. CompleteWriting has to come before the return, as it ends the cached
    // write that fills bytes.
    static dynamic_array<uint8_t> Write(Texture3D& texture)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        texture.VirtualRedirectTransfer(writer);
        cache.CompleteWriting();
        return bytes;
    }
    // Transfers into a texture that already exists, which lets a test see what a refused read
    // leaves behind. The cache is given the whole range from 0 to the size of bytes.
    static void Read(Texture3D& texture, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, bytes.size());
        texture.VirtualRedirectTransfer(reader);
        cache.End();
    }
    static void Put(dynamic_array<uint8_t>& bytes, size_t offset, int32_t value)
    {
        std::memcpy(bytes.data() + offset, &value, 4);
    }

    RecordingGfxDevice m_Device;
    std::vector<Texture3D*> m_Made;
};

TEST_F(Texture3DTest, InitTextureRefusesBadSizesFormatsAndTotals)
{
    struct Case
    {
        int width, height, depth, format;
        bool mipmaps;
        const char* message;
    };
    // Each case breaks one rule and passes the others, so the message shows which check answered.
    // 4096 is a power of two and so fails on range, not on shape. 1024 x 1024 x 512 texels of 4
    // bytes are 2^31, one more than a signed 32-bit size can hold.
    const Case cases[] = {
        {16, 16, 3, kTexFormatRGBA32, false, "Texture3D has non-power of two size"},
        {0, 16, 4, kTexFormatRGBA32, false, "Texture3D has non-power of two size"},
        {16, 16, 4, kTexFormatRGBAFloat, false, "Invalid texture format for Texture3D"},
        {16, 16, 4, kTexFormatRHalf, false, "Invalid texture format for Texture3D"},
        {16, 16, 4, kTexFormatDXT1, false, "Invalid texture format for Texture3D"},
        {4096, 1, 1, kTexFormatAlpha8, false, "Texture3D has out of range width / height / depth"},
        {2048, 2048, 2048, kTexFormatARGB32, true, "Texture3D is too large"},
        {1024, 1024, 512, kTexFormatARGB32, false, "Texture3D is too large"}, // exactly 2^31 bytes
    };
    for (const Case& c : cases)
    {
        Texture3D* texture = Make();
        CapturedLog log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.depth, static_cast<TextureFormat>(c.format), c.mipmaps))
            << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // A refusal must come before any allocation is kept, so the texture still reports no data
        // and size 0.
        EXPECT_EQ(texture->GetData(), nullptr);
        EXPECT_EQ(texture->GetDataSize(), 0u);
    }
}

TEST_F(Texture3DTest, LevelsFollowEachOtherLargestFirst)
{
    Texture3D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    EXPECT_EQ(texture->CountMipmaps(), 3);
    // ARGB32 takes 4 bytes a texel: 64 texels, then 8, then 1. The levels start at 0, 256 and 288,
    // and the chain ends at 292.
    EXPECT_EQ(texture->GetDataSize(), 256u + 32u + 4u);
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 292u);
    EXPECT_EQ(CalculateMipOffset3D(2, 4, 4, 4, kTexFormatARGB32), 288u);
    // Asking for the level after the last one gives the size of the whole chain, which is how the
    // totals here are formed.
    EXPECT_EQ(CalculateMipOffset3D(3, 4, 4, 4, kTexFormatARGB32), 292u);
    // Sides shrink separately, each at least 1.
    EXPECT_EQ(CalculateMipOffset3D(4, 8, 2, 1, kTexFormatAlpha8), 16u + 4u + 2u + 1u);
    // Past 2^31 the total is still counted, not wrapped.
    EXPECT_EQ(CalculateMipOffset3D(1, 2048, 2048, 2048, kTexFormatARGB32), uint64_t(1) << 35);
    // New data is filled with 0xCD; the texel size is of the width and height.
    EXPECT_EQ(texture->GetData()[0], 0xCD);
    EXPECT_EQ(texture->GetData()[291], 0xCD);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 0.25f);
    EXPECT_EQ(texture->GetDimension(), kTexDim3D);
}

TEST_F(Texture3DTest, PixelsOfALevelAreItsSlicesStacked)
{
    Texture3D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    // Level 1 of a 4x4x4 volume is 2x2x2, so exactly 8 pixels are needed. Red is ten times the
    // index, which makes each texel's place visible in the stored bytes.
    std::vector<ColorRGBA32> level1(8);
    for (int i = 0; i < 8; ++i)
        level1[i] = ColorRGBA32(static_cast<uint8_t>(10 * i), 1, 2, 3);
    texture->SetPixels32(8, level1.data(), 1);
    // ARGB32 stores alpha first; level 1 starts after 4x4x4 texels.
    const uint8_t* stored = texture->GetData() + 256;
    EXPECT_EQ(stored[0], 3);
    EXPECT_EQ(stored[1], 0);
    EXPECT_EQ(stored[7 * 4 + 1], 70); // red of texel 7: slice 1, row 1, column 1
    // The bytes on both sides of level 1, the last of level 0 and the first of level 2, must still
    // hold the fill value, so a write with a wrong offset or length shows up.
    EXPECT_EQ(texture->GetData()[255], 0xCD);
    EXPECT_EQ(texture->GetData()[288], 0xCD);
    std::vector<ColorRGBA32> back(8);
    texture->GetPixels32(back.data(), 1);
    EXPECT_EQ(back, level1);
    std::vector<ColorRGBAf> floats(8);
    texture->GetPixels(floats.data(), 1);
    EXPECT_FLOAT_EQ(floats[7].r, 70 / 255.0f);

    std::vector<ColorRGBAf> top(64, ColorRGBAf(1, 0, 0, 1));
    // A slice has 4x4 = 16 texels, so index 16 is the first one outside slice 0. Being green, it
    // would show in the extracted image below if the wrong slice were copied.
    top[16] = ColorRGBAf(0, 1, 0, 1); // first texel of slice 1
    texture->SetPixels(64, top.data(), 0);
    EXPECT_EQ(texture->GetData()[63 * 4 + 1], 255);
    EXPECT_EQ(texture->GetData()[256], 3); // level 1 untouched

    // The image of a volume is its first slice of level 0.
    std::vector<ColorRGBA32> slice(16, ColorRGBA32(0, 0, 0, 0));
    // The row stride is 16 bytes, 4 texels of 4 bytes. The target is RGBA32 while the texture is
    // ARGB32, so the blit also has to reorder the channels.
    ImageReference image(4, 4, 16, kTexFormatRGBA32, slice.data());
    ASSERT_TRUE(texture->ExtractImageImpl(&image, ImageReference::BLIT_COPY, false, 0));
    EXPECT_EQ(slice, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 0, 0, 255)));
    // A texture without data has no slice to copy and reports false.
    EXPECT_FALSE(Make()->ExtractImageImpl(&image, ImageReference::BLIT_COPY, false, 0));
}

TEST_F(Texture3DTest, PixelAccessRefusesWithItsMessages)
{
    Texture3D* empty = Make();
    Texture3D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    std::vector<ColorRGBA32> pixels(64, ColorRGBA32(9, 9, 9, 9));
    std::vector<ColorRGBAf> output(64);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message; // null: silent
    };
    // Silent and logged refusals are kept apart: a zero count or a null pointer does nothing and
    // logs nothing, while a wrong count, a bad level or missing data gives a message. Level 0 has
    // 64 texels, so 63 is one short, and the valid levels are 0 to 2.
    const Case cases[] = {
        {"63 pixels", [&] { texture->SetPixels32(63, pixels.data(), 0); },
         "SetPixels32 called with invalid number of pixels in the array"},
        {"no pixels", [&] { texture->SetPixels32(0, pixels.data(), 0); }, nullptr},
        {"null pixels", [&] { texture->SetPixels32(64, nullptr, 0); }, nullptr},
        {"mip 3 of 3", [&] { texture->GetPixels(output.data(), 3); }, "Invalid mip level"},
        {"mip -1", [&] { texture->SetPixels32(64, pixels.data(), -1); }, "Invalid mip level"},
        {"null output", [&] { texture->GetPixels32(nullptr, 0); }, nullptr},
        {"no data", [&] { empty->GetPixels(output.data(), 0); }, "Texture has no data"},
    };
    for (const Case& c : cases)
    {
        // A new log for each case, so that a message from an earlier call cannot satisfy a later
        // one.
        CapturedLog log;
        c.call();
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
        else
            EXPECT_TRUE(log.Text().empty()) << c.name << ": " << log.Text();
    }
    // Nothing was written by the refused calls.
    EXPECT_EQ(texture->GetData()[0], 0xCD);
}

TEST_F(Texture3DTest, UploadsWholeWhereTheDeviceHasVolumeTextures)
{
    Texture3D* texture = Make();
    // The chain follows the longest side, here the depth: 8, 4, 2, 1 gives 4 levels, though the
    // width alone would give 3.
    ASSERT_TRUE(texture->InitTexture(4, 2, 8, kTexFormatRGBA32, true));
    GetGraphicsCaps().has3DTexture = false;
    EXPECT_FALSE(texture->UploadTexture(true));
    EXPECT_TRUE(m_Device.volumeUploads.empty());
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_NE(texture->GetData(), nullptr); // stays CPU-only

    GetGraphicsCaps().has3DTexture = true;
    // These three calls produce the three recorded uploads in order. The flags below belong to
    // them by index: 2 for the first upload, 0 for UpdateImageData and 2 for UploadToGfxDevice.
    ASSERT_TRUE(texture->UploadTexture(false));
    texture->UpdateImageData(false);
    texture->UploadToGfxDevice();
    ASSERT_EQ(m_Device.volumeUploads.size(), 3u);
    const RecordingGfxDevice::RecordedVolumeUpload& first = m_Device.volumeUploads[0];
    EXPECT_EQ(first.texture, texture->GetTextureID());
    EXPECT_EQ(first.width, 4);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(first.depth, 8);
    EXPECT_EQ(first.mipCount, 4);
    EXPECT_EQ(first.bytes.size(), texture->GetDataSize());
    // Created on the first upload and when asked to re-upload; updated in place otherwise.
    EXPECT_EQ(first.flags, 2u);
    EXPECT_EQ(m_Device.volumeUploads[1].flags, 0u);
    EXPECT_EQ(m_Device.volumeUploads[2].flags, 2u);
    // Uploading also enters the texture in the ID map and applies its sampler settings with the 3D
    // dimension.
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    ASSERT_FALSE(m_Device.samplerChanges.empty());
    EXPECT_EQ(m_Device.samplerChanges.back().dimension, kTexDim3D);

    texture->UnloadFromGfxDevice(false);
    ASSERT_EQ(m_Device.deletedTextures.size(), 1u);
    EXPECT_EQ(m_Device.deletedTextures[0], texture->GetTextureID());
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(Texture3DTest, RebuildingMipsAveragesFromLevelZero)
{
    Texture3D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(2, 2, 2, kTexFormatRGBA32, true));
    std::vector<ColorRGBA32> top(8, ColorRGBA32(200, 100, 50, 255));
    // One texel of the eight has red 0 and the other seven have 200, so the average is 1400 / 8 =
    // 175. Green is the same everywhere and must come out exact.
    top[0] = ColorRGBA32(0, 100, 50, 255);
    texture->SetPixels32(8, top.data(), 0);
    texture->RebuildMipMap();
    // Level 1 of a 2x2x2 volume is a single texel, so one variable is enough room for the output.
    ColorRGBA32 level1;
    texture->GetPixels32(&level1, 1);
    EXPECT_NEAR(level1.r, 175, 1);
    EXPECT_EQ(level1.g, 100);
}

TEST_F(Texture3DTest, TheStoredFormReadsBackAndRefusesDataOfTheWrongSize)
{
    Texture3D* source = Make();
    ASSERT_TRUE(source->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    std::vector<ColorRGBA32> pixels(64);
    for (int i = 0; i < 64; ++i)
        pixels[i] = ColorRGBA32(static_cast<uint8_t>(i), 0, 0, 255);
    source->SetPixels32(64, pixels.data(), 0);
    const dynamic_array<uint8_t> written = Write(*source);
    ASSERT_EQ(written.size(), kImageData + 292 + 0u);

    Texture3D* copy = Make();
    Read(*copy, written);
    ASSERT_EQ(copy->GetDataSize(), 292u);
    EXPECT_EQ(copy->GetDepth(), 4);
    EXPECT_EQ(copy->CountMipmaps(), 3);
    // Compares the whole chain. Only level 0 was set, so the fill bytes of the smaller levels have
    // to survive the round trip as well.
    EXPECT_EQ(std::memcmp(copy->GetData(), source->GetData(), 292), 0);

    struct Case
    {
        const char* name;
        size_t offset;
        int32_t value;
    };
    // Each case changes one field of a good stored form. The chain needs 292 bytes, so 291 is one
    // short and 256 covers level 0 alone; a 4x4x4 volume has 3 levels, so both 4 and 0 are
    // refused.
    const Case cases[] = {
        {"data size short of the chain", kDataSize, 291},
        {"byte count short of the chain", kByteCount, 256},
        {"depth not a power of two", kDepth, 3},
        {"width above 2048", kWidth, 4096},
        {"half format", kFormat, kTexFormatRHalf},
        {"mip count past the chain", kMipCount, 4},
        {"mip count 0", kMipCount, 0},
    };
    for (const Case& c : cases)
    {
        // A copy, so that the change made by one case does not reach the next.
        dynamic_array<uint8_t> bytes = written;
        Put(bytes, c.offset, c.value);
        Texture3D* target = Make();
        // The target differs from the stored texture in size, format and level count, so any field
        // taken over from the refused data would be noticed. Its own data is 2x2x2 one-byte
        // texels, 8 bytes.
        ASSERT_TRUE(target->InitTexture(2, 2, 2, kTexFormatAlpha8, false));
        const uint8_t* before = target->GetData();
        CapturedLog log;
        Read(*target, bytes);
        EXPECT_TRUE(log.Contains("Texture3D 'vol' refused")) << c.name << ": " << log.Text();
        // The texture keeps what it had.
        EXPECT_EQ(target->GetData(), before) << c.name;
        EXPECT_EQ(target->GetDataSize(), 8u) << c.name;
        EXPECT_EQ(target->GetDataWidth(), 2) << c.name;
    }
}
} // namespace Texture3DTesting
