#include "Runtime/Graphics/LineRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kLineStride = sizeof(LineVertex);
constexpr char kPositionOutOfBounds[] = "LineRenderer.SetPosition index out of bounds!";

// A job's private copies: the component may change while the job runs.
struct LineJob
{
    GeometryJobData data; // filled by the device
    Matrix4x4f worldMatrix;
    LineParameters parameters;
    bool useWorldSpace = true;
    std::vector<Vector3f> points;
};

VertexDeclaration* LineDeclaration(const ChannelAssigns& channels)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kLineVertexChannelMask);
    return format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
}

bool SameChunk(const DynamicVBOChunkHandle& a, const DynamicVBOChunkHandle& b)
{
    return a.id == b.id && a.frame == b.frame;
}

float ReadableWidth(float width)
{
    return std::isnan(width) ? 0.0f : width;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(LineRenderer, false)

LineRenderer::LineRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererLine, label, mode) {}

LineRenderer::~LineRenderer() = default;

void LineRenderer::InitializeClass()
{
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererLine].Register(&RendererCullingOutputReady);
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::CleanupClass()
{
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererLine].Unregister(&RendererCullingOutputReady);
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetVisible(m_Positions.size() > 1);
    if ((mode & kDidLoadFromDisk) == 0)
        BoundsChanged();
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (m_BoundsDirty)
        BoundsChanged();
}

// ---- Points ----

void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    UpdateManagerState(true);
    // New points start at zero rather than whatever the memory held.
    m_Positions.resize_initialized(static_cast<size_t>(count), Vector3f(0, 0, 0));
    SetVisible(count > 1);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    UpdateManagerState(true);
    if (index < 0 || index >= GetVertexCount())
        ErrorString(kPositionOutOfBounds);
    else
        m_Positions[static_cast<size_t>(index)] = position;
    BoundsChanged();
}

void LineRenderer::SetPositions(const Vector3f* positions, int count)
{
    UpdateManagerState(true);
    if (count > GetVertexCount())
    {
        ErrorString(kPositionOutOfBounds);
        count = GetVertexCount();
    }
    if (positions != nullptr && count > 0)
        std::memcpy(m_Positions.data(), positions, sizeof(Vector3f) * static_cast<size_t>(count));
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool world)
{
    m_UseWorldSpace = world;
    UpdateManagerState(true);
    BoundsChanged();
}

// ---- Bounds ----

void LineRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
        m_TransformInfo.transformType =
            static_cast<uint32_t>(GetTransform().CalculateTransformMatrix(m_TransformInfo.worldMatrix));
    if (!m_BoundsDirty)
        return;
    // No points: an empty box at the origin rather than one of infinities.
    AABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (!m_Positions.empty())
    {
        MinMaxAABB minMax;
        for (const Vector3f& p : m_Positions)
            minMax.Encapsulate(p);
        box = AABB(minMax);
    }
    if (m_UseWorldSpace)
    {
        m_TransformInfo.worldAABB = box;
        Matrix4x4f inverse = m_TransformInfo.worldMatrix;
        inverse.Invert_Full();
        TransformAABB(box, inverse, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = box;
        TransformAABB(box, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

// ---- Geometry ----

void LineRenderer::RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera)
{
    if (camera == nullptr || count == 0)
        return;
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const Matrix4x4f& worldToClip = camera->GetWorldToClipMatrix();
    const Matrix4x4f cameraToWorld = camera->GetCameraToWorldMatrix();
    const int cullingMask = camera->GetCullingMask();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const GeometryJobFence fence = device.CreateGeometryJobFence();

    std::vector<GeometryJobInstruction> instructions;
    std::vector<LineRenderer*> scheduled;
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        auto* line = static_cast<LineRenderer*>(renderers[i]);
        if (vbo.IsHandleValid(line->m_Chunk) && line->m_ChunkCullingMask == cullingMask &&
            std::memcmp(line->m_ChunkWorldToClip.GetPtr(), worldToClip.GetPtr(), sizeof(float) * 16) == 0)
            continue;
        const auto points = static_cast<uint32_t>(line->m_Positions.size());
        if (points < 2)
            continue;
        auto* job = new LineJob();
        job->worldMatrix = line->m_TransformInfo.worldMatrix;
        job->parameters = line->m_Parameters;
        job->parameters.useGradient = false;
        job->parameters.startWidth = ReadableWidth(job->parameters.startWidth);
        job->parameters.endWidth = ReadableWidth(job->parameters.endWidth);
        job->parameters.toCamera = worldToCamera;
        job->parameters.fromCamera = cameraToWorld;
        job->useWorldSpace = line->m_UseWorldSpace;
        job->points.assign(line->m_Positions.begin(), line->m_Positions.end());

        GeometryJobInstruction instruction;
        instruction.fence = fence;
        instruction.data = &job->data;
        instruction.vertexStride = kLineStride;
        instruction.vertexCount = 2 * points;
        instructions.push_back(instruction);

        line->m_ChunkOffset = offset;
        offset += 2 * points * kLineStride;
        line->m_ChunkWorldToClip = worldToClip;
        line->m_ChunkCullingMask = cullingMask;
        scheduled.push_back(line);
    }
    if (instructions.empty())
    {
        device.PutGeometryJobFence(fence);
        return;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobsInternal(&RenderGeometryJob, instructions.data(),
                                                  static_cast<uint32_t>(instructions.size()), kPrimitiveTriangleStrip,
                                                  &chunk);
    for (LineRenderer* line : scheduled)
        line->m_Chunk = chunk;
    // Waits for the jobs and closes the chunk: the geometry is whole when this returns.
    device.PutGeometryJobFence(fence);
}

void LineRenderer::RenderGeometryJob(GeometryJobData* data)
{
    auto* job = reinterpret_cast<LineJob*>(data);
    if (job->data.vertexData != nullptr && job->points.size() >= 2)
    {
        if (!job->useWorldSpace)
            for (Vector3f& p : job->points)
                p = job->worldMatrix.MultiplyPoint3(p);
        job->parameters.outVertices = static_cast<LineVertex*>(job->data.vertexData);
        // The device laid out vertexCount = 2 * points vertices for this job.
        const auto points = static_cast<int>(std::min<size_t>(job->points.size(), job->data.vertexDataSize / 2));
        Build3DLine(job->parameters, job->points.data(), points);
    }
    delete job;
}

// ---- Drawing ----

void LineRenderer::FillDrawParams(DynamicVBO::DrawParams& params) const
{
    params.stride = kLineStride;
    params.vertexOffset = m_ChunkOffset;
    params.vertexCount = 2 * static_cast<uint32_t>(m_Positions.size());
    params.indexOffset = 0;
    params.indexCount = 0;
}

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Positions.size() < 2)
        return;
    BaseRenderer* self = this;
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererLine].Invoke(&self, 1,
                                                                            GetRenderManager().GetCurrentCamera());
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertiesShared(*m_CustomProperties);
    DynamicVBO::DrawParams params;
    FillDrawParams(params);
    device.GetDynamicVBO().DrawChunk(m_Chunk, channels, kLineVertexChannelMask, LineDeclaration(channels), &params, 1);
}

void LineRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = LineDeclaration(channels);
    // Consecutive lines of one chunk share a draw; a line rebuilt into another chunk starts the
    // next, so no line is drawn from a chunk that is not its own.
    std::vector<DynamicVBO::DrawParams> params;
    params.reserve(data.instanceCount);
    DynamicVBOChunkHandle chunk;
    const auto flush = [&]()
    {
        if (!params.empty())
            vbo.DrawChunk(chunk, channels, kLineVertexChannelMask, declaration, params.data(),
                          static_cast<int>(params.size()));
        params.clear();
    };
    for (uint32_t i = 0; i < data.instanceCount; ++i)
    {
        auto* line = static_cast<LineRenderer*>(data.instances[i].renderer);
        if (line->m_Positions.size() < 2)
            continue;
        if (!params.empty() && !SameChunk(chunk, line->m_Chunk))
            flush();
        if (params.empty())
            chunk = line->m_Chunk;
        if (line->m_CustomProperties != nullptr)
            device.SetShaderPropertiesShared(*line->m_CustomProperties);
        params.emplace_back();
        line->FillDrawParams(params.back());
    }
    flush();
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    if constexpr (TransferFunction::IsReading())
    {
        m_Parameters.startWidth = ReadableWidth(m_Parameters.startWidth);
        m_Parameters.endWidth = ReadableWidth(m_Parameters.endWidth);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

void RegisterClass_LineRenderer()
{
    RegisterInitializeClassCallback(LineRenderer::kClassID, &LineRenderer::RegisterClass,
                                    &LineRenderer::InitializeClass, nullptr, &LineRenderer::CleanupClass);
}
