// Particle geometry rows, each beside its baseline on the same data: DrawParticles of 100,000
// turned view-aligned billboards (208 bytes out per particle) against memcpy of those bytes and
// against a plain loop writing the same quads from the same basis; cube mesh particles (24
// vertices x 10,000) through TransformParticleMesh against Eigen's batched 3 x 4 transform of the
// same vertices and normals; the distance sort with its in-place remap of 100,000 particles
// against std::sort of the same keys plus a gather of every stream, and tbb::parallel_sort; one
// frame of 50 systems seen by two cameras through the recording device against the same device
// scheduling the same instructions with jobs that write nothing.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Utilities/Rand.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The billboard rows and the sorting rows both use this count, and each billboard takes four
// vertices of 52 bytes, which is where the 208 bytes per particle come from.
constexpr size_t kBillboards = 100000;
constexpr size_t kMeshParticles = 10000;

// Gives the same particles for the same seed and count. The arrays are resized before the loop
// because it writes by index.
void FillParticles(ParticleSystemParticles& ps, size_t count, uint32_t seed)
{
    Rand random(seed);
    ps.array_resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Braces fix the order of the three draws from left to right, so the positions do not
        // depend on the compiler.
        ps.position[i] = Vector3f{random.GetFloat() * 20 - 10, random.GetFloat() * 20 - 10, random.GetFloat() * 20};
        ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.rotation[2][i] = random.GetFloat() * 6.28f;
        // The 0.1 added to the draw keeps sizes away from zero, so no billboard collapses to a
        // point.
        ps.size[i] = 0.1f + random.GetFloat();
        ps.color[i] = ColorRGBA32(255, 128, 64, 255);
        ps.randomSeed[i] = random.Get();
        ps.agePercent[i] = random.GetFloat() * 100;
        ps.invStartLifetime[i] = 1.0f;
    }
}

// Holds everything the billboard rows read, plus the vertex buffer they write. The preparation for
// rendering is done once here and so stays out of the timings.
struct BillboardFrame
{
    ParticleSystemParticles ps;
    ParticleSystemRendererData data;
    ParticleSystemTempData temp;
    std::unique_ptr<ParticleSystemParticlesTempData> look;
    std::vector<ParticleSystemVertex> out;

    BillboardFrame()
    {
        FillParticles(ps, kBillboards, 7);
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetTR(Vector3f(0, 2, -20), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.0f)));
        // The camera is described by its placement in the world, and the renderer's data wants the
        // opposite mapping, hence the inverse.
        InvertMatrix4x4_General3D(cameraToWorld.GetPtr(), temp.worldToCamera.GetPtr());
        temp.maxSizeOffset = 1000.0f;
        look = std::make_unique<ParticleSystemParticlesTempData>(kBillboards, false);
        // Runs after the camera matrix and the temporary arrays are in place, as it takes both.
        // The plain loop later reads temp.cameraToWorld and temp.normalFacing, which this
        // constructor does not fill itself.
        PrepareForRenderThreaded(ParticleSystemNonIncrementalModules(), *look, ps, temp, data);
        out.resize(kBillboards * 4);
    }
};

// The rows share one frame and one output buffer. Each row overwrites the whole buffer, so what an
// earlier row left there does not matter.
BillboardFrame& Billboards()
{
    static BillboardFrame frame;
    return frame;
}

void BM_DrawParticles(benchmark::State& state)
{
    BillboardFrame& f = Billboards();
    for (auto _ : state)
    {
        DrawParticles(f.temp, f.data, f.ps, *f.look, f.out.data());
        benchmark::DoNotOptimize(f.out.data());
        // Makes the compiler treat the vertices as read by someone, so the stores cannot be left
        // out or put off past the iteration.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBillboards * 208));
}
BENCHMARK(BM_DrawParticles)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    BillboardFrame& f = Billboards();
    // The vector value-initialises its 400,000 vertices, so the memory has been written before the
    // timing starts. The copy of 20,800,000 bytes covers both buffers exactly as long as a vertex
    // is 52 bytes.
    static std::vector<ParticleSystemVertex> source(kBillboards * 4);
    for (auto _ : state)
    {
        std::memcpy(f.out.data(), source.data(), kBillboards * 208);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBillboards * 208));
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->Unit(benchmark::kMicrosecond);

