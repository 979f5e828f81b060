/*
 * Finds each triangle's neighbours by sorting all edges so that the triangles sharing one become
 * consecutive. Init copies the faces through AddTriangle, which also emits three edges per face;
 * CreateDatabase then sorts the edges and passes matching pairs to UpdateLink. The edge numbers 0,
 * 1 and 2 must agree between FindEdge, FindEdgeDirectional and the ATri slots, because links are
 * stored and looked up by them.
 */
#include "External/Tristripper/OrvaneAdjacency.h"

#include "External/Tristripper/OrvaneRevisitedRadix.h"

#include <algorithm>

namespace Orvane
{
uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    const auto is = [a, b](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (is(VRef[0], VRef[1]))
        return 0;
    if (is(VRef[0], VRef[2]))
        return 1;
    if (is(VRef[1], VRef[2]))
        return 2;
    return 0xFF;
}

uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reversed) const
{
    // Swapping the endpoints lets one set of tests serve both directions. In triangle (4, 7, 9)
    // the query 9, 4 gives 1, while 4, 9 gives 0xFF unless reversed is set.
    const uint32_t x = reversed ? b : a, y = reversed ? a : b;
    if (VRef[0] == x && VRef[1] == y)
        return 0;
    if (VRef[2] == x && VRef[0] == y)
        return 1;
    if (VRef[1] == x && VRef[2] == y)
        return 2;
    return 0xFF;
}

uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b))
    {
    case 0:
        return VRef[2];
    case 1:
        return VRef[1];
    case 2:
        return VRef[0];
    default:
        return kNoLink;
    }
}

bool Adjacencies::Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount)
{
    m_NbFaces = faceCount;
    m_CurrentNbFaces = 0;
    m_NbEdges = 0;
    m_Faces.assign(faceCount, AdjTriangle{});
    m_Edges.assign(static_cast<size_t>(faceCount) * 3, AdjEdge{});
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const uint32_t a = faces16 != nullptr ? faces16[f * 3] : faces32[f * 3];
        const uint32_t b = faces16 != nullptr ? faces16[f * 3 + 1] : faces32[f * 3 + 1];
        const uint32_t c = faces16 != nullptr ? faces16[f * 3 + 2] : faces32[f * 3 + 2];
        AddTriangle(a, b, c);
    }
    const bool ok = CreateDatabase();
    // Swapping with an empty vector releases the edge storage, which clear() would keep.
    std::vector<AdjEdge>().swap(m_Edges);
    return ok;
}

bool Adjacencies::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (m_CurrentNbFaces >= m_NbFaces)
        return false;
    AdjTriangle& t = m_Faces[m_CurrentNbFaces];
    t.VRef[0] = a;
    t.VRef[1] = b;
    t.VRef[2] = c;
    t.ATri[0] = t.ATri[1] = t.ATri[2] = kNoLink;
    const uint32_t pairs[3][2] = {{a, b}, {a, c}, {b, c}};
    // Putting the smaller index first gives both neighbours the same key whatever their winding:
    // 7, 4 and 4, 7 both become {4, 7}.
    for (const auto& p : pairs)
        m_Edges[m_NbEdges++] = AdjEdge{std::min(p[0], p[1]), std::max(p[0], p[1]), m_CurrentNbFaces};
    ++m_CurrentNbFaces;
    return true;
}

bool Adjacencies::CreateDatabase()
{
    const uint32_t n = m_NbEdges;
    std::vector<uint32_t> faceNb(n), ref0(n), ref1(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        faceNb[i] = m_Edges[i].FaceNb;
        ref0[i] = m_Edges[i].Ref0;
        ref1[i] = m_Edges[i].Ref1;
    }
    RadixSorter sorter;
    // Each pass orders the result of the one before: second vertex, first vertex, triangle.
    const uint32_t* sorted =
        sorter.Sort(faceNb.data(), n, false).Sort(ref0.data(), n, false).Sort(ref1.data(), n, false).GetRanks();
    if (n == 0)
        return true;
    uint32_t run = 0;
    uint32_t runFaces[2] = {0, 0};
    uint32_t last0 = kNoLink, last1 = kNoLink;
    // The extra turn at i == n closes the last run, which no following edge would end.
    for (uint32_t i = 0; i <= n; ++i)
    {
        const bool more = i < n;
        const AdjEdge* e = more ? &m_Edges[sorted[i]] : nullptr;
        if (!more || e->Ref0 != last0 || e->Ref1 != last1)
        {
            if (run == 2 && !UpdateLink(runFaces[0], runFaces[1], last0, last1))
                return false;
            if (run > 2)
                return false;
            run = 0;
            if (!more)
                break;
            last0 = e->Ref0;
            last1 = e->Ref1;
        }
        // A third face is counted but not stored, so run can pass 2 without writing beyond
        // runFaces.
        if (run < 2)
            runFaces[run] = e->FaceNb;
        ++run;
    }
    return true;
}

bool Adjacencies::UpdateLink(uint32_t t0, uint32_t t1, uint32_t a, uint32_t b)
{
    AdjTriangle& first = m_Faces[t0];
    AdjTriangle& second = m_Faces[t1];
    const uint8_t e0 = first.FindEdge(a, b);
    const uint8_t e1 = second.FindEdge(a, b);
    if (e0 == 0xFF || e1 == 0xFF)
        return false;
    // Triangle 5 with shared edge 2 is stored as 0x80000005. Indices must fit in 30 bits; edge
    // numbers stop at 2, so such a link cannot equal kNoLink.
    first.ATri[e0] = t1 | (uint32_t(e1) << 30);
    second.ATri[e1] = t0 | (uint32_t(e0) << 30);
    return true;
}
} // namespace Orvane
