#pragma once
// Mesh: CPU vertex streams and per-submesh index lists, the part of the engine mesh the UI
// fills and the canvas renderer reads. Bounds are recomputed only on request.
#include "scripting-api/Bounds.h"
#include "scripting-api/Color.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class Mesh
{
public:
    // Empties every stream and every submesh; the name stays.
    void Clear();

    const std::vector<Vector3>& get_vertices() const { return m_Vertices; }
    void SetVertices(const std::vector<Vector3>& v) { m_Vertices = v; }
    const std::vector<Color32>& get_colors32() const { return m_Colors; }
    void SetColors(const std::vector<Color32>& v) { m_Colors = v; }
    // Texture channel 0 or 1.
    const std::vector<Vector2>& GetUVs(int channel) const { return channel == 0 ? m_Uv0 : m_Uv1; }
    void SetUVs(int channel, const std::vector<Vector2>& v) { (channel == 0 ? m_Uv0 : m_Uv1) = v; }
    const std::vector<Vector3>& get_normals() const { return m_Normals; }
    void SetNormals(const std::vector<Vector3>& v) { m_Normals = v; }
    const std::vector<Vector4>& get_tangents() const { return m_Tangents; }
    void SetTangents(const std::vector<Vector4>& v) { m_Tangents = v; }
    // The indices of a submesh; a submesh past the last reads as empty.
    const std::vector<int>& GetTriangles(int submesh) const;
    void SetTriangles(const std::vector<int>& triangles, int submesh);
    int get_subMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    int get_vertexCount() const { return static_cast<int>(m_Vertices.size()); }

    const Bounds& get_bounds() const { return m_Bounds; }
    void RecalculateBounds();

    std::string name;

private:
    std::vector<Vector3> m_Vertices;
    std::vector<Color32> m_Colors;
    std::vector<Vector2> m_Uv0;
    std::vector<Vector2> m_Uv1;
    std::vector<Vector3> m_Normals;
    std::vector<Vector4> m_Tangents;
    std::vector<std::vector<int>> m_SubMeshes;
    Bounds m_Bounds;
};
} // namespace OrvaneEngine
