/*
 * Tests cube textures through creation, upload, streaming, edge fixing, mip rebuilding and their
 * stored form, against a device that records what it is given. The fixture starts the object model
 * and installs the device before a test body runs, and undoes both afterwards. MakeFilled builds
 * cubes of flat faces whose averages can be worked out by hand, Texel reads single texels back,
 * and Write and Read pass a cube through its stored bytes. Three seam tests skip Cubemap and call
 * FixupCubeEdges on bare float arrays.
 */
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace CubemapTesting
{
using ObjectModelTesting::ObjectModelTest;

void RegisterCubemapTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Cubemap();
}

class CubemapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&RegisterCubemapTestClasses);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        SetGfxDevice(nullptr);
        ObjectModelTesting::StopObjectModel();
    }
    Cubemap* Make()
    {
        return static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
    }
    // A cube of `size` RGBA32 faces, face f filled with `colors[f]`, with or without mips.
    Cubemap* MakeFilled(int size, const ColorRGBA32 colors[6], bool mips)
    {
        Cubemap* cubemap = Make();
        EXPECT_TRUE(cubemap->InitTexture(size, size, kTexFormatRGBA32, mips ? Texture2D::kInitMipMaps : 0, 6));
        for (int face = 0; face < 6; ++face)
        {
            std::vector<ColorRGBA32> pixels(static_cast<size_t>(size) * size, colors[face]);
            // The levels are written directly instead of being built from level 0, so a flat face
            // has its colour in the whole chain without a call to RebuildMipMap.
            for (int level = 0; level < cubemap->CountDataMipmaps(); ++level)
            {
                ImageReference image;
                EXPECT_TRUE(cubemap->GetWriteImageReference(&image, face, level));
                for (int y = 0; y < image.GetHeight(); ++y)
                    for (int x = 0; x < image.GetWidth(); ++x)
                        std::memcpy(image.GetRowPtr(y) + x * 4, &colors[face], 4);
            }
        }
        return cubemap;
    }
    static dynamic_array<uint8_t> Write(Cubemap& cubemap)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        cubemap.VirtualRedirectTransfer(writer);
        // The transfer goes through a cache, so writing has to be completed before bytes is handed
        // back.
        cache.CompleteWriting();
        return bytes;
    }
    Cubemap* Read(const dynamic_array<uint8_t>& bytes)
    {
        Cubemap* cubemap = Make();
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, bytes.size());
        // Only the transfer runs, without AwakeFromLoad, so the caller sees the cube as reading
        // alone left it.
        cubemap->VirtualRedirectTransfer(reader);
        cache.End();
        return cubemap;
    }
    static ColorRGBA32 Texel(Cubemap& cubemap, int face, int level, int x, int y)
    {
        // Copies four bytes per texel, so it fits RGBA32 cubes only. Rows are found through
        // GetRowPtr, which keeps the offset right for any level.
        ImageReference image;
        EXPECT_TRUE(cubemap.GetWriteImageReference(&image, face, level));
        ColorRGBA32 c;
        std::memcpy(&c, image.GetRowPtr(y) + x * 4, 4);
        return c;
    }

    RecordingGfxDevice m_Device;
};

TEST_F(CubemapTest, CreationWantsSquarePowerOfTwoFacesAndAlwaysMakesSixImages)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // The third case breaks both rules and expects the power-of-two message, which fixes the order
    // of the checks: size first, then squareness. 64x32 passes the first check and fails the
    // second.
    const Case cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {48, 48, "Texture has non-power of two size"},
        {64, 48, "Texture has non-power of two size"},
    };
    for (const Case& c : cases)
    {
        Cubemap* cubemap = Make();
        CapturedLog log;
        EXPECT_FALSE(cubemap->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 6)) << c.width << "x" << c.height;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(cubemap->GetSharedTextureData(), nullptr);
    }
    Cubemap* cubemap = Make();
    // Asks for one image and still has to get six. Without the mip flag the data is 6 * 16 * 16 *
    // 4 = 6144 bytes.
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(cubemap->GetImageCount(), 6);
    EXPECT_EQ(cubemap->GetDimension(), kTexDimCUBE);
    EXPECT_EQ(cubemap->GetSourceTextures().size(), 6u);
    EXPECT_EQ(cubemap->GetPixelData().size(), 6u * 16 * 16 * 4);
}

