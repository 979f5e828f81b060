/*
 * Turns an indexed triangle list into one triangle strip. Init builds the adjacency and must
 * succeed before Compute, which repeatedly picks an unused triangle, lets ComputeBestStrip try its
 * three edges through TrackStrip and stores the longest strip; ConnectAllStrips then joins them.
 * m_Tags marks triangles in stored strips, while the cache holds a trial copy. The result points
 * into storage owned by the Striper, so a later Init or Compute invalidates it.
 */
#include "External/Tristripper/Striper.h"

#include "External/Tristripper/OrvaneRevisitedRadix.h"

#include <algorithm>
#include <cstring>

bool Striper::Init(const STRIPERCREATE& create)
{
    m_Adj = std::make_unique<Orvane::Adjacencies>();
    m_NbStrips = 0;
    m_TotalLength = 0;
    m_StripLengths.reset();
    m_StripRuns.reset();
    m_SingleStrip.reset();
    if (!m_Adj->Init(create.WFaces, create.DFaces32, create.DFaces))
    {
        m_Adj.reset();
        return false;
    }
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (m_Adj == nullptr)
        return false;
    const uint32_t faceCount = m_Adj->GetFaceCount();
    const Orvane::AdjTriangle* faces = m_Adj->GetFaces();
    m_StripLengths = std::make_unique<CustomArray>(4096);
    m_StripRuns = std::make_unique<CustomArray>(4096);
    m_Tags.assign(faceCount, false);
    std::vector<uint32_t> connectivity(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
        for (uint32_t link : faces[f].ATri)
            connectivity[f] += link != Orvane::kNoLink ? 1 : 0;
    RadixSorter sorter;
    // Ascending order starts strips at the triangles with the fewest neighbours. The ranks belong
    // to sorter, which must outlive the loop.
    const uint32_t* order = sorter.Sort(connectivity.data(), faceCount, true).GetRanks();

    BestStripCache cache;
    for (int j = 0; j < 3; ++j)
    {
        cache.strips[j].resize(size_t(faceCount) + 5);
        cache.faces[j].resize(size_t(faceCount) + 2);
    }
    m_NbStrips = 0;
    uint32_t done = 0, index = 0;
    while (done < faceCount)
    {
        const uint32_t start = order != nullptr ? order[index] : index;
        if (m_Tags[start])
        {
            ++index;
            continue;
        }
        // At least the start triangle is consumed, so the loop ends. index stays put; the next
        // turn finds this start tagged and moves on.
        done += ComputeBestStrip(start, cache);
        ++m_NbStrips;
    }
    m_Tags.clear();
    result.NbStrips = m_NbStrips;
    result.StripLengths = reinterpret_cast<const uint32_t*>(m_StripLengths->Collapse());
    result.StripRuns = reinterpret_cast<const uint32_t*>(m_StripRuns->Collapse());
    return ConnectAllStrips(result);
}

// Walks across the edge formed by the two latest vertices until the neighbour is absent, tagged or
// wound the wrong way. Returns the vertex count, which is the triangle count plus 2.
uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                             std::vector<bool>& tags, bool facing) const
{
    const Orvane::AdjTriangle* triangles = m_Adj->GetFaces();
    uint32_t length = 2;
    strip[0] = oldest;
    strip[1] = middle;
    for (;;)
    {
        const Orvane::AdjTriangle& t = triangles[face];
        const uint32_t newest = t.OppositeVertex(oldest, middle);
        strip[length++] = newest;
        *faces++ = face;
        tags[face] = true;
        const uint8_t edge = t.FindEdge(middle, newest);
        // Winding alternates along a strip. After (0, 1, 2) entered with facing false, the
        // neighbour must run from 2 to 1, as (2, 1, 3) does.
        facing = !facing;
        if (edge == 0xFF || t.ATri[edge] == Orvane::kNoLink)
            break;
        const uint32_t neighbour = t.ATri[edge] & Orvane::kLinkTriangleMask;
        // The next triangle joins only with its input winding under the strip convention.
        if (tags[neighbour] || triangles[neighbour].FindEdgeDirectional(middle, newest, facing) == 0xFF)
            break;
        face = neighbour;
        oldest = middle;
        middle = newest;
    }
    return length;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const Orvane::AdjTriangle& start = m_Adj->GetFaces()[face];
    const uint32_t edges[3][2] = {
        {start.VRef[0], start.VRef[1]}, {start.VRef[2], start.VRef[0]}, {start.VRef[1], start.VRef[2]}};
    uint32_t lengths[3], firstLengths[3];
    for (int j = 0; j < 3; ++j)
    {
        std::vector<uint32_t>& strip = cache.strips[j];
        std::vector<uint32_t>& faces = cache.faces[j];
        std::fill(strip.begin(), strip.end(), 0xFFFFFFFFu);
        std::fill(faces.begin(), faces.end(), 0xFFFFFFFFu);
        // A trial starts from the committed tags, and its second walk sees the marks of its first,
        // so no triangle is taken twice.
        cache.tags = m_Tags;
        const uint32_t l1 = TrackStrip(face, edges[j][0], edges[j][1], strip.data(), faces.data(), cache.tags, false);
        std::reverse(strip.begin(), strip.begin() + l1);
        std::reverse(faces.begin(), faces.begin() + (l1 - 2));
        // After the reversal the start triangle occupies l1 - 3 to l1 - 1. The second walk
        // rewrites those three vertices and extends the other end, so l1 = 5 and l2 = 4 give 6
        // vertices, or 4 triangles.
        const uint32_t l2 = TrackStrip(face, strip[l1 - 3], strip[l1 - 2], strip.data() + (l1 - 3),
                                       faces.data() + (l1 - 3), cache.tags, true);
        firstLengths[j] = l1;
        lengths[j] = l1 + l2 - 3;
    }
    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (lengths[j] > lengths[best])
            best = j;
    uint32_t length = lengths[best];
    const uint32_t l1 = firstLengths[best];
    // Taken before a duplicate vertex can lengthen the strip, since the caller adds this to its
    // count of finished triangles.
    const uint32_t triangles = length - 2;
    for (uint32_t k = 0; k < triangles; ++k)
        m_Tags[cache.faces[best][k]] = true;
    std::vector<uint32_t> strip(cache.strips[best].begin(), cache.strips[best].begin() + length);
    // The start triangle now reads backwards from l1 - 3. For odd l1 that position is even, where
    // the input winding is needed.
    if (l1 & 1)
    {
        // Keep the first triangle's winding under the strip convention.
        if (length == 3 || length == 4)
        {
            // Short strips are mended without growing: c, b, a, e becomes c, a, b, e, the same two
            // triangles turned over.
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip.begin(), strip.end());
            // Reversal moves the start triangle to length - l1. With length 6 and l1 = 3 that is
            // 3, so a repeated first vertex shifts it to 4.
            if ((length - l1) & 1)
            {
                strip.insert(strip.begin(), strip[0]);
                ++length;
            }
        }
    }
    for (uint32_t index : strip)
        m_StripRuns->StoreU32(index);
    m_StripLengths->StoreU32(length);
    return triangles;
}

