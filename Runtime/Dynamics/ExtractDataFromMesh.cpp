/*
 * Turns a mesh into the flat vertex and triangle lists that collision cooking takes. The vertices
 * are copied first, then each submesh is checked and its triangles appended to one list, and the
 * result is welded at the end. A false return means no usable data, and the output arrays may then
 * be partly filled. Except for a mesh without vertices, each failure is logged with the mesh's
 * place in the scene.
 */
#include "Runtime/Dynamics/ExtractDataFromMesh.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/WeldVertexArray.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <vector>

namespace ExtractDataFromMeshDetail
{
namespace
{
void LogMeshMessage(Mesh& mesh, const std::string& message, int mode)
{
    const std::string detail = GetMeshLocationDetail(mesh);
    const std::string text = detail.empty() ? message : message + " " + detail;
    DebugStringToFile(text.c_str(), 0, "", __LINE__, mode, mesh.GetInstanceID());
}

bool FiniteVertex(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace
} // namespace ExtractDataFromMeshDetail
using namespace ExtractDataFromMeshDetail;

const char* GetMeshTopologyName(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return "Triangles";
    case kPrimitiveTriangleStrip:
        return "TriangleStrip";
    case kPrimitiveQuads:
        return "Quads";
    case kPrimitiveLines:
        return "Lines";
    case kPrimitiveLineStrip:
        return "LineStrip";
    case kPrimitivePoints:
        return "Points";
    default:
        return "Unknown type";
    }
}

std::string GetMeshLocationDetail(Mesh& mesh)
{
    std::string path;
    // The owner may no longer exist; the path then stays empty and the message names only the
    // mesh.
    if (Object* owner = Object::IDToPointer(mesh.GetOwnerInstanceID()))
        path = GetSceneHierarchyPathDescriptive(owner);
    return MeshLocationDetail(path, mesh);
}

std::string MeshLocationDetail(const std::string& path, Mesh& mesh)
{
    // A player keeps no asset paths: the piece always names an empty one.
    const std::string asset = "Mesh asset path \"\"";
    // With the path Root/Wall and a mesh called Cube the text reads: Root/Wall, Mesh asset path ""
    // Mesh name "Cube". An empty path drops the comma too.
    std::string result = path;
    if (!result.empty())
        result += ", ";
    result += asset;
    result += " Mesh name \"";
    result += mesh.GetName();
    result += "\"";
    return result;
}

bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                         dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // Must be tested before the vertices are extracted, as there is no data to copy from.
    if (mesh.GetVertexData().GetDataPtr() == nullptr)
    {
        LogMeshMessage(mesh,
                       "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.",
                       kLogModeError);
        return false;
    }
    // Leaving the new elements unset is fine because the next call fills them.
    vertices.resize_uninitialized(vertexCount);
    mesh.ExtractVertexArray(vertices.data());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        if (FiniteVertex(vertices[i]))
            continue;
        LogMeshMessage(mesh,
                       Format("Collision mesh vertex at index %i contains a non-finite value (%f, %f, %f). This might "
                              "cause a crash.",
                              static_cast<int>(i), vertices[i].x, vertices[i].y, vertices[i].z),
                       kLogModeScriptWarning);
        // One warning is enough, so the scan stops at the first bad vertex. Extraction carries on
        // with the values as they are.
        break;
    }

    // The submeshes append to this list, so anything left from an earlier use has to go first.
    triangles.clear();
    const size_t indexBytes = mesh.GetSharedMeshData().GetIndexByteCount();
    std::vector<uint16_t> unstripped;
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* indices = mesh.GetSubMeshBuffer16(s);
        const auto index = static_cast<unsigned>(s);
        // Each index takes two bytes, and the sum is done in 64 bits so that large values cannot
        // wrap round and pass. With firstByte 12 and 6 indices, the buffer must hold at least 24
        // bytes.
        if (indices == nullptr || uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2u > indexBytes)
        {
            LogMeshMessage(mesh, Format("Failed getting triangles. Submesh %u has no indices.", index), kLogModeError);
            return false;
        }
        // Cooking trusts these indices: one past the vertices would be read out of bounds.
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
            if (indices[i] >= vertexCount)
            {
                LogMeshMessage(mesh,
                               Format("Failed to extract collision data: Submesh %u has index %u past the mesh's %u "
                                      "vertices.",
                                      index, unsigned(indices[i]), unsigned(vertexCount)),
                               kLogModeError);
                return false;
            }
        if (subMesh.topology == kPrimitiveTriangles)
        {
            // Whole triangles only: a trailing partial one has no face.
            const uint32_t whole = subMesh.indexCount / 3 * 3;
            // With 8 indices, whole is 6 and the last two are left out.
            triangles.insert(triangles.end(), indices, indices + whole);
        }
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            // The buffer is reused between submeshes; without the clear, an earlier strip's
            // triangles could be added twice.
            unstripped.clear();
            unstripped.reserve(size_t(CountTrianglesInStrip(indices, subMesh.indexCount)) * 3);
            Destripify(indices, subMesh.indexCount, unstripped);
            triangles.insert(triangles.end(), unstripped.begin(), unstripped.end());
        }
        else
        {
            // One submesh of quads, lines or points fails the whole mesh, even when the ones
            // before it were fine.
            std::string message = Format(
                "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use "
                "either \"%s\" or \"%s\".",
                index, GetMeshTopologyName(subMesh.topology), "TriangleStrip", "Triangles");
            if (subMesh.topology == kPrimitiveQuads)
                message += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            LogMeshMessage(mesh, message, kLogModeError);
            return false;
        }
    }
    // Done once, after all submeshes, so that vertices can be merged across them. Vertices,
    // triangles and remap go in together because the indices have to match the welded vertices.
    WeldVertexArray(vertices, triangles, remap);
    return true;
}