// The same quads written the obvious way: the basis, one sine and cosine per particle, the four
// corners, a facing normal, the colour and the whole-texture coordinates.
void BM_PlainQuadLoop(benchmark::State& state)
{
    BillboardFrame& f = Billboards();
    // Only the 3 x 3 part is kept: the corners are offsets from the centre, so the camera's
    // translation must not be applied to them.
    const Matrix3x3f basis(f.temp.cameraToWorld);
    const Vector3f facing = f.temp.normalFacing;
    // One texture coordinate per corner, in the order of the array k below: top left, top right,
    // bottom right, bottom left for an unturned quad.
    static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBillboards; ++i)
        {
            const Vector3f c = f.ps.position[i];
            const float h = f.ps.size[i] * 0.5f;
            const float s = std::sin(f.ps.rotation[2][i]), co = std::cos(f.ps.rotation[2][i]);
            // Opposite corners of a square are negatives of each other, so two transforms serve
            // all four. With no rotation (s = 0, co = 1), p is (-h, h) and q is (h, h); -p and -q
            // then give (h, -h) and (-h, -h).
            const Vector3f p = basis.MultiplyVector3(Vector3f(h * (s - co), h * (s + co), 0));
            const Vector3f q = basis.MultiplyVector3(Vector3f(h * (s + co), h * (co - s), 0));
            const Vector3f k[4] = {p, q, -p, -q};
            ParticleSystemVertex* v = f.out.data() + i * 4;
            for (int n = 0; n < 4; ++n)
            {
                v[n].position = c + k[n];
                v[n].normal = facing;
                v[n].color = f.ps.color[i];
                v[n].texcoord0 = Vector2f(kUV[n][0], kUV[n][1]);
                // The coordinates are written a second time into the tangent and its other two
                // components are zeroed, so all 52 bytes of the vertex are stored, as the byte
                // count of the row assumes.
                v[n].tangent[0] = kUV[n][0];
                v[n].tangent[1] = kUV[n][1];
                v[n].tangent[2] = v[n].tangent[3] = 0.0f;
            }
        }
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBillboards * 208));
}
BENCHMARK(BM_PlainQuadLoop)->Unit(benchmark::kMicrosecond);

// ---- mesh particles --------------------------------------------------------------------

// The object model with the particle classes, once for every row that needs objects.
void StartWorld()
{
    // Both MeshFrame and FrameScene call this from their constructors, and a filter on the command
    // line can make either come first. The static guard starts the object model on the first call
    // and turns later calls into no-ops.
    static const bool started = []
    {
        InitializeObjectModel(
            []
            {
                RegisterClass_ParticleSystem();
                RegisterClass_ParticleSystemRenderer();
            });
        return true;
    }();
    (void)started;
}

// The cube, the particle matrices and the output buffer shared by the two mesh rows. It also keeps
// its own copy of the cube's positions and normals, for the Eigen row to read.
struct MeshFrame
{
    ParticleMeshData mesh;
    ParticleMeshVertexLayout layout;
    ParticleSystemTempData temp;
    std::unique_ptr<ParticleSystemParticlesTempData> look;
    std::vector<Matrix4x4f> matrices;
    std::vector<Matrix3x3f> rotations;
    std::vector<uint8_t> out;
    std::vector<Vector3f> positions, normals;

