// The detail hot paths against the plain work they are measured by: one full 16 x 16 patch's
// mesh (four instances a sample) beside a loop that places the same instances from the same
// seeded draws (position, height, turn, and the size the noise gives) and copies the prototype's
// vertices to them; a layer write over a 1024 x 1024 detail map beside a memcpy of as many bytes;
// and a downward ray through the kit's scene onto a terrain collider beside Bullet's own rayTest
// on a terrain shape over the same samples.
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Rand.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kSamples = 16;
constexpr int kPerSample = 4;

TerrainData& NewTerrain()
{
    // The physics world too: the object model is built once, with the terrain collider's class.
    static const bool s_Started = []
    {
        StartPhysicsWorld(&RegisterClass_TerrainCollider);
        InitializePhysicsModule();
        InitializeModule_Terrain();
        SetupTerrainPhysicsModule();
        return true;
    }();
    (void)s_Started;
    return *static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
}

// A 257 x 257 sinusoid grid, 256 units wide, detail map of 16 x 16 patches of 16 samples with one
// grass quad prototype everywhere.
TerrainData& DetailTerrain()
{
    static TerrainData* s_Data = []
    {
        auto* data = &NewTerrain();
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(257);
        map.SetSize(Vector3f(256.0f, 40.0f, 256.0f));
        std::vector<float> heights(257 * 257);
        for (int j = 0; j < 257; ++j)
            for (int i = 0; i < 257; ++i)
                heights[size_t(j) * 257 + i] = 0.5f + 0.3f * std::sin(float(i) * 0.05f) * std::cos(float(j) * 0.04f);
        map.SetHeights(0, 0, 257, 257, heights.data(), heights.size(), false);
        DetailDatabase& details = data->GetDetailDatabase();
        details.SetDetailResolution(256, kSamples);
        DetailPrototype quad;
        const Vector3f v[] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
        const Vector2f uv[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        for (int i = 0; i < 4; ++i)
        {
            quad.vertices.push_back(v[i]);
            quad.uvs.push_back(uv[i]);
            quad.colors.push_back(ColorRGBA32(255, 255, 255, 255));
        }
        for (uint16_t i : {0, 1, 2, 2, 3, 0})
            quad.triangles.push_back(i);
        details.GetDetailPrototypes().push_back(quad);
        std::vector<int> counts(256 * 256, kPerSample);
        details.SetLayer(0, 0, 256, 256, 0, counts.data(), counts.size());
        return data;
    }();
    return *s_Data;
}

void BM_BuildMesh(benchmark::State& state)
{
    TerrainData& data = DetailTerrain();
    const Vector3f size = data.GetHeightmap().GetSize();
    for (auto _ : state)
    {
        Mesh* mesh = data.GetDetailDatabase().BuildMesh(3, 5, size, kDetailMeshGrass, 1.0f);
        benchmark::DoNotOptimize(mesh->GetVertexCount());
        DestroySingleObject(mesh);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kSamples * kPerSample);
}
BENCHMARK(BM_BuildMesh);

// The same instances from the same draws: each instance's three words give its place on the
// ground and its turn about the vertical axis, the noise at its place gives its size, and the
// prototype's vertices are copied to it, sized, turned and moved there: an instance of another
// size would not be the same instance. Left out, as the measure names only placing and copying:
// the colour the noise gives, the ground normals and the mesh object.
void BM_PlacementLoop(benchmark::State& state)
{
    TerrainData& data = DetailTerrain();
    const Heightmap& map = data.GetHeightmap();
    const DetailPrototype& quad = data.GetDetailDatabase().GetDetailPrototypes()[0];
    const Vector3f size = map.GetSize();
    const int n = data.GetDetailDatabase().GetPatchCount();
    const float cell = 1.0f / float(n * kSamples);
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        positions.clear();
        uvs.clear();
        indices.clear();
        for (int y = 0; y < kSamples; ++y)
            for (int x = 0; x < kSamples; ++x)
            {
                Rand random(uint32_t((3 * n + 5) * 1013 + y * kSamples + x));
                for (int i = 0; i < kPerSample; ++i)
                {
                    const float u1 = float(random.Get() & 0x7FFFFF) * (1.0f / 8388608.0f);
                    const float u2 = float(random.Get() & 0x7FFFFF) * (1.0f / 8388608.0f);
                    const float u3 = float(random.Get() & 0x7FFFFF) * (1.0f / 8388608.0f);
                    const float nx = 3.0f / float(n) + (float(x) + u1) * cell;
                    const float nz = 5.0f / float(n) + (float(y) + u2) * cell;
                    const Vector3f at(nx * size.x, map.GetInterpolatedHeight(nx, nz), nz * size.z);
                    const float noise = NoiseInUnitRange(at.x * quad.noiseSpread, at.z * quad.noiseSpread);
                    const float width = quad.minWidth * (1.0f - noise) + quad.maxWidth * noise;
                    const float height = quad.minHeight * (1.0f - noise) + quad.maxHeight * noise;
                    const float angle = u3 * 6.2831853f;
                    const float c = std::cos(angle) * width, s = std::sin(angle) * width;
                    const uint16_t first = uint16_t(positions.size());
                    for (size_t v = 0; v < quad.vertices.size(); ++v)
                    {
                        const Vector3f& p = quad.vertices[v];
                        positions.push_back(at + Vector3f(c * p.x + s * p.z, p.y * height, c * p.z - s * p.x));
                        uvs.push_back(quad.uvs[v]);
                    }
                    for (uint16_t t : quad.triangles)
                        indices.push_back(uint16_t(first + t));
                }
            }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kSamples * kPerSample);
}
BENCHMARK(BM_PlacementLoop);

