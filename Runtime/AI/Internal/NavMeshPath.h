#pragma once
// NavMeshPath: the polygons of one path from its source to its target, with the mesh stamp it
// was made under (0: stale) and whether it reaches the target.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class NavMeshPath
{
public:
    enum Status
    {
        kPathComplete = 0,
        kPathPartial = 1, // stops on the reachable polygon closest to the target
        kPathInvalid = 2,
    };

    int GetTimeStamp() const { return m_TimeStamp; }
    void SetTimeStamp(int stamp) { m_TimeStamp = stamp; }
    Status GetStatus() const { return m_Status; }
    void SetStatus(Status status) { m_Status = status; }

    // Room for n polygons, rounded up to a multiple of 32; the count is unchanged.
    void ReservePolygons(int n);
    int GetPolygonCapacity() const { return int(m_Polygons.size()); }
    int GetPolygonCount() const { return m_PolygonCount; }
    void SetPolygonCount(int count) { m_PolygonCount = count; }
    uint64_t* GetPolygonPath() { return m_Polygons.data(); }
    const uint64_t* GetPolygonPath() const { return m_Polygons.data(); }
    // Drops the polygons (the script's ClearCorners).
    void ClearCorners() { m_PolygonCount = 0; }

    const Vector3f& GetSourcePosition() const { return m_SourcePosition; }
    void SetSourcePosition(const Vector3f& p) { m_SourcePosition = p; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& p) { m_TargetPosition = p; }

private:
    int m_TimeStamp = 0;
    Status m_Status = kPathInvalid;
    int m_PolygonCount = 0;
    dynamic_array<uint64_t> m_Polygons; // its size is the capacity
    Vector3f m_SourcePosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
};