    MeshFrame()
    {
        // Has to come before the mesh is produced, since that needs a running object model.
        StartWorld();
        auto* cube = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Three axes, two signs and four corners make 24 vertices. Corners are not shared between
        // faces, because each face needs its own flat normal.
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = sign;
                // The other two axes follow cyclically, so for axis 2 they are 0 and 1.
                u[(axis + 1) % 3] = 1.0f;
                v[(axis + 2) % 3] = 1.0f;
                for (int k = 0; k < 4; ++k)
                {
                    // The corners go round the edge of the face. For axis 0 and sign +1, k = 0 to
                    // 3 gives (0.5, -0.5, -0.5), (0.5, 0.5, -0.5), (0.5, 0.5, 0.5) and (0.5, -0.5,
                    // 0.5).
                    positions.push_back(0.5f * n + ((k == 1 || k == 2) ? 0.5f : -0.5f) * u +
                                        (k >= 2 ? 0.5f : -0.5f) * v);
                    normals.push_back(n);
                }
            }
        cube->SetVertices(positions.data(), 24);
        cube->SetNormals(normals.data(), 24);
        // Taken after both streams are set, so the shared data includes the positions and the
        // normals.
        mesh.shared = cube->AcquireSharedMeshData();
        // Position, normal and colour: 28 bytes a vertex.
        layout.stride = 28;
        // Normals follow the 12 bytes of position, and the 4 bytes of colour follow the normals at
        // 24. The Eigen row writes to these offsets as literal numbers, so the two places must
        // change together.
        layout.normalOffset = 12;
        layout.colorOffset = 24;
        look = std::make_unique<ParticleSystemParticlesTempData>(kMeshParticles, false);
        Rand random(3);
        for (size_t j = 0; j < kMeshParticles; ++j)
        {
            look->color[j] = ColorRGBA32(0, 255, 0, 255);
            look->size[j] = 0.5f;
            Matrix3x3f r;
            EulerToMatrix(Vector3f{random.GetFloat(), random.GetFloat(), random.GetFloat()}, r);
            Matrix4x4f m;
            // The rotation is scaled by 0.5, the same value as look->size above, and the
            // translation is then set separately so that it is not scaled.
            for (int c = 0; c < 3; ++c)
                for (int row = 0; row < 3; ++row)
                    m.Get(row, c) = r.Get(row, c) * 0.5f;
            m.SetPosition(Vector3f{random.GetFloat() * 10, random.GetFloat() * 10, random.GetFloat() * 10});
            matrices.push_back(m);
            // The rotation is kept without the scale for the normals; the scaled matrix would
            // halve their length.
            rotations.push_back(r);
        }
        out.resize(kMeshParticles * 24 * layout.stride);
    }
};

MeshFrame& Meshes()
{
    static MeshFrame frame;
    return frame;
}

void BM_MeshParticles(benchmark::State& state)
{
    MeshFrame& f = Meshes();
    const Vector3f pivot(0, 0, 0);
    for (auto _ : state)
    {
        // Particle j writes its 24 vertices at j * 24 * 28 bytes, so particle 2 starts at byte
        // 1344 and no two particles overlap.
        for (size_t j = 0; j < kMeshParticles; ++j)
            TransformParticleMesh<true, false, false>(f.mesh, j, f.temp, *f.look, f.look->color[j], f.layout, 0,
                                                      f.matrices[j], f.rotations[j], pivot,
                                                      f.out.data() + j * 24 * f.layout.stride);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    // Items are vertices, not particles: 240,000 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles * 24));
}
BENCHMARK(BM_MeshParticles)->Unit(benchmark::kMicrosecond);

// Eigen: each particle's 3 x 4 matrix times the cube's 24 positions at once, its rotation times
// the normals, written interleaved with the colour into the same layout.
void BM_EigenBatched3x4Transform(benchmark::State& state)
{
    MeshFrame& f = Meshes();
    // The fourth row is 1 for each vertex, which is what makes the product pick up the translation
    // column of the matrix.
    Eigen::Matrix<float, 4, 24> positions;
    Eigen::Matrix<float, 3, 24> normals;
    for (int v = 0; v < 24; ++v)
    {
        positions.col(v) << f.positions[size_t(v)].x, f.positions[size_t(v)].y, f.positions[size_t(v)].z, 1.0f;
        normals.col(v) << f.normals[size_t(v)].x, f.normals[size_t(v)].y, f.normals[size_t(v)].z;
    }
    for (auto _ : state)
    {
        for (size_t j = 0; j < kMeshParticles; ++j)
        {
            // Eigen matrices are column-major by default, so the map reads the engine's floats as
            // columns. The fourth row is dropped, as it adds nothing to a position.
            const Eigen::Matrix<float, 3, 4> m = Eigen::Map<const Eigen::Matrix4f>(f.matrices[j].GetPtr()).topRows<3>();
            const Eigen::Matrix3f r = Eigen::Map<const Eigen::Matrix3f>(f.rotations[j].GetPtr());
            const Eigen::Matrix<float, 3, 24> p = m * positions;
            const Eigen::Matrix<float, 3, 24> n = r * normals;
            uint8_t* out = f.out.data() + j * 24 * f.layout.stride;
            const ColorRGBA32 color = f.look->color[j];
            for (int v = 0; v < 24; ++v)
            {
                uint8_t* o = out + size_t(v) * f.layout.stride;
                // Each column of p and n is three adjacent floats in column-major storage, so 12
                // bytes can be copied straight from it.
                std::memcpy(o, p.col(v).data(), 12);
                std::memcpy(o + 12, n.col(v).data(), 12);
                std::memcpy(o + 24, &color, 4);
            }
        }
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles * 24));
}
BENCHMARK(BM_EigenBatched3x4Transform)->Unit(benchmark::kMicrosecond);