TEST_F(CubemapTest, UploadHandsAllSixFacesToTheDeviceAsOneCubeAndClampsTheWrapMode)
{
    const ColorRGBA32 colors[6] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255},
                                   {40, 0, 0, 255}, {50, 0, 0, 255}, {60, 0, 0, 255}};
    Cubemap* cubemap = MakeFilled(8, colors, true);
    // Repeat is set on purpose, so that the clamp found after the upload must come from the upload
    // itself.
    cubemap->SetWrapMode(kTexWrapRepeat);
    cubemap->UploadTexture(false);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    // Refers into the device's list, which the later uploads append to and may reallocate, so it
    // must not be read after them.
    const RecordingGfxDevice::RecordedUpload& first = m_Device.textureUploads[0];
    // One face with its whole chain: (64 + 16 + 4 + 1) texels * 4 bytes = 340, so the upload holds
    // 2040 bytes and face 5 begins at byte 1700.
    const size_t face = cubemap->GetSharedTextureData()->GetImageSize();
    EXPECT_EQ(first.width, 8);
    EXPECT_EQ(first.mipCount, 4);
    EXPECT_EQ(first.flags, 3u);
    ASSERT_EQ(first.bytes.size(), 6 * face);
    // Face 5 starts five face sizes in.
    EXPECT_EQ(first.bytes[5 * face], 60);
    EXPECT_EQ(cubemap->GetWrapMode(), kTexWrapClamp);
    EXPECT_TRUE(cubemap->IsUploaded());
    EXPECT_EQ(m_Device.samplerChanges.back().dimension, kTexDimCUBE);
    EXPECT_EQ(m_Device.samplerChanges.back().wrap, kTexWrapClamp);
    // Once uploaded, a partial upload does not ask to create the texture again.
    cubemap->UploadTexture(false);
    EXPECT_EQ(m_Device.textureUploads.back().flags, 1u);
    cubemap->UploadTexture(true);
    EXPECT_EQ(m_Device.textureUploads.back().flags, 3u);
}

// A cube streamed from its resource file goes through the asynchronous uploads as one block of
// six faces: the device must receive what the synchronous upload gives it.
TEST_F(CubemapTest, AStreamedCubeUploadsItsSixFacesAsTheSynchronousUploadDoes)
{
    // The run time and the read manager may already be running. The test remembers which of them
    // it started and stops just those at the end.
    const bool startedRuntime = !IsRuntimeInitialized();
    RuntimeInitialize();
    const bool startedReads = !IsAsyncReadManagerRunning();
    if (startedReads)
        InitializeAsyncReadManager();
    const ColorRGBA32 colors[6] = {{10, 1, 0, 255}, {20, 2, 0, 255}, {30, 3, 0, 255},
                                   {40, 4, 0, 255}, {50, 5, 0, 255}, {60, 6, 0, 255}};
    Cubemap* direct = MakeFilled(4, colors, true);
    direct->SetWrapMode(kTexWrapRepeat);
    direct->UploadTexture(false);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    // A copy, unlike the reference taken for the second upload, because the list is cleared before
    // the streamed cube is loaded.
    const RecordingGfxDevice::RecordedUpload expected = m_Device.textureUploads[0];

    const char* kFile = "cubemap_stream_test.resS";
    constexpr uint32_t kOffset = 16;
    // The filler in front of the pixels makes a read that ignores the offset visible: the file
    // holds 16 + 504 bytes, and starting at 0 would shift the faces by four texels.
    std::vector<uint8_t> file(kOffset, 0xEE);
    file.insert(file.end(), direct->GetPixelData().begin(), direct->GetPixelData().end());
    FILE* out = std::fopen(kFile, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    // Closing flushes the buffered bytes, which must be in the file before the streamed cube asks
    // for them.
    std::fclose(out);

    Cubemap* streamed = Make();
    ASSERT_TRUE(streamed->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps, 6));
    streamed->SetWrapMode(kTexWrapRepeat);
    {
        // Its path string is gone before the run time ends.
        StreamingInfo stream;
        stream.path = kFile;
        stream.offset = kOffset;
        stream.size = static_cast<uint32_t>(direct->GetPixelData().size());
        streamed->SetStreamDataForTests(stream);
    }
    // Drops what the direct cube recorded, so the checks below can be met only by the streamed
    // one.
    m_Device.textureUploads.clear();
    m_Device.samplerChanges.clear();
    streamed->AwakeFromLoad(kDidLoadFromDisk);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    const AsyncFence fence = manager.GetAsyncFence(*streamed);
    ASSERT_NE(fence.instruction, nullptr) << "the cube is read and uploaded asynchronously";
    // Waits for the read and performs the upload before returning, so the recorded upload can be
    // checked at once.
    manager.SyncAsyncResourceUpload(m_Device, fence, 4);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    const RecordingGfxDevice::RecordedUpload& got = m_Device.textureUploads[0];
    EXPECT_EQ(got.texture, streamed->GetTextureID());
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.mipCount, expected.mipCount);
    EXPECT_EQ(got.format, expected.format);
    EXPECT_TRUE(got.bytes == expected.bytes);
    EXPECT_EQ(streamed->GetWrapMode(), kTexWrapClamp);
    ASSERT_FALSE(m_Device.samplerChanges.empty());
    EXPECT_EQ(m_Device.samplerChanges.back().dimension, kTexDimCUBE);
    EXPECT_EQ(m_Device.samplerChanges.back().wrap, kTexWrapClamp);

    // Order matters here: the upload manager lets go of its work first, then the files are closed,
    // then the read manager stops. The file is removed after that, and the cubes are destroyed
    // while the run time still exists.
    manager.Reset();
    AsyncReadForceCloseAllFiles();
    if (startedReads)
        CleanupAsyncReadManager();
    std::remove(kFile);
    DestroySingleObject(streamed);
    DestroySingleObject(direct);
    if (startedRuntime)
        RuntimeCleanup();
}

