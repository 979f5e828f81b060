/*
 * Builds the strips a camera needs into one chunk of the dynamic vertex buffer and draws them from
 * there. ScheduleLineGeometry queues a self-deleting job per strip and records in the strip's
 * LineChunkCache where its vertices will lie. The draw functions read only that cache, so
 * scheduling for the current camera has to come first. RenderLineRenderer reaches it through the
 * culling callbacks, while RenderLineRenderers relies on it having been done already.
 */
#include "Runtime/Graphics/LineGeometry.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kLineStride = sizeof(LineVertex);

VertexDeclaration* LineDeclaration(const ChannelAssigns& channels)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kLineVertexChannelMask);
    return format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
}

// The frame counts as well as the id, so handles from two frames differ even when their ids are
// equal.
bool SameChunk(const DynamicVBOChunkHandle& a, const DynamicVBOChunkHandle& b)
{
    return a.id == b.id && a.frame == b.frame;
}

DynamicVBO::DrawParams DrawParamsOf(const LineChunkCache& cache)
{
    DynamicVBO::DrawParams params;
    params.stride = kLineStride;
    params.vertexOffset = cache.byteOffset;
    params.vertexCount = cache.drawnVertices;
    return params;
}
} // namespace

// A NaN width would spread through the half width into the vertex positions. Negative and infinite
// widths pass through unchanged.
float ReadableLineWidth(float width)
{
    return std::isnan(width) ? 0.0f : width;
}

void ScheduleLineGeometry(LineGeometrySource* const* sources, size_t count, const Camera& camera)
{
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const int cullingMask = camera.GetCullingMask();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();

    std::vector<GeometryJobInstruction> instructions;
    std::vector<LineChunkCache*> scheduled;
    const GeometryJobFence fence = device.CreateGeometryJobFence();
    // Byte offset inside this call's chunk, where the strips lie back to back in instruction
    // order. A first strip of 3 points takes 6 vertices of 24 bytes, so the second starts at 144.
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        LineChunkCache& cache = sources[i]->GetLineCache();
        // The same camera key compared bit for bit: a rebuilt matrix of equal value is reused too.
        if (vbo.IsHandleValid(cache.chunk) && cache.cullingMask == cullingMask &&
            std::memcmp(cache.worldToClip.GetPtr(), worldToClip.GetPtr(), sizeof(float) * 16) == 0)
            continue;
        // On the heap because the job has to outlive this loop pass; once scheduled,
        // RenderLineGeometryJob deletes it.
        auto* job = new LineGeometryJob();
        uint32_t drawn = 0;
        if (!sources[i]->FillLineJob(*job, drawn) || job->points.size() < 2)
        {
            // This job never reaches the device, so it is freed here. The strip's cache stays as
            // it was.
            delete job;
            continue;
        }
        job->parameters.startWidth = ReadableLineWidth(job->parameters.startWidth);
        job->parameters.endWidth = ReadableLineWidth(job->parameters.endWidth);
        // Set after FillLineJob, so whatever the source left in the matrices is replaced.
        job->parameters.toCamera = worldToCamera;
        job->parameters.fromCamera = cameraToWorld;
        const auto built = static_cast<uint32_t>(2 * job->points.size());

        GeometryJobInstruction instruction;
        instruction.fence = fence;
        instruction.data = &job->data;
        instruction.vertexStride = kLineStride;
        instruction.vertexCount = built;
        instructions.push_back(instruction);

        cache.byteOffset = offset;
        // A source may ask for only a leading part of its strip to be drawn, but the cap keeps the
        // draw from running into the next strip's vertices.
        cache.drawnVertices = std::min(drawn, built);
        // Matrix and mask form the key the check above compares on the next call; a change in
        // either rebuilds the strip.
        cache.worldToClip = worldToClip;
        cache.cullingMask = cullingMask;
        offset += built * kLineStride;
        scheduled.push_back(&cache);
    }
    DynamicVBOChunkHandle chunk;
    if (!instructions.empty())
        device.ScheduleDynamicVBOGeometryJobsInternal(&RenderLineGeometryJob, instructions.data(),
                                                      static_cast<uint32_t>(instructions.size()),
                                                      kPrimitiveTriangleStrip, &chunk);
    // The handle is known only after scheduling, so it is handed out in a second pass. Strips
    // built together share it, which lets DrawLineGeometryRun join them into one call.
    for (LineChunkCache* cache : scheduled)
        cache->chunk = chunk;
    // Waits for the jobs and closes the chunk: the geometry is whole when this returns.
    device.PutGeometryJobFence(fence);
}