// ---- sorting ---------------------------------------------------------------------------

struct SortFrame
{
    // The first set is filled once and never sorted; the second is the working copy that the rows
    // reorder.
    ParticleSystemParticles original, ps;
    Matrix4x4f particleToCamera, cameraToWorld;
    SortFrame()
    {
        FillParticles(original, kBillboards, 11);
        cameraToWorld.SetTR(Vector3f(0, 0, -30), EulerToQuaternion(Vector3f(0.05f, 0.1f, 0.0f)));
        InvertMatrix4x4_General3D(cameraToWorld.GetPtr(), particleToCamera.GetPtr());
    }
    // Brings the working copy back to the unsorted order. Sorting reorders it in place, so without
    // this the second iteration would be handed data that is already sorted.
    void Restore()
    {
        ps.array_resize(0);
        // The merge writes into existing elements from index 0, so the full length has to be there
        // beforehand.
        ps.array_resize(kBillboards);
        ps.array_merge_preallocated(original, 0, false, false);
    }
};

SortFrame& Sorts()
{
    static SortFrame frame;
    return frame;
}

void BM_DistanceSortAndRemap(benchmark::State& state)
{
    SortFrame& f = Sorts();
    for (auto _ : state)
    {
        // Restoring the particles is left out of the time; both sorting rows do this in the same
        // way.
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        // Key generation, sorting and the reordering of the streams all happen inside this call,
        // so the row it is compared with must time all three as well.
        Sort(f.particleToCamera, f.cameraToWorld, f.ps, kParticleSortModeDistance);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBillboards));
}
BENCHMARK(BM_DistanceSortAndRemap)->Unit(benchmark::kMicrosecond);

// Puts a stream into sorted order: slot p receives the element at order[p].index, so indices 2, 0,
// 1 turn a, b, c into c, a, b. The order must have one entry per element, since the scratch array
// starts uninitialised. The swap avoids a copy back and leaves the old storage in scratch for the
// next stream of the same type.
template<class T>
void Gather(dynamic_array<T>& stream, const std::vector<ParticleSort>& order, dynamic_array<T>& scratch)
{
    scratch.resize_uninitialized(stream.size());
    for (size_t p = 0; p < order.size(); ++p)
        scratch[p] = stream[order[p].index];
    std::swap(stream, scratch);
}

// The same keys sorted by std::sort (or tbb::parallel_sort), then every stream gathered into
// the sorted order through a scratch array.
template<bool kParallel>
void SortKeysAndGather(benchmark::State& state)
{
    SortFrame& f = Sorts();
    std::vector<ParticleSort> keys(kBillboards);
    // One scratch array for each element type, declared outside the loop so that its storage is
    // reused across streams and iterations.
    dynamic_array<Vector3f> v3;
    dynamic_array<float> f1;
    dynamic_array<ColorRGBA32> c4;
    dynamic_array<uint32_t> u1;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        ParticleSortPlane plane;
        // The third row of the matrix is the camera's viewing axis expressed in the particles'
        // space.
        const Vector3f row(f.particleToCamera.Get(2, 0), f.particleToCamera.Get(2, 1), f.particleToCamera.Get(2, 2));
        plane.normal = row / Magnitude(row);
        // Chosen so that the plane passes through the camera. For an unturned camera at z = -30
        // the normal is (0, 0, 1) and the distance is 30, so a particle at z = 10 measures 10 + 30
        // = 40.
        plane.distance = -Dot(plane.normal, f.cameraToWorld.GetPosition());
        // Refills all keys, values and indices alike, because the previous iteration left them
        // sorted.
        GenerateSortIndices(keys.data(), plane, f.ps, kParticleSortModeDistance);
        // Decided at compile time, so each instantiation contains one of the two sorts and pays
        // for no branch. The comparison is the same in both.
        if constexpr (kParallel)
            tbb::parallel_sort(keys.begin(), keys.end(), &ParticleSort::CompareValue);
        else
            std::sort(keys.begin(), keys.end(), &ParticleSort::CompareValue);
        // These are the nine streams that FillParticles writes. All have to be gathered with the
        // same keys; a stream left out would give particles the attributes of their neighbours.
        Gather(f.ps.position, keys, v3);
        Gather(f.ps.velocity, keys, v3);
        Gather(f.ps.animatedVelocity, keys, v3);
        Gather(f.ps.rotation[2], keys, f1);
        Gather(f.ps.size, keys, f1);
        Gather(f.ps.color, keys, c4);
        Gather(f.ps.randomSeed, keys, u1);
        Gather(f.ps.agePercent, keys, f1);
        Gather(f.ps.invStartLifetime, keys, f1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBillboards));
}

