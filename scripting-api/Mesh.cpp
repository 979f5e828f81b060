#include "scripting-api/Mesh.h"

namespace OrvaneEngine
{
void Mesh::Clear()
{
    m_Vertices.clear();
    m_Colors.clear();
    m_Uv0.clear();
    m_Uv1.clear();
    m_Normals.clear();
    m_Tangents.clear();
    m_SubMeshes.clear();
    m_Bounds = Bounds();
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const
{
    static const std::vector<int> kNone;
    if (submesh < 0 || submesh >= get_subMeshCount())
        return kNone;
    return m_SubMeshes[static_cast<size_t>(submesh)];
}

void Mesh::SetTriangles(const std::vector<int>& triangles, int submesh)
{
    if (submesh < 0)
        return;
    if (static_cast<size_t>(submesh) >= m_SubMeshes.size())
        m_SubMeshes.resize(static_cast<size_t>(submesh) + 1);
    m_SubMeshes[static_cast<size_t>(submesh)] = triangles;
}

void Mesh::RecalculateBounds()
{
    if (m_Vertices.empty())
    {
        m_Bounds = Bounds();
        return;
    }
    Vector3 lo = m_Vertices[0];
    Vector3 hi = m_Vertices[0];
    for (const Vector3& v : m_Vertices)
    {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    m_Bounds.SetMinMax(lo, hi);
}
} // namespace OrvaneEngine
