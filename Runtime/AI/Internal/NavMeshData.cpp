/*
 * Loads and saves baked navigation data, brings tile blobs into native byte order and checks
 * height meshes. Each tile converts its own blob as part of its transfer. Because the mesh uses
 * the tile bytes in place, clean-up and reading both have the manager purge this data before the
 * arrays go away or change.
 */
#include "Runtime/AI/Internal/NavMeshData.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshSwapEndian.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// Whether the bytes being read are in the other byte order.
template<class TransferFunction>
bool ReadsOtherByteOrder(TransferFunction& transfer)
{
    // A safe binary read learns the byte order at run time, while other readers have it fixed in
    // their type. Writing answers false, so blobs go out unchanged.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        return transfer.ConvertEndianess();
    else if constexpr (TransferFunction::IsReading())
        return TransferFunction::IsSwapping();
    else
        return false;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(NavMeshData, false)

void RegisterClass_NavMeshData()
{
    RegisterInitializeClassCallback(NavMeshData::kClassID, &NavMeshData::RegisterClass, nullptr, nullptr, nullptr);
}

NavMeshData::NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void NavMeshData::MainThreadCleanup()
{
    // At shut-down the manager may be gone already, and with it every layer.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->PurgeData(this);
    Super::MainThreadCleanup();
}

bool IsValidHeightMesh(const HeightMeshData& mesh)
{
    // The counts are 64-bit so that the sums below cannot overflow. An empty mesh passes, since no
    // loop runs.
    const int64_t vertexCount = int64_t(mesh.m_Vertices.size());
    // The division drops an incomplete last triangle: 7 indices count as 2 triangles, and no leaf
    // may reach the seventh.
    const int64_t triangleCount = int64_t(mesh.m_Indices.size()) / 3;
    const int64_t nodeCount = int64_t(mesh.m_Nodes.size());
    for (const Vector3f& v : mesh.m_Vertices)
    {
        if (!IsFinite(v))
            return false;
    }
    for (int index : mesh.m_Indices)
    {
        if (index < 0 || index >= vertexCount)
            return false;
    }
    for (int64_t k = 0; k < nodeCount; ++k)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[size_t(k)];
        // With 10 triangles, a leaf with i = 8 passes with n = 2 and fails with n = 3. An inner
        // node may skip exactly to the end of the array: of 5 nodes, node 2 passes with i = -3 and
        // fails with -4. The index is widened before it is negated, so even the lowest int is
        // handled.
        if (node.i >= 0)
        {
            if (node.n < 0 || int64_t(node.i) + node.n > triangleCount)
                return false;
        }
        else if (k + -int64_t(node.i) > nodeCount)
            return false;
    }
    return true;
}

template<class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_MeshData);
    transfer.Align();
    // The empty test also protects &m_MeshData[0] below, which needs at least one byte.
    if (m_MeshData.empty() || !ReadsOtherByteOrder(transfer))
        return;
    // The data swap reads the header's counts, so the header is made native first.
    if (!dtNavMeshHeaderSwapEndian(&m_MeshData[0], int(m_MeshData.size())))
    {
        ErrorString("!dtNavMeshHeaderSwapEndian (&data[0])");
        return;
    }
    if (!dtNavMeshDataSwapEndian(&m_MeshData[0], int(m_MeshData.size())))
        ErrorString("!dtNavMeshDataSwapEndian (&data[0], data.size ())");
}

template<class TransferFunction>
void NavMeshParams::Transfer(TransferFunction& transfer)
{
    TRANSFER(tileSize);
    TRANSFER(walkableHeight);
    TRANSFER(walkableRadius);
    TRANSFER(walkableClimb);
    TRANSFER(cellSize);
}

template<class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    TRANSFER(position);
    TRANSFER(terrainData);
}

template<class TransferFunction>
void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    TRANSFER(min);
    TRANSFER(max);
    TRANSFER(i);
    TRANSFER(n);
}

template<class TransferFunction>
void HeightMeshData::Transfer(TransferFunction& transfer)
{
    // The fields are taken as they come. IsValidHeightMesh is the separate test for them, and it
    // does not look at m_Bounds or the node boxes.
    TRANSFER(m_Vertices);
    TRANSFER(m_Indices);
    TRANSFER(m_Bounds);
    TRANSFER(m_Nodes);
}

template<class TransferFunction>
void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Start);
    TRANSFER(m_End);
    TRANSFER(m_Radius);
    // These last three fields take 2 + 1 + 1 bytes, so a record ends on a four-byte boundary
    // without an Align call.
    TRANSFER(m_LinkType);
    TRANSFER(m_Area);
    TRANSFER(m_LinkDirection);
}

template<class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The heightmaps hold the only references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A new member that holds a PPtr must be transferred here too, or remapping would miss it.
        TRANSFER(m_Heightmaps);
        return;
    }
    // The mesh points into the tile arrays about to be replaced.
    if constexpr (TransferFunction::IsReading())
    {
        // This has to come before the first TRANSFER below. Nothing here adds the data to the mesh
        // again after the read.
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->PurgeData(this);
    }
    TRANSFER(m_NavMeshTiles);
    TRANSFER(m_NavMeshParams);
    TRANSFER(m_Heightmaps);
    TRANSFER(m_HeightMeshes);
    TRANSFER(m_OffMeshLinks);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)
