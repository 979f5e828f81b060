// The debug views' textures and points: sizes by type, hashes that follow the update counts,
// lit input points coloured by the kit's direct light with out-of-range values clamped, the
// irradiance cut out of the system's atlas, a chunked terrain's texture assembled whole from its
// chunks, and nothing for a hash that is no loaded system. The overlay's cached copy, deleted by
// the object system first (as it deletes every object at shut-down), is not deleted again.
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Graphics/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace EnlightenRuntimeTexturesTests
{
class EnlightenRuntimeTexturesTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        scene.Start();
        // System 1: ten clusters of one point each (the points at x = 0..9, facing up); system 2
        // a plain one at (8, 4) in the same atlas.
        scene.AddAtlas(16);
        gitool::SystemSpec spec;
        spec.width = spec.height = 4;
        spec.clusters = 10;
        scene.AddSystem(1, 0, 0, 0, spec);
        scene.AddSystem(2, 0, 8, 4);
        scene.Sync();
        scene.manager->SetSynchronousMode(true);
    }
    void TearDown() override
    {
        scene.Stop();
        CameraTest::TearDown();
    }
    static Enlighten::KitLight DownwardLight(float r, float g, float b)
    {
        Enlighten::KitLight light;
        light.type = Enlighten::LIGHT_TYPE_DIRECTIONAL;
        light.guid = Geo::GeoGuid::Create(31, 1);
        const float direction[4] = {0.0f, -1.0f, 0.0f, 0.0f}, colour[4] = {r, g, b, 1.0f};
        std::copy(direction, direction + 4, light.directional.direction);
        std::copy(colour, colour + 4, light.directional.colour);
        light.directional.guid = light.guid;
        return light;
    }
    const Hash128 first = GIRuntimeTesting::InputHash(1);
    const Hash128 second = GIRuntimeTesting::InputHash(2);
    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST_F(EnlightenRuntimeTexturesTest, SizesFollowTheTypeAndTenLitPointsMakeThreeByFour)
{
    struct Case
    {
        int type;
        bool ok;
        int width, height;
    } cases[] = {{7, true, 3, 4}, {1, true, 4, 4}, {2, true, 4, 4}, {3, true, 4, 4},
                 {0, true, 4, 4}, {4, true, 4, 4}, {5, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : cases)
    {
        int width = -1, height = -1;
        EXPECT_EQ(scene.manager->GetRuntimeTextureSize(first, c.type, width, height), c.ok) << "type " << c.type;
        EXPECT_EQ(width, c.width) << "type " << c.type;
        EXPECT_EQ(height, c.height) << "type " << c.type;
    }
    EXPECT_EQ(scene.manager->GetNumLitDusterPoints(first), 10);
}

TEST_F(EnlightenRuntimeTexturesTest, AHashThatIsNoLoadedSystemGivesNoSizeNoDataAndNoTexture)
{
    const Hash128 unknown(999, 1);
    int width = 0, height = 0;
    EXPECT_FALSE(scene.manager->GetRuntimeTextureSize(unknown, 1, width, height));
    std::vector<ColorRGBA32> pixels(64);
    EXPECT_FALSE(scene.manager->GetRuntimeTextureData(unknown, 1, pixels.data(), pixels.size()));
    EXPECT_EQ(scene.manager->CreateRuntimeTexture(unknown, 3), nullptr);
    EXPECT_EQ(scene.manager->GetNumLitDusterPoints(unknown), -1);
    dynamic_array<EnlightenDebugPoint> points;
    EXPECT_FALSE(scene.manager->GetLitDusterPoints(unknown, points));
    // Too few pixels for the texture is refused, not written past.
    EXPECT_FALSE(scene.manager->GetRuntimeTextureData(first, 1, pixels.data(), 15));
}

TEST_F(EnlightenRuntimeTexturesTest, LitPointsTakeTheKitsDirectLightClampedToBytes)
{
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(DownwardLight(2.0f, 0.5f, -1.0f));
    scene.manager->Update();
    dynamic_array<EnlightenDebugPoint> points;
    ASSERT_TRUE(scene.manager->GetLitDusterPoints(first, points));
    ASSERT_EQ(points.size(), 10u);
    EXPECT_FLOAT_EQ(points[3].position[0], 3.0f);
    EXPECT_FLOAT_EQ(points[3].normal[1], 1.0f);
    EXPECT_FLOAT_EQ(points[3].lit[0], 2.0f);
    EXPECT_FLOAT_EQ(points[3].lit[3], 1.0f);
    EXPECT_EQ(points[3].colour & 0xFF000000u, 0x01000000u) << "alpha byte 1";
    std::vector<ColorRGBA32> pixels(12, ColorRGBA32(9, 9, 9, 9));
    ASSERT_TRUE(scene.manager->GetRuntimeTextureData(first, 7, pixels.data(), pixels.size()));
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 128, 0, 255)) << "above 1 → 255, 0.5 → 128, negative → 0";
    EXPECT_EQ(pixels[9], ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(pixels[10], ColorRGBA32(0, 0, 0, 0)) << "cleared past the points";

    // A light the kit refuses (not finite) lights nothing: the points read black, never NaN.
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(
        DownwardLight(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.25f));
    scene.manager->Update();
    ASSERT_TRUE(scene.manager->GetRuntimeTextureData(first, 7, pixels.data(), pixels.size()));
    EXPECT_EQ(pixels[0], ColorRGBA32(0, 0, 0, 255));
    // The last tick's light: 1.0 and 0.25 of white.
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(DownwardLight(1.0f, 0.25f, 0.0f));
    scene.manager->Update();
    ASSERT_TRUE(scene.manager->GetRuntimeTextureData(first, 7, pixels.data(), pixels.size()));
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 64, 0, 255));
}

