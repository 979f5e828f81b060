/*
 * Builds the light and volume meshes from hard-coded corner tables, with no asset loaded.
 * BuildBuiltinVolumeMesh compares the name, has one of the shape functions fill a Geometry, then
 * derives normals and uploads everything as a single triangle submesh. The two round shapes start
 * with their corners on the unit sphere and go through CoverUnitSphere last, because splitting
 * needs corners of length 1 and the final scale depends on the finished faces.
 */
#include "Runtime/Camera/RenderLoops/BuiltinLightMeshes.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

const char* const kBuiltinVolumeMeshNames[4] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx", "Cube.fbx"};

namespace
{
struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
};

Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

Geometry Icosahedron()
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    Geometry g;
    const float p[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const auto& v : p)
        g.positions.push_back(Normalized(Vector3f(v[0], v[1], v[2])));
    g.indices = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
                 3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
    return g;
}

// Each triangle split in four, the new corners pushed onto the sphere.
Geometry Subdivide(const Geometry& in)
{
    Geometry out;
    out.positions = in.positions;
    // Two neighbouring triangles share an edge, so its middle is made once and looked up the
    // second time, with the smaller index first in the key. This keeps the mesh closed: 12 corners
    // and 30 edges give 42 corners, and the next split gives 162.
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
    auto middle = [&](uint16_t a, uint16_t b)
    {
        const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
        auto it = middles.find(key);
        if (it != middles.end())
            return it->second;
        const Vector3f& pa = out.positions[a];
        const Vector3f& pb = out.positions[b];
        // The sum needs no halving because Normalized drops the length. The new point is computed
        // before push_back can move the storage, and pa and pb must not be used after it.
        out.positions.push_back(Normalized(Vector3f(pa.x + pb.x, pa.y + pb.y, pa.z + pb.z)));
        const uint16_t index = static_cast<uint16_t>(out.positions.size() - 1);
        middles.emplace(key, index);
        return index;
    };
    for (size_t i = 0; i + 2 < in.indices.size(); i += 3)
    {
        const uint16_t a = in.indices[i], b = in.indices[i + 1], c = in.indices[i + 2];
        const uint16_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        // Three corner triangles and the centre one, each in the winding of the triangle they
        // replace.
        out.indices.insert(out.indices.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    return out;
}

// Scales the vertices so that the face nearest the centre touches the unit sphere.
void CoverUnitSphere(Geometry& g)
{
    // With corners at length 1, a face plane lies at most 1 from the centre. For the plain
    // icosahedron it is about 0.795, so the corners move out to about 1.258.
    float nearest = 1.0f;
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
    {
        const Vector3f& a = g.positions[g.indices[i]];
        const Vector3f& b = g.positions[g.indices[i + 1]];
        const Vector3f& c = g.positions[g.indices[i + 2]];
        const Vector3f u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
        const Vector3f n = Normalized(Vector3f(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x));
        nearest = std::min(nearest, std::fabs(n.x * a.x + n.y * a.y + n.z * a.z));
    }
    for (Vector3f& p : g.positions)
        p = Vector3f(p.x / nearest, p.y / nearest, p.z / nearest);
}

Geometry Pyramid()
{
    Geometry g;
    g.positions = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    // Triangles wind so that their cross product points outwards, as in Cube; culling by face
    // depends on it.
    g.indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    return g;
}

Geometry Cube()
{
    Geometry g;
    // The bits of i choose the signs of x, y and z: 5 is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        g.positions.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    g.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return g;
}
} // namespace

bool BuildBuiltinVolumeMesh(const char* name, Mesh& mesh)
{
    Geometry g;
    if (std::strcmp(name, "icosahedron.fbx") == 0)
    {
        g = Icosahedron();
        CoverUnitSphere(g);
    }
    else if (std::strcmp(name, "icosphere.fbx") == 0)
    {
        g = Subdivide(Subdivide(Icosahedron()));
        CoverUnitSphere(g);
    }
    else if (std::strcmp(name, "pyramid.fbx") == 0)
        g = Pyramid();
    else if (std::strcmp(name, "Cube.fbx") == 0)
        g = Cube();
    else
        return false;
    std::vector<Vector3f> normals;
    // The pyramid's apex is the origin and has no direction to normalize, so it gets a fixed
    // normal instead of a division by zero.
    for (const Vector3f& p : g.positions)
        normals.push_back(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f ? Vector3f(0, 0, -1) : Normalized(p));
    mesh.SetName(name);
    mesh.SetVertices(g.positions.data(), static_cast<uint32_t>(g.positions.size()));
    mesh.SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndices(g.indices.data(), static_cast<uint32_t>(g.indices.size()), 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    return true;
}
