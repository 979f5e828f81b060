#pragma once
// Triangle adjacency: for each triangle, the neighbour across each of its three edges. Only
// edges shared by at most two triangles are accepted.
#include <cstdint>
#include <vector>

namespace Orvane
{
enum : uint32_t
{
    kNoLink = 0xFFFFFFFFu,
    kLinkTriangleMask = 0x3FFFFFFFu,
};

struct AdjTriangle
{
    uint32_t VRef[3];
    // Per edge (0 = {V0, V1}, 1 = {V0, V2}, 2 = {V1, V2}): the neighbour's index in bits 0 to
    // 29 and, in bits 30 and 31, the number of the shared edge inside the neighbour.
    uint32_t ATri[3];

    // 0, 1 or 2 for the edge {a, b} in either order; 0xFF when absent.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;
    // Only edges walked in the triangle's own winding: 0 for V0->V1, 1 for V2->V0, 2 for V1->V2
    // being a->b (b->a when reversed); 0xFF otherwise.
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reversed) const;
    // The vertex not on the edge {a, b}; 0xFFFFFFFF when {a, b} is not an edge.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
};

struct AdjEdge
{
    uint32_t Ref0; // smaller vertex index
    uint32_t Ref1; // larger vertex index
    uint32_t FaceNb;
};

class Adjacencies
{
public:
    // From 16-bit faces when given, else 32-bit ones; false when an edge is shared by three or
    // more triangles.
    bool Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount);
    bool AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    bool CreateDatabase();
    bool UpdateLink(uint32_t t0, uint32_t t1, uint32_t a, uint32_t b);

    uint32_t GetFaceCount() const { return m_NbFaces; }
    const AdjTriangle* GetFaces() const { return m_Faces.data(); }

private:
    uint32_t m_NbEdges = 0;
    uint32_t m_CurrentNbFaces = 0;
    std::vector<AdjEdge> m_Edges;
    uint32_t m_NbFaces = 0;
    std::vector<AdjTriangle> m_Faces;
};
} // namespace Orvane