TEST_F(EnlightenRuntimeTexturesTest, HashesFollowTheUpdateCountsOfTheirKind)
{
    const Hash128 irradiance = scene.manager->GetRuntimeTextureHash(first, 3);
    const Hash128 albedo = scene.manager->GetRuntimeTextureHash(first, 1);
    EXPECT_NE(irradiance, albedo);
    EXPECT_NE(scene.manager->GetRuntimeTextureHash(first, 3), scene.manager->GetRuntimeTextureHash(second, 3));
    scene.SetUniformEnvironment(0.5f, 0.5f, 0.5f);
    scene.manager->Update();
    ASSERT_GE(scene.manager->GetOutputUpdateCount(), 1);
    EXPECT_NE(scene.manager->GetRuntimeTextureHash(first, 3), irradiance) << "a new output";
    EXPECT_EQ(scene.manager->GetRuntimeTextureHash(first, 1), albedo) << "no new albedo";
    scene.manager->AddPendingAlbedoUpdateForTests(Hash128ToGuid(first));
    scene.manager->Update();
    EXPECT_NE(scene.manager->GetRuntimeTextureHash(first, 1), albedo);
}

TEST_F(EnlightenRuntimeTexturesTest, TheIrradianceTextureIsTheSystemsRectangleOfItsAtlas)
{
    scene.SetUniformEnvironment(0.8f, 0.4f, 0.1f);
    scene.manager->Update();
    Texture2D* texture = scene.manager->CreateRuntimeTexture(second, 3);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    EXPECT_EQ(texture->GetName(), std::string("Orvane GI textype:3 (4x4)"));
    const std::vector<uint8_t> atlas = scene.AtlasPixels(0, 0);
    ASSERT_EQ(atlas.size(), 16u * 16u * 4u);
    const SharedTextureData* data = texture->GetSharedTextureData();
    ASSERT_NE(data, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(data->GetData()[(y * 4 + x) * 4 + k], atlas[static_cast<size_t>(((4 + y) * 16 + 8 + x) * 4 + k)])
                    << x << "," << y;
    EXPECT_NE(data->GetData()[3], 0) << "lit";
    DestroySingleObject(texture);
}

TEST_F(EnlightenRuntimeTexturesTest, AnOverlaysCachedTextureTheObjectSystemDeletedFirstIsNotDeletedAgain)
{
    scene.SetUniformEnvironment(0.8f, 0.4f, 0.1f);
    scene.manager->Update();
    int cached = 0;
    {
        OverlayManager overlay;
        overlay.Select(0, second);
        overlay.UpdateCachedTexture();
        Texture2D* texture = overlay.GetCachedTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), 4);
        DestroySingleObject(texture);
        EXPECT_EQ(overlay.GetCachedTexture(), nullptr);
        overlay.ResetTextures();
        // After the reset a new copy is made, which the overlay deletes when it goes.
        overlay.UpdateCachedTexture();
        cached = overlay.GetCachedTexture() != nullptr ? overlay.GetCachedTexture()->GetInstanceID() : 0;
        ASSERT_NE(cached, 0);
    }
    EXPECT_EQ(Object::IDToPointer(cached), nullptr);
}

