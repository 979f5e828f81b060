// Terrain patches drawn for real on Mesa: a solid-colour shader under an orthographic camera
// looking straight down, with the level choice forced into many transitions by a camera low over
// one corner. Every pixel inside the terrains' footprint must be terrain: a pattern that leaves a
// cell uncovered, a wrong stride or a stitch that misses its neighbour shows as background.
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace TerrainCrackPixelTests
{
namespace
{
void RegisterMaterialAndTerrainData()
{
    RegisterClass_Material();
    RegisterClass_TerrainData();
}

class TerrainCrackPixels : public RenderablePixelTest
{
protected:
    TerrainCrackPixels() { extraRegistration = &RegisterMaterialAndTerrainData; }

    // Looking down -y from high above (x, z), seeing 2 * halfSize metres across.
    Camera& TopDownCamera(float x, float z, float halfSize)
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographicSize(halfSize);
        camera.SetFar(2000.0f);
        Transform& t = camera.GetGameObject().GetComponentTransform();
        t.SetPosition(Vector3f(x, 1000.0f, z));
        t.SetLocalRotation(Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
        return camera;
    }
    Orvane::Material& Green()
    {
        return MakeMaterial(LoopTesting::UnlitColorShader("T/TerrainSolid", "", "ZTest LEqual ZWrite On Cull Off"),
                            ColorRGBAf(0, 1, 0, 1));
    }
    static void Draw(TerrainRenderer& renderer, Camera& camera, Orvane::Material& material)
    {
        dynamic_array<Orvane::Material*> splat(kMemTempAlloc);
        splat.push_back(&material);
        renderer.RenderStep3(&camera, 0, false, 0, nullptr, splat, &material);
    }
    static std::set<int> DrawnLevels(const TerrainRenderer& renderer)
    {
        std::set<int> levels;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.state == QuadTreeNode::kDrawn)
                levels.insert(node.level);
        return levels;
    }
    // With ORVANE_TEST_PNG_DIR set, the read-back is kept there for a person to look at.
    static void Keep(const std::vector<Pixel>& pixels, const char* name)
    {
        const char* dir = std::getenv("ORVANE_TEST_PNG_DIR");
        if (dir == nullptr)
            return;
        std::vector<uint8_t> bytes;
        for (const Pixel& p : pixels)
            bytes.insert(bytes.end(), p.begin(), p.end());
        std::string png;
        ConvertBufferToPNGBuffer(bytes.data(), kSize, kSize, kSize * 4, kTexFormatRGBA32, &png,
                                 [](void* out, const void* data, size_t size)
                                 { static_cast<std::string*>(out)->append(static_cast<const char*>(data), size); });
        if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb"))
        {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }
    int CountBackground(const std::vector<Pixel>& pixels)
    {
        int background = 0;
        for (const Pixel& p : pixels)
            if (!Near(p, Pixel{0, 255, 0, 255}))
                ++background;
        return background;
    }
};

// Sharp hills: a short period with a high amplitude.
TerrainTesting::HeightFunction SharpHills(int last)
{
    return TerrainTesting::Sinusoid(0.45f, 9.0f, 7.0f, last);
}

TEST_F(TerrainCrackPixels, ForcedTransitionsLeaveNoHoleInOneTerrain)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(257, Vector3f(256, 80, 256), SharpHills(256));
    TerrainRenderer renderer(&data, Vector3f(0, 0, 0));
    // The view covers x and z from 8 to 248, inside the terrain.
    Camera& camera = TopDownCamera(128, 128, 120);
    renderer.RenderStep1(Vector3f(5, 45, 5), 0.3f, 60.0f, 600.0f, 0, 60.0f, 1000.0f);
    renderer.RenderStep2();
    ASSERT_GE(DrawnLevels(renderer).size(), 3u) << "the camera over the corner forces transitions";
    Draw(renderer, camera, Green());
    const std::vector<Pixel> pixels = RenderAndRead();
    EXPECT_EQ(CountBackground(pixels), 0);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    Keep(pixels, "terrain-crack-one.png");
}

TEST_F(TerrainCrackPixels, TwoTerrainsAtDifferentLevelsMeetWithoutAHole)
{
    const Vector3f size(128, 80, 128);
    auto pair = TerrainTesting::BuildTerrainPair(129, size, SharpHills(256));
    TerrainRenderer left(pair.first, Vector3f(0, 0, 0));
    TerrainRenderer right(pair.second, Vector3f(size.x, 0, 0));
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    // Left at its finest, right as coarse as its hills allow from far away.
    left.RenderStep1(Vector3f(120, 30, 60), 0.3f, 60.0f, 600.0f, 0, 0.0f, 1000.0f);
    right.RenderStep1(Vector3f(120, 30, 60), 0.3f, 60.0f, 600.0f, 3, 5.0f, 1000.0f);
    left.RenderStep2();
    right.RenderStep2();
    ASSERT_EQ(DrawnLevels(left), std::set<int>{0});
    ASSERT_GE(*DrawnLevels(right).rbegin(), 2);
    // The view covers x from 68 to 188 across the shared edge at 128, z from 4 to 124.
    Camera& camera = TopDownCamera(128, 64, 60);
    Orvane::Material& green = Green();
    Draw(left, camera, green);
    Draw(right, camera, green);
    const std::vector<Pixel> pixels = RenderAndRead();
    EXPECT_EQ(CountBackground(pixels), 0);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    Keep(pixels, "terrain-crack-pair.png");
}
} // namespace
} // namespace TerrainCrackPixelTests
