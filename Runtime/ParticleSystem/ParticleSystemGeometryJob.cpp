/*
 * Turns the particle renderers of one camera into geometry jobs and runs those jobs. ScheduleJobs
 * gives a job to the renderers whose geometry must be rebuilt, sorts the jobs into a billboard
 * list and a mesh list, and hands each non-empty list to the device, which returns one vertex
 * buffer chunk per list. RenderJob then prepares the look of the particles and writes quads, mesh
 * copies or the shared quad indices into the memory the device supplied. A job holds an owner
 * count on the particle streams from scheduling until RenderJob drops it and deletes the job.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{
constexpr uint32_t kBillboardStride = sizeof(ParticleSystemVertex);
// Sixteen-bit indices set this limit: 16384 quads use 65536 vertices, so the last quad starts at
// 65532 and ends at 65535.
constexpr uint32_t kMaxIndexedQuads = 16384;
constexpr size_t kStackArrayBytes = 2000;

// An array that lives on the stack while its bytes (plus alignment room) stay under 2000, else
// in temporary memory. No entry is constructed until it is put: the lists are made twice a
// camera and filled one entry per scheduled renderer, mostly far shorter than their room.
template<class T, size_t kStackCount = kStackArrayBytes / sizeof(T)>
class TempArray
{
    // Entries live in raw storage and no destructor is run for them, so T must not need one.
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);

public:
    explicit TempArray(size_t count) : m_Heap(kMemTempAlloc)
    {
        // The 15 spare bytes count towards the limit. With 8-byte pointers, 248 entries give 1984
        // + 15 = 1999 and stay on the stack, while 249 give 2007 and go to the heap.
        if (count * sizeof(T) + 15 >= kStackArrayBytes)
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
        else
            m_Data = reinterpret_cast<T*>(m_Stack);
    }
    // m_Data may point into the object's own m_Stack, so a member-wise copy would point into the
    // other object.
    TempArray(const TempArray&) = delete;
    TempArray& operator=(const TempArray&) = delete;
    // Only entries put before may be read.
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    T& Put(size_t i, const T& value) { return *::new (static_cast<void*>(m_Data + i)) T(value); }
    // Entry i as T's defaults, for the caller to fill.
    T& Make(size_t i) { return *::new (static_cast<void*>(m_Data + i)) T; }

private:
    alignas(T) unsigned char m_Stack[kStackCount * sizeof(T)];
    dynamic_array<T> m_Heap;
    T* m_Data = nullptr;
};

// Pairs with DeleteJob, which must free with the same memory label.
ParticleSystemGeometryJob* NewJob(size_t particleCount, bool needsSheetIndex)
{
    return ORVANE_NEW_ALIGNED(ParticleSystemGeometryJob, kMemTempJobAlloc, 16)(particleCount, needsSheetIndex);
}

void DeleteJob(ParticleSystemGeometryJob* job)
{
    ORVANE_DELETE(job, kMemTempJobAlloc);
}

// Entry i of the list: the job of the fence with its layout; every other field its default.
void PutInstruction(TempArray<GeometryJobInstruction>& list, size_t i, GeometryJobFence fence,
                    ParticleSystemGeometryJob* job, uint32_t stride, uint32_t vertices, uint32_t indices)
{
    GeometryJobInstruction& instruction = list.Make(i);
    instruction.fence = fence;
    // RenderJob casts this pointer back to the whole job, so header must stay the first member of
    // the job.
    instruction.data = &job->header;
    instruction.vertexStride = stride;
    instruction.vertexCount = vertices;
    instruction.indexCount = indices;
}

// The particle's rotation: Euler angles with 3D rotation, else about its own axis.
Quaternionf ParticleRotation(const ParticleSystemParticles& ps, size_t j)
{
    if (ps.uses3DRotation)
        return EulerToQuaternion(Vector3f(ps.rotation[0][j], ps.rotation[1][j], ps.rotation[2][j]), math::kOrderZXY);
    Vector3f axis(0.0f, 1.0f, 0.0f);
    if (ps.usesAxisOfRotation && j < ps.axisOfRotation.size())
    {
        // An axis of nearly zero length can't be normalized, so the particle then keeps the Y axis
        // set above.
        const float length = Magnitude(ps.axisOfRotation[j]);
        if (length > 0.00001f)
            axis = ps.axisOfRotation[j] / length;
    }
    // A quaternion holds the half angle. A rotation of pi about the default Y axis gives half = pi
    // / 2 and the quaternion (0, 1, 0, 0).
    const float half = ps.rotation[2][j] * 0.5f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

using MeshWriter = void (*)(const ParticleMeshData&, size_t, const ParticleSystemTempData&,
                            const ParticleSystemParticlesTempData&, ColorRGBA32, const ParticleMeshVertexLayout&, int,
                            const Matrix4x4f&, const Matrix3x3f&, const Vector3f&, uint8_t*);

// Picks the template instance once per job, so the writer has no channel tests per vertex to make.
// The mask uses the vertex channel bits: 2 is normals, 130 is 128 + 2 for normals with tangents.
// Any other mask, such as tangents alone (128), gives null, which the caller must test.
MeshWriter ChooseWriter(int normalTangentMask, bool sheet)
{
    switch (normalTangentMask)
    {
    case 130:
        return sheet ? &TransformParticleMesh<true, true, true> : &TransformParticleMesh<true, true, false>;
    case 2:
        return sheet ? &TransformParticleMesh<true, false, true> : &TransformParticleMesh<true, false, false>;
    case 0:
        return sheet ? &TransformParticleMesh<false, false, true> : &TransformParticleMesh<false, false, false>;
    default:
        return nullptr;
    }
}
} // namespace

// Copies the chosen mesh for each particle in stream order and returns how many particles were
// written. Both capacities count elements, not bytes. The particles must already be sorted, and
// the size and colour arrays filled, because entry j is read from all of them together.
size_t WriteMeshParticles(ParticleSystemGeometryJob& job, uint8_t* vertexData, size_t vertexCapacity,
                          uint16_t* indexData, size_t indexCapacity)
{
    const ParticleSystemTempMeshData& m = job.meshData;
    const ParticleSystemParticles& ps = *job.particles;
    const ParticleSystemParticlesTempData& look = job.particlesTemp;
    const size_t count = std::min(ps.array_size(), look.particleCount);
    const MeshWriter writer = ChooseWriter(m.normalTangentMask, job.temp.HasSheetIndex());
    const Vector3f scale = job.temp.particleScale;
    const Vector3f pivot = job.rendererData.m_Pivot;
    size_t vertexBase = 0, verticesWritten = 0, indicesWritten = 0;
    int chunk = 0;
    size_t written = 0;
    for (size_t j = 0; j < count; ++j)
    {
        // The mesh follows from the particle's seed, not its place in the stream, so sorting
        // doesn't change which mesh a particle shows. It does change the order in which vertex
        // counts add up.
        const ParticleMeshData& mesh = m.meshes[ChooseParticleMesh(ps.randomSeed[j], m.meshCount)];
        const size_t vertices = mesh.shared->GetVertexCount();
        // Starts a new chunk before the base would reach 32768, which keeps the indices within 16
        // bits. With a 1000-vertex mesh, 32 particles fill 32000 vertices and the 33rd starts
        // again at base 0.
        if (vertexBase + vertices >= 32768)
        {
            vertexBase = 0;
            if (++chunk == kMaxParticleMeshChunks)
                break;
        }
        // Laid out from the same walk; the bound keeps a job inside its range whatever happens.
        if (verticesWritten + vertices > vertexCapacity || indicesWritten + mesh.indexCount > indexCapacity)
            break;
        if (writer == nullptr)
        {
            ErrorString("Invalid normalTangentMask");
            continue;
        }
        Matrix3x3f rotation;
        QuaternionToMatrix(ParticleRotation(ps, j), rotation);
        const float s = look.size[j];
        Matrix4x4f matrix;
        for (int c = 0; c < 3; ++c)
        {
            // Scaling whole columns applies the scale along the mesh's own axes, before the
            // rotation. With size 2 and a scale of (1, 3, 1), the second column is multiplied by
            // 6. The unscaled rotation is passed to the writer separately.
            const float k = s * (c == 0 ? scale.x : c == 1 ? scale.y : scale.z);
            for (int r = 0; r < 3; ++r)
                matrix.Get(r, c) = rotation.Get(r, c) * k;
        }
        matrix.SetPosition(ps.position[j]);
        // The pivot's Y and Z trade places and Z changes sign: pivot (0, 0, 0.5) at size 2 gives
        // (0, -1, 0).
        const Vector3f pivotOffset(pivot.x * s, -pivot.z * s, pivot.y * s);
        writer(mesh, j, job.temp, look, look.color[j], m.layout, m.texCoordCount, matrix, rotation, pivotOffset,
               vertexData + verticesWritten * m.vertexStride);
        for (uint32_t i = 0; i < mesh.indexCount; ++i)
            indexData[indicesWritten + i] = static_cast<uint16_t>(mesh.indices[i] + vertexBase);
        // vertexBase restarts with each chunk and feeds the indices, whereas verticesWritten runs
        // on across chunks and places the bytes in the buffer.
        vertexBase += vertices;
        verticesWritten += vertices;
        indicesWritten += mesh.indexCount;
        ++written;
    }
    return written;
}

// Tells its work from the pointers: vertex memory with particles means particle geometry, index
// memory with neither means the shared quad list. In other cases nothing is written, but the
// releases at the end still run.
void ParticleSystemGeometryJob::RenderJob(GeometryJobData* data)
{
    auto* job = reinterpret_cast<ParticleSystemGeometryJob*>(data);
    if (job->header.vertexData != nullptr && job->particles != nullptr)
    {
        // ScheduleJobs may have sorted the streams already and laid out the mesh chunks in that
        // order. Sorting again here could break the match, so the mode is switched off for this
        // one call and then restored.
        const int sortMode = job->rendererData.m_SortMode;
        if (job->sortedWhenScheduled)
            job->rendererData.m_SortMode = kParticleSortModeNone;
        // Must come before either writer, since it sorts the streams and fills the colours and
        // sizes they read.
        PrepareForRenderThreaded(job->modules, job->particlesTemp, *job->particles, job->temp, job->rendererData);
        job->rendererData.m_SortMode = static_cast<uint16_t>(sortMode);
        if (job->meshData.meshCount == 0)
        {
            // The device laid out four vertices per particle for this job.
            const size_t fits = job->header.vertexDataSize / 4;
            if (fits >= job->particlesTemp.particleCount)
                DrawParticles(job->temp, job->rendererData, *job->particles, job->particlesTemp,
                              static_cast<ParticleSystemVertex*>(job->header.vertexData));
        }
        else if (job->header.indexData != nullptr)
            WriteMeshParticles(*job, static_cast<uint8_t*>(job->header.vertexData), job->header.vertexDataSize,
                               static_cast<uint16_t*>(job->header.indexData), job->header.indexDataSize);
    }
    else if (job->header.vertexData == nullptr && job->header.indexData != nullptr && job->particles == nullptr)
    {
        // The shared quad index list of the camera's billboards.
        auto* out = static_cast<uint16_t*>(job->header.indexData);
        // indexDataSize counts indices, six to a quad. Quad 1 has base 4 and becomes 4, 5, 6 and
        // 4, 6, 7.
        const size_t quads = job->header.indexDataSize / 6;
        for (size_t q = 0; q < quads; ++q)
        {
            const auto base = static_cast<uint16_t>(4 * q);
            uint16_t* o = out + q * 6;
            o[0] = base;
            o[1] = static_cast<uint16_t>(base + 1);
            o[2] = static_cast<uint16_t>(base + 2);
            o[3] = base;
            o[4] = static_cast<uint16_t>(base + 2);
            o[5] = static_cast<uint16_t>(base + 3);
        }
    }

    // Drops one reference per mesh slot, so each non-null slot must hold one when the job is
    // scheduled.
    for (int k = 0; k < job->meshData.meshCount; ++k)
        if (job->meshData.meshes[k].shared != nullptr)
            job->meshData.meshes[k].shared->Release();
    // Whoever drops the last count deletes the streams and modules together, so the job must not
    // touch either after this.
    if (job->particles != nullptr && job->particles->RemoveOwner())
        DeleteSharedParticleData(job->particles, job->modules);
    DeleteJob(job);
}

// Works in two passes: the loop builds a job and an instruction for each renderer that needs new
// geometry, then each list goes to the device in one call. The renderers must all be
// ParticleSystemRenderer objects, as the cast is unchecked.
void ParticleSystemGeometryJob::ScheduleJobs(BaseRenderer** renderers, size_t count, const Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // The extra entry is room for the index job, which is added after the billboards.
    TempArray<GeometryJobInstruction> billboards(count + 1);
    TempArray<GeometryJobInstruction> meshes(count);
    TempArray<ParticleSystemRenderer*> billboardRenderers(count + 1);
    TempArray<ParticleSystemRenderer*> meshRenderers(count);
    size_t billboardCount = 0, meshCount = 0;

    const GeometryJobFence billboardFence = device.CreateGeometryJobFence();
    const GeometryJobFence meshFence = device.CreateGeometryJobFence();
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    const int cullingMask = camera.GetCullingMask();
    const float farPlaneWidth = camera.CalculateFarPlaneWorldSpaceLength();

    uint32_t billboardOffset = 0, meshVertexOffset = 0, meshIndexOffset = 0;
    size_t largest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        auto& renderer = static_cast<ParticleSystemRenderer&>(*renderers[i]);
        ParticleSystemDrawState& draw = renderer.GetDrawState();
        Orvane::GameObject* go = renderer.GetGameObjectPtr();
        ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
        // The same camera state bit for bit: last time's geometry is drawn again.
        if (vbo.IsHandleValid(draw.chunk) && draw.cullingMask == cullingMask &&
            std::memcmp(draw.worldToClip.GetPtr(), worldToClip.GetPtr(), sizeof(float) * 16) == 0)
            continue;
        const size_t particleCount = system != nullptr ? system->GetParticles().array_size() : 0;
        draw.particleCount = static_cast<int>(particleCount);
        draw.worldToClip = worldToClip;
        draw.cullingMask = cullingMask;
        // Cleared before the early exits below, so a renderer that gets no job this time doesn't
        // keep the handle of its earlier geometry.
        draw.chunk = DynamicVBOChunkHandle();
        renderer.WarnAboutOutOfRangeModes();
        const ParticleSystemRendererData& settings = renderer.GetData();
        const bool meshMode = settings.m_RenderMode == kParticleSystemRenderModeMesh;
        if (meshMode && (settings.m_CachedMeshes[0] == nullptr || settings.m_CachedMeshes[0]->GetVertexCount() == 0))
        {
            draw.meshData.meshCount = 0;
            continue;
        }
        if (particleCount == 0 || system == nullptr)
            continue;

        ParticleSystemParticles& particles = system->GetParticles();
        const ParticleSystemNonIncrementalModules modules = system->GetNonIncrementalModules();
        ParticleSystemGeometryJob* job = NewJob(particleCount, modules.uv != nullptr && modules.uv->GetEnabled());
        // Counted before the job is scheduled, so the streams outlive the system's own hold on
        // them until RenderJob gives this count back.
        particles.AddOwner();
        job->particles = &particles;
        job->modules = modules;
        renderer.PrepareForRender(*system, camera, farPlaneWidth, particles, job->temp);
        job->rendererData = settings;

        if (meshMode)
        {
            // Counts usable meshes up to the first missing or empty slot; slots after such a gap
            // are not counted.
            int leading = 0;
            while (leading < kMaxParticleMeshes && settings.m_CachedMeshes[leading] != nullptr &&
                   settings.m_CachedMeshes[leading]->GetVertexCount() > 0)
                ++leading;
            // With several meshes, particle order decides where the vertex and index chunks end,
            // so the sort has to happen before PrepareForMeshRender lays them out. With a single
            // mesh the order makes no difference to the layout, and the sort is left to the job.
            if (leading > 1 && settings.m_SortMode >= kParticleSortModeDistance &&
                settings.m_SortMode <= kParticleSortModeYoungestInFront)
            {
                Matrix4x4f particleToCamera, cameraToWorld;
                MultiplyMatrices3x4(job->temp.worldToCamera, job->temp.particleToWorld, particleToCamera);
                if (!InvertMatrix4x4_General3D(job->temp.worldToCamera.GetPtr(), cameraToWorld.GetPtr()))
                    cameraToWorld.SetIdentity();
                Sort(particleToCamera, cameraToWorld, particles, settings.m_SortMode);
                job->sortedWhenScheduled = true;
            }
            renderer.PrepareForMeshRender(job->meshData, *system);
            const ParticleSystemTempMeshData& m = job->meshData;
            // The minimum of 1 keeps the rounding below from dividing by zero.
            const uint32_t stride = std::max<uint32_t>(m.vertexStride, 1);
            const uint32_t vertices = m.chunkCount > 0 ? static_cast<uint32_t>(m.chunkEndVertex[m.chunkCount - 1]) : 0;
            const uint32_t indices = m.chunkCount > 0 ? static_cast<uint32_t>(m.chunkEndIndex[m.chunkCount - 1]) : 0;
            // Rounds up to a whole number of vertices of this stride: offset 100 with stride 52
            // becomes 104.
            draw.vertexByteOffset = (meshVertexOffset + stride - 1) / stride * stride;
            draw.indexByteOffset = meshIndexOffset;
            PutInstruction(meshes, meshCount, meshFence, job, m.vertexStride, vertices, indices);
            meshRenderers.Put(meshCount++, &renderer);
            // Everything the draw needs is copied out of the job here, because the job deletes
            // itself once it has run and must not be read after scheduling.
            draw.particleToWorld = job->temp.particleToWorld;
            draw.meshData = m;
            meshVertexOffset = draw.vertexByteOffset + vertices * stride;
            meshIndexOffset += indices * 2;
        }
        else
        {
            PutInstruction(billboards, billboardCount, billboardFence, job, kBillboardStride,
                           static_cast<uint32_t>(4 * particleCount), 0);
            billboardRenderers.Put(billboardCount++, &renderer);
            draw.vertexByteOffset = billboardOffset;
            draw.indexByteOffset = 0;
            draw.particleToWorld = job->temp.particleToWorld;
            draw.meshData.meshCount = 0;
            // Offsets add up in the order of the instructions: 10 particles take 4 * 52 * 10 =
            // 2080 bytes.
            billboardOffset += static_cast<uint32_t>(4 * kBillboardStride * particleCount);
            // Billboards share one index list, so it is sized for the largest renderer, not for
            // the sum.
            largest = std::max(largest, particleCount);
        }
    }

    const bool nativeQuads = GetGraphicsCaps().hasNativeQuad;
    if (largest > 0 && !nativeQuads)
    {
        // This job has no particles and asks for no vertices, which is how RenderJob recognizes
        // the quad index list.
        ParticleSystemGeometryJob* indexJob = NewJob(0, false);
        PutInstruction(billboards, billboardCount, billboardFence, indexJob, 1, 0,
                       static_cast<uint32_t>(6 * std::min<size_t>(largest, kMaxIndexedQuads)));
        billboardRenderers.Put(billboardCount++, nullptr);
    }

    if (meshCount > 0)
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobsInternal(&RenderJob, meshes.data(), static_cast<uint32_t>(meshCount),
                                                      kPrimitiveTriangles, &chunk);
        // The renderers of a list share one chunk, and each finds its own part through the byte
        // offsets stored earlier.
        for (size_t i = 0; i < meshCount; ++i)
            meshRenderers[i]->GetDrawState().chunk = chunk;
    }
    // Put back even when the list was empty, since both fences were created before the loop.
    device.PutGeometryJobFence(meshFence);
    if (billboardCount > 0)
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobsInternal(&RenderJob, billboards.data(),
                                                      static_cast<uint32_t>(billboardCount),
                                                      nativeQuads ? kPrimitiveQuads : kPrimitiveTriangles, &chunk);
        // The index job's entry is null and has no draw state to update.
        for (size_t i = 0; i < billboardCount; ++i)
            if (billboardRenderers[i] != nullptr)
                billboardRenderers[i]->GetDrawState().chunk = chunk;
    }
    device.PutGeometryJobFence(billboardFence);
    if (meshCount > 0 || billboardCount > 0)
        ParticleSystem::OnGeometryJobsScheduled(device.InsertCPUFence());
}