// Systems 1 and 2 as the 2 × 1 chunks of a terrain: the main chunk's textures cover
// nx × (w − 1) + 1 by ny × (h − 1) + 1 texels, the irradiance read from the atlas from the main
// chunk's corner, other kinds each chunk's own data at its scale-offset rounded to a texel (the
// chunks share their border column). A table that names one chunk, or more chunks than there
// are systems, is no chunked terrain.
TEST_F(EnlightenRuntimeTexturesTest, AChunkedTerrainsTextureIsAssembledWholeFromItsChunks)
{
    scene.SetUniformEnvironment(0.8f, 0.4f, 0.1f);
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(DownwardLight(2.0f, 0.5f, -1.0f));
    scene.manager->Update();
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    scene.Mapping().TerrainChunks().push_back(chunks);

    Texture2D* irradiance = scene.manager->CreateRuntimeTexture(first, 3);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetName(), std::string("Orvane GI textype:3 (7x4)")) << "2 × (4 − 1) + 1 by 4";
    const std::vector<uint8_t> atlas = scene.AtlasPixels(0, 0);
    const SharedTextureData* data = irradiance->GetSharedTextureData();
    ASSERT_NE(data, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(data->GetData()[(y * 7 + x) * 4 + k], atlas[static_cast<size_t>((y * 16 + x) * 4 + k)])
                    << x << "," << y;
    DestroySingleObject(irradiance);

    // Lit points: chunk 0 is 3 × 4 (ten points), so the whole is 5 × 4 and chunk 1 starts at
    // column floor(0.5 × 4 + 0.5) = 2, over chunk 0's last column.
    const auto chunkPixels = [&](const Hash128& hash, int& w, int& h)
    {
        EXPECT_TRUE(scene.manager->GetRuntimeTextureSize(hash, 7, w, h));
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(w * h));
        EXPECT_TRUE(scene.manager->GetRuntimeTextureData(hash, 7, pixels.data(), pixels.size()));
        return pixels;
    };
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    const std::vector<ColorRGBA32> chunk0 = chunkPixels(first, w0, h0);
    const std::vector<ColorRGBA32> chunk1 = chunkPixels(second, w1, h1);
    ASSERT_EQ(w0, 3);
    ASSERT_EQ(h0, 4);
    std::vector<ColorRGBA32> expected(5 * 4, ColorRGBA32(0, 0, 0, 0));
    for (int y = 0; y < h0; ++y)
        for (int x = 0; x < w0; ++x)
            expected[static_cast<size_t>(y * 5 + x)] = chunk0[static_cast<size_t>(y * w0 + x)];
    for (int y = 0; y < h1 && y < 4; ++y)
        for (int x = 0; x < w1 && 2 + x < 5; ++x)
            expected[static_cast<size_t>(y * 5 + 2 + x)] = chunk1[static_cast<size_t>(y * w1 + x)];
    EXPECT_EQ(expected[0], ColorRGBA32(255, 128, 0, 255)) << "chunk 0's first point, lit";
    Texture2D* points = scene.manager->CreateRuntimeTexture(first, 7);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetDataWidth(), 5);
    EXPECT_EQ(points->GetDataHeight(), 4);
    const SharedTextureData* pointData = points->GetSharedTextureData();
    ASSERT_NE(pointData, nullptr);
    for (int i = 0; i < 5 * 4; ++i)
    {
        const uint8_t* texel = pointData->GetData() + i * 4;
        EXPECT_EQ(ColorRGBA32(texel[0], texel[1], texel[2], texel[3]), expected[static_cast<size_t>(i)]) << i;
    }
    DestroySingleObject(points);

    struct Case
    {
        const char* name;
        int x, y;
    } unchunked[] = {{"one chunk", 1, 1}, {"more chunks than systems", 3, 1}, {"no chunks across", 0, 2}};
    for (const Case& c : unchunked)
    {
        scene.Mapping().TerrainChunks()[0].numChunksInX = c.x;
        scene.Mapping().TerrainChunks()[0].numChunksInY = c.y;
        Texture2D* texture = scene.manager->CreateRuntimeTexture(first, 3);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->GetDataWidth(), 4) << c.name << ": the system alone";
        DestroySingleObject(texture);
    }
}
} // namespace EnlightenRuntimeTexturesTests
