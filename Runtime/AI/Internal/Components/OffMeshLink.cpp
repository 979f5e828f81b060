#include "Runtime/AI/Internal/Components/OffMeshLink.h"

#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(OffMeshLink, false)

namespace
{
// The area no agent may walk: a link in it gets no connection.
constexpr unsigned kOffMeshLinkNotWalkableArea = 1;
} // namespace

void RegisterClass_OffMeshLink()
{
    RegisterInitializeClassCallback(OffMeshLink::kClassID, &OffMeshLink::RegisterClass, nullptr, nullptr, nullptr);
}

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
        transfer.Transfer(m_AreaIndex, "m_NavMeshLayer");
    else
        TRANSFER(m_AreaIndex);
    TRANSFER(m_Start);
    TRANSFER(m_End);
    TRANSFER(m_CostOverride);
    transfer.Align();
    TRANSFER(m_BiDirectional);
    TRANSFER(m_Activated);
    TRANSFER(m_AutoUpdatePositions);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdatePositions();
}

void OffMeshLink::AddToManager()
{
    if (m_ManagerHandle != -1)
        return;
    GetNavMeshManager().RegisterOffMeshLink(*this, m_ManagerHandle);
    // Built at the next navigation update, when the mesh is there.
    m_ShouldUpdate = true;
}

void OffMeshLink::RemoveFromManager()
{
    RemoveConnection();
    if (m_ManagerHandle != -1)
        GetNavMeshManager().UnregisterOffMeshLink(m_ManagerHandle);
}

// ---- The connection ---------------------------------------------------------------------

void OffMeshLink::AddConnection()
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    // A stored area past the mesh's areas has no flag a query could pass: no connection either.
    if (end == nullptr || start == nullptr || m_AreaIndex == kOffMeshLinkNotWalkableArea ||
        m_AreaIndex >= unsigned(NavMeshAreas::kAreaCount))
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    const Vector3f from = start->GetPosition();
    const Vector3f to = end->GetPosition();
    m_ConnectionRef = manager != nullptr ? manager->AddOffMeshConnection(from, to, GetInstanceID(), m_BiDirectional,
                                                                         static_cast<unsigned char>(m_AreaIndex))
                                         : 0;
    if (m_ConnectionRef == 0)
    {
        m_StartPosition = from;
        m_EndPosition = to;
        return;
    }
    manager->SetOffMeshConnectionCostOverride(m_ConnectionRef, m_CostOverride);
    manager->SetOffMeshConnectionActive(m_ConnectionRef, m_Activated);
    manager->GetOffMeshConnection(m_ConnectionRef, &m_StartPosition, &m_EndPosition, &m_ConnectionRadius);
}

void OffMeshLink::OnNavMeshCleanup()
{
    RemoveConnection();
    // Built again when a mesh is back.
    m_ShouldUpdate = true;
}

void OffMeshLink::RemoveConnection()
{
    if (m_ConnectionRef == 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RemoveOffMeshConnection(m_ConnectionRef);
    m_ConnectionRef = 0;
}

void OffMeshLink::UpdatePositions()
{
    const Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !GetEnabled())
        return;
    RemoveConnection();
    AddConnection();
    // Without a mesh nothing could be built: asked again at the first update with one, so a link
    // that wakes before its scene's mesh loads still gets its connection.
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    m_ShouldUpdate = manager == nullptr || manager->GetInternalNavMesh() == nullptr;
}

bool OffMeshLink::HasEndpointsMoved() const
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    const float rr = m_ConnectionRadius * m_ConnectionRadius;
    return SqrMagnitude(start->GetPosition() - m_StartPosition) > rr ||
           SqrMagnitude(end->GetPosition() - m_EndPosition) > rr;
}

void OffMeshLink::UpdateMovedPositions()
{
    if (m_ShouldUpdate || (m_AutoUpdatePositions && HasEndpointsMoved()))
        UpdatePositions();
}

// ---- Settings ---------------------------------------------------------------------------

Transform* OffMeshLink::GetStartTransform() const
{
    return m_Start;
}

void OffMeshLink::SetStartTransform(Transform* transform)
{
    if (m_Start.GetInstanceID() == (transform != nullptr ? transform->GetInstanceID() : 0))
        return;
    m_Start = transform;
    m_ShouldUpdate = m_AutoUpdatePositions;
}

Transform* OffMeshLink::GetEndTransform() const
{
    return m_End;
}

void OffMeshLink::SetEndTransform(Transform* transform)
{
    if (m_End.GetInstanceID() == (transform != nullptr ? transform->GetInstanceID() : 0))
        return;
    m_End = transform;
    m_ShouldUpdate = m_AutoUpdatePositions;
}

void OffMeshLink::SetCostOverride(float cost)
{
    // A cost that is not a number means none, as any negative one does.
    if (!std::isfinite(cost))
        cost = -1.0f;
    if (cost == m_CostOverride)
        return;
    m_CostOverride = cost;
    if (m_ConnectionRef != 0)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->SetOffMeshConnectionCostOverride(m_ConnectionRef, cost);
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    m_Activated = activated;
    if (m_ConnectionRef != 0)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->SetOffMeshConnectionActive(m_ConnectionRef, activated);
}

void OffMeshLink::SetArea(unsigned area)
{
    // The mesh has 32 areas; a larger index would reach the connection cut to a byte, 257 as
    // the not-walkable area the link itself never builds.
    if (area >= unsigned(NavMeshAreas::kAreaCount))
    {
        ErrorStringObject("Area index out of bounds", GetInstanceID());
        return;
    }
    if (area == m_AreaIndex)
        return;
    m_AreaIndex = area;
    UpdatePositions();
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr && m_ConnectionRef != 0 && manager->IsOffMeshConnectionOccupied(m_ConnectionRef);
}
