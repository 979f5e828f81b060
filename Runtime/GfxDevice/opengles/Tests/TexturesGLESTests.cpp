/*
 * Checks texture uploads, sparse tiles, copy compatibility and the id map through the calls that
 * reach a recording GL driver. A fixture test sets the driver's answers, starts a device at a
 * level, changes single capabilities and then compares returned sizes, recorded calls and log
 * lines. Driver answers have to be set before Start and capabilities after it. Sparse textures,
 * texture records and the id map are shared by the whole process, so the fixture's destructor
 * clears them. The last test works on the id map alone, without a device.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Adds the cleanup of process-wide texture state to the fake device. Tests that register a texture
// id should take it from Id so that its record goes away with the fixture.
class TexturesFakeGLES : public FakeDeviceGLES
{
protected:
    // Runs before the base class is destroyed, so the fake device and its driver are still there
    // for the deletions. The id map goes last, after the records have been removed by id.
    ~TexturesFakeGLES() override
    {
        DestroySparseTexturesGLES();
        for (uint32_t id : m_Ids)
            gles::DeleteTextureRecord(TextureID(id));
        TextureIdMap::Uninitialize();
    }
    // Notes the id for deletion. A plain TextureID(n) is enough where a test just looks an id up.
    TextureID Id(uint32_t id)
    {
        m_Ids.push_back(id);
        return TextureID(id);
    }
    // Adds up allocating and updating calls, so the result is the same whichever way an image is
    // delivered. Compressed uploads and glTexStorage calls are not included.
    int ImageCalls() const
    {
        return driver.Count("glTexImage2D") + driver.Count("glTexSubImage2D") + driver.Count("glTexImage3D") +
               driver.Count("glTexSubImage3D");
    }
    std::vector<uint32_t> m_Ids;
};

// Asks which format the data is handed to GL in. Some formats have a fixed answer, while others
// depend on what the device supports, so capabilities are switched by hand between the questions.
TEST_F(TexturesFakeGLES, UploadFormatsFollowTheDevice)
{
    Start(kGfxLevelES3);
    GraphicsCaps& caps = GetGraphicsCaps();
    // Pairs of the stored format and the one delivered. Alpha or blue in front is reordered to
    // RGBA or RGB at the same pixel size; the others pass unchanged.
    const std::pair<TextureFormat, TextureFormat> fixed[] = {
        {kTexFormatARGB4444, kTexFormatRGBA4444}, {kTexFormatARGB32, kTexFormatRGBA32},
        {kTexFormatBGR24, kTexFormatRGB24},       {kTexFormatRGBA32, kTexFormatRGBA32},
        {kTexFormatRGB565, kTexFormatRGB565},     {kTexFormatAlpha8, kTexFormatAlpha8},
    };
    for (auto [format, upload] : fixed)
        EXPECT_EQ(gles::GetUploadFormat(format), upload) << format;

    // BGRA is kept where the device takes it and reordered to RGBA where it does not.
    caps.supportsTextureFormat[kTexFormatBGRA32] = false;
    EXPECT_EQ(gles::GetUploadFormat(kTexFormatBGRA32), kTexFormatRGBA32);
    caps.supportsTextureFormat[kTexFormatBGRA32] = true;
    EXPECT_EQ(gles::GetUploadFormat(kTexFormatBGRA32), kTexFormatBGRA32);
    caps.supportsTextureFormat[kTexFormatARGBFloat] = false;
    caps.supportsTextureFormat[kTexFormatRGBAFloat] = true;
    EXPECT_EQ(gles::GetUploadFormat(kTexFormatARGBFloat), kTexFormatRGBAFloat);
    // With both float orders missing, the last resort is RGBA with 8 bits per channel.
    caps.supportsTextureFormat[kTexFormatRGBAFloat] = false;
    EXPECT_EQ(gles::GetUploadFormat(kTexFormatARGBFloat), kTexFormatRGBA32);

    // Alpha goes to RGBA only on desktop levels without full swizzles.
    caps.gles.level = kGfxLevelCore45;
    caps.gles.swizzleSupport = 1;
    EXPECT_EQ(gles::GetUploadFormat(kTexFormatAlpha8), kTexFormatRGBA32);
    // With 2 the swizzle can place the alpha, so the format stays at one byte per pixel even on
    // this desktop level.
    caps.gles.swizzleSupport = 2;
    EXPECT_EQ(gles::GetUploadFormat(kTexFormatAlpha8), kTexFormatAlpha8);
}

// The return value counts the bytes used and not the bytes passed in: all cases get the same
// 504-byte buffer, and the smaller ones leave its tail untouched.
TEST_F(TexturesFakeGLES, LevelsAndFacesAreUploadedAndCounted)
{
    // The total is 21 pixels per face times the pixel size: 84 bytes with 4, 42 with 2 and 63 with
    // 3. A cube has six faces of 84 bytes, 504 in all, and 6 x 3 = 18 images.
    struct Case
    {
        TextureDimension dimension;
        TextureFormat format;
        int images;
        size_t total;
    };
    // 4x4 with 3 levels: 16 + 4 + 1 pixels per face.
    const Case cases[] = {
        {kTexDim2D, kTexFormatRGBA32, 3, 84},
        {kTexDimCUBE, kTexFormatRGBA32, 18, 6 * 84},
        {kTexDim2D, kTexFormatARGB4444, 3, 42}, // delivered as 13: same size
        {kTexDim2D, kTexFormatBGR24, 3, 63},
    };
    Start(kGfxLevelES3);
    const std::vector<unsigned char> data(6 * 84, 0x5A);
    for (const Case& c : cases)
    {
        driver.ClearCalls();
        // Distance from one cube face to the next, here a full mip chain without padding. A 2D
        // texture has no second face and passes 0.
        const size_t face = c.dimension == kTexDimCUBE ? 84 : 0;
        EXPECT_EQ(gles::UploadTexture(*api, 7, c.dimension, c.format, data.data(), data.size(), face, 4, 4, 1, 3, 0,
                                      kTexColorSpaceLinear, 0),
                  c.total)
            << c.format;
        EXPECT_EQ(ImageCalls(), c.images) << c.format;
    }
    // Format 2 reaches GL as 4-4-4-4 RGBA.
    driver.ClearCalls();
    gles::UploadTexture(*api, 7, kTexDim2D, kTexFormatARGB4444, data.data(), data.size(), 0, 4, 4, 1, 1, 0,
                        kTexColorSpaceLinear, 0);
    // 3553 is GL_TEXTURE_2D, followed by level 0, offset 0,0 and size 4 x 4. The driver writes
    // pointers as p.
    EXPECT_TRUE(driver.Called("glTexSubImage2D(3553,0,0,0,4,4," + std::to_string(GL_RGBA) + "," +
                              std::to_string(GL_UNSIGNED_SHORT_4_4_4_4) + ",p)"))
        << ::testing::PrintToString(driver.CallsOf({"glTexSubImage2D", "glTexImage2D"}));
}

// Data that is too small must be refused before any GL call, with a result of 0 or false and one
// log line per attempt.
TEST_F(TexturesFakeGLES, ShortUploadDataIsRefusedWithALogLine)
{
    Start(kGfxLevelES3);
    const std::vector<unsigned char> data(6 * 84, 0);
    LogRecorderGLES log;
    struct Case
    {
        TextureDimension dimension;
        size_t size, face;
    };
    // The sizes sit right at the limit. 83 is one less than the 84 bytes of three levels and 503
    // one less than six faces. In the last case the total is enough, but a face needs 84 bytes and
    // the next would begin after 80.
    const Case cases[] = {
        {kTexDim2D, 83, 0}, // one byte short of 3 levels
        {kTexDimCUBE, 6 * 84 - 1, 84},
        {kTexDimCUBE, 6 * 84, 80}, // faces overlap
    };
    for (const Case& c : cases)
        EXPECT_EQ(gles::UploadTexture(*api, 7, c.dimension, kTexFormatRGBA32, data.data(), c.size, c.face, 4, 4, 1, 3,
                                      0, kTexColorSpaceLinear, 0),
                  0u);
    // 2 x 2 pixels of 3 bytes need 12 bytes, so 11 are refused here and exactly 12 are accepted
    // further down.
    EXPECT_FALSE(
        gles::UploadTexture2DSubData(*api, 7, kTexFormatRGB24, data.data(), 11, 0, 0, 0, 2, 2, kTexColorSpaceLinear));
    // Three from the table and one from the partial update.
    EXPECT_EQ(log.Count("Texture upload data is too short"), 4);
    EXPECT_EQ(ImageCalls(), 0);
    // Not even storage was allocated, so a refused upload leaves the texture as it was.
    EXPECT_EQ(driver.Count("glTexStorage2D"), 0);
    EXPECT_TRUE(
        gles::UploadTexture2DSubData(*api, 7, kTexFormatRGB24, data.data(), 12, 0, 1, 1, 2, 2, kTexColorSpaceLinear));
    EXPECT_EQ(ImageCalls(), 1);
}

// Without DXT5 support the blocks are unpacked on the CPU and sent as plain RGBA, level by level.
TEST_F(TexturesFakeGLES, BlockFormatsTheDeviceLacksAreDecodedToRGBA)
{
    Start(kGfxLevelES3);
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = false;
    LogRecorderGLES log;
    // A DXT5 block covers 4 x 4 pixels in 16 bytes. Level 1 is 4 x 2 and still takes a whole
    // block.
    const std::vector<unsigned char> blocks(32 + 16, 0); // two blocks at level 0 (8x4), one at level 1
    // The result counts decoded bytes: 8 x 4 x 4 = 128 plus 4 x 2 x 4 = 32 gives 160, although 48
    // bytes went in.
    EXPECT_EQ(gles::UploadTexture(*api, 7, kTexDim2D, kTexFormatDXT5, blocks.data(), blocks.size(), 0, 8, 4, 1, 2, 0,
                                  kTexColorSpaceLinear, 0),
              8u * 4u * 4u + 4u * 2u * 4u);
    // One warning for the texture, not one per level.
    EXPECT_EQ(log.Count("WARNING: DXT texture format is not supported, decompressing texture"), 1);
    const std::string rgba = std::to_string(GL_RGBA) + "," + std::to_string(GL_UNSIGNED_BYTE);
    // The compressed entry points are in the filter too, so the exact list also proves that no
    // block data was sent. Level 1 goes out as 4 x 2, without the two padding rows of its block.
    EXPECT_EQ(driver.CallsOf({"glTexSubImage2D", "glCompressedTexSubImage2D", "glCompressedTexImage2D"}),
              (std::vector<std::string>{"glTexSubImage2D(3553,0,0,0,8,4," + rgba + ",p)",
                                        "glTexSubImage2D(3553,1,0,0,4,2," + rgba + ",p)"}));
}

// Covers creation with a size that does and one that does not fit the tiles, then committing,
// filling and releasing single tiles.
TEST_F(TexturesFakeGLES, SparseTexturesNeedWholeTilesAndPlaceTilesByTheirSize)
{
    // What the driver reports as tile size and number of sparse levels. These, the extension and
    // its exported function are all needed before Start for sparseTextures to come out true.
    driver.integers[GL_VIRTUAL_PAGE_SIZE_X_EXT] = 128;
    driver.integers[GL_VIRTUAL_PAGE_SIZE_Y_EXT] = 128;
    driver.integers[GL_NUM_SPARSE_LEVELS_EXT] = 2;
    driver.extensions = {"GL_EXT_sparse_texture"};
    driver.exported = {"glTexPageCommitmentEXT"};
    Start(kGfxLevelES31AEP);
    ASSERT_TRUE(GetGraphicsCaps().sparseTextures);
    LogRecorderGLES log;
    // 250 is not a multiple of 128, though 256 is. The refusal shows as a 1 x 1 tile size and a
    // log line, and no record is kept for the id.
    const SparseTileSizeGLES refused = CreateSparseTextureGLES(Id(3), 250, 256, gl::kTexFormatRGBA8, 1);
    EXPECT_EQ(refused.width, 1);
    EXPECT_EQ(refused.height, 1);
    EXPECT_EQ(log.Count("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                        "128x128; trying to create texture of size 250x256"),
              1);
    EXPECT_EQ(FindSparseTextureGLES(TextureID(3)), nullptr);

    const SparseTileSizeGLES tile = CreateSparseTextureGLES(Id(4), 256, 256, gl::kTexFormatRGBA8, 3);
    EXPECT_EQ(tile.width, 128);
    EXPECT_EQ(tile.height, 128);
    ASSERT_NE(FindSparseTextureGLES(TextureID(4)), nullptr);
    // Three levels were asked for but the driver allows two sparse ones: 256 and 128 are tiled,
    // and the 64 x 64 level falls into the tail.
    EXPECT_EQ(FindSparseTextureGLES(TextureID(4))->sparseMipLevels, 2);

    driver.ClearCalls();
    // One full tile: 128 x 128 x 4 = 65536 bytes, in rows of 128 x 4 = 512 bytes.
    const std::vector<unsigned char> pixels(128 * 128 * 4, 1);
    UploadSparseTextureTileGLES(TextureID(4), 1, 1, 0, pixels.data(), pixels.size(), 512);
    // Tile 1,1 begins at pixel 128,128. The commit, with 1 as its last argument, has to come
    // before the upload, because writes to uncommitted pages are lost.
    EXPECT_EQ(driver.CallsOf({"glTexPageCommitmentEXT", "glTexSubImage2D"}),
              (std::vector<std::string>{"glTexPageCommitmentEXT(3553,0,128,128,0,128,128,1,1)",
                                        "glTexSubImage2D(3553,0,128,128,128,128," + std::to_string(GL_RGBA) + "," +
                                            std::to_string(GL_UNSIGNED_BYTE) + ",p)"}));

    // Without data the tile is released; in the resident tail nothing is committed; short
    // data and unknown ids do nothing.
    driver.ClearCalls();
    UploadSparseTextureTileGLES(TextureID(4), 1, 0, 0, nullptr, 0, 0);
    // Level 2 is 64 x 64, smaller than a tile, so the whole level is uploaded in rows of 256
    // bytes.
    UploadSparseTextureTileGLES(TextureID(4), 0, 0, 2, pixels.data(), 64 * 64 * 4, 256);
    UploadSparseTextureTileGLES(TextureID(4), 0, 0, 0, pixels.data(), 100, 512);
    UploadSparseTextureTileGLES(TextureID(9), 0, 0, 0, pixels.data(), pixels.size(), 512);
    // Four requests leave two calls: the release of tile 1,0 at pixel 128,0, with 0 as its last
    // argument, and the upload into the tail.
    EXPECT_EQ(driver.CallsOf({"glTexPageCommitmentEXT", "glTexSubImage2D"}),
              (std::vector<std::string>{"glTexPageCommitmentEXT(3553,0,128,0,0,128,128,1,0)",
                                        "glTexSubImage2D(3553,2,0,0,64,64," + std::to_string(GL_RGBA) + "," +
                                            std::to_string(GL_UNSIGNED_BYTE) + ",p)"}));
    // The 100-byte request is the one logged; the unknown id is passed over without this message.
    EXPECT_EQ(log.Count("Sparse texture tile data is too short"), 1);
    DeleteSparseTextureGLES(TextureID(4));
    EXPECT_EQ(FindSparseTextureGLES(TextureID(4)), nullptr);
}

// A copy is allowed when the source has all the channels that the destination stores. RGBA to RGB
// just drops alpha, while RGB to RGBA would have nothing to put into it.
TEST_F(TexturesFakeGLES, CopiesKeepEveryChannelOfTheDestination)
{
    struct Case
    {
        GfxDeviceLevelGL level;
        gl::TexFormat source, destination;
        bool compatible;
    };
    // Equal formats are not enough by themselves: RGBA8 to RGBA8 is accepted, Depth16 to Depth16
    // is not.
    const Case cases[] = {
        {kGfxLevelES3, gl::kTexFormatRGBA8, gl::kTexFormatRGB8, true},
        {kGfxLevelES3, gl::kTexFormatRGB8, gl::kTexFormatRGBA8, false},
        {kGfxLevelES3, gl::kTexFormatRG32I, gl::kTexFormatR32I, true},
        {kGfxLevelES3, gl::kTexFormatR32I, gl::kTexFormatRG32I, false},
        {kGfxLevelES3, gl::kTexFormatRGBA16F, gl::kTexFormatRGBA8, false}, // floats never
        {kGfxLevelES3, gl::kTexFormatRGBA8, gl::kTexFormatRGBA8, true},
        {kGfxLevelES3, gl::kTexFormatDepth16, gl::kTexFormatDepth16, false},
        {kGfxLevelES2, gl::kTexFormatA8, gl::kTexFormatR8, false}, // alpha is GL_ALPHA here
        {kGfxLevelES2, gl::kTexFormatRGBA8, gl::kTexFormatA8, true},
    };
    for (const Case& c : cases)
    {
        // Started anew for each case because the level takes part in the answer.
        Start(c.level);
        EXPECT_EQ(gles::AreTextureFormatsCompatibleGLES(*api, c.source, c.destination), c.compatible)
            << c.source << " -> " << c.destination;
    }
}

// Uses the table without the fixture, so it has to set it up and take it down itself.
TEST(TextureIdMap, MapsIdsToHandlesAndRefusesTheReservedKeys)
{
    // A fresh table: the counts below are this test's entries, not those an earlier device left.
    TextureIdMap::Uninitialize();
    TextureIdMap::Initialize();
    EXPECT_TRUE(TextureIdMap::UpdateTexture(TextureID(5), 0x1000));
    // A second update for the same id replaces the handle and also reports success.
    EXPECT_TRUE(TextureIdMap::UpdateTexture(TextureID(5), 0x2000));
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(5)), 0x2000u);
    EXPECT_FALSE(TextureIdMap::UpdateTexture(TextureID(0xFFFFFFFFu), 0x1000));
    EXPECT_FALSE(TextureIdMap::UpdateTexture(TextureID(0xFFFFFFFEu), 0x1000));
    // A refused key reads as 0, the same answer as for an id that was never stored.
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(0xFFFFFFFFu)), 0u);
    // Two updates of id 5 made one entry, and the two refused keys added none.
    EXPECT_EQ(TextureIdMap::Count(), 1u);
    TextureIdMap::RemoveTexture(TextureID(5));
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(5)), 0u);
    // A removed key can come back.
    EXPECT_TRUE(TextureIdMap::UpdateTexture(TextureID(5), 0x3000));
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(5)), 0x3000u);
    TextureIdMap::Uninitialize();
    // Asking after the table is gone is allowed and finds nothing.
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(5)), 0u);
}
} // namespace