void BM_StdSortKeysAndGather(benchmark::State& state)
{
    SortKeysAndGather<false>(state);
}
BENCHMARK(BM_StdSortKeysAndGather)->Unit(benchmark::kMicrosecond);

void BM_TbbParallelSortKeysAndGather(benchmark::State& state)
{
    SortKeysAndGather<true>(state);
}
BENCHMARK(BM_TbbParallelSortKeysAndGather)->Unit(benchmark::kMicrosecond);

// ---- one frame ----------------------------------------------------------------------------

// 50 billboard systems of 1 or 20 particles seen by two cameras through the recording device
// (the device the renderer's vertex checks run on, which runs the geometry jobs into memory):
// the culling callback's scheduling, snapshot and geometry against the same device's scheduling
// of the same instructions with jobs that write nothing (with one particle a system the row is
// nearly all per-system cost). Both end the frame by swapping the dynamic buffer and dropping
// the device's journal of the frame.
constexpr int kFrameSystems = 50;

// One device, two cameras and fifty systems with a fixed number of particles. The renderer and
// camera pointers refer to components of the created objects and are not freed here.
struct FrameScene
{
    RecordingGfxDevice device;
    std::vector<BaseRenderer*> renderers;
    Camera* cameras[2] = {nullptr, nullptr};
    size_t particleCount;

    explicit FrameScene(size_t particles) : particleCount(particles)
    {
        StartWorld();
        // The device is made current before any camera or system is created.
        SetGfxDevice(&device);
        for (int c = 0; c < 2; ++c)
        {
            Orvane::GameObject& go = CreateGameObjectWithHideFlags("cam", true, 0, "Transform", "Camera", nullptr);
            go.GetComponentTransform().SetPosition(Vector3f(float(c) * 3.0f, 0, -20));
            cameras[c] = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        }
        std::vector<ParticleSystemParticle> records(particles);
        for (size_t i = 0; i < particles; ++i)
        {
            ParticleSystemParticle& r = records[i];
            // Lays the particles out in rows of five; the integer division gives the row, so
            // particle 7 sits at (2, 1, 0).
            r.position = Vector3f(float(i % 5), float(i / 5), 0);
            r.velocity = r.animatedVelocity = r.initialVelocity = r.angularVelocity = Vector3f(0, 0, 0);
            r.axisOfRotation = Vector3f(0, 1, 0);
            r.rotation = Vector3f(0, 0, 0.1f * float(i));
            r.size = 0.5f;
            r.color = ColorRGBA32(255, 255, 255, 255);
            r.randomSeed = uint32_t(i);
            // Remaining and starting lifetime are equal, so the particles count as newly born.
            r.lifetime = r.startLifetime = 5.0f;
            r.emitAccumulator[0] = r.emitAccumulator[1] = 0.0f;
        }
        for (int s = 0; s < kFrameSystems; ++s)
        {
            Orvane::GameObject& go =
                CreateGameObjectWithHideFlags("ps", true, 0, "Transform", "ParticleSystem", nullptr);
            // Systems stand on a grid ten wide: system 23 is at (3, 2, 0).
            go.GetComponentTransform().SetPosition(Vector3f(float(s % 10), float(s / 10), 0));
            auto& system = *go.QueryComponent<ParticleSystem>();
            // The system is halted before the particles are added by hand, and the rows only draw
            // it, so the particle count stays what the row's argument says.
            system.Pause();
            system.Stop();
            system.GetParticles().AddParticles(records.data(), records.size(), Vector3f(0, 0, 0));
            // The renderer is not among the component names passed above; this relies on it
            // arriving together with the ParticleSystem.
            renderers.push_back(go.QueryComponent<ParticleSystemRenderer>());
        }
    }
    // Both frame rows call this inside the timed loop, so its cost is in both. Without the
    // clearing, the device's records would grow with each iteration.
    void EndFrame()
    {
        // Only the low 16 bits of the frame number are passed on, so 65536 becomes 0.
        device.GetDynamicVBO().SwapBuffers(DynamicVBO::NextFrame() & 0xFFFF);
        device.ClearRecords();
    }
};

