#include "Runtime/AI/Internal/Components/OffMeshLink.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

ORVANE_IMPLEMENT_OBJECT(OffMeshLink, false)

void RegisterClass_OffMeshLink()
{
    RegisterInitializeClassCallback(OffMeshLink::kClassID, &OffMeshLink::RegisterClass, nullptr, nullptr, nullptr);
}

void OffMeshLink::AddToManager()
{
    GetNavMeshManager().RegisterOffMeshLink(*this, m_ManagerHandle);
    m_NeedsUpdate = true;
}

void OffMeshLink::RemoveFromManager()
{
    NavMeshManager& manager = GetNavMeshManager();
    manager.RemoveOffMeshConnection(m_ConnectionRef);
    m_ConnectionRef = 0;
    manager.UnregisterOffMeshLink(m_ManagerHandle);
}

void OffMeshLink::SetEndPoints(const Vector3f& start, const Vector3f& end)
{
    m_Start = start;
    m_End = end;
    m_NeedsUpdate = true;
}

void OffMeshLink::MakeConnection()
{
    NavMeshManager& manager = GetNavMeshManager();
    manager.RemoveOffMeshConnection(m_ConnectionRef);
    m_ConnectionRef = manager.AddOffMeshConnection(m_Start, m_End, GetInstanceID(), true, 0);
    if (!m_Activated)
        manager.SetOffMeshConnectionActive(m_ConnectionRef, false);
    m_NeedsUpdate = false;
}

void OffMeshLink::SetActivated(bool activated)
{
    m_Activated = activated;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetOffMeshConnectionActive(m_ConnectionRef, activated);
}

void OffMeshLink::UpdateMovedPositions()
{
    if (m_NeedsUpdate || m_ConnectionRef == 0)
        MakeConnection();
}

void OffMeshLink::UpdatePositions()
{
    MakeConnection();
}
