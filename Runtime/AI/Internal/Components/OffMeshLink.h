#pragma once
// OffMeshLink: registers with the navigation manager while enabled and keeps one off-mesh
// connection between its two points, made again when asked. Its end transforms, costs and
// script surface land with the off-mesh links; until then the points are set directly.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class OffMeshLink : public Behaviour
{
    ORVANE_DECLARE_OBJECT(OffMeshLink, Behaviour, 191, "OffMeshLink")
public:
    OffMeshLink(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;

    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    // Play mode: makes the connection again only when asked (or when it has none).
    void UpdateMovedPositions();
    // Edit mode: makes it again every frame.
    void UpdatePositions();
    void OnNavMeshCleanup() { m_ConnectionRef = 0; }

    void SetEndPoints(const Vector3f& start, const Vector3f& end);
    uint64_t GetConnectionRef() const { return m_ConnectionRef; }
    // An inactive link keeps its connection, which no search or agent may cross.
    void SetActivated(bool activated);
    bool GetActivated() const { return m_Activated; }

private:
    void MakeConnection();

    int m_ManagerHandle = -1;
    uint64_t m_ConnectionRef = 0;
    Vector3f m_Start = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_End = Vector3f(0.0f, 0.0f, 0.0f);
    bool m_NeedsUpdate = true;
    bool m_Activated = true;
};

void RegisterClass_OffMeshLink();