TEST_F(CubemapTest, FixupEdgesWithoutWidthOrMipsChangesNothing)
{
    const ColorRGBA32 colors[6] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255},
                                   {100, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 100, 255}};
    for (bool mips : {true, false})
    {
        Cubemap* cubemap = MakeFilled(8, colors, mips);
        // A copy of the bytes, since FixupEdges works on the cube's own data.
        const std::vector<uint8_t> before = cubemap->GetPixelData();
        // Covers the two cases in turn: a cube with mips and width 0, then a cube without mips and
        // width 4.
        cubemap->FixupEdges(mips ? 0 : 4);
        EXPECT_EQ(cubemap->GetPixelData(), before) << mips;
    }
}

TEST_F(CubemapTest, FixupEdgesMakesEveryLevelsSeamsMeetAndSingleTexelLevelsTheMean)
{
    const ColorRGBA32 colors[6] = {{240, 0, 0, 255}, {0, 120, 0, 255}, {0, 0, 60, 255},
                                   {60, 0, 0, 255},  {0, 60, 0, 255},  {0, 0, 0, 255}};
    Cubemap* cubemap = MakeFilled(8, colors, true);
    // With flat faces a seam texel becomes the mean of two colours and a corner texel the mean of
    // three. The loops below therefore run from 1 to 6 and leave texels 0 and 7 to the corner
    // check.
    cubemap->FixupEdges(2);
    // Face 0's right column meets face 5's left column (both walked top down).
    for (int y = 1; y < 7; ++y)
    {
        const ColorRGBA32 a = Texel(*cubemap, 0, 0, 7, y), b = Texel(*cubemap, 5, 0, 0, y);
        EXPECT_EQ(a.r, 120) << y; // (240 + 0) / 2
        EXPECT_EQ(a.r, b.r) << y;
    }
    // Face 0's top row meets face 2's right column walked upwards (edges 2 and 1 run opposite
    // ways), and face 5's top row meets face 2's top row from the other end.
    for (int t = 1; t < 7; ++t)
    {
        EXPECT_EQ(Texel(*cubemap, 0, 0, t, 0).r, Texel(*cubemap, 2, 0, 7, 7 - t).r) << t;
        EXPECT_EQ(Texel(*cubemap, 0, 0, t, 0).r, 120) << t;
        EXPECT_EQ(Texel(*cubemap, 5, 0, t, 0).b, Texel(*cubemap, 2, 0, 7 - t, 0).b) << t;
        EXPECT_EQ(Texel(*cubemap, 5, 0, t, 0).b, 30) << t;
    }
    // Corner 7 is shared by face 0 top-left, face 2 bottom-right and face 4 top-right.
    const ColorRGBA32 corner = Texel(*cubemap, 0, 0, 0, 0);
    EXPECT_EQ(corner.r, Texel(*cubemap, 2, 0, 7, 7).r);
    EXPECT_EQ(corner.r, Texel(*cubemap, 4, 0, 7, 0).r);
    EXPECT_EQ(corner.r, 80); // (240 + 0 + 0) / 3
    // The 1x1 level is the mean of the six faces.
    for (int face = 0; face < 6; ++face)
    {
        // Level 3 is the last of 8, 4, 2, 1. A single texel touches all the neighbours at once, so
        // the six faces must end with the same colour.
        const ColorRGBA32 mean = Texel(*cubemap, face, 3, 0, 0);
        EXPECT_EQ(mean.r, 50) << face; // (240 + 60) / 6
        EXPECT_EQ(mean.g, 30) << face;
        EXPECT_EQ(mean.b, 10) << face;
    }
}

