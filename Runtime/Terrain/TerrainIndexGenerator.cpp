#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace TerrainIndexGenerator
{
namespace
{
constexpr int kLast = kPatchSize - 1;

uint32_t V(int i, int j)
{
    return static_cast<uint32_t>(kPatchSize * i + j);
}

struct ListWriter
{
    uint32_t* out;
    uint32_t count = 0;
    void Tri(uint32_t a, uint32_t b, uint32_t c)
    {
        out[count++] = a;
        out[count++] = b;
        out[count++] = c;
    }
};

// Edge e joins the even edge vertices to the first inner row, from edge position 2 to 14.
void AddSliver(ListWriter& w, int edge)
{
    for (int s = 2; s <= kLast - 4; s += 2)
    {
        switch (edge)
        {
        case 0:
        {
            auto E = [](int k) { return V(0, k); };
            auto I = [](int k) { return V(1, k); };
            w.Tri(I(s), E(s), I(s + 1));
            w.Tri(E(s), E(s + 2), I(s + 1));
            w.Tri(E(s + 2), I(s + 2), I(s + 1));
            break;
        }
        case 1:
        {
            auto E = [](int k) { return V(kLast, k); };
            auto I = [](int k) { return V(kLast - 1, k); };
            w.Tri(I(s), I(s + 1), E(s));
            w.Tri(E(s), I(s + 1), E(s + 2));
            w.Tri(E(s + 2), I(s + 1), I(s + 2));
            break;
        }
        case 2:
        {
            auto E = [](int k) { return V(k, kLast); };
            auto I = [](int k) { return V(k, kLast - 1); };
            w.Tri(E(s), I(s + 1), I(s));
            w.Tri(I(s + 1), E(s), E(s + 2));
            w.Tri(E(s + 2), I(s + 2), I(s + 1));
            break;
        }
        default:
        {
            auto E = [](int k) { return V(k, 0); };
            auto I = [](int k) { return V(k, 1); };
            w.Tri(E(s), I(s), I(s + 1));
            w.Tri(I(s + 1), E(s + 2), E(s));
            w.Tri(E(s + 2), I(s + 1), I(s + 2));
            break;
        }
        }
    }
}

struct Corner
{
    int rowEdge, columnEdge; // mask bits
    int r0, c0, di, dj;
    bool swap; // makes the corner face the same way as the rest of the patch
};

constexpr Corner kCorners[4] = {
    {0, 2, 0, kLast, 1, -1, true},
    {1, 2, kLast, kLast, -1, -1, false},
    {0, 3, 0, 0, 1, 1, false},
    {1, 3, kLast, 0, -1, 1, true},
};

void AddCorner(ListWriter& w, const Corner& c, bool rowStitched, bool columnStitched)
{
    const uint32_t K = V(c.r0, c.c0);
    const uint32_t M = V(c.r0 + c.di, c.c0 + c.dj);
    const uint32_t Re = V(c.r0, c.c0 + c.dj);
    const uint32_t Ri2 = V(c.r0, c.c0 + 2 * c.dj);
    const uint32_t Mi = V(c.r0 + c.di, c.c0 + 2 * c.dj);
    const uint32_t Ce1 = V(c.r0 + c.di, c.c0);
    const uint32_t Ce2 = V(c.r0 + 2 * c.di, c.c0);
    const uint32_t Ci2 = V(c.r0 + 2 * c.di, c.c0 + c.dj);
    auto tri = [&](uint32_t a, uint32_t b, uint32_t d)
    {
        if (c.swap)
            w.Tri(b, a, d);
        else
            w.Tri(a, b, d);
    };
    if (rowStitched && columnStitched)
    {
        tri(M, Ri2, Mi);
        tri(Ce2, M, Ci2);
        tri(M, K, Ri2);
        tri(M, Ce2, K);
    }
    else if (rowStitched)
    {
        tri(Mi, M, Ri2);
        tri(M, K, Ri2);
        tri(K, M, Ce1);
    }
    else
    {
        tri(M, K, Re);
        tri(Ce2, M, Ci2);
        tri(M, Ce2, K);
    }
}

// Puts a triangle list in an order a post-transform vertex cache likes. The strip alone walks
// whole rows of 16 cells, and a row's 17 vertices have left a small cache before the next row
// comes back to them, so nearly every vertex is transformed twice. Greedy: each step takes the
// triangle whose vertices score highest, a vertex scoring for how recently it was used (a
// least-recently-used cache of 32) and for how few of its triangles are left, so the walk
// finishes a region instead of leaving islands behind. Ties go to the lower triangle, so the
// order is the same on every run. Triangles keep their vertex order, hence their winding.
void ReorderForVertexCache(std::vector<uint16_t>& list, int vertexCount)
{
    constexpr int kCacheSize = 32;
    const size_t triangleCount = list.size() / 3;
    for (uint16_t v : list)
        if (v >= vertexCount)
            return;
    // The triangles of each vertex, as one array with per-vertex offsets.
    std::vector<uint32_t> first(static_cast<size_t>(vertexCount) + 1, 0);
    for (size_t k = 0; k < triangleCount * 3; ++k)
        ++first[list[k] + 1u];
    for (int v = 0; v < vertexCount; ++v)
        first[v + 1u] += first[v];
    std::vector<uint32_t> triangles(triangleCount * 3);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (size_t k = 0; k < triangleCount * 3; ++k)
        triangles[fill[list[k]]++] = static_cast<uint32_t>(k / 3);
    std::vector<int> left(static_cast<size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        left[v] = static_cast<int>(first[v + 1u] - first[v]);

    std::vector<int> position(static_cast<size_t>(vertexCount), -1);
    std::vector<uint16_t> cache, next;
    cache.reserve(kCacheSize + 3);
    next.reserve(kCacheSize + 3);
    auto vertexScore = [&](uint16_t v)
    {
        double score = 0.0;
        const int p = position[v];
        // The last triangle's three vertices score alike: which of them goes first is arbitrary.
        if (p >= 0)
            score = p < 3 ? 0.75 : std::pow(1.0 - double(p - 3) / double(kCacheSize - 3), 1.5);
        return score + 2.0 / std::sqrt(double(left[v]));
    };
    auto triangleScore = [&](uint32_t t)
    { return vertexScore(list[3 * t]) + vertexScore(list[3 * t + 1]) + vertexScore(list[3 * t + 2]); };

    std::vector<uint8_t> emitted(triangleCount, 0);
    std::vector<uint16_t> out;
    out.reserve(triangleCount * 3);
    for (size_t n = 0; n < triangleCount; ++n)
    {
        double best = -1.0;
        uint32_t chosen = UINT32_MAX;
        auto consider = [&](uint32_t t)
        {
            if (emitted[t])
                return;
            const double score = triangleScore(t);
            if (score > best || (score == best && t < chosen))
            {
                best = score;
                chosen = t;
            }
        };
        for (uint16_t v : cache)
            for (uint32_t k = first[v]; k < first[v + 1u]; ++k)
                consider(triangles[k]);
        // Nothing left around the cache: start anew where the score is best.
        if (chosen == UINT32_MAX)
            for (uint32_t t = 0; t < triangleCount; ++t)
                consider(t);
        emitted[chosen] = 1;
        next.clear();
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t v = list[3 * chosen + k];
            out.push_back(v);
            --left[v];
            next.push_back(v);
        }
        for (uint16_t v : cache)
        {
            if (v != next[0] && v != next[1] && v != next[2])
                next.push_back(v);
            position[v] = -1;
        }
        if (next.size() > kCacheSize)
            next.resize(kCacheSize);
        cache.swap(next);
        for (size_t p = 0; p < cache.size(); ++p)
            position[cache[p]] = static_cast<int>(p);
    }
    list.swap(out);
}

struct CachedStrip
{
    std::vector<uint16_t> indices;
    bool built = false;
    std::vector<uint16_t> list;
    bool listBuilt = false;
};

CachedStrip* s_Strips = nullptr;
std::mutex s_StripMutex;

RegisterRuntimeInitializeAndCleanup s_StripCacheCallbacks([](void*) { InitializeCachedStrip(); },
                                                          [](void*) { DestroyCachedStrip(); });
} // namespace

uint32_t* GetIndexBuffer(int mask, uint32_t& count)
{
    mask &= kMaskCount - 1;
    ListWriter w{new uint32_t[kIndexBufferCapacity]};
    for (int edge = 0; edge < 4; ++edge)
        if ((mask & (1 << edge)) == 0)
            AddSliver(w, edge);
    for (const Corner& c : kCorners)
    {
        const bool rowStitched = (mask & (1 << c.rowEdge)) == 0;
        const bool columnStitched = (mask & (1 << c.columnEdge)) == 0;
        if (rowStitched || columnStitched)
            AddCorner(w, c, rowStitched, columnStitched);
    }
    const int jBegin = (mask & 8) ? 0 : 1;
    const int jEnd = (mask & 4) ? kLast : kLast - 1;
    const int iBegin = (mask & 1) ? 0 : 1;
    const int iEnd = (mask & 2) ? kLast : kLast - 1;
    for (int j = jBegin; j < jEnd; ++j)
        for (int i = iBegin; i < iEnd; ++i)
        {
            w.Tri(V(i, j), V(i, j + 1), V(i + 1, j + 1));
            w.Tri(V(i, j), V(i + 1, j + 1), V(i + 1, j));
        }
    count = w.count;
    return w.out;
}

namespace
{
// The mask's cache entry with its strip built; the caller holds s_StripMutex.
CachedStrip& StripEntry(int mask)
{
    if (s_Strips == nullptr)
        s_Strips = new CachedStrip[kMaskCount];
    CachedStrip& entry = s_Strips[mask & (kMaskCount - 1)];
    if (!entry.built)
    {
        uint32_t listCount = 0;
        uint32_t* list = GetIndexBuffer(mask, listCount);
        std::vector<uint32_t> strip;
        Stripify(list, listCount, strip);
        delete[] list;
        entry.indices.assign(strip.begin(), strip.end());
        entry.built = true;
    }
    return entry;
}
} // namespace

const uint16_t* GetOptimizedIndexStrip(int mask, uint32_t& count)
{
    std::lock_guard<std::mutex> lock(s_StripMutex);
    const CachedStrip& entry = StripEntry(mask);
    count = static_cast<uint32_t>(entry.indices.size());
    return entry.indices.empty() ? nullptr : entry.indices.data();
}

const uint16_t* GetPatchTriangleList(int mask, uint32_t& count)
{
    std::lock_guard<std::mutex> lock(s_StripMutex);
    CachedStrip& entry = StripEntry(mask);
    if (!entry.listBuilt)
    {
        entry.list.clear();
        if (!entry.indices.empty())
            Destripify(entry.indices.data(), static_cast<uint32_t>(entry.indices.size()), entry.list);
        ReorderForVertexCache(entry.list, kPatchVertexCount);
        entry.listBuilt = true;
    }
    count = static_cast<uint32_t>(entry.list.size());
    return entry.list.empty() ? nullptr : entry.list.data();
}

void InitializeCachedStrip()
{
    std::lock_guard<std::mutex> lock(s_StripMutex);
    if (s_Strips == nullptr)
        s_Strips = new CachedStrip[kMaskCount];
}

void DestroyCachedStrip()
{
    std::lock_guard<std::mutex> lock(s_StripMutex);
    delete[] s_Strips;
    s_Strips = nullptr;
}
} // namespace TerrainIndexGenerator
