/*
 * Checks how height and normal sampling carry on from one terrain into the terrains linked to it.
 * Each test builds height data from a formula, wraps it in renderers, links them with
 * SetNeighbors, and passes a renderer to the heightmap's sampling calls. The links live in the
 * renderer, so the same heightmap sampled with a null renderer clamps at its own border. Expected
 * values come from a separate route: direct reads of the neighbour, one joined grid, or a Sobel
 * kernel written out here.
 */
#include "Runtime/Terrain/Heightmap.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace HeightmapNeighborTests
{
namespace
{
using ObjectModelTesting::ObjectModelTest;

// Every sample of an asset different from every other asset's: value (x + 3y + offset) / 4000.
TerrainTesting::HeightFunction Distinct(int offset)
{
    // One column along changes the value by 1/4000 of full height, about 8 of the 32766 stored
    // steps, so a read that is off by one column or row survives quantization and fails the
    // comparison.
    return [offset](int x, int y) { return float(x + 3 * y + offset) / 4000.0f; };
}

// The Sobel normal of sample (x, y) over world heights h, written out from the kernel.
template<class H>
Vector3f Sobel(int x, int y, const Vector3f& scale, H h)
{
    // The weights 1 + 2 + 1 across a span of two samples make gx eight times the rise per sample,
    // which is why the y component below is 8. A rise of 1 per sample with scale.x = 2 gives gx =
    // 8 and the vector (-4, 8, 0), a slope of 0.5.
    const float gx =
        h(x + 1, y - 1) + 2 * h(x + 1, y) + h(x + 1, y + 1) - h(x - 1, y - 1) - 2 * h(x - 1, y) - h(x - 1, y + 1);
    const float gy =
        h(x - 1, y + 1) + 2 * h(x, y + 1) + h(x + 1, y + 1) - h(x - 1, y - 1) - 2 * h(x, y - 1) - h(x + 1, y - 1);
    return Normalize(Vector3f(-gx / scale.x, 8.0f, -gy / scale.z));
}

TEST_F(ObjectModelTest, NeighbourSamplingContinuesInTheAdjacentGrid)
{
    const Vector3f size(64.0f, 50.0f, 64.0f);
    // The resolutions differ on purpose: an index past the edge has to be converted with the
    // neighbour's own sample count, not the centre's.
    TerrainData& centre = TerrainTesting::BuildTerrainData(33, size, Distinct(0), "Centre");
    TerrainData& left = TerrainTesting::BuildTerrainData(257, size, Distinct(1000), "Left");
    TerrainData& right = TerrainTesting::BuildTerrainData(65, size, Distinct(2000), "Right");
    TerrainData& bottom = TerrainTesting::BuildTerrainData(33, size, Distinct(3000), "Bottom");
    TerrainData& top = TerrainTesting::BuildTerrainData(129, size, Distinct(3500), "Top");
    TerrainData& leftBottom = TerrainTesting::BuildTerrainData(65, size, Distinct(100), "LeftBottom");
    TerrainRenderer rc(&centre), rl(&left), rr(&right), rb(&bottom), rt(&top), rlb(&leftBottom);
    // The arguments run left, top, right, bottom.
    rc.SetNeighbors(&rl, &rt, &rr, &rb);
    // The centre has no diagonal link, so (-1, -1) reaches leftBottom only through the bottom link
    // set here.
    rl.SetNeighbors(nullptr, nullptr, &rc, &rlb);
    const Heightmap& c = centre.GetHeightmap();
    const Heightmap& l = left.GetHeightmap();
    const Heightmap& lb = leftBottom.GetHeightmap();
    struct Case
    {
        int x, y;
        const Heightmap* map;
        int sx, sy;
    };
    // Adjacent grids share their edge samples, so column -1 is the left grid's 257 - 2 = 255, and
    // column 33 is the right grid's 33 - 32 = 1. The x step is resolved before y: (40, -2) goes
    // right and is clamped there, although the centre has a bottom neighbour. For the diagonal
    // case, GetHeight clamps column 255 to the 65-sample grid's last one.
    const Case cases[] = {
        {5, 7, &c, 5, 7},                       // inside
        {-1, 4, &l, 255, 4},                    // the left grid's column 255
        {-3, 0, &l, 253, 0},                    //
        {33, 9, &right.GetHeightmap(), 1, 9},   // past the right edge
        {32, 9, &c, 32, 9},                     // the shared edge stays here
        {6, -1, &bottom.GetHeightmap(), 6, 31}, // below
        {6, 34, &top.GetHeightmap(), 6, 2},     // above
        {-1, -1, &lb, 255, 63},                 // diagonal, through the left grid
        {-2, 40, &l, 254, 40},                  // inside the taller left grid
        {40, -2, &right.GetHeightmap(), 8, -2}, // the right grid has no bottom
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.GetHeightRespectingNeighbors(k.x, k.y, &rc), k.map->GetHeight(k.sx, k.sy)) << k.x << ", " << k.y;
    // No renderer, or a neighbour whose asset is gone: the own grid, clamped.
    EXPECT_EQ(c.GetHeightRespectingNeighbors(-1, 4, nullptr), c.GetHeight(0, 4));
    // The cases hold pointers into this asset, so it may go only after the loop. Its renderer rl
    // stays alive and linked.
    DestroySingleObject(&left);
    EXPECT_EQ(c.GetHeightRespectingNeighbors(-1, 4, &rc), c.GetHeight(0, 4));
}

TEST_F(ObjectModelTest, NormalsAcrossASharedEdgeMatchTheJoinedGrid)
{
    const Vector3f size(32.0f, 40.0f, 32.0f);
    const auto pair = TerrainTesting::BuildTerrainPair(33, size, TerrainTesting::Sinusoid(0.4f, 1.5f, 1.0f, 64));
    const Heightmap& a = pair.first->GetHeightmap();
    const Heightmap& b = pair.second->GetHeightmap();
    // The shared edge holds the same samples in both grids.
    for (int y = 0; y < 33; ++y)
        ASSERT_EQ(a.GetHeight(32, y), b.GetHeight(0, y)) << y;
    // The joined 65 x 33 grid of both.
    dynamic_array<int16_t> joined;
    // Samples are stored column by column, so x is the outer loop. The shared column is taken
    // once, from a; x = 33 then reads column 1 of b.
    for (int x = 0; x < 65; ++x)
        for (int y = 0; y < 33; ++y)
            joined.push_back(x < 33 ? a.GetHeightSamples()[size_t(x) * 33 + y]
                                    : b.GetHeightSamples()[size_t(x - 32) * 33 + y]);
    // The static kernel works on raw stored samples, so the y scale must include the division by
    // the full height.
    const Vector3f scale(a.GetScale().x, a.GetScale().y / Heightmap::kFullHeight, a.GetScale().z);
    TerrainRenderer ra(pair.first), rb(pair.second);
    ra.SetNeighbors(nullptr, nullptr, &rb, nullptr);
    rb.SetNeighbors(&ra, nullptr, nullptr, nullptr);
    // Only x = 0 makes the kernel cross the seam: b then needs column 31 of a, and a needs column
    // 1 of b. The next two columns show that interior normals stay unaffected by the link.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const Vector3f expected = Heightmap::CalculateNormalSobel(32 + x, y, 65, 33, joined, scale);
            const Vector3f fromRight = b.CalculateNormalSobelRespectingNeighbors(x, y, &rb);
            const Vector3f fromLeft = a.CalculateNormalSobelRespectingNeighbors(32 - x, y, &ra);
            const Vector3f expectedLeft = Heightmap::CalculateNormalSobel(32 - x, y, 65, 33, joined, scale);
            EXPECT_NEAR(Magnitude(fromRight - expected), 0.0f, 1e-5f) << x << ", " << y;
            EXPECT_NEAR(Magnitude(fromLeft - expectedLeft), 0.0f, 1e-5f) << x << ", " << y;
        }
    // Alone, the edge normal differs: the kernel is clamped at the border.
    EXPECT_GT(Magnitude(b.CalculateNormalSobelRespectingNeighbors(0, 10, nullptr) -
                        Heightmap::CalculateNormalSobel(32, 10, 65, 33, joined, scale)),
              1e-3f);
}

// One interleaved vertex as a render patch's buffer holds it, with a field the fill must skip.
struct PatchVertex
{
    Vector3f position;
    float untouched;
    Vector3f normal;
    Vector2f uv;
};

TEST_F(ObjectModelTest, PatchVerticesFollowTheGridAndTheSobelKernel)
{
    const Vector3f size(128.0f, 30.0f, 64.0f);
    TerrainData& left = TerrainTesting::BuildTerrainData(65, size, Distinct(500), "Left");
    TerrainData& data =
        TerrainTesting::BuildTerrainData(65, size, TerrainTesting::Sinusoid(0.3f, 2.0f, 1.0f, 64), "Patches");
    const Heightmap& map = data.GetHeightmap();
    TerrainRenderer rl(&left), renderer(&data);
    renderer.SetNeighbors(&rl, nullptr, nullptr, nullptr);
    struct Case
    {
        int x, y, level;
        const TerrainRenderer* renderer;
    };
    // The first patch touches the linked left edge. The third ends at column (16 + 16) * 2 = 64,
    // where no right neighbour is set, and the last covers the whole grid with a step of 4.
    const Case cases[] = {{0, 0, 0, &renderer}, {3, 2, 0, nullptr}, {1, 0, 1, &renderer}, {0, 0, 2, nullptr}};
    for (const Case& k : cases)
    {
        // 17 * 17 = 289 vertices plus one spare that exposes a write past the end.
        std::vector<PatchVertex> buffer(290);
        for (PatchVertex& v : buffer)
            v.untouched = 7.0f;
        const uint32_t stride = sizeof(PatchVertex);
        map.FillPatchVertices(StrideIterator<Vector3f>(&buffer[0].position, stride),
                              StrideIterator<Vector3f>(&buffer[0].normal, stride),
                              StrideIterator<Vector2f>(&buffer[0].uv, stride), k.x, k.y, k.level, k.renderer);
        const int step = 1 << k.level;
        // Column 64 of the left grid is this grid's column 0, so -1 maps to 63. Other overruns are
        // left to GetHeight's clamping.
        auto h = [&](int i, int j)
        {
            if (i < 0 && k.renderer != nullptr)
                return left.GetHeightmap().GetHeight(i + 64, j);
            return map.GetHeight(i, j);
        };
        for (int i = 0; i < 17; ++i)
            for (int j = 0; j < 17; ++j)
            {
                const PatchVertex& v = buffer[size_t(i) * 17 + j];
                // Patch vertices are spaced by the level's step, but sx and sz are full-resolution
                // sample indices. The kernel below therefore still reaches just one sample to each
                // side, even on coarse levels.
                const int sx = (16 * k.x + i) * step, sz = (16 * k.y + j) * step;
                // The x spacing is 128 / 64 = 2 and the z spacing 64 / 64 = 1.
                EXPECT_EQ(v.position, Vector3f(float(sx) * 2.0f, map.GetHeight(sx, sz), float(sz))) << sx << ", " << sz;
                // Texture coordinates span the whole terrain, not the single patch.
                EXPECT_EQ(v.uv, Vector2f(float(sx) / 64.0f, float(sz) / 64.0f)) << sx << ", " << sz;
                const Vector3f expected = Sobel(sx, sz, map.GetScale(), h);
                EXPECT_NEAR(Magnitude(v.normal - expected), 0.0f, 1e-5f) << sx << ", " << sz;
                // Bit for bit the normal the renderer's sampling gives one vertex at a time.
                EXPECT_EQ(v.normal, map.CalculateNormalSobelRespectingNeighbors(sx, sz, k.renderer))
                    << sx << ", " << sz;
                EXPECT_EQ(v.untouched, 7.0f);
            }
        EXPECT_EQ(buffer[289].position, Vector3f(0.0f, 0.0f, 0.0f)); // nothing past the 289th
        EXPECT_EQ(buffer[289].untouched, 7.0f);
    }
}
} // namespace
} // namespace HeightmapNeighborTests