// The point of the cube [-1, 1]^3 at the centre of texel (x, y) of a face, rows from the top,
// with the device's face orientation (+X, -X, +Y, -Y, +Z, -Z).
Vector3f TexelCentre(int face, int x, int y, int size)
{
    // Maps texel centres into the open range (-1, 1): with size 6, column 0 gives -0.833 and
    // column 5 gives 0.833.
    const float s = (x + 0.5f) / size * 2.0f - 1.0f, t = (y + 0.5f) / size * 2.0f - 1.0f;
    // One coordinate is fixed at the face's plane and s and t fill the other two. Texel (5, 0) of
    // face 0 at size 6 lands on (1, 0.833, -0.833), beside the -Z face, which is why face 0's
    // right column meets face 5.
    switch (face)
    {
    case 0:
        return Vector3f(1, -t, -s);
    case 1:
        return Vector3f(-1, -t, s);
    case 2:
        return Vector3f(s, 1, t);
    case 3:
        return Vector3f(s, -1, -t);
    case 4:
        return Vector3f(s, -t, 1);
    default:
        return Vector3f(-s, -t, -1);
    }
}

TEST_F(CubemapTest, EverySeamTexelMatchesTheNearestTexelAcrossTheSeam)
{
    constexpr int kSize = 6;
    std::vector<float> data(6 * kSize * kSize);
    CImageSurface faces[6];
    for (int face = 0; face < 6; ++face)
    {
        faces[face] = CImageSurface{kSize, kSize, 1, &data[face * kSize * kSize]};
        // Every texel different, so a seam walked the wrong way shows.
        for (int i = 0; i < kSize * kSize; ++i)
            data[face * kSize * kSize + i] = static_cast<float>(face * 100 + i);
    }
    // A width of 1 limits the change to the outermost texels, so both sides of a seam simply take
    // their common average.
    FixupCubeEdges(faces, 1, 1);
    int checked = 0;
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const bool onEdge = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
                const bool corner = (x == 0 || x == kSize - 1) && (y == 0 || y == kSize - 1);
                // Corner texels are averaged over three faces, so no single partner would describe
                // them.
                if (!onEdge || corner)
                    continue;
                const Vector3f p = TexelCentre(face, x, y, kSize);
                // The partner is found by geometry alone, independent of any edge table. At size 6
                // the texel straight across is at squared distance 2 * (1/6)^2 = 0.056, while the
                // next one along the seam is at 0.167, so the nearest is unambiguous.
                float best = 1e9f, partner = 0.0f;
                // The inner condition skips the face itself, whose own neighbouring texels would
                // otherwise compete with the partner.
                for (int other = 0; other < 6; ++other)
                    for (int oy = 0; other != face && oy < kSize; ++oy)
                        for (int ox = 0; ox < kSize; ++ox)
                        {
                            const float d = SqrMagnitude(TexelCentre(other, ox, oy, kSize) - p);
                            if (d < best)
                                best = d, partner = data[(other * kSize + oy) * kSize + ox];
                        }
                EXPECT_EQ(data[(face * kSize + y) * kSize + x], partner) << face << " (" << x << ", " << y << ")";
                ++checked;
            }
    // Four edges of four non-corner texels on six faces make 96, which proves that the filter
    // above did not skip seams unnoticed.
    EXPECT_EQ(checked, 6 * 4 * (kSize - 2));
}

