/*
 * Follows a texture from its CPU pixels or resource file to the device and checks what the device
 * was handed. The fixture's recording device keeps a list of uploads, deletions and sampler
 * changes, which tests clear before the call they look at. Under caps presets that limit texture
 * sizes, the tests compare scaled and padded copies and the two IDs they go under. Others cover
 * upload flags, init flags, unloading and stream paths. The last test uses the synchronous upload
 * of a texture as the expected result for the same data streamed from a file.
 */
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/Testing/GraphicsCapsPresets.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace Texture2DUploadPathTesting
{
using ObjectModelTesting::ObjectModelTest;

// Unlike a caps preset held by the fixture, presets here are set inside each test that needs one,
// before its texture is made, because the device size is already worked out at initialisation.
class Texture2DUploadPathTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device stays installed until the base class is done, so device calls made in that
        // step still have somewhere to go.
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
    }
    Texture2D* Make(int width, int height, TextureFormat format, int flags)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetName("up");
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, -1));
        return texture;
    }
    // A 100x60 RGBA32 picture: left half red, right half blue.
    Texture2D* MakeHalves(int flags)
    {
        Texture2D* texture = Make(100, 60, kTexFormatRGBA32, flags);
        std::vector<ColorRGBA32> pixels(100 * 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                pixels[y * 100 + x] = x < 50 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255);
        // Writes level 0. The smaller levels of a texture with mips keep the fill until they are
        // rebuilt.
        texture->SetPixels32(0, pixels.data(), 100 * 60);
        return texture;
    }
    // Searches from the newest upload back, so a repeated upload hides the older one. The result
    // is null if the ID was not uploaded, and it points into the device's list, so it must not be
    // used after another upload or a clear.
    const RecordingGfxDevice::RecordedUpload* UploadOf(TextureID id) const
    {
        for (auto it = m_Device.textureUploads.rbegin(); it != m_Device.textureUploads.rend(); ++it)
            if (it->texture == id)
                return &*it;
        return nullptr;
    }

    RecordingGfxDevice m_Device;
};

TEST_F(Texture2DUploadPathTest, RestrictedNPOTGivesAScaledAndAPaddedCopyUnderBothIDs)
{
    ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kRestrictedNPOT);
    // 100 x 60 with mips has to be fitted, which gives 128 x 64 as the device size.
    Texture2D* texture = MakeHalves(Texture2D::kInitMipMaps);
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    texture->UploadTexture(false);
    const RecordingGfxDevice::RecordedUpload* scaled = UploadOf(texture->GetTextureID());
    const RecordingGfxDevice::RecordedUpload* padded = UploadOf(texture->GetUnscaledTextureID());
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(padded, nullptr);
    // Two different IDs show that the padded copy is a device texture of its own.
    ASSERT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_EQ(scaled->width, 128);
    EXPECT_EQ(scaled->height, 64);
    // The chain is that of the fitted size: 128 down to 1 is 8 levels.
    EXPECT_EQ(scaled->mipCount, 8);
    EXPECT_EQ(padded->width, 128);
    EXPECT_EQ(padded->height, 64);
    // Both IDs must lead back to the one texture object that owns them.
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetUnscaledTextureID()), texture);
    // Reads red and blue of a pixel in level 0, which comes first in the bytes. The row length of
    // 128 is fixed, so it fits the two uploads of this test alone.
    auto at = [](const RecordingGfxDevice::RecordedUpload& upload, int x, int y) {
        return ColorRGBA32(upload.bytes[static_cast<size_t>(y * 128 + x) * 4], 0, upload.bytes[(y * 128 + x) * 4 + 2],
                           0);
    };
    // Scaled: the halves stretch over the whole width; padded: the last column repeats.
    EXPECT_EQ(at(*scaled, 60, 10).r, 255);
    // Scaling moves the edge between the colours from column 50 to 50 * 128 / 100 = 64, so column
    // 60 is red and 70 is blue. Padding leaves the edge at 50, which makes column 60 blue.
    EXPECT_EQ(at(*scaled, 70, 10).b, 255);
    EXPECT_EQ(at(*padded, 60, 10).b, 255);
    EXPECT_EQ(at(*padded, 127, 63).b, 255);
    EXPECT_EQ(at(*padded, 10, 63).r, 255) << "the last row repeats";
}