FrameScene& Frame(int64_t particles)
{
    // One scene of each size, made on first use (the device and cameras of the first serve all).
    static FrameScene one(1);
    // Any argument other than 1 gets the scene of twenty. That scene is not built until it is
    // first asked for, while the small one is built on any first call.
    if (particles == 1)
        return one;
    static FrameScene twenty(20);
    return twenty;
}

void BM_FrameOfFiftySystemsTwoCameras(benchmark::State& state)
{
    FrameScene& f = Frame(state.range(0));
    // Building a scene makes its own device current, so a row has to select the device of the
    // scene it is about to use.
    SetGfxDevice(&f.device);
    for (auto _ : state)
    {
        // Both cameras are served before the frame ends, so the dynamic buffer holds the geometry
        // for the two views together.
        for (Camera* camera : f.cameras)
            ParticleSystem::RendererCullingOutputReady(f.renderers.data(), f.renderers.size(), camera);
        f.EndFrame();
    }
    // Items are system-and-camera pairs, 2 * 50 = 100 per iteration, whatever the number of
    // particles.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kFrameSystems);
}
BENCHMARK(BM_FrameOfFiftySystemsTwoCameras)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// Wraps the header that an instruction's data pointer refers to; the job function ignores it.
struct EmptyJob
{
    GeometryJobData header;
};

void WriteNothing(GeometryJobData*) {}

void BM_RawEmptyGeometryJobs(benchmark::State& state)
{
    FrameScene& f = Frame(state.range(0));
    const auto particles = static_cast<uint32_t>(f.particleCount);
    SetGfxDevice(&f.device);
    // One job for each system and one more for the indices, 51 in all. The vectors are allocated
    // before timing, and the instructions point into jobs, so it must not be resized during the
    // loop.
    std::vector<EmptyJob> jobs(kFrameSystems + 1);
    std::vector<GeometryJobInstruction> instructions(kFrameSystems + 1);
    for (auto _ : state)
    {
        for (int camera = 0; camera < 2; ++camera)
        {
            const GeometryJobFence meshFence = f.device.CreateGeometryJobFence();
            const GeometryJobFence fence = f.device.CreateGeometryJobFence();
            // The bound is inclusive: the last pass, s = 50, fills in the index job.
            for (int s = 0; s <= kFrameSystems; ++s)
            {
                GeometryJobInstruction& instruction = instructions[size_t(s)];
                // The same instructions are used again for the next camera and iteration, so each
                // is reset before its fields are set.
                instruction = GeometryJobInstruction();
                instruction.fence = fence;
                instruction.data = &jobs[size_t(s)].header;
                const bool indexJob = s == kFrameSystems;
                // A system's job asks for four vertices per particle and no indices; the index job
                // asks for no vertices and six indices per particle. With 20 particles that is 80
                // vertices per system and 120 indices in total, enough for the quads of one
                // system.
                instruction.vertexStride = indexJob ? 1 : sizeof(ParticleSystemVertex);
                instruction.vertexCount = indexJob ? 0 : 4 * particles;
                instruction.indexCount = indexJob ? 6 * particles : 0;
            }
            DynamicVBOChunkHandle chunk;
            f.device.PutGeometryJobFence(meshFence);
            f.device.ScheduleDynamicVBOGeometryJobsInternal(&WriteNothing, instructions.data(),
                                                            uint32_t(instructions.size()), kPrimitiveTriangles, &chunk);
            // The fence named in the instructions is put only after the jobs that carry it have
            // been scheduled.
            f.device.PutGeometryJobFence(fence);
            benchmark::DoNotOptimize(chunk);
        }
        f.EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kFrameSystems);
}
BENCHMARK(BM_RawEmptyGeometryJobs)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
} // namespace
