#pragma once
// NavMeshObstacle: a box or capsule that agents keep clear of. It registers with the navigation
// manager while enabled; once per frame the manager asks it whether it moved (against a
// snapshot of its transform, so slow drifts add up) and then either carves it into the mesh, once
// it has been still long enough, or hands it to the crowd to steer around. Its change counter
// tells the carving when to read its world shape again.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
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
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum Shape
    {
        kObstacleShapeCapsule = 0,
        kObstacleShapeBox = 1,
    };
    // Changes since the last snapshot.
    enum Status : uint32_t
    {
        kStatusPosition = 1,
        kStatusRotation = 2,
        kStatusScale = 4,
        kStatusShape = 8,
    };

    NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    void OnNavMeshInitialize() { ++m_Initialized; }
    void OnNavMeshCleanup() { ++m_CleanedUp; }
    void OnTransformChanged(int mask);
    // A rigid body on the same object reports its velocity after each physics step.
    int CalculateSupportedMessages() override { return kSupportsVelocityChanged; }
    static constexpr int kSupportsVelocityChanged = 0x20;

    // Settings and the script surface (shape values out of range are clamped by CheckConsistency and
    // skipped by the carving).
    Shape GetShape() const { return static_cast<Shape>(m_Shape); }
    void SetShape(Shape shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetExtents() const { return m_Extents; }
    void SetExtents(const Vector3f& extents);
    float GetRadius() const { return m_Extents.x; }
    void SetRadius(float radius);
    float GetHeight() const { return 2.0f * m_Extents.y; }
    void SetHeight(float height);
    Vector3f GetSize() const { return m_Extents * 2.0f; }
    void SetSize(const Vector3f& size) { SetExtents(size * 0.5f); }
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool only);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; }
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float seconds) { m_TimeToStationary = seconds; }
    Vector3f GetVelocity() const { return m_Velocity; }
    // A velocity that is not finite is refused with a warning: the crowd steers by it.
    void SetVelocity(const Vector3f& velocity);
    // Fits the shape to the object's local bounds (without bounds: the shape's default size).
    void FitExtents();

    // The world view.
    Vector3f GetWorldExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const;
    void GetCarveData(NavMeshCarveData& data) const;

    // Movement, once per frame from the manager.
    void UpdateState();
    bool HasMoved(float threshold) const;
    void SnapshotTransform();
    bool IsStationary() const { return m_Moving == 0; }
    int GetVersion() const { return m_Version; }
    uint32_t GetStatus() const { return m_Status; }

    // How often the mesh came and went while registered (a test's view).
    int GetInitializeCount() const { return m_Initialized; }
    int GetCleanupCount() const { return m_CleanedUp; }

private:
    int m_ManagerHandle = -1;
    int m_Shape = kObstacleShapeBox;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    bool m_Carve = false;
    bool m_CarveOnlyStationary = true;
    float m_MoveThreshold = 0.1f;
    float m_TimeToStationary = 0.5f;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_SnapshotPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_SnapshotRotation;
    Vector3f m_SnapshotScale = Vector3f(1.0f, 1.0f, 1.0f);
    float m_SnapshotExtentsSqr = 0.0f;
    uint32_t m_Status = kStatusShape;
    int m_Moving = 0;
    float m_StationaryTime = 0.0f;
    int m_Version = 0;
    int m_Initialized = 0;
    int m_CleanedUp = 0;
};

void RegisterClass_NavMeshObstacle();
