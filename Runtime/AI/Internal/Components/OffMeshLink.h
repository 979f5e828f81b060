#pragma once
// OffMeshLink: joins two places of the navigation mesh that the mesh itself does not join. It
// names a start and an end transform and, while enabled, active and registered with the
// navigation manager, keeps one off-mesh connection between their positions, built again when
// asked, when its settings change, or (with automatic updates) when an endpoint moves further
// than the connection's own radius. Crossing the link is the crowd's and the agent's business.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <limits>

class Transform;

class OffMeshLink : public Behaviour
{
    ORVANE_DECLARE_OBJECT(OffMeshLink, Behaviour, 191, "OffMeshLink")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    OffMeshLink(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    // The connection.
    void AddConnection();
    void RemoveConnection();
    // Rebuilds the connection (only while the link is enabled and its object active).
    void UpdatePositions();
    // Play mode, once per navigation update: rebuilds when asked to or when an endpoint moved.
    void UpdateMovedPositions();
    bool HasEndpointsMoved() const;
    void OnNavMeshCleanup();
    uint64_t GetConnectionRef() const { return m_ConnectionRef; }
    // Where the connection was last built (the mesh may place its ends apart from the transforms).
    const Vector3f& GetStartPosition() const { return m_StartPosition; }
    const Vector3f& GetEndPosition() const { return m_EndPosition; }
    float GetConnectionRadius() const { return m_ConnectionRadius; }
    bool GetShouldUpdate() const { return m_ShouldUpdate; }

    // Settings and the script surface.
    Transform* GetStartTransform() const;
    void SetStartTransform(Transform* transform);
    Transform* GetEndTransform() const;
    void SetEndTransform(Transform* transform);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool update) { m_AutoUpdatePositions = update; }
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    // Stored only: the connection keeps its direction until it is built again.
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool both) { m_BiDirectional = both; }
    // An inactive link keeps its connection, which no search or agent may cross.
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated);
    unsigned GetArea() const { return m_AreaIndex; }
    void SetArea(unsigned area);
    bool GetOccupied() const;

private:
    static constexpr float kUnbuilt = std::numeric_limits<float>::infinity();

    uint64_t m_ConnectionRef = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_EndPosition = Vector3f(kUnbuilt, kUnbuilt, kUnbuilt);
    Vector3f m_StartPosition = Vector3f(kUnbuilt, kUnbuilt, kUnbuilt);
    float m_ConnectionRadius = 0.5f;
    float m_CostOverride = -1.0f;
    unsigned m_AreaIndex = 0;
    int m_ManagerHandle = -1;
    bool m_AutoUpdatePositions = false;
    bool m_ShouldUpdate = false;
    bool m_BiDirectional = true;
    bool m_Activated = true;
};

void RegisterClass_OffMeshLink();
