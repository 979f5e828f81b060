#pragma once
// NavMeshObstacle: registers with the navigation manager while enabled and answers its calls.
// Its shape, movement tracking and carving land with the obstacles; until then it is a moving
// box of no size that does not carve.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

// An obstacle as the carving sees it, in world space: the shape (0 capsule, 1 box), its centre,
// half size, the unit directions of the object's local axes, and the box around it all.
struct NavMeshCarveData
{
    int shape;
    Vector3f center;
    Vector3f extents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    MinMaxAABB bounds;
};

class NavMeshObstacle : public Behaviour
{
    ORVANE_DECLARE_OBJECT(NavMeshObstacle, Behaviour, 208, "NavMeshObstacle")
public:
    enum Shape
    {
        kObstacleShapeCapsule = 0,
        kObstacleShapeBox = 1,
    };

    NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;

    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    void OnNavMeshInitialize() { ++m_Initialized; }
    void OnNavMeshCleanup() { ++m_CleanedUp; }
    void UpdateState() {}
    bool GetCarving() const { return false; }
    bool IsStationary() const { return false; }
    Shape GetShape() const { return kObstacleShapeBox; }
    Vector3f GetWorldExtents() const { return Vector3f(0.0f, 0.0f, 0.0f); }
    Vector3f GetVelocity() const { return Vector3f(0.0f, 0.0f, 0.0f); }
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const;

    // How often the mesh came and went while registered (a test's view).
    int GetInitializeCount() const { return m_Initialized; }
    int GetCleanupCount() const { return m_CleanedUp; }

private:
    int m_ManagerHandle = -1;
    int m_Initialized = 0;
    int m_CleanedUp = 0;
};

void RegisterClass_NavMeshObstacle();