TEST_F(Texture2DUploadPathTest, UsageModeSixPadsUnderTheMainIDOnly)
{
    ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kRestrictedNPOT);
    Texture2D* texture = MakeHalves(Texture2D::kInitMipMaps);
    // The mode has to be set before the upload, as it decides which copies are made.
    texture->SetUsageMode(6);
    texture->UploadTexture(false);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    const RecordingGfxDevice::RecordedUpload& upload = m_Device.textureUploads[0];
    EXPECT_EQ(upload.texture, texture->GetTextureID());
    EXPECT_EQ(upload.bytes[static_cast<size_t>(10 * 128 + 120) * 4 + 2], 255) << "padded, not scaled";
    EXPECT_FALSE(texture->IsUnscaledUploaded());
    // With no second copy there is no second ID, and asking for the unscaled one gives the main
    // ID.
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_EQ(texture->GetGLWidth(), 128);
    // The texel size follows the padded height of 64 and not the 60 rows of the picture.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 64.0f);
}

TEST_F(Texture2DUploadPathTest, ABlockFormatWithoutNPOTIsDecodedForTheMainIDAndCopiedForTheUnscaled)
{
    ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kNoNPOT);
    // 30 pixels need 8 blocks of 4, which already span 32. The stored blocks therefore fill the
    // power-of-two size without any padding.
    Texture2D* texture = Make(30, 30, kTexFormatDXT5, 0);
    EXPECT_EQ(texture->GetGLWidth(), 32);
    texture->UploadTexture(false);
    const RecordingGfxDevice::RecordedUpload* scaled = UploadOf(texture->GetTextureID());
    const RecordingGfxDevice::RecordedUpload* blocks = UploadOf(texture->GetUnscaledTextureID());
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(blocks, nullptr);
    // Blocks cannot be scaled as they are, so the scaled copy is made from decoded pixels and goes
    // up uncompressed.
    EXPECT_EQ(scaled->format, kTexFormatRGBA32);
    EXPECT_EQ(scaled->width, 32);
    EXPECT_EQ(blocks->format, kTexFormatDXT5);
    EXPECT_EQ(blocks->width, 32);
    // 8 x 8 blocks of 16 bytes are 1024 bytes.
    EXPECT_EQ(blocks->bytes.size(), 8u * 8u * 16u);
}

TEST_F(Texture2DUploadPathTest, BlocksWithoutADecoderUploadTheSubstituteAndSayItOnce)
{
    ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kNoNPOT);
    // 60 is not a power of two, so the device needs a prepared copy, and that would take a decoder
    // for this format.
    Texture2D* texture = Make(60, 60, kTexFormatPVRTC_RGBA4, 0);
    CapturedLog log;
    texture->UploadTexture(false);
    // The second upload shows that the substitute is sent again while the message is not repeated.
    texture->UploadTexture(false);
    ASSERT_EQ(m_Device.textureUploads.size(), 2u);
    for (const auto& upload : m_Device.textureUploads)
    {
        EXPECT_EQ(upload.width, 1) << "the 0xCD fill never reaches the device";
        EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
    }
    EXPECT_EQ(log.Count("its pixels cannot be prepared for the device"), 1u) << log.Text();
    // 64 x 64 pixels are more than the 60 x 60 level needs, so the failure below comes from the
    // missing decoder and not from the buffer size.
    std::vector<ColorRGBA32> pixels(64 * 64);
    EXPECT_FALSE(texture->GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())));
}

TEST_F(Texture2DUploadPathTest, BlocksShortOfTheirLastRowAreNotPaddedPastTheirData)
{
    // ETC2 of 4 x 26 holds 52 bytes: its seventh block row is only half there.
    ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kNoNPOT);
    // Six full block rows of 8 bytes take 48 bytes, which leaves 4 for the seventh row. Padding
    // from whole blocks would need 56 and read past the end.
    Texture2D* texture = Make(4, 26, kTexFormatETC2_RGB, 0);
    ASSERT_EQ(texture->GetPixelData().size(), 52u);
    CapturedLog log;
    texture->UploadTexture(false);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    // A width of 1 is the substitute, sent once in place of a padded copy.
    EXPECT_EQ(m_Device.textureUploads[0].width, 1);
    EXPECT_TRUE(log.Contains("cannot be prepared for the device")) << log.Text();
}

