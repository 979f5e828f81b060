/*
 * Holds the points of a line and hands them to the shared line geometry code for building and
 * drawing. The setters change the points and then signal new bounds, from which
 * UpdateTransformInfo derives the world and local boxes. InitializeClass hooks
 * RendererCullingOutputReady to the end of culling; it passes the renderers on for scheduling, and
 * FillLineJob supplies one line's data as a job. Render and RenderMultiple then draw through the
 * same shared code. A line needs two points to be visible, a threshold that several methods here
 * repeat.
 */
#include "Runtime/Graphics/LineRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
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
LineGeometrySource* AsLineRendererSource(BaseRenderer* renderer)
{
    // The static cast goes down to LineRenderer and then implicitly up to LineGeometrySource, its
    // second base, which adjusts the address. Nothing is checked at run time, so the pointer has
    // to be a LineRenderer.
    return static_cast<LineRenderer*>(renderer);
}

constexpr char kPositionOutOfBounds[] = "LineRenderer.SetPosition index out of bounds!";
} // namespace

ORVANE_IMPLEMENT_OBJECT(LineRenderer, false)

LineRenderer::LineRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererLine, label, mode) {}

LineRenderer::~LineRenderer() = default;

void LineRenderer::InitializeClass()
{
    // The slot matches the type that the constructor gives Renderer, which the unchecked cast in
    // AsLineRendererSource depends on.
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererLine].Register(&RendererCullingOutputReady);
    // Lets data that stored this flag as "m_WorldSpace" load under the name Transfer uses.
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::CleanupClass()
{
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererLine].Unregister(&RendererCullingOutputReady);
}

void LineRenderer::Reset()
{
    Super::Reset();
    // The member initialiser is false, so world space becomes the default only through Reset.
    m_UseWorldSpace = true;
    m_Positions.clear();
    // Two points are the fewest that form a strip, so showing the line below agrees with the size
    // test in AwakeFromLoad.
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded data can hold any number of points, so visibility is worked out again from the count.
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
        // The call carries on with 0, so a negative count empties and hides the line instead of
        // leaving its points alone.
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
    // With 3 points and a count of 5, the error is logged and the first 3 values are still copied.
    if (count > GetVertexCount())
    {
        ErrorString(kPositionOutOfBounds);
        count = GetVertexCount();
    }
    // The count > 0 test also stops a negative count, which the cast to size_t would turn into a
    // huge length. The source must not overlap the line's own points, as memcpy requires.
    if (positions != nullptr && count > 0)
        std::memcpy(m_Positions.data(), positions, sizeof(Vector3f) * static_cast<size_t>(count));
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool world)
{
    // The points are not converted: the same numbers are simply read in the other space from now
    // on.
    m_UseWorldSpace = world;
    UpdateManagerState(true);
    BoundsChanged();
}

// ---- Bounds ----

void LineRenderer::UpdateTransformInfo()
{
    // The matrix is refreshed before the boxes because both branches below transform with it.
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
    // The points' own space gets the exact box and the other space a transformed one. For points
    // (0,0,0) and (0,0,1) under a translation of (5,0,0), world-space points put the local box at
    // x = -5, while local points put the world box at x = 5.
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

bool LineRenderer::FillLineJob(LineGeometryJob& job, uint32_t& drawnVertices)
{
    // On false neither output has been written, so the caller must not use them.
    if (m_Positions.size() < 2)
        return false;
    job.worldMatrix = m_TransformInfo.worldMatrix;
    job.parameters = m_Parameters;
    // Switched off in the job's copy only; m_Parameters keeps its own setting.
    job.parameters.useGradient = false;
    job.useWorldSpace = m_UseWorldSpace;
    // The job gets its own copy of the points, so later calls to the setters do not change what it
    // builds from.
    job.points.assign(m_Positions.begin(), m_Positions.end());
    // Each point yields two strip vertices, one for either side of the line: 5 points give 10.
    drawnVertices = static_cast<uint32_t>(2 * m_Positions.size());
    return true;
}

void LineRenderer::RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera)
{
    ScheduleLineRenderers(renderers, count, camera, &AsLineRendererSource);
}

// ---- Drawing ----

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    RenderLineRenderer(*this, kRendererLine, *this, channels);
}

void LineRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderLineRenderers(data, channels, &AsLineRendererSource);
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
    // Only reading adjusts the widths; writing stores them as they are.
    if constexpr (TransferFunction::IsReading())
    {
        m_Parameters.startWidth = ReadableLineWidth(m_Parameters.startWidth);
        m_Parameters.endWidth = ReadableLineWidth(m_Parameters.endWidth);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

void RegisterClass_LineRenderer()
{
    RegisterInitializeClassCallback(LineRenderer::kClassID, &LineRenderer::RegisterClass,
                                    &LineRenderer::InitializeClass, nullptr, &LineRenderer::CleanupClass);
}
