#pragma once
// HeightMeshQuery: the height of the detailed walkable ground under a point on the navigation
// mesh, from the baked height meshes and terrain heightmaps of each loaded data. Read-only once
// filled, so the crowd's jobs call it while the main thread waits; entries change only on the
// main thread outside those jobs.
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>

class HeightMeshQuery
{
public:
    // The height sources of one data. The meshes are those that passed the load-time check;
    // both point into the data, which outlives the entry.
    struct HeightData
    {
        dynamic_array<const HeightMeshData*> heightMeshes;
        const dynamic_array<HeightmapData>* heightmaps = nullptr;
    };

    virtual ~HeightMeshQuery() = default;

    // The extent is at least 0.001, so a point's square never collapses.
    void Init(float verticalRange, float horizontalExtent);
    // Stores (or replaces) the entry when it has any source.
    void AddHeightData(int dataID, const dynamic_array<const HeightMeshData*>& heightMeshes,
                       const dynamic_array<HeightmapData>* heightmaps);
    void RemoveHeightData(int dataID);

    // Puts position[1] on the highest ground below position[1] + the vertical range; false, and
    // the point unchanged, when no source answers.
    bool SetPositionHeight(float* position) const;
    bool GetGeometryHeight(const Vector3f& probe, float& height) const;
    bool GetTerrainHeight(const Vector3f& probe, float& height) const;

    float GetVerticalRange() const { return m_VerticalRange; }
    float GetHorizontalExtent() const { return m_HorizontalExtent; }
    size_t GetEntryCount() const { return m_HeightData.size(); }

private:
    void MeshHeight(const HeightMeshData& mesh, const Vector3f& probe, float& best) const;

    std::map<int, HeightData> m_HeightData;
    float m_VerticalRange = 0.0f;
    float m_HorizontalExtent = 0.001f;
};
