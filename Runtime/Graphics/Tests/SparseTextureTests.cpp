// Sparse textures on the recording device with sparse caps set (the GL driver here has none):
// creation and its refusals, mip counts, per-level tile ranges, regions and the data handed on.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SparseTextureTesting
{
using ObjectModelTesting::ObjectModelTest;

// Gives each test a recording device and caps that claim sparse support, and keeps a list of the
// textures it makes so that TearDown can destroy them.
class SparseTextureTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&m_Device);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.sparseTextures = 1;
        // ETC2_RGB is left out on purpose: the refusal test uses it as the format the platform
        // cannot sample.
        for (int format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565, kTexFormatDXT5})
            caps.supportsTextureFormat[format] = true;
    }
    void TearDown() override
    {
        // Textures are destroyed while the device is still installed, because releasing one
        // deletes its texture on the device. The caps are global, so they are reset for later
        // tests.
        for (SparseTexture* texture : m_Made)
            DestroySingleObject(texture);
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
        ObjectModelTest::TearDown();
    }
    SparseTexture* Make()
    {
        auto* texture =
            static_cast<SparseTexture*>(Object::Produce(SparseTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        // The texture is listed before any initialisation, so one whose InitTexture is refused is
        // destroyed as well.
        m_Made.push_back(texture);
        return texture;
    }
    SparseTexture* Made1000(TextureFormat format = kTexFormatRGBA32)
    {
        SparseTexture* texture = Make();
        // Asking for -1 mips gives the full chain, so these textures have mips 0 to 9.
        EXPECT_TRUE(texture->InitTexture(1000, 1000, format, -1, false));
        return texture;
    }

    // Journal entries starting with the text.
    int Calls(const std::string& start) const
    {
        int count = 0;
        // rfind with position 0 can only match at the start, which makes it a prefix test; each
        // match adds 1.
        for (const std::string& call : m_Device.Calls())
            count += call.rfind(start, 0) == 0;
        return count;
    }

    RecordingGfxDevice m_Device;
    std::vector<SparseTexture*> m_Made;
};

TEST_F(SparseTextureTest, InitTextureRefusesWithItsMessages)
{
    struct Case
    {
        const char* name;
        int width, height, format;
        bool sparse;
        const char* message;
    };
    // Each case breaks one condition and keeps the others valid, so the message belongs to that
    // condition. A height of 16385 is refused as out of range.
    const Case cases[] = {
        {"format 24", 64, 64, 24, true, "Invalid texture format for SparseTexture"},
        {"no sparse support", 64, 64, kTexFormatRGBA32, false, "Sparse textures are not supported"},
        {"width 0", 0, 64, kTexFormatRGBA32, true, "SparseTexture has out of range width / height"},
        {"height 16385", 64, 16385, kTexFormatRGBA32, true, "SparseTexture has out of range width / height"},
        {"unsampled format", 64, 64, kTexFormatETC2_RGB, true,
         "SparseTexture format is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().sparseTextures = c.sparse ? 1 : 0;
        SparseTexture* texture = Make();
        CapturedLog log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, static_cast<TextureFormat>(c.format), 1, true)) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
        EXPECT_FALSE(texture->IsCreated()) << c.name;
    }
    // Every refusal above came before the device was asked for a texture.
    EXPECT_EQ(Calls("CreateSparseTexture"), 0);
}

TEST_F(SparseTextureTest, MipCountsAreClampedToTheChainAndTheTileSizeIsTheDevices)
{
    struct Case
    {
        int asked, kept;
    };
    // 1000 halves through 500, 250, 125, 62, 31, 15, 7 and 3 to 1, which is ten levels. So -1 and
    // 50 both end at 10, 0 is raised to 1, and 4 is kept.
    for (const Case& c : {Case{-1, 10}, Case{50, 10}, Case{0, 1}, Case{4, 4}})
    {
        SparseTexture* texture = Make();
        ASSERT_TRUE(texture->InitTexture(1000, 1000, kTexFormatRGBA32, c.asked, false));
        EXPECT_EQ(texture->CountMipmaps(), c.kept) << c.asked;
        EXPECT_EQ(texture->GetStoredColorSpace(), kTexColorSpaceSRGB);
    }
    // The tile size is set before InitTexture, and the texture then reports the device's 128x64 as
    // its own.
    m_Device.sparseTileSize = {128, 64};
    SparseTexture* linear = Make();
    ASSERT_TRUE(linear->InitTexture(512, 256, kTexFormatRGB565, 1, true));
    EXPECT_EQ(linear->GetStoredColorSpace(), kTexColorSpaceLinear);
    EXPECT_EQ(linear->GetTileWidth(), 128);
    EXPECT_EQ(linear->GetTileHeight(), 64);
    EXPECT_EQ(Texture::FindTextureByID(linear->GetTextureID()), linear);
    // The prefix stops before the colour space value, and the size 512x256 sets this call apart
    // from the 1000x1000 ones above.
    EXPECT_EQ(Calls("CreateSparseTexture 512x256 format 7 mips 1 colorspace"), 1);
}