void RenderLineGeometryJob(GeometryJobData* data)
{
    // The cast back works because data is the first member of LineGeometryJob; it has to stay
    // there.
    auto* job = reinterpret_cast<LineGeometryJob*>(data);
    if (job->data.vertexData != nullptr)
    {
        // Build3DLine expects world positions, as toCamera starts from world space. The points are
        // the job's own copy, so they can be changed in place.
        if (!job->useWorldSpace)
            for (Vector3f& p : job->points)
                p = job->worldMatrix.MultiplyPoint3(p);
        job->parameters.outVertices = static_cast<LineVertex*>(job->data.vertexData);
        // The device laid out two vertices per point for this job.
        const size_t points = std::min(job->points.size(), job->data.vertexDataSize / 2);
        Build3DLine(job->parameters, job->points.data(), static_cast<int>(points));
    }
    // Also reached when there was no vertex memory and nothing was built. Neither the job nor its
    // data may be touched after this.
    delete job;
}

void DrawLineGeometry(LineGeometrySource& source, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The vertices were already built in world space, so a renderer's own transform must not be
    // applied a second time.
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const ShaderPropertySheet* properties = source.GetLineProperties())
        device.SetShaderPropertiesShared(*properties);
    const LineChunkCache& cache = source.GetLineCache();
    const DynamicVBO::DrawParams params = DrawParamsOf(cache);
    device.GetDynamicVBO().DrawChunk(cache.chunk, channels, kLineVertexChannelMask, LineDeclaration(channels), &params,
                                     1);
}

void DrawLineGeometryRun(LineGeometrySource* const* sources, size_t count, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = LineDeclaration(channels);
    // A strip rebuilt into another chunk starts the next call, so none is drawn from a chunk
    // that is not its own.
    std::vector<DynamicVBO::DrawParams> params;
    params.reserve(count);
    DynamicVBOChunkHandle chunk;
    // Sends the collected strips as one call and empties the list; with nothing collected it draws
    // nothing. It captures by reference, so it uses the chunk current at the time of the call.
    const auto flush = [&]()
    {
        if (!params.empty())
            vbo.DrawChunk(chunk, channels, kLineVertexChannelMask, declaration, params.data(),
                          static_cast<int>(params.size()));
        params.clear();
    };
    for (size_t i = 0; i < count; ++i)
    {
        const LineChunkCache& cache = sources[i]->GetLineCache();
        // Strips in chunks A, A, B give two calls, with 2 and 1 strips. Only neighbours are
        // joined: A, B, A takes three.
        if (!params.empty() && !SameChunk(chunk, cache.chunk))
            flush();
        // The list is empty at the first strip and right after a flush; the strip that follows
        // decides the chunk of the new stretch.
        if (params.empty())
            chunk = cache.chunk;
        if (const ShaderPropertySheet* properties = sources[i]->GetLineProperties())
            device.SetShaderPropertiesShared(*properties);
        params.push_back(DrawParamsOf(cache));
    }
    // The loop flushes only on a change of chunk, so the last stretch is still waiting here.
    flush();
}

// Without a camera nothing is built and the caches keep their state. The function passed as `as`
// must return a strip for each renderer, since the results are used without a null check.
void ScheduleLineRenderers(BaseRenderer** renderers, size_t count, const Camera* camera, LineSourceOf as)
{
    if (camera == nullptr)
        return;
    std::vector<LineGeometrySource*> sources(count);
    for (size_t i = 0; i < count; ++i)
        sources[i] = as(renderers[i]);
    ScheduleLineGeometry(sources.data(), count, *camera);
}

void RenderLineRenderer(BaseRenderer& renderer, int rendererType, LineGeometrySource& source,
                        const ChannelAssigns& channels)
{
    // Leaves before the callbacks, so a renderer without a strip triggers no build.
    if (!source.HasStrip())
        return;
    BaseRenderer* self = &renderer;
    // The callbacks take an array of renderers; the address of self serves as an array of one.
    // They must run before the draw, which reads the cache they bring up to date.
    GlobalCallbacks::Get().afterCullingOfRendererType[rendererType].Invoke(&self, 1,
                                                                           GetRenderManager().GetCurrentCamera());
    DrawLineGeometry(source, channels);
}

void RenderLineRenderers(const RenderMultipleMeshData& data, const ChannelAssigns& channels, LineSourceOf as)
{
    std::vector<LineGeometrySource*> sources;
    sources.reserve(data.instanceCount);
    // Instances without a strip are dropped here, because their cache need not describe any built
    // geometry.
    for (uint32_t i = 0; i < data.instanceCount; ++i)
        if (LineGeometrySource* source = as(data.instances[i].renderer); source->HasStrip())
            sources.push_back(source);
    DrawLineGeometryRun(sources.data(), sources.size(), channels);
}