TEST_F(CubemapTest, TwoTexelFacesAreChangedAtTheirCornersOnly)
{
    std::vector<float> data(6 * 2 * 2 * 4);
    CImageSurface faces[6];
    for (int face = 0; face < 6; ++face)
    {
        // Texel (x, y) of face f starts at f * 16 + (y * 2 + x) * 4, and every float holds its own
        // index. The bottom-left texel of face 1 is thus at 24 and holds 24.
        faces[face] = CImageSurface{2, 2, 4, &data[face * 16]};
        for (int i = 0; i < 16; ++i)
            data[face * 16 + i] = static_cast<float>(face * 16 + i);
    }
    // In a 2x2 face every texel is a corner, so even a width of 8 leaves no edge texels between
    // corners to smooth.
    FixupCubeEdges(faces, 2, 8);
    // Cube corner 0 joins face 1 bottom-left, face 3 bottom-left and face 5 bottom-right.
    const float expected = (24.0f + 56.0f + 92.0f) * 0.33333334f;
    // The three texels that meet at the corner get the same mean, (24 + 56 + 92) / 3 = 57.33.
    EXPECT_FLOAT_EQ(data[16 + 8], expected);
    EXPECT_FLOAT_EQ(data[48 + 8], expected);
    EXPECT_FLOAT_EQ(data[80 + 12], expected);
    // Cube corner 7: face 0 top-left, face 2 bottom-right, face 4 top-right.
    EXPECT_FLOAT_EQ(data[0], (0.0f + 44.0f + 68.0f) * 0.33333334f);
}

TEST_F(CubemapTest, TheSmoothingBandIsAtMostHalfTheFaceAndWeightsFallInwards)
{
    // Returns the 6 * 256 floats after fixing, built anew for each call so that results of
    // different widths and types can be compared.
    auto run = [](int width, int type)
    {
        std::vector<float> data(6 * 8 * 8 * 4, 0.0f);
        CImageSurface faces[6];
        for (int face = 0; face < 6; ++face)
            faces[face] = CImageSurface{8, 8, 4, &data[face * 256]};
        // Face 0 is lit, the others dark.
        for (int i = 0; i < 256; ++i)
            data[i] = 1.0f;
        FixupCubeEdges(faces, type, width);
        return data;
    };
    // Half of an 8 texel face is 4, so a width of 100 must act like 4. The next line shows that 3
    // still differs, so the limit is not lower than 4.
    EXPECT_EQ(run(100, 2), run(4, 2));
    EXPECT_NE(run(3, 2), run(4, 2));
    // Band 3 on face 0's row 3 from its right edge inwards (no other edge's band reaches it):
    // the edge becomes the average 0.5 and depth d loses its weight times the edge's change.
    for (int type : {1, 2})
    {
        const std::vector<float> result = run(3, type);
        auto at = [&](int x, int y) { return result[(static_cast<size_t>(y) * 8 + x) * 4]; };
        // Type 1 falls off linearly and type 2 along a smoothstep. One texel in from the edge f is
        // 2/3, which gives weights of 0.667 and 0.741, so the texel ends at 0.667 or 0.630.
        auto weight = [type](double f) { return static_cast<float>(type == 1 ? f : f * f * (3.0 - 2.0 * f)); };
        EXPECT_FLOAT_EQ(at(7, 3), 0.5f) << type;
        EXPECT_FLOAT_EQ(at(6, 3), 1.0f - weight(2.0 / 3.0) * 0.5f) << type;
        EXPECT_FLOAT_EQ(at(5, 3), 1.0f - weight(1.0 / 3.0) * 0.5f) << type;
        // Depth 3 equals the band's width, so this texel lies just outside it and keeps its value.
        EXPECT_FLOAT_EQ(at(4, 3), 1.0f) << type;
    }
    // Types above 7 leave faces larger than a texel alone.
    const std::vector<float> untouched = run(4, 8);
    // The run with width 0 supplies the unchanged input to compare with.
    EXPECT_EQ(untouched, run(0, 2));
}