TEST_F(Texture2DUploadPathTest, UploadFlagsFollowReuploadAndReadability)
{
    struct Case
    {
        bool readable, first, reuploadAll;
        uint32_t flags;
        bool keepsPixels;
    };
    // A first upload or a forced one gives 0x3, and a repeated one gives 0x1. A readable texture
    // adds 0x10 and keeps its pixels, while an unreadable one lacks that bit and loses them.
    const Case cases[] = {
        {true, true, false, 0x3 | 0x10, true},
        {true, false, false, 0x1 | 0x10, true},
        {true, false, true, 0x3 | 0x10, true},
        {false, true, false, 0x3, false},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make(4, 4, kTexFormatRGBA32, 0);
        texture->SetIsReadable(c.readable);
        // For a repeated upload, one is done ahead of time. The list is cleared afterwards so that
        // only the second is counted.
        if (!c.first)
            texture->UploadTexture(false);
        m_Device.textureUploads.clear();
        texture->UploadTexture(c.reuploadAll);
        ASSERT_EQ(m_Device.textureUploads.size(), 1u);
        EXPECT_EQ(m_Device.textureUploads[0].flags, c.flags) << c.readable << c.first << c.reuploadAll;
        EXPECT_EQ(!texture->GetPixelData().empty(), c.keepsPixels);
    }
    // The init flag adds 0x4 to the flags of an ordinary first upload.
    Texture2D* flagged = Make(4, 4, kTexFormatRGBA32, Texture2D::kInitUploadFlag4);
    flagged->UploadTexture(false);
    EXPECT_EQ(m_Device.textureUploads.back().flags, 0x3u | 0x4u | 0x10u);
}

TEST_F(Texture2DUploadPathTest, WithoutPixelsTheUploadIsRefusedAndTheDeviceKeepsItsTexture)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, 0);
    texture->SetIsReadable(false);
    // This upload succeeds and drops the CPU pixels, so the next one has nothing to send.
    texture->UploadTexture(false);
    m_Device.textureUploads.clear();
    CapturedLog log;
    texture->UploadTexture(false);
    EXPECT_TRUE(log.Contains("No texture data available to upload"));
    EXPECT_TRUE(m_Device.textureUploads.empty());
    // Reloading a texture without pixels and without a file keeps its sampler settings.
    texture->SetFilterMode(kTexFilterNearest);
    // Clears the change made by SetFilterMode itself, so the one found below must come from the
    // reload.
    m_Device.samplerChanges.clear();
    texture->UploadToGfxDevice();
    ASSERT_FALSE(m_Device.samplerChanges.empty());
    EXPECT_EQ(m_Device.samplerChanges.back().filter, kTexFilterNearest);
}

TEST_F(Texture2DUploadPathTest, AMadeUnreadableTextureIgnoresUnforcedUnloadsAndReloads)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, 0);
    // The second argument makes the texture unreadable, which drops its CPU pixels once they have
    // been uploaded.
    texture->Apply(false, true);
    EXPECT_TRUE(texture->GetPixelData().empty());
    m_Device.textureUploads.clear();
    // Without CPU pixels the device copy could not be made again, so an unforced unload leaves it
    // alone.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(m_Device.deletedTextures.empty());
    // The reload has no pixels either, and it must not replace the device copy that is still good.
    texture->UploadToGfxDevice();
    EXPECT_TRUE(m_Device.textureUploads.empty());
    texture->UnloadFromGfxDevice(true);
    EXPECT_EQ(m_Device.deletedTextures.size(), 1u);
}

TEST(TextureStreamPath, OnlyPathsBesideTheirFileAreAccepted)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // Only a whole path part equal to two dots is refused, so "..a/b.." passes while "a/../../b"
    // does not. Absolute paths, backslashes and the empty path are refused. The archive prefix is
    // allowed, but the parts after it follow the same rule.
    const Case cases[] = {{"sharedassets0.resS", true},
                          {"data/level0.resS", true},
                          {"", false},
                          {"/etc/passwd", false},
                          {"../secret.resS", false},
                          {"a/../../b", false},
                          {"a\\b", false},
                          {"..a/b..", true},
                          {"archive:/CAB-1/CAB-1.resS", true},
                          {"archive:/../CAB-1.resS", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableTextureStreamPath(c.path), c.accepted) << c.path;
}

