/*
 * Keeps a ring of time-stamped world positions and hands them to the shared line code as one
 * strip. Transform messages set m_TransformChanged; UpdateRenderer drops aged points, records the
 * new position if it is far enough from the last, grows the world box and clears the flag. Culling
 * and drawing go through the line functions, which reach the points through FillLineJob.
 * InitializeClass has to run before transform messages and culling results can arrive here.
 */
#include "Runtime/Graphics/TrailRenderer.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>
#include <vector>

namespace
{
// The cast has to go through TrailRenderer: LineGeometrySource is its second base, so the pointer
// may need shifting. The renderer passed in must be a trail.
LineGeometrySource* AsTrailSource(BaseRenderer* renderer)
{
    return static_cast<TrailRenderer*>(renderer);
}

void TrailTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<TrailRenderer*>(static_cast<Object*>(receiver))->OnTransformChanged(data.GetInt());
}

float GameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(TrailRenderer, false)

TrailRenderer::TrailRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererTrail, label, mode)
{
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &TrailTransformChanged,
                                               MessageIdentifier::kInt);
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererTrail].Register(&RendererCullingOutputReady);
}

void TrailRenderer::CleanupClass()
{
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererTrail].Unregister(&RendererCullingOutputReady);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors.m_Color[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    m_TransformChanged = true;
    Clear();
}

void TrailRenderer::OnTransformChanged(int changeMask)
{
    TransformChanged(changeMask);
    m_TransformChanged = true;
}

void TrailRenderer::Clear()
{
    m_Points.clear();
    m_Newest = m_Oldest = m_Count = 0;
}

const TrailRenderer::TrailPoint& TrailRenderer::GetPoint(int i) const
{
    // Steps back from the newest slot; size is added first so the unsigned sum cannot wrap below
    // zero. With 4 slots, newest 1 and i 2 the slot is (1 + 4 - 2) % 4 = 3. An empty ring would
    // divide by zero, so i must name a held point.
    const auto size = static_cast<uint32_t>(m_Points.size());
    return m_Points[(m_Newest + size - static_cast<uint32_t>(i) % size) % size];
}

// ---- The history ----

void TrailRenderer::Record(const Vector3f& position, float now)
{
    const auto size = static_cast<uint32_t>(m_Points.size());
    // Also true for an empty ring, where both are 0, so the modulo in the other branch has a
    // nonzero size. With 3 full slots and oldest 1, slots 1, 2, 0 move to 0, 1, 2 and the new
    // point takes slot 3.
    if (m_Count == size)
    {
        // Full: one more slot, the held points moved to the start oldest first.
        std::vector<TrailPoint> held(m_Count);
        for (uint32_t i = 0; i < m_Count; ++i)
            held[i] = m_Points[(m_Oldest + i) % size];
        m_Points.push_back(TrailPoint());
        std::copy(held.begin(), held.end(), m_Points.begin());
        m_Oldest = 0;
        m_Newest = m_Count;
    }
    else
    {
        // If every point has aged out, m_Oldest already stands one past m_Newest, so the slot
        // taken here is the oldest as well.
        m_Newest = (m_Newest + 1) % size;
    }
    ++m_Count;
    m_Points[m_Newest].position = position;
    m_Points[m_Newest].time = now;
}

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    const float now = GameTime();
    // Points are recorded in time order, so the loop can stop at the first one young enough. With
    // m_Time 5, a point from time 2 is still held at 7 and dropped after that.
    while (m_Count > 0 && now > m_Points[m_Oldest].time + m_Time)
    {
        m_Oldest = (m_Oldest + 1) % static_cast<uint32_t>(m_Points.size());
        --m_Count;
    }
    if (m_TransformChanged)
    {
        const Vector3f position = GetTransform().GetPosition();
        // Comparing squares saves a root: 0.1 becomes 0.01. An empty trail takes the point at any
        // distance, which also makes the read of m_Newest below valid.
        if (m_Count == 0 ||
            SqrMagnitude(m_Points[m_Newest].position - position) > m_MinVertexDistance * m_MinVertexDistance)
            Record(position, now);
        const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
        const Vector3f& newest = m_Points[m_Newest].position;
        m_TrailBox.Encapsulate(newest - Vector3f(half, half, half));
        m_TrailBox.Encapsulate(newest + Vector3f(half, half, half));
        BoundsChanged();
    }
    // A trail must have held two points before it can destroy its object, so one that has not
    // moved yet survives.
    if (m_Count > 1)
        m_HadEnoughPoints = true;
    else if (m_Autodestruct && m_HadEnoughPoints && IsWorldPlaying())
        DestroyObjectDelayed(&GetGameObject(), -100.0f);
    UpdateManagerState(true);
    m_TransformChanged = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    m_TransformInfo.transformType =
        static_cast<uint32_t>(transform.CalculateTransformMatrix(m_TransformInfo.worldMatrix));
    // m_TrailBox is already in world space, so the local box is derived from it by undoing
    // position and rotation; scale is not passed.
    m_TransformInfo.worldAABB = AABB(m_TrailBox);
    InverseTransformAABB(m_TransformInfo.worldAABB, transform.GetPosition(), transform.GetRotation(),
                         m_TransformInfo.localAABB);
}

// ---- Geometry and drawing ----

bool TrailRenderer::FillLineJob(LineGeometryJob& job, uint32_t& drawnVertices)
{
    // The limit matches HasStrip. With 3 held points the job gets 4 positions and 6 vertices are
    // drawn.
    if (m_Count < 2)
        return false;
    // The object first, then the held points newest to oldest.
    job.points.resize(m_Count + 1);
    job.points[0] = GetTransform().GetPosition();
    for (uint32_t i = 0; i < m_Count; ++i)
        job.points[i + 1] = GetPoint(static_cast<int>(i)).position;
    job.parameters = m_Parameters;
    job.parameters.useGradient = true;
    std::copy(std::begin(m_Colors.m_Color), std::end(m_Colors.m_Color), job.parameters.gradient);
    job.useWorldSpace = true;
    // The segment to the oldest point is built but not drawn.
    drawnVertices = 2 * m_Count;
    return true;
}

void TrailRenderer::RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera)
{
    ScheduleLineRenderers(renderers, count, camera, &AsTrailSource);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    RenderLineRenderer(*this, kRendererTrail, *this, channels);
}

void TrailRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderLineRenderers(data, channels, &AsTrailSource);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth");
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth");
    transfer.Transfer(m_Colors, "m_Colors");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    if constexpr (TransferFunction::IsReading())
    {
        m_Time = ReadableLineWidth(m_Time);
        m_Parameters.startWidth = ReadableLineWidth(m_Parameters.startWidth);
        m_Parameters.endWidth = ReadableLineWidth(m_Parameters.endWidth);
        // With autodestruct off the mark is dropped, so switching it on later asks for two held
        // points anew.
        if (!m_Autodestruct)
            m_HadEnoughPoints = false;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void RegisterClass_TrailRenderer()
{
    RegisterInitializeClassCallback(TrailRenderer::kClassID, &TrailRenderer::RegisterClass,
                                    &TrailRenderer::InitializeClass, nullptr, &TrailRenderer::CleanupClass);
}