TEST_F(CubemapTest, ColourConversionsFollowTheirCurvesAndKeepAlpha)
{
    const ColorRGBAf linear = GammaToLinearSpace(ColorRGBAf(0.04045f, 0.5f, 1.0f, 2.0f));
    // 0.04045 is the last input on the straight part of the sRGB curve, and 0.5 lies on the power
    // part. Alpha is given as 2 to show that it is neither converted nor clamped.
    EXPECT_FLOAT_EQ(linear.r, 0.04045f / 12.92f);
    EXPECT_FLOAT_EQ(linear.g, std::pow(0.555f / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(linear.b, 1.0f);
    EXPECT_FLOAT_EQ(linear.a, 2.0f);
    // Above 1 the curve is a plain power of 2.2, giving about 4.59 for 2, where the sRGB formula
    // would give about 4.95.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(ColorRGBAf(2.0f, 0, 0, 0)).r, std::pow(2.0f, 2.2f));
    // The round trip covers both ends of the range, the three knots checked below and 0.5, which
    // lies between two of them.
    for (float c : {0.0f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f})
        EXPECT_FLOAT_EQ(LinearToGammaSpaceXenon(GammaToLinearSpaceXenon(ColorRGBAf(c, c, c, 0.3f))).r, c) << c;
    const ColorRGBAf knots = GammaToLinearSpaceXenon(ColorRGBAf(0.25f, 0.375f, 0.75f, 0.3f));
    EXPECT_FLOAT_EQ(knots.r, 0.0625f);
    EXPECT_FLOAT_EQ(knots.g, 0.125f);
    EXPECT_FLOAT_EQ(knots.b, 0.5f);
    EXPECT_FLOAT_EQ(knots.a, 0.3f);
}

TEST_F(CubemapTest, RebuildingMipsOfACompressedCubeIsRefusedAndLeavesTheData)
{
    for (TextureFormat format : {kTexFormatETC2_RGB, kTexFormatETC2_RGBA8})
    {
        Cubemap* cubemap = Make();
        ASSERT_TRUE(cubemap->InitTexture(8, 8, format, Texture2D::kInitMipMaps, 6));
        const std::vector<uint8_t> before = cubemap->GetPixelData();
        CapturedLog log;
        cubemap->RebuildMipMap();
        EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported")) << log.Text();
        EXPECT_EQ(cubemap->GetPixelData(), before);
    }
    // An uncompressed cube gets each face's chain from its own level 0.
    const ColorRGBA32 colors[6] = {{8, 0, 0, 0},  {16, 0, 0, 0}, {24, 0, 0, 0},
                                   {32, 0, 0, 0}, {40, 0, 0, 0}, {48, 0, 0, 0}};
    Cubemap* cubemap = MakeFilled(4, colors, true);
    ImageReference level1;
    ASSERT_TRUE(cubemap->GetWriteImageReference(&level1, 3, 1));
    // MakeFilled already put 32 into level 1, so the byte is spoiled first; otherwise a rebuild
    // that did nothing would pass. Taking the level from a neighbouring face would give 24 or 40
    // instead.
    level1.GetRowPtr(0)[0] = 0;
    cubemap->RebuildMipMap();
    EXPECT_EQ(Texel(*cubemap, 3, 1, 0, 0).r, 32);
}

// A stored cube may keep fewer mip levels than its faces allow: rebuilding fills only those, so
// no face's levels spill into the face after it.
TEST_F(CubemapTest, RebuildingAShortStoredMipChainLeavesEveryOtherFaceAlone)
{
    // 8x8 RGBA32 faces: levels of 256, 64, 16 and 4 bytes; offsets of the stored form of "cube".
    constexpr size_t kFullChain = 340, kShortChain = 320;
    // These positions depend on the length of the name, so the cube must keep a name of four
    // characters.
    constexpr size_t kCompleteImageSize = 16, kMipCount = 24, kByteCount = 64, kImageData = 68;
    const ColorRGBA32 colors[6] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255},
                                   {40, 0, 0, 255}, {50, 0, 0, 255}, {60, 0, 0, 255}};
    Cubemap* source = MakeFilled(8, colors, true);
    source->SetName("cube");
    const dynamic_array<uint8_t> full = Write(*source);
    // The strict comparison makes sure that further fields follow the pixels; they are carried
    // over unchanged below.
    ASSERT_GT(full.size(), kImageData + 6 * kFullChain);
    dynamic_array<uint8_t> bytes;
    bytes.insert(bytes.end(), full.begin(), full.begin() + kImageData);
    for (size_t face = 0; face < 6; ++face)
    {
        // Keeps levels 0 and 1 of a face and drops the last 20 bytes of its chain. Face 1 is taken
        // from byte 68 + 340 = 408 and lands at 68 + 320 = 388.
        const auto from = full.begin() + static_cast<std::ptrdiff_t>(kImageData + face * kFullChain);
        bytes.insert(bytes.end(), from, from + kShortChain);
    }
    bytes.insert(bytes.end(), full.begin() + kImageData + 6 * kFullChain, full.end());
    // The stored fields have to agree with the shortened pixels: 320 bytes per face, 2 levels and
    // 1920 bytes in all. Both 2040 and 1920 are multiples of four, so the fields behind the pixels
    // keep their alignment.
    const int32_t fields[][2] = {{kCompleteImageSize, kShortChain}, {kMipCount, 2}, {kByteCount, 6 * kShortChain}};
    for (const auto& field : fields)
        std::memcpy(bytes.data() + field[0], &field[1], 4);

    CapturedLog log;
    Cubemap* cubemap = Read(bytes);
    // An empty log shows that the short chain was accepted; the rebuild is then tested on real
    // data and not on a rejected cube.
    ASSERT_EQ(log.Text(), "");
    ASSERT_EQ(cubemap->GetPixelData().size(), 6 * kShortChain);
    cubemap->RebuildMipMap();
    // Building the full four levels would write 16 + 4 bytes past a face's 320 and so overwrite
    // the first five texels of the next face. The neighbours' differing colours reveal this.
    for (int face = 0; face < 6; ++face)
    {
        for (int level = 0; level < 2; ++level)
        {
            const int side = 8 >> level;
            for (int i = 0; i < side * side; ++i)
            {
                EXPECT_EQ(Texel(*cubemap, face, level, i % side, i / side), colors[face])
                    << "face " << face << " level " << level << " texel " << i;
            }
        }
    }
}