bool Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    m_SingleStrip = std::make_unique<CustomArray>(4096);
    m_TotalLength = 0;
    const uint32_t* run = result.StripRuns;
    for (uint32_t k = 0; k < result.NbStrips; ++k)
    {
        uint32_t length = result.StripLengths[k];
        const uint32_t* indices = run;
        run += length;
        if (k > 0)
        {
            // Degenerate triangles carry the previous strip into this one; the parity fix keeps
            // this strip's first triangle at an even position.
            m_SingleStrip->StoreU32(indices[-1]);
            m_SingleStrip->StoreU32(indices[0]);
            m_TotalLength += 2;
            if (m_TotalLength & 1)
            {
                // With 7 indices so far, a strip that begins with a duplicate drops it, because
                // the connector just stored replaces that copy. Otherwise one more copy makes 8.
                if (length >= 2 && indices[0] == indices[1])
                {
                    ++indices;
                    --length;
                }
                else
                {
                    m_SingleStrip->StoreU32(indices[0]);
                    ++m_TotalLength;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            m_SingleStrip->StoreU32(indices[i]);
        m_TotalLength += length;
    }
    // A mesh without faces also ends here, as one strip of length 0 with a null run.
    result.NbStrips = 1;
    result.StripLengths = &m_TotalLength;
    result.StripRuns = reinterpret_cast<const uint32_t*>(m_SingleStrip->Collapse());
    return true;
}
