/*
 * Checks the patch meshes that DetailDatabase::BuildMesh generates, mostly by working out the
 * expected vertices again from the sample's seed and the terrain's heightmap. The fixture holds
 * one sinusoid terrain whose 32 x 32 detail samples form 4 x 4 patches. A test first puts
 * prototypes with finished geometry into the database's list, then writes counts for the layer of
 * the same index, builds a patch mesh and copies its channels out through Read. Tests that need
 * other terrains swap the asset first, because prototypes and counts belong to the asset.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace DetailMeshGenerationTests
{
namespace
{
// Everything a patch mesh holds, for byte comparisons.
struct MeshBytes
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    // Two floats for each vertex: the pair of vertex v is at 2v and 2v + 1.
    std::vector<float> uv0, uv1;
    // Stays empty when the mesh has no tangent channel, so two meshes without one compare equal
    // here.
    std::vector<Vector4f> tangents;
    std::vector<uint32_t> indices;
};

// Sizes each vector before the matching Extract call, since those calls write through a bare
// pointer and cannot grow it. The result is a copy that outlives the mesh.
MeshBytes Read(const Mesh& mesh)
{
    MeshBytes b;
    const uint32_t n = mesh.GetVertexCount();
    b.positions.resize(n);
    b.normals.resize(n);
    b.colors.resize(n);
    b.uv0.resize(n * 2);
    b.uv1.resize(n * 2);
    mesh.ExtractVertexArray(b.positions.data());
    mesh.ExtractNormalArray(b.normals.data());
    mesh.ExtractColorArray(b.colors.data());
    mesh.ExtractUvArray(0, b.uv0.data(), 2);
    mesh.ExtractUvArray(1, b.uv1.data(), 2);
    // Billboard meshes keep their quad corners in the tangents. The channel is read only when its
    // bit is set in the mesh's mask.
    if ((mesh.GetAvailableChannels() & (1u << kShaderChannelTangent)) != 0)
    {
        b.tangents.resize(n);
        mesh.ExtractTangentArray(b.tangents.data());
    }
    mesh.GetTriangles(b.indices);
    return b;
}

// Compares memory, not values, so 0.0 and -0.0 count as different. T must have no padding bytes.
// The empty test keeps memcmp away from the null pointer an empty vector may return.
template<class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The ordered-dither matrix by its recurrence: M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1].
int Bayer(int size, int row, int column)
{
    // The halving ends here, so size has to be a power of two.
    if (size == 1)
        return 0;
    const int half = size / 2;
    static const int kOffsets[2][2] = {{0, 2}, {3, 1}};
    // The position inside the half-size block gives the high part and the quadrant the low part.
    // For size 8, row 5, column 2: the 2 x 2 step gives 3, the 4 x 4 step 4 * 3 + 2 = 14, and the
    // last 4 * 14 + 3 = 59.
    return 4 * Bayer(half, row % half, column % half) + kOffsets[row / half][column / half];
}

// The inputs of one terrain for UseTerrain. The periods are counted over the whole terrain,
// because UseTerrain passes resolution - 1 as the last sample.
struct SinusoidTerrain
{
    int resolution;
    Vector3f size;
    float amplitude, periodsX, periodsY;
};

class DetailMeshGenerationTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // 33 samples make 32 intervals, so a last index of 32 fits exactly one period along each
        // axis. The heights stay between 0.2 and 0.8 of the full height.
        data = &TerrainTesting::BuildTerrainData(33, size, TerrainTesting::Sinusoid(0.3f, 1, 1, 32));
        // 4 x 4 patches of 8 x 8 samples.
        Details().SetDetailResolution(32, 8);
    }
    void TearDown() override
    {
        // The cleanup goes through data, so it has to come before the base class's tear-down.
        data->GetSplatDatabase().MainThreadCleanup();
        data->GetDetailDatabase().MainThreadCleanup();
        ObjectModelTest::TearDown();
    }
    DetailDatabase& Details() { return data->GetDetailDatabase(); }

    // A prototype as the refresh prepares it: the grass quad (or nv vertices of it), no normals.
    void AddPrototype(int renderMode, size_t vertexCount = 4)
    {
        // The ranges are wider than a point on purpose: width 1 to 3 and height 2 to 4 let a test
        // see the noise value in an instance's size.
        DetailPrototype p;
        p.renderMode = renderMode;
        p.minWidth = 1.0f;
        p.maxWidth = 3.0f;
        p.minHeight = 2.0f;
        p.maxHeight = 4.0f;
        const Vector3f quad[] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                 Vector3f(0.5f, 0, 0)};
        const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        // Corners repeat past four vertices: a count of 6 gives corners 0, 1, 2, 3, 0, 1. A count
        // of 0 leaves the prototype without vertices.
        for (size_t i = 0; i < vertexCount; ++i)
        {
            p.vertices.push_back(quad[i % 4]);
            p.uvs.push_back(uvs[i % 4]);
            p.colors.push_back(ColorRGBA32(255, 255, 255, 255));
        }
        // The same two triangles whatever the vertex count, so a prototype of 1000 vertices still
        // has six indices.
        for (uint16_t i : {0, 1, 2, 2, 3, 0})
            p.triangles.push_back(i);
        // Goes straight into the database's list, not through SetDetailPrototypes. The position in
        // the list is the layer that FillPatch has to name.
        Details().GetDetailPrototypes().push_back(p);
    }
    // Every sample of one patch of one layer set to count.
    void FillPatch(int px, int py, int layer, int count)
    {
        // One count for each of the patch's 8 x 8 samples. SetLayer takes sample coordinates, so
        // patch (1, 2) starts at sample (8, 16).
        std::vector<int> counts(64, count);
        ASSERT_TRUE(Details().SetLayer(px * 8, py * 8, 8, 8, layer, counts.data(), counts.size()));
    }

    // A sinusoid terrain in place of the fixture's, with the same 4 x 4 patches of 8 x 8 samples.
    void UseTerrain(const SinusoidTerrain& t)
    {
        // Done before data is pointed elsewhere, since TearDown reaches only the asset that data
        // names at the end.
        data->GetDetailDatabase().MainThreadCleanup();
        // The new asset has its own detail database, so prototypes and counts have to be added
        // after this call.
        data = &TerrainTesting::BuildTerrainData(
            t.resolution, t.size, TerrainTesting::Sinusoid(t.amplitude, t.periodsX, t.periodsY, t.resolution - 1));
        Details().SetDetailResolution(32, 8);
    }
    // Layer 0 of the whole map, counts 1 to 7 in a pattern set by step; the counts written.
    std::vector<int> FillMap(int step)
    {
        // Stored row by row, sample (x, y) at y * 32 + x. With step 5 the counts run 1, 6, 4, 2,
        // 7, 5, 3 and repeat. A step divisible by 7 would make them all 1. No count is 0, so every
        // sample has an instance.
        std::vector<int> counts(32 * 32);
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = int(i * size_t(step) % 7) + 1;
        EXPECT_TRUE(Details().SetLayer(0, 0, 32, 32, 0, counts.data(), counts.size()));
        return counts;
    }

    // The meshes of patches (0, 0), (3, 1) and (2, 3) at density 1, with layer 0's prototype in
    // each of the modes: fn(mode, patch x, patch y, the mesh's bytes).
    template<class Fn>
    void ForEachPatchMesh(std::initializer_list<int> modes, const Vector3f& terrainSize, Fn fn)
    {
        for (int mode : modes)
        {
            // BuildMesh takes only prototypes of the mode it is asked for, so the single prototype
            // is switched to each mode in turn.
            Details().GetDetailPrototypes()[0].renderMode = mode;
            // Patch (0, 0) has a seed base of 0. The other two have unequal x and y, so swapped
            // axes would show in the comparison.
            for (const auto& [px, py] : {std::pair{0, 0}, std::pair{3, 1}, std::pair{2, 3}})
            {
                Mesh* mesh = Details().BuildMesh(px, py, terrainSize, mode, 1.0f);
                ASSERT_NE(mesh, nullptr);
                fn(mode, px, py, Read(*mesh));
                // fn worked on copied bytes and has returned, so the mesh can go before the next
                // one is built.
                DestroySingleObject(mesh);
            }
        }
    }

    // Passed both to the asset and to BuildMesh, which takes the terrain size as an argument. The
    // two have to agree for positions and heights to match.
    const Vector3f size{64.0f, 10.0f, 64.0f};
    TerrainData* data = nullptr;
};

// Grids of other resolutions, sizes and slopes.
const SinusoidTerrain kTerrains[] = {{33, Vector3f(64, 10, 64), 0.3f, 1, 1},
                                     {65, Vector3f(40, 90, 200), 0.45f, 3, 2},
                                     {17, Vector3f(500, 3, 30), 0.2f, 2, 5}};

// The table is indexed by column * 8 + row and holds 1 to 64, one more than the matrix. Row 5,
// column 2 has the matrix value 59, so entry 21 must be 60.
TEST_F(DetailMeshGenerationTest, TheDitherTableIsTheOrderedDitherMatrixColumnByRow)
{
    for (int column = 0; column < 8; ++column)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(DetailDatabase::kDitherTable[column * 8 + row], float(Bayer(8, row, column) + 1))
                << column << ", " << row;
}

// Density 0 places nothing (no mesh at all); density 1 places exactly the stored count on every
// sample; a patch with only other modes' prototypes or no geometry gives no mesh either.
TEST_F(DetailMeshGenerationTest, DensityZeroPlacesNoneAndDensityOnePlacesExactlyTheCount)
{
    AddPrototype(kDetailMeshGrass);
    AddPrototype(kDetailBillboard);
    AddPrototype(kDetailMeshGrass, 0); // refused by the refresh: no geometry
    // Each layer is filled in a patch of its own, so a case's result comes from one prototype
    // alone.
    FillPatch(1, 2, 0, 3);
    FillPatch(2, 2, 1, 5);
    FillPatch(3, 3, 2, 5);
    struct Case
    {
        int px, py, mode;
        float density;
        uint32_t vertices; // 0: no mesh
    };
    // A full patch has 64 samples: a count of 3 with 4 vertices gives 768 vertices. Densities of 7
    // and -1 must act like 1 and 0. Patch (0, 0) has no counts, and patch (4, 0) lies one past the
    // last column; neither may give a mesh.
    const Case cases[] = {
        {1, 2, kDetailMeshGrass, 1.0f, 64 * 3 * 4}, {1, 2, kDetailMeshGrass, 0.0f, 0},
        {1, 2, kDetailMeshGrass, 7.0f, 64 * 3 * 4}, {1, 2, kDetailMeshGrass, -1.0f, 0},
        {1, 2, kDetailBillboard, 1.0f, 0},          {2, 2, kDetailBillboard, 1.0f, 64 * 5 * 4},
        {3, 3, kDetailMeshGrass, 1.0f, 0},          {0, 0, kDetailMeshGrass, 1.0f, 0},
        {4, 0, kDetailMeshGrass, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = Details().BuildMesh(c.px, c.py, size, c.mode, c.density);
        if (c.vertices == 0)
        {
            EXPECT_EQ(mesh, nullptr) << c.px << c.py << " mode " << c.mode << " density " << c.density;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.px << c.py << " mode " << c.mode;
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh->GetHideFlags(), 61);
        std::vector<uint32_t> indices;
        mesh->GetTriangles(indices);
        // Six indices for each quad of four vertices: 768 vertices need 1152 indices.
        EXPECT_EQ(indices.size(), c.vertices / 4 * 6);
    }
    // Half density thins the samples by the dither: between none and all.
    Mesh* half = Details().BuildMesh(1, 2, size, kDetailMeshGrass, 0.5f);
    ASSERT_NE(half, nullptr);
    // The bounds are 256 vertices, an average of one instance a sample, and 768, the full count of
    // three. Both are strict, so some instances must go but not two thirds of them.
    EXPECT_GT(half->GetVertexCount(), 64u * 4u);
    EXPECT_LT(half->GetVertexCount(), 64u * 3u * 4u);
}

TEST_F(DetailMeshGenerationTest, ThePatchRegeneratedIsByteIdentical)
{
    AddPrototype(kDetailMeshGrass);
    AddPrototype(kDetailBillboard);
    FillPatch(1, 1, 0, 4);
    FillPatch(1, 1, 1, 2);
    for (int mode : {kDetailMeshGrass, kDetailBillboard})
    {
        // A density below 1 brings the dither into the comparison as well as the random draws.
        Mesh* first = Details().BuildMesh(1, 1, size, mode, 0.8f);
        Mesh* second = Details().BuildMesh(1, 1, size, mode, 0.8f);
        ASSERT_TRUE(first != nullptr && second != nullptr);
        const MeshBytes a = Read(*first), b = Read(*second);
        EXPECT_TRUE(SameBytes(a.positions, b.positions) && SameBytes(a.normals, b.normals) &&
                    SameBytes(a.colors, b.colors) && SameBytes(a.uv0, b.uv0) && SameBytes(a.uv1, b.uv1) &&
                    SameBytes(a.tangents, b.tangents) && SameBytes(a.indices, b.indices))
            << mode;
        // Two empty meshes would also compare equal, so the mesh has to hold something.
        EXPECT_GT(a.positions.size(), 0u);
    }
}

// The first instance of patch (1, 2), sample (0, 0), local layer 0: the generator seeded with
// (1 * 4 + 2) * 1013, two unit draws of (word & 0x7FFFFF) / 2^23 place it in its cell.
TEST_F(DetailMeshGenerationTest, TheFirstInstanceFollowsTheSeedAndTheUnitDraws)
{
    AddPrototype(kDetailBillboard);
    std::vector<int> one(1, 1);
    // Sample (8, 16) is the first of patch (1, 2). With a single count of 1 the mesh holds exactly
    // one instance.
    ASSERT_TRUE(Details().SetLayer(8, 16, 1, 1, 0, one.data(), one.size()));
    Mesh* mesh = Details().BuildMesh(1, 2, size, kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    const MeshBytes b = Read(*mesh);
    ASSERT_EQ(b.positions.size(), 4u);

    // (1 * 4 + 2) * 1013 = 6078; the sample index adds 0.
    Rand reference(6078);
    const uint32_t w1 = reference.Get(), w2 = reference.Get();
    // The mask keeps 23 bits, which a float holds exactly, and dividing by a power of two does not
    // round. The draws therefore lie in [0, 1) and can be compared exactly.
    const float u1 = float(w1 & 0x7FFFFF) / 8388608.0f, u2 = float(w2 & 0x7FFFFF) / 8388608.0f;
    const float cell = 1.0f / 32.0f;
    // Patch 1 of 4 starts at 0.25 of the terrain's width and patch 2 at 0.5 of its length. The
    // draws move the instance within one cell of 1/32.
    const float nx = 0.25f + u1 * cell, nz = 0.5f + u2 * cell;
    EXPECT_EQ(b.uv1[0], nx);
    EXPECT_EQ(b.uv1[1], nz);
    EXPECT_NEAR(b.positions[0].x, nx * 64.0f, 1e-5f);
    EXPECT_NEAR(b.positions[0].z, nz * 64.0f, 1e-5f);
    EXPECT_FLOAT_EQ(b.positions[0].y, data->GetHeightmap().GetInterpolatedHeight(nx, nz));
    // In patch (0, 0), sample (0, 0) the seed is 0 and the first coordinate is the draw times
    // the cell, exactly: the generator's own float scale, 1 / (2^23 - 1), lands elsewhere.
    ASSERT_TRUE(Details().SetLayer(0, 0, 1, 1, 0, one.data(), one.size()));
    // With an offset of 0 nothing is added to the draw, so no rounding can hide a different scale.
    Mesh* corner = Details().BuildMesh(0, 0, size, kDetailBillboard, 1.0f);
    ASSERT_NE(corner, nullptr);
    const MeshBytes c = Read(*corner);
    Rand zero(0);
    const uint32_t w0 = zero.Get();
    EXPECT_EQ(c.uv1[0], float(w0 & 0x7FFFFF) / 8388608.0f * cell);
    // A second generator with the same seed, because zero has already given up its first word.
    Rand scaled(0);
    EXPECT_NE(c.uv1[0], scaled.GetFloat() * cell);

    // Size and colour from the noise at the instance; the quad's corners in its tangents.
    const float t = NoiseInUnitRange(b.positions[0].x * 10.0f, b.positions[0].z * 10.0f);
    // Half the width runs from 0.5 to 1.5 and the height from 2 to 4: noise of 0.5 gives 1 and 3.
    // The factor 10 above has to match the default noiseSpread, which AddPrototype leaves alone.
    const float hw = 0.5f + 0.5f * 2.0f * t, hh = 2.0f + 2.0f * t;
    EXPECT_FLOAT_EQ(b.tangents[0].x, -hw);
    EXPECT_FLOAT_EQ(b.tangents[2].x, hw);
    EXPECT_FLOAT_EQ(b.tangents[2].y, hh);
    EXPECT_EQ(b.tangents[3].y, 0.0f);
    for (int v = 1; v < 4; ++v)
        EXPECT_EQ(b.positions[v], b.positions[0]) << "billboard vertices sit at their base point";
}

// A billboard prototype of more than four vertices repeats the quad's corners.
TEST_F(DetailMeshGenerationTest, BillboardCornersBeyondFourVerticesRepeat)
{
    AddPrototype(kDetailBillboard, 6);
    std::vector<int> one(1, 1);
    ASSERT_TRUE(Details().SetLayer(0, 0, 1, 1, 0, one.data(), one.size()));
    Mesh* mesh = Details().BuildMesh(0, 0, size, kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    const MeshBytes b = Read(*mesh);
    ASSERT_EQ(b.tangents.size(), 6u);
    // Corner 0 is the bottom left and corner 2 the top right, as in the four-vertex quad.
    EXPECT_LT(b.tangents[0].x, 0.0f);
    EXPECT_EQ(b.tangents[0].y, 0.0f);
    EXPECT_GT(b.tangents[2].y, 0.0f);
    for (int v = 4; v < 6; ++v)
    {
        EXPECT_EQ(b.tangents[v].x, b.tangents[v - 4].x) << v;
        EXPECT_EQ(b.tangents[v].y, b.tangents[v - 4].y) << v;
    }
}

// A billboard's vertices all sit at its base point with the corner offsets in the tangents, so
// bounds taken from the positions alone would be too small. The test adds the offsets back before
// comparing.
TEST_F(DetailMeshGenerationTest, BillboardBoundsHoldTheWholeQuads)
{
    AddPrototype(kDetailBillboard);
    FillPatch(0, 0, 0, 2);
    Mesh* mesh = Details().BuildMesh(0, 0, size, kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    const MeshBytes b = Read(*mesh);
    const AABB& bounds = mesh->GetLocalAABB();
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    for (size_t v = 0; v < b.positions.size(); ++v)
    {
        const Vector3f& p = b.positions[v];
        const Vector4f& corner = b.tangents[v];
        EXPECT_LE(p.y + corner.y, hi.y + 1e-4f) << v;
        EXPECT_LE(p.x + std::fabs(corner.x), hi.x + 1e-4f) << v;
        EXPECT_GE(p.x - std::fabs(corner.x), lo.x - 1e-4f) << v;
        // The half width is checked along z as well as x, so the box also has to hold a quad
        // turned sideways.
        EXPECT_LE(p.z + std::fabs(corner.x), hi.z + 1e-4f) << v;
    }
}

// Over the cap the counting warns once for each layer that does not fit, and the mesh stops at
// 65,000 vertices.
TEST_F(DetailMeshGenerationTest, TheVertexCapWarnsOncePerLayerAndIsNeverPassed)
{
    // At 1000 vertices an instance, the first layer's 64 instances take 64,000 vertices. That
    // leaves room for one instance of the second layer, which reaches 65,000 exactly.
    AddPrototype(kDetailMeshGrass, 1000);
    AddPrototype(kDetailMeshGrass, 1000);
    FillPatch(0, 0, 0, 1);
    FillPatch(0, 0, 1, 1);
    CapturedLog log;
    Mesh* mesh = Details().BuildMesh(0, 0, size, kDetailMeshGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 65000u);
    EXPECT_EQ(log.Count("exceeding the limit (65k)"), 1u) << "64 instances of the first layer fit, 1 of the second";

    // Layer 0 alone now asks for 64 * 255 instances, far over the cap, and layer 1 still has its
    // count of 1. Neither fits, so two warnings are expected.
    FillPatch(0, 0, 0, 255);
    log.Clear();
    mesh = Details().BuildMesh(0, 0, size, kDetailMeshGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 65000u);
    EXPECT_EQ(log.Count("exceeding the limit (65k)"), 2u);
}

// Lit meshes turn their own normals; a prototype without one normal per vertex (the grass quad)
// faces up. Waving meshes take the ground's normal.
TEST_F(DetailMeshGenerationTest, LitMeshNormalsTurnWithTheInstanceAndTheGrassQuadFacesUp)
{
    AddPrototype(kDetailMeshLit);
    AddPrototype(kDetailMeshLit);
    // Only the second prototype gets one normal per vertex. The first keeps none and has to fall
    // back to facing up.
    for (int i = 0; i < 4; ++i)
        Details().GetDetailPrototypes()[1].normals.push_back(Vector3f(1, 0, 0));
    FillPatch(0, 0, 0, 1);
    FillPatch(0, 0, 1, 1);
    Mesh* mesh = Details().BuildMesh(0, 0, size, kDetailMeshLit, 1.0f);
    ASSERT_NE(mesh, nullptr);
    const MeshBytes b = Read(*mesh);
    // Layers follow each other in the mesh: vertices 0 to 255 belong to the first prototype and
    // 256 to 511 to the second.
    ASSERT_EQ(b.normals.size(), 2u * 64u * 4u);
    for (size_t v = 0; v < 64 * 4; ++v)
        EXPECT_EQ(b.normals[v], Vector3f(0, 1, 0)) << v;
    for (size_t v = 64 * 4; v < b.normals.size(); ++v)
    {
        // A turn about the y axis keeps (1, 0, 0) horizontal and of unit length.
        EXPECT_NEAR(b.normals[v].y, 0.0f, 1e-5f) << v;
        EXPECT_NEAR(Magnitude(b.normals[v]), 1.0f, 1e-5f) << v;
    }
    EXPECT_FALSE(b.normals[64 * 4] == b.normals[65 * 4]) << "each instance turned by its own angle";
}

// Instances are drawn a few at a time and their ground normals taken together: every instance
// still takes its words from the sample's generator in order (two, and a third for the turn of a
// waving mesh), and every ground normal is the heightmap's own interpolated normal at the
// instance, bit for bit, over several grids, sizes, patches and counts of one to seven a sample.
TEST_F(DetailMeshGenerationTest, GroundNormalsAreTheInterpolatedNormalsAndTheDrawsKeepTheirOrder)
{
    for (const SinusoidTerrain& c : kTerrains)
    {
        UseTerrain(c);
        AddPrototype(kDetailMeshGrass);
        const std::vector<int> counts = FillMap(5);
        const Heightmap& map = data->GetHeightmap();
        ForEachPatchMesh(
            {kDetailMeshGrass, kDetailBillboard}, c.size,
            [&](int mode, int px, int py, const MeshBytes& b)
            {
                // Runs on through the whole patch. Instances are expected row by row, then by
                // sample, then by instance, four vertices each.
                size_t vertex = 0;
                for (int y = 0; y < 8; ++y)
                {
                    for (int x = 0; x < 8; ++x)
                    {
                        // Finds the sample in the whole map: patch (3, 1), sample (2, 5) is column
                        // 26 of row 13, entry 442.
                        const int n = counts[size_t(py * 8 + y) * 32 + size_t(px * 8 + x)];
                        // One generator serves all instances of a sample, so a word too many or
                        // too few shifts every later instance. Patch (3, 1), sample (2, 5) has the
                        // seed 13 * 1013 + 42 = 13211.
                        Rand draws(uint32_t((px * 4 + py) * 1013 + (y * 8 + x)));
                        for (int i = 0; i < n; ++i, vertex += 4)
                        {
                            ASSERT_LT(vertex + 3, b.normals.size());
                            const float u1 = float(draws.Get() & 0x7FFFFF) / 8388608.0f;
                            const float u2 = float(draws.Get() & 0x7FFFFF) / 8388608.0f;
                            // The grouping matters: patch and sample offsets are added first and
                            // the draw last. Another order could round differently and fail the
                            // exact comparison.
                            const float nx = (float(px) / 4.0f + float(x) / 32.0f) + u1 / 32.0f;
                            const float nz = (float(py) / 4.0f + float(y) / 32.0f) + u2 / 32.0f;
                            ASSERT_TRUE(b.uv1[2 * vertex] == nx && b.uv1[2 * vertex + 1] == nz)
                                << mode << " " << x << ", " << y << " #" << i;
                            const Vector3f expected = map.GetInterpolatedNormal(nx, nz);
                            for (size_t v = vertex; v < vertex + 4; ++v)
                            {
                                ASSERT_EQ(std::memcmp(&b.normals[v], &expected, sizeof(Vector3f)), 0)
                                    << mode << " " << x << ", " << y << " #" << i;
                            }
                            // Only the waving mesh takes a third word. Drawing it for billboards
                            // too would put the next instance's words out of step.
                            if (mode == kDetailMeshGrass)
                            {
                                // The quad's bottom edge, (-0.5, 0, 0) to (0.5, 0, 0), turned by the third word.
                                const float angle = float(draws.Get() & 0x7FFFFF) / 8388608.0f * 6.2831853f;
                                const Vector3f edge = Normalize(b.positions[vertex + 3] - b.positions[vertex]);
                                EXPECT_NEAR(edge.x, std::cos(angle), 1e-3f) << x << ", " << y << " #" << i;
                                EXPECT_NEAR(edge.z, -std::sin(angle), 1e-3f) << x << ", " << y << " #" << i;
                            }
                        }
                    }
                }
                // Catches vertices left over after the last expected instance.
                EXPECT_EQ(vertex, b.normals.size());
            });
    }
}

// Every channel of every vertex is the prototype placed as the generation rule places it, bit
// for bit: a prototype that is not the grass quad (five vertices, off the plane, its own
// colours and normals), waving and lit meshes, three terrains, three patches each, one to seven
// instances a sample. The matrix is the translation times the turn times the size, the normal
// the ground's (waving) or the prototype's turned (lit).
TEST_F(DetailMeshGenerationTest, EveryVertexIsThePrototypePlacedByTheRuleBitForBit)
{
    for (const SinusoidTerrain& c : kTerrains)
    {
        UseTerrain(c);
        DetailPrototype p;
        p.minWidth = 0.5f;
        p.maxWidth = 2.5f;
        p.minHeight = 1.5f;
        p.maxHeight = 3.0f;
        p.noiseSpread = 0.3f;
        p.healthyColor = ColorRGBAf(0.2f, 0.9f, 0.3f, 1.0f);
        p.dryColor = ColorRGBAf(0.8f, 0.7f, 0.1f, 0.5f);
        // No two vertices share a position, normal or colour, so a mixed-up index shows in the
        // comparison.
        const Vector3f vertices[] = {Vector3f(-0.5f, 0, 0.1f), Vector3f(-0.4f, 1, 0.2f), Vector3f(0.5f, 0.9f, -0.3f),
                                     Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0.4f)};
        const Vector3f normals[] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0.6f, 0.8f, 0),
                                    Vector3f(0, 0.6f, -0.8f)};
        const ColorRGBA32 colors[] = {ColorRGBA32(200, 180, 90, 255), ColorRGBA32(255, 128, 64, 32),
                                      ColorRGBA32(0, 255, 17, 200), ColorRGBA32(255, 255, 255, 255),
                                      ColorRGBA32(1, 2, 3, 4)};
        for (int v = 0; v < 5; ++v)
        {
            p.vertices.push_back(vertices[v]);
            p.normals.push_back(normals[v]);
            p.colors.push_back(colors[v]);
            p.uvs.push_back(Vector2f(0.1f * float(v), 1.0f - 0.2f * float(v)));
        }
        for (uint16_t i : {0, 1, 2, 2, 3, 0, 1, 4, 2})
            p.triangles.push_back(i);
        Details().GetDetailPrototypes().push_back(p);
        const std::vector<int> counts = FillMap(3);
        const Heightmap& map = data->GetHeightmap();
        ForEachPatchMesh(
            {kDetailMeshGrass, kDetailMeshLit}, c.size,
            [&](int mode, int px, int py, const MeshBytes& b)
            {
                MeshBytes e;
                for (int y = 0; y < 8; ++y)
                {
                    for (int x = 0; x < 8; ++x)
                    {
                        const int n = counts[size_t(py * 8 + y) * 32 + size_t(px * 8 + x)];
                        Rand draws(uint32_t((px * 4 + py) * 1013 + (y * 8 + x)));
                        for (int i = 0; i < n; ++i)
                        {
                            // Waving and lit meshes both take three words, so the draws need no
                            // test of the mode here.
                            const float u1 = float(draws.Get() & 0x7FFFFF) / 8388608.0f;
                            const float u2 = float(draws.Get() & 0x7FFFFF) / 8388608.0f;
                            const float u3 = float(draws.Get() & 0x7FFFFF) / 8388608.0f;
                            const float nx = (float(px) / 4.0f + float(x) / 32.0f) + u1 / 32.0f;
                            const float nz = (float(py) / 4.0f + float(y) / 32.0f) + u2 / 32.0f;
                            const Vector3f at(nx * c.size.x, map.GetInterpolatedHeight(nx, nz), nz * c.size.z);
                            const float t = NoiseInUnitRange(at.x * p.noiseSpread, at.z * p.noiseSpread);
                            // Noise of 1 gives the healthy colour and noise of 0 the dry one.
                            const ColorRGBA32 tint(p.healthyColor * t + p.dryColor * (1.0f - t));
                            const float width = p.minWidth * (1.0f - t) + p.maxWidth * t;
                            const float height = p.minHeight * (1.0f - t) + p.maxHeight * t;
                            // The factor is given by its bits because the comparison is exact; a
                            // neighbouring float could change the last bits of the positions.
                            const float angle = u3 * std::bit_cast<float>(0x40C90FDAu);
                            const Quaternionf turn(0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f));
                            Matrix4x4f m;
                            // The width scales x and z alike, the height y only.
                            m.SetTRS(at, turn, Vector3f(width, height, width));
                            // Taken before this instance's vertices are added, so it is the index
                            // of the first of them.
                            const uint32_t first = uint32_t(e.positions.size());
                            for (int v = 0; v < 5; ++v)
                            {
                                e.positions.push_back(m.MultiplyPoint3(vertices[v]));
                                e.normals.push_back(mode == kDetailMeshGrass ? map.GetInterpolatedNormal(nx, nz)
                                                                             : RotateVectorByQuat(turn, normals[v]));
                                // Adding 1 to the tint before the shift makes 255 neutral: 200 *
                                // 256 >> 8 is 200, while a tint of 0 gives 200 * 1 >> 8 = 0. The
                                // 1u widens the byte first, so 255 + 1 does not wrap.
                                e.colors.push_back(ColorRGBA32(uint8_t((colors[v].r * (tint.r + 1u)) >> 8),
                                                               uint8_t((colors[v].g * (tint.g + 1u)) >> 8),
                                                               uint8_t((colors[v].b * (tint.b + 1u)) >> 8),
                                                               uint8_t((colors[v].a * (tint.a + 1u)) >> 8)));
                                e.uv0.insert(e.uv0.end(), {p.uvs[size_t(v)].x, p.uvs[size_t(v)].y});
                                e.uv1.insert(e.uv1.end(), {nx, nz});
                            }
                            // The prototype's indices count from its own first vertex. In the
                            // third instance, first is 10, so index 4 becomes 14.
                            for (uint16_t k : p.triangles)
                                e.indices.push_back(first + k);
                        }
                    }
                }
                // The channels are compared one by one so that a failure names the one that
                // differs. Tangents are not part of this comparison.
                const std::pair<const char*, bool> channels[] = {{"positions", SameBytes(b.positions, e.positions)},
                                                                 {"normals", SameBytes(b.normals, e.normals)},
                                                                 {"colours", SameBytes(b.colors, e.colors)},
                                                                 {"uv0", SameBytes(b.uv0, e.uv0)},
                                                                 {"uv1", SameBytes(b.uv1, e.uv1)},
                                                                 {"indices", SameBytes(b.indices, e.indices)}};
                for (const auto& [name, same] : channels)
                    EXPECT_TRUE(same) << name << ", mode " << mode << ", patch " << px << ", " << py;
            });
    }
}

// The expected values follow prototype * (instance + 1) >> 8 in each channel: 128 with 127 gives
// 128 * 128 >> 8 = 64, and 255 with 0 gives 0.
TEST(DetailCopyColorTest, InstanceChannelsScaleThePrototypeColours)
{
    struct Case
    {
        ColorRGBA32 prototype, instance, expected;
    };
    const Case cases[] = {
        {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 77, 200, 255), ColorRGBA32(0, 77, 200, 255)},
        {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)},
        {ColorRGBA32(128, 64, 0, 1), ColorRGBA32(127, 255, 255, 255), ColorRGBA32(64, 64, 0, 1)},
        {ColorRGBA32(255, 1, 0, 255), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0)},
    };
    // Fills the entries on both sides of the one written, so a write outside out[1] shows.
    const ColorRGBA32 guard(9, 9, 9, 9);
    for (const Case& c : cases)
    {
        ColorRGBA32 out[3] = {guard, guard, guard};
        CopyColor(&c.prototype, out, c.instance, 1, 1);
        EXPECT_EQ(out[1], c.expected);
        EXPECT_EQ(out[0], guard);
        EXPECT_EQ(out[2], guard);
    }
}
} // namespace
} // namespace DetailMeshGenerationTests
