#pragma once
// NavMeshObstacle: registers with the navigation manager while enabled and answers its calls.
// Its box has a size and describes itself to the carving; its stored form, movement tracking and
// the decision to carve land with the obstacles; until then it moves and does not carve itself.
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
    // Half size in the object's space; a change is a new shape for the carving.
    void SetExtents(const Vector3f& extents)
    {
        m_Extents = extents;
        ++m_Version;
    }
    const Vector3f& GetExtents() const { return m_Extents; }
    Vector3f GetWorldExtents() const;
    Vector3f GetVelocity() const { return Vector3f(0.0f, 0.0f, 0.0f); }
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const;
    // The carving's view: the shape in world space, and a counter raised when it must be re-read.
    void GetCarveData(NavMeshCarveData& data) const;
    int GetVersion() const { return m_Version; }

    // How often the mesh came and went while registered (a test's view).
    int GetInitializeCount() const { return m_Initialized; }
    int GetCleanupCount() const { return m_CleanedUp; }

private:
    int m_ManagerHandle = -1;
    int m_Version = 0;
    Vector3f m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    int m_Initialized = 0;
    int m_CleanedUp = 0;
};

void RegisterClass_NavMeshObstacle();