TEST(TextureEndianess, SixteenAndThirtyTwoBitFormatsAreSwapped)
{
    const std::vector<uint8_t> source = {1, 2, 3, 4};
    struct Case
    {
        int format;
        std::vector<uint8_t> swapped;
    };
    // Four source bytes show the width of each swap: 1 2 3 4 becomes 2 1 4 3 for a 16-bit pixel
    // and 4 3 2 1 for a 32-bit float. RGBA32 is stored byte by byte and stays as it is.
    const Case cases[] = {
        {kTexFormatRGB565, {2, 1, 4, 3}}, {kTexFormatARGBFloat, {4, 3, 2, 1}}, {kTexFormatRGBA32, {1, 2, 3, 4}}};
    for (const Case& c : cases)
    {
        // The conversion works in place, so every case starts from a new copy.
        std::vector<uint8_t> bytes = source;
        ConvertTextureEndianessRead(c.format, bytes.data(), 4);
        EXPECT_EQ(bytes, c.swapped) << c.format;
    }
}

TEST_F(Texture2DUploadPathTest, InitFlagsKeepTheDeviceTextureOrTheCPUDataAway)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, 0);
    texture->UploadTexture(false);
    m_Device.deletedTextures.clear();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kInitKeepDeviceTexture, 1, 1));
    EXPECT_TRUE(m_Device.deletedTextures.empty()) << "0x20 keeps the device texture";
    EXPECT_TRUE(texture->IsUploaded());
    // Without the keep flag the device texture is deleted. No CPU block is made, but the new size
    // is still recorded.
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kInitNoCPUData, 1, 1));
    EXPECT_EQ(m_Device.deletedTextures.size(), 1u);
    EXPECT_EQ(texture->GetSharedTextureData(), nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 8);
}

TEST_F(Texture2DUploadPathTest, ANativeTextureIsRegisteredUnderTheIDAndKeepsNoCPUData)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, 0);
    // The last argument is a native handle. The test treats it as a plain number that has to come
    // back unchanged.
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 1, 0x1234));
    EXPECT_EQ(texture->GetNativeTexturePtr(), 0x1234);
    // The caller passed 0 as flags, so initialising with a native handle set this one by itself.
    EXPECT_NE(texture->GetInitFlags() & Texture2D::kInitNoCPUData, 0u);
    EXPECT_EQ(texture->GetSharedTextureData(), nullptr);
    EXPECT_EQ(texture->GetGLWidth(), 64);
    // Deletions caused by setting up the texture are cleared, so the list shows just what
    // destroying it does.
    m_Device.deletedTextures.clear();
    DestroySingleObject(texture);
    EXPECT_TRUE(m_Device.deletedTextures.empty()) << "the native texture is not ours to delete";
}

TEST_F(Texture2DUploadPathTest, RebuildMipMapAveragesLevelZeroAndRefusesBlocks)
{
    Texture2D* texture = Make(2, 2, kTexFormatAlpha8, Texture2D::kInitMipMaps);
    const uint8_t level0[4] = {0, 100, 100, 200};
    // Four bytes cover level 0 only. The fifth, the 1 x 1 level, is left for the rebuild.
    ASSERT_TRUE(texture->SetPixelData(level0, 4));
    texture->RebuildMipMap();
    ASSERT_EQ(texture->GetPixelData().size(), 5u);
    // (0 + 100 + 100 + 200) / 4 = 100.
    EXPECT_EQ(texture->GetPixelData()[4], 100);
    Texture2D* blocks = Make(8, 8, kTexFormatDXT1, Texture2D::kInitMipMaps);
    CapturedLog log;
    blocks->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(Texture2DUploadPathTest, RestrictedSupportClampsANonPowerOfTwoTextureWithoutMips)
{
    ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kRestrictedNPOT);
    Texture2D* texture = Make(100, 60, kTexFormatRGBA32, 0);
    // Without mips the restricted device can sample this size, so it is not fitted to 128. The
    // price is the wrap mode, which becomes clamp, while the power-of-two texture below keeps
    // repeat.
    EXPECT_EQ(texture->GetGLWidth(), 100);
    EXPECT_FALSE(texture->IsPowerOfTwo());
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    Texture2D* power = Make(64, 32, kTexFormatRGBA32, 0);
    EXPECT_EQ(power->GetWrapMode(), kTexWrapRepeat);
}