// The tile range is the level's own: 1000 pixels in 256-pixel tiles is four tiles at mip 0,
// two at mip 1 (500) and one at mip 3 (125).
TEST_F(SparseTextureTest, TileIndicesAreCheckedAgainstTheLevelsTiles)
{
    SparseTexture* texture = Made1000();
    struct Case
    {
        int tileX, tileY, mip;
        const char* message; // null: accepted
    };
    // Accepted cases use the last valid tile of a level and the refused ones go one past it. Tile
    // 3 passes at mip 0 and tile 4 does not, while at mip 1 the limit falls to tile 1. Mip 10
    // equals the mip count, so it is the first level past the end.
    const Case cases[] = {
        {3, 0, 0, nullptr},
        {4, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {0, 3, 0, nullptr},
        {0, 4, 0, "Invalid tile Y index for sparse texture tile upload"},
        {1, 1, 1, nullptr},
        {2, 0, 1, "Invalid tile X index for sparse texture tile upload"},
        {0, 2, 1, "Invalid tile Y index for sparse texture tile upload"},
        {0, 0, 3, nullptr},
        {1, 0, 3, "Invalid tile X index for sparse texture tile upload"},
        {-1, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {0, 0, 10, "Invalid mip level for sparse texture tile upload"},
        {0, 0, -1, "Invalid mip level for sparse texture tile upload"},
    };
    for (const Case& c : cases)
    {
        // A new log for each case keeps one case's message from satisfying the next.
        CapturedLog log;
        EXPECT_EQ(texture->TileUploadErrorCheck(c.tileX, c.tileY, c.mip), c.message == nullptr)
            << c.tileX << "," << c.tileY << " mip " << c.mip;
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_TRUE(log.Text().empty()) << log.Text();
    }
    SparseTexture* uninitialised = Make();
    CapturedLog log;
    EXPECT_FALSE(uninitialised->TileUploadErrorCheck(0, 0, 0));
    EXPECT_TRUE(log.Contains("Uploading sparse texture tile before the texture is initialized!"));
}

TEST_F(SparseTextureTest, TileRegionsAreTheLevelLimitedToTheTile)
{
    SparseTexture* texture = Made1000();
    // Mip 3 is 125x125: 15625 pixels, 500 bytes a row.
    std::vector<ColorRGBA32> pixels(15625, ColorRGBA32(1, 2, 3, 4));
    {
        CapturedLog log;
        // The size is given in pixels here, so 15624 is one short of 125 * 125. The device then
        // receives bytes: 15625 * 4 = 62500.
        texture->UploadTileColor32(0, 0, 3, pixels.data(), 15624);
        EXPECT_TRUE(log.Contains("Not enough data passed for sparse texture tile upload"));
    }
    texture->UploadTileColor32(0, 0, 3, pixels.data(), 15625);
    // A single entry shows that the short upload before it never reached the device.
    ASSERT_EQ(m_Device.tileUploads.size(), 1u);
    EXPECT_EQ(m_Device.tileUploads[0].mip, 3);
    EXPECT_EQ(m_Device.tileUploads[0].dataSize, 62500);
    EXPECT_EQ(m_Device.tileUploads[0].rowPitch, 500);

    // Mip 0: whole 256x256 tiles.
    std::vector<uint8_t> bytes(256 * 256 * 4, 7);
    {
        CapturedLog log;
        // UploadTile counts bytes, unlike UploadTileColor32. Tile 3 starts at pixel 768 and only
        // 232 of the level's pixels remain, yet the full 256x256 tile is required: the region is
        // the smaller of level and tile size, not what is left at the edge.
        texture->UploadTile(3, 3, 0, bytes.data(), bytes.size() - 1);
        EXPECT_TRUE(log.Contains("Not enough data passed for sparse texture tile upload"));
    }
    texture->UploadTile(3, 3, 0, bytes.data(), bytes.size());
    ASSERT_EQ(m_Device.tileUploads.size(), 2u);
    EXPECT_EQ(m_Device.tileUploads[1].tileX, 3);
    EXPECT_EQ(m_Device.tileUploads[1].rowPitch, 1024);
    EXPECT_EQ(m_Device.tileUploads[1].bytes, bytes);
}

TEST_F(SparseTextureTest, NoDataIsPassedOnAsNullToEmptyTheTile)
{
    SparseTexture* texture = Made1000();
    // A null pointer with size 0 is not treated as too little data. It goes on to the device,
    // which sees an upload without data.
    texture->UploadTile(1, 2, 0, nullptr, 0);
    texture->UploadTileColor32(0, 0, 2, nullptr, 0);
    ASSERT_EQ(m_Device.tileUploads.size(), 2u);
    for (const RecordingGfxDevice::RecordedTileUpload& upload : m_Device.tileUploads)
    {
        EXPECT_FALSE(upload.hasData);
        EXPECT_EQ(upload.dataSize, 0);
        EXPECT_EQ(upload.texture, texture->GetTextureID());
    }
    EXPECT_EQ(m_Device.tileUploads[0].tileY, 2);
    EXPECT_EQ(m_Device.tileUploads[1].mip, 2);
}

TEST_F(SparseTextureTest, ColoursAreConvertedToTheFormatAndRefusedForCompressedOnes)
{
    SparseTexture* texture = Make();
    ASSERT_TRUE(texture->InitTexture(512, 512, kTexFormatRGB565, 1, true));
    std::vector<ColorRGBA32> pixels(256 * 256, ColorRGBA32(255, 0, 0, 255));
    texture->UploadTileColor32(1, 1, 0, pixels.data(), pixels.size());
    ASSERT_EQ(m_Device.tileUploads.size(), 1u);
    const RecordingGfxDevice::RecordedTileUpload& upload = m_Device.tileUploads[0];
    // Four-byte colours become two-byte pixels, so the tile shrinks from 262144 to 131072 bytes
    // and a row takes 256 * 2 = 512.
    EXPECT_EQ(upload.dataSize, 256 * 256 * 2);
    EXPECT_EQ(upload.rowPitch, 512);
    ASSERT_EQ(upload.bytes.size(), 256u * 256u * 2u);
    // The low byte comes first. Full red fills the top five bits, 31 << 11 = 0xF800.
    EXPECT_EQ(upload.bytes[0] | upload.bytes[1] << 8, 0xF800); // red in 565

    SparseTexture* compressed = Made1000(kTexFormatDXT5);
    CapturedLog log;
    compressed->UploadTileColor32(0, 0, 0, pixels.data(), pixels.size());
    EXPECT_TRUE(log.Contains("Can't upload color data into a compressed sparse texture"));
    // The count is still the one from the RGB565 upload, so the refused call passed nothing on.
    EXPECT_EQ(m_Device.tileUploads.size(), 1u);
}

TEST_F(SparseTextureTest, WithoutSparseSupportUploadsReturnSilently)
{
    SparseTexture* texture = Made1000();
    // Support is switched off only after the texture exists, and the data below is a full tile, so
    // the missing support is the one reason for nothing to be uploaded.
    GetGraphicsCaps().sparseTextures = 0;
    CapturedLog log;
    std::vector<uint8_t> bytes(256 * 256 * 4);
    texture->UploadTile(0, 0, 0, bytes.data(), bytes.size());
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    EXPECT_TRUE(m_Device.tileUploads.empty());
}

TEST_F(SparseTextureTest, UnloadingDeletesTheDeviceTextureAndUploadingDoesNotMakeItAgain)
{
    SparseTexture* texture = Made1000();
    texture->UnloadFromGfxDevice(false);
    EXPECT_FALSE(texture->IsCreated());
    ASSERT_EQ(m_Device.deletedTextures.size(), 1u);
    // Uploading does not bring the texture back: the creation count stays at 1. The second unload
    // then finds nothing to release, so the device sees one deletion in all.
    texture->UploadToGfxDevice();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(Calls("CreateSparseTexture"), 1);
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(m_Device.deletedTextures.size(), 1u);
}
} // namespace SparseTextureTesting
