#pragma once
// NavMeshData: the asset one bake produces. It holds the tile blobs the mesh loads in place (the
// mesh points into them, so a loaded data must not change), the bake parameters later data must
// match, the height data that puts agents on the detailed ground, and the links the bake found.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

// One tile blob exactly as the mesh takes it; empty is a placeholder that loading skips.
struct NavMeshTileData
{
    DECLARE_SERIALIZE_NO_PPTR(NavMeshTileData)
    std::vector<uint8_t> m_MeshData;
};

struct NavMeshParams
{
    DECLARE_SERIALIZE_NO_PPTR(NavMeshParams)
    float tileSize = 0.0f;
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;
};

// A terrain's heightmap placed at position serves as height data.
struct HeightmapData
{
    DECLARE_SERIALIZE(HeightmapData)
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    PPtr<Object> terrainData;
};

// A leaf (i >= 0) holds triangles i .. i + n - 1; an inner node (i < 0) is left by skipping -i nodes.
struct HeightMeshBVNode
{
    DECLARE_SERIALIZE_NO_PPTR(HeightMeshBVNode)
    Vector3f min = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f max = Vector3f(0.0f, 0.0f, 0.0f);
    int i = 0;
    int n = 0;
};

struct HeightMeshData
{
    DECLARE_SERIALIZE_NO_PPTR(HeightMeshData)
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int> m_Indices;            // three per triangle
    dynamic_array<HeightMeshBVNode> m_Nodes; // depth first; empty: every triangle is tested
    AABB m_Bounds;
};

// Checks what the height query walks without bounds of its own: indices within the vertices,
// leaf ranges within the triangles, escape counts within the nodes, finite vertices.
bool IsValidHeightMesh(const HeightMeshData& mesh);

struct AutoOffMeshLinkData
{
    DECLARE_SERIALIZE_NO_PPTR(AutoOffMeshLinkData)
    Vector3f m_Start = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_End = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;
    uint8_t m_LinkDirection = 0; // non-zero: both ways
};

class NavMeshData : public NamedObject
{
    ORVANE_DECLARE_OBJECT(NavMeshData, NamedObject, 238, "NavMeshData")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // Destroying a loaded data takes its layers out of the mesh first.
    void MainThreadCleanup() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const NavMeshParams& GetNavMeshParams() const { return m_NavMeshParams; }
    void SetNavMeshParams(const NavMeshParams& params) { m_NavMeshParams = params; }
    const std::vector<NavMeshTileData>& GetNavMeshTiles() const { return m_NavMeshTiles; }
    std::vector<NavMeshTileData>& GetNavMeshTiles() { return m_NavMeshTiles; }
    const dynamic_array<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }
    const std::vector<HeightMeshData>& GetHeightMeshes() const { return m_HeightMeshes; }
    std::vector<HeightMeshData>& GetHeightMeshes() { return m_HeightMeshes; }
    const std::vector<AutoOffMeshLinkData>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    std::vector<AutoOffMeshLinkData>& GetOffMeshLinks() { return m_OffMeshLinks; }

private:
    NavMeshParams m_NavMeshParams;
    std::vector<NavMeshTileData> m_NavMeshTiles;
    dynamic_array<HeightmapData> m_Heightmaps;
    std::vector<HeightMeshData> m_HeightMeshes;
    std::vector<AutoOffMeshLinkData> m_OffMeshLinks;
};

void RegisterClass_NavMeshData();