TEST_F(Texture2DUploadPathTest, AStreamedTextureUploadsFromItsFileAndKeepsNoPixels)
{
    // The file system the resource file is read through starts with the run time.
    const bool startedRuntime = !IsRuntimeInitialized();
    RuntimeInitialize();
    const char* kFile = "texture2d_stream_test.resS";
    // 16 bytes of lead-in, then the 64 bytes of a 4 x 4 RGBA32 image. Each image byte equals its
    // position in the file, so a read from a wrong offset shows.
    std::vector<uint8_t> file(16 + 4 * 4 * 4, 0);
    for (size_t i = 16; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i);
    FILE* out = std::fopen(kFile, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    struct Case
    {
        const char* path;
        uint32_t offset;
        bool uploads; // the file's pixels, else the 1x1 substitute
    };
    // The file has 80 bytes, and 16 + 64 reaches exactly its end. Starting at 17 would need 81 and
    // is refused. The last path is refused for its two dots, whatever the file holds.
    const Case cases[] = {{kFile, 16, true}, {kFile, 17, false}, {"../texture2d_stream_test.resS", 16, false}};
    for (const Case& c : cases)
    {
        Texture2D* texture = Make(4, 4, kTexFormatRGBA32, 0);
        StreamingInfo stream;
        stream.path = c.path;
        stream.offset = c.offset;
        stream.size = 64;
        // Make gave the texture CPU pixels of its own. Pointing it at the file means the load must
        // use the file and leave no pixels behind.
        texture->SetStreamDataForTests(stream);
        m_Device.textureUploads.clear();
        CapturedLog log;
        texture->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(texture->GetPixelData().empty()) << c.path;
        // The upload is already recorded when the load call returns, so there is nothing to wait
        // for here.
        ASSERT_EQ(m_Device.textureUploads.size(), 1u);
        const auto& upload = m_Device.textureUploads[0];
        if (c.uploads)
        {
            EXPECT_EQ(log.Text(), "");
            EXPECT_EQ(upload.width, 4);
            EXPECT_EQ(upload.bytes, std::vector<uint8_t>(file.begin() + 16, file.end()));
        }
        else
        {
            EXPECT_TRUE(log.Contains("streamed data refused")) << log.Text();
            EXPECT_EQ(upload.width, 1);
        }
        // Gone before the run time ends.
        DestroySingleObject(texture);
    }
    std::remove(kFile);
    if (startedRuntime)
        RuntimeCleanup();
}
// A texture streamed from its resource file to a device that cannot sample its size gets its
// copies built after the read, in the upload ring: they must be what the synchronous path
// builds from the same CPU pixels, under the same two IDs.
TEST_F(Texture2DUploadPathTest, AStreamedTextureTheDeviceCannotSampleGetsTheCopiesTheSynchronousPathMakes)
{
    const bool startedRuntime = !IsRuntimeInitialized();
    RuntimeInitialize();
    // Remembers whether this test has to run the read manager itself. If so, it is started and
    // stopped once per case.
    const bool startedReads = !IsAsyncReadManagerRunning();
    struct Case
    {
        GraphicsCapsPreset caps;
        int width, height;
        TextureFormat format;
        int flags, usageMode;
        int uploads; // 2: scaled under the main ID, padded under the unscaled one; 1: padded only
    };
    // The second case differs from the first in its usage mode alone, which turns two uploads into
    // one.
    const Case cases[] = {
        {GraphicsCapsPreset::kRestrictedNPOT, 100, 60, kTexFormatRGBA32, Texture2D::kInitMipMaps, 0, 2},
        {GraphicsCapsPreset::kRestrictedNPOT, 100, 60, kTexFormatRGBA32, Texture2D::kInitMipMaps, 6, 1},
        {GraphicsCapsPreset::kNoNPOT, 30, 30, kTexFormatDXT5, 0, 0, 2},
    };
    const char* kFile = "texture2d_stream_copies_test.resS";
    constexpr uint32_t kOffset = 32;
    for (const Case& c : cases)
    {
        ScopedGraphicsCapsPreset caps(c.caps);
        Texture2D* direct = Make(c.width, c.height, c.format, c.flags);
        direct->SetUsageMode(c.usageMode);
        std::vector<uint8_t> stored(direct->GetPixelData().size());
        // The factor 29 is odd, so the low byte takes 256 different values before repeating, and
        // the shifted index changes the pattern between stretches of 128. Misplaced rows or blocks
        // therefore give different bytes.
        for (size_t i = 0; i < stored.size(); ++i)
            stored[i] = static_cast<uint8_t>((i * 29) ^ (i >> 7));
        ASSERT_TRUE(direct->LoadRawTextureData(stored.data(), stored.size()));
        // The lead-in has a fixed value, so a read that ignores the offset would carry it into the
        // pixels.
        std::vector<uint8_t> file(kOffset, 0xEE);
        file.insert(file.end(), stored.begin(), stored.end());
        FILE* out = std::fopen(kFile, "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
        m_Device.textureUploads.clear();
        direct->UploadTexture(false);
        ASSERT_EQ(m_Device.textureUploads.size(), size_t(c.uploads));
        // A copy and not a reference, because the device's list is cleared and filled again for
        // the streamed texture.
        const std::vector<RecordingGfxDevice::RecordedUpload> expected = m_Device.textureUploads;

        if (startedReads)
            InitializeAsyncReadManager();
        // Same size, format, flags and usage mode as the direct texture, so any difference in the
        // uploads comes from the path taken.
        Texture2D* streamed = Make(c.width, c.height, c.format, c.flags);
        streamed->SetUsageMode(c.usageMode);
        {
            StreamingInfo stream;
            stream.path = kFile;
            stream.offset = kOffset;
            stream.size = static_cast<uint32_t>(stored.size());
            streamed->SetStreamDataForTests(stream);
        }
        m_Device.textureUploads.clear();
        streamed->AwakeFromLoad(kDidLoadFromDisk);
        AsyncUploadManager& manager = GetAsyncUploadManager();
        const AsyncFence fence = manager.GetAsyncFence(*streamed);
        // A null instruction would mean that no upload is pending, and the comparison would then
        // not test the path through the ring.
        ASSERT_NE(fence.instruction, nullptr) << "the copies are built in the ring, not from CPU pixels";
        // Waits for the upload behind the fence, so the recorded list is complete before it is
        // compared.
        manager.SyncAsyncResourceUpload(m_Device, fence, 4);
        ASSERT_EQ(m_Device.textureUploads.size(), expected.size()) << c.usageMode;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& got = m_Device.textureUploads[i];
            // The order matters: the main ID is uploaded first and the unscaled one second.
            EXPECT_EQ(got.texture, i == 0 ? streamed->GetTextureID() : streamed->GetUnscaledTextureID());
            EXPECT_EQ(got.width, expected[i].width);
            EXPECT_EQ(got.height, expected[i].height);
            EXPECT_EQ(got.format, expected[i].format);
            EXPECT_EQ(got.mipCount, expected[i].mipCount);
            // Compared with == inside EXPECT_TRUE, so a mismatch does not print two whole images.
            EXPECT_TRUE(got.bytes == expected[i].bytes) << "upload " << i << " of usage mode " << c.usageMode;
        }
        EXPECT_EQ(streamed->IsUnscaledUploaded(), c.uploads == 2);
        EXPECT_EQ(streamed->GetGLWidth(), direct->GetGLWidth());
        // Uploads are reset and files closed before the read manager stops and the textures go.
        // The next case writes the same file again, so nothing may still hold it open.
        manager.Reset();
        AsyncReadForceCloseAllFiles();
        if (startedReads)
            CleanupAsyncReadManager();
        DestroySingleObject(streamed);
        DestroySingleObject(direct);
    }
    std::remove(kFile);
    if (startedRuntime)
        RuntimeCleanup();
}
} // namespace Texture2DUploadPathTesting