// A 1024 x 1024 map (64 patches of 16 a side), written whole, alternating two fillings so every
// pass changes counts.
struct LayerMap
{
    LayerMap()
    {
        data.GetDetailDatabase().SetDetailResolution(1024, 16);
        data.GetDetailDatabase().GetDetailPrototypes().push_back(DetailPrototype());
        for (size_t i = 0; i < a.size(); ++i)
        {
            a[i] = int(i % 7);
            b[i] = int(i % 5) + 1;
        }
    }
    TerrainData& data = NewTerrain();
    std::vector<int> a = std::vector<int>(1024 * 1024), b = std::vector<int>(1024 * 1024);
};

LayerMap& Layers()
{
    static LayerMap s_Map;
    return s_Map;
}

void BM_SetLayer1024(benchmark::State& state)
{
    LayerMap& m = Layers();
    DetailDatabase& details = m.data.GetDetailDatabase();
    bool flip = false;
    for (auto _ : state)
    {
        const std::vector<int>& in = flip ? m.a : m.b;
        flip = !flip;
        details.SetLayer(0, 0, 1024, 1024, 0, in.data(), in.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(m.a.size() * sizeof(int)));
}
BENCHMARK(BM_SetLayer1024)->Unit(benchmark::kMillisecond);

void BM_MemcpyLayer1024(benchmark::State& state)
{
    LayerMap& m = Layers();
    std::vector<int> out(m.a.size());
    bool flip = false;
    for (auto _ : state)
    {
        const std::vector<int>& in = flip ? m.a : m.b;
        flip = !flip;
        std::memcpy(out.data(), in.data(), in.size() * sizeof(int));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(m.a.size() * sizeof(int)));
}
BENCHMARK(BM_MemcpyLayer1024)->Unit(benchmark::kMillisecond);

// ---- Downward rays onto the terrain ----

constexpr int kRays = 4096;

// Ray starts 100 units over the detail terrain, spread by a fixed seed.
const std::vector<Vector3f>& RayStarts()
{
    static const std::vector<Vector3f> s_Starts = []
    {
        std::vector<Vector3f> starts;
        Rand random(1234);
        for (int i = 0; i < kRays; ++i)
            starts.push_back(Vector3f{random.GetFloat() * 255.0f + 0.5f, 100.0f, random.GetFloat() * 255.0f + 0.5f});
        return starts;
    }();
    return s_Starts;
}

void BM_KitRaycastTerrainCollider(benchmark::State& state)
{
    TerrainData& data = DetailTerrain();
    static TerrainCollider* s_Collider = [&data]
    {
        Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "TerrainCollider", nullptr);
        auto* collider = static_cast<TerrainCollider*>(go.QueryComponentExactTypeImplementation(154));
        collider->SetTerrainData(&data);
        return collider;
    }();
    if (s_Collider->GetShape() == nullptr)
    {
        state.SkipWithError("no terrain shape");
        return;
    }
    physx::PxScene& scene = *GetDynamicsScene();
    const std::vector<Vector3f>& starts = RayStarts();
    size_t next = 0;
    float sum = 0.0f;
    for (auto _ : state)
    {
        const Vector3f& from = starts[next++ & (kRays - 1)];
        physx::PxRaycastBuffer hit;
        if (scene.raycast(physx::PxVec3(from.x, from.y, from.z), physx::PxVec3(0, -1, 0), 200.0f, hit))
            sum += hit.block.position.y;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_KitRaycastTerrainCollider);

// Bullet alone: a collision world holding one terrain shape over the same samples, split along
// the same diagonal, placed where the kit places its field, asked with rayTest.
void BM_BulletRayTestHeightfield(benchmark::State& state)
{
    const Heightmap& map = DetailTerrain().GetHeightmap();
    const int width = map.GetWidth(), height = map.GetHeightResolution();
    // Bullet's order: x fastest.
    std::vector<float> heights(size_t(width) * size_t(height));
    float lo = 32767.0f, hi = -32768.0f;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            const float h = map.GetHeightSamples()[size_t(x) * size_t(height) + size_t(y)];
            heights[size_t(y) * size_t(width) + size_t(x)] = h;
            lo = std::fmin(lo, h);
            hi = std::fmax(hi, h);
        }
    btHeightfieldTerrainShape shape(width, height, heights.data(), lo, hi, 1, true);
    const Vector3f& scale = map.GetScale();
    const btVector3 s(scale.x, scale.y / 32766.0f, scale.z);
    shape.setLocalScaling(s);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.getWorldTransform().setOrigin(
        btVector3(0.5f * float(width - 1), 0.5f * (lo + hi), 0.5f * float(height - 1)) * s);
    world.addCollisionObject(&object);
    world.updateAabbs();
    const std::vector<Vector3f>& starts = RayStarts();
    size_t next = 0;
    float sum = 0.0f;
    for (auto _ : state)
    {
        const Vector3f& from = starts[next++ & (kRays - 1)];
        const btVector3 a(from.x, from.y, from.z), b(from.x, from.y - 200.0f, from.z);
        btCollisionWorld::ClosestRayResultCallback hit(a, b);
        world.rayTest(a, b, hit);
        if (hit.hasHit())
            sum += hit.m_hitPointWorld.y();
    }
    world.removeCollisionObject(&object);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BulletRayTestHeightfield);
} // namespace