TEST_F(CubemapTest, ReadsKeepOnlySixSquarePowerOfTwoFaces)
{
    // Gives the stored bytes of a cube of any shape, with no mips, for the read lambda to load
    // into a fresh one.
    auto written = [this](int width, int height, int images)
    {
        Cubemap* source = Make();
        source->SetName("cube");
        // The 2D part directly, so any shape can be written.
        EXPECT_TRUE(source->Texture2D::InitTexture(width, height, kTexFormatRGBA32, 0, images));
        return Write(*source);
    };
    auto read = [this](const dynamic_array<uint8_t>& bytes) { return Read(bytes); };
    {
        CapturedLog log;
        Cubemap* good = read(written(8, 8, 6));
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(good->GetImageCount(), 6);
        EXPECT_EQ(good->GetSourceTextures().size(), 6u);
    }
    struct Case
    {
        int width, height, images;
        const char* reason;
    };
    // Each case breaks a single rule and keeps the other two, so the logged reason can be tied to
    // one check. 8x4, for instance, has power-of-two sides and six images.
    const Case cases[] = {
        {8, 4, 6, "faces are not square"},
        {12, 12, 6, "face size is not a power of two"},
        {8, 8, 1, "image count is not 6"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        Cubemap* bad = read(written(c.width, c.height, c.images));
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        // A refused cube ends without texture data, so the forced upload below has nothing to
        // send.
        EXPECT_EQ(bad->GetSharedTextureData(), nullptr);
        // Nothing reaches the device.
        m_Device.textureUploads.clear();
        bad->UploadTexture(true);
        EXPECT_TRUE(m_Device.textureUploads.empty());
    }
}
} // namespace CubemapTesting
