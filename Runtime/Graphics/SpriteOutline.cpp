/*
 * Turns a texture rectangle into outlines, a triangle mesh, mesh bounds and a UV transform, and
 * separately recovers an outline from an existing triangle mesh. For a texture, the rectangle
 * becomes a whole-pixel block, and one stack-local generator is filled either by tracing that
 * block or from the caller's outline. Mesh and bounds then come from the same generator paths, so
 * both sources share the last steps. For a mesh, triangle edges are counted in a hash map, and
 * those used once are chained end to start.
 */
#include "Runtime/Graphics/SpriteOutline.h"

#include "Runtime/Graphics/SpriteMeshGenerator.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cmath>

bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& minX, int& minY,
                                  int& maxX, int& maxY)
{
    minX = static_cast<int>(std::floor(rect.x));
    minY = static_cast<int>(std::floor(rect.y));
    maxX = static_cast<int>(std::ceil(rect.x + rect.width));
    maxY = static_cast<int>(std::ceil(rect.y + rect.height));
    // Tested before the clamp, which would hide an overhang. A right edge at 64.4 in a texture 64
    // wide rounds up to 65, passes, and is cut to 64; 66 is refused.
    const bool unusable = minX < 0 || minY < 0 || maxY > textureHeight + 1 || maxX > textureWidth + 1;
    maxX = std::min(maxX, textureWidth);
    maxY = std::min(maxY, textureHeight);
    return unusable;
}

float SpriteOutlineGeneratorDetail(float detail)
{
    // The generator's scale runs the other way, with 0 keeping every vertex: a caller's 0.25
    // becomes 0.75, and anything above 1 becomes 0.
    return detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : detail;
}

uint32_t SpriteOutlineGeneratorExtrude(uint32_t extrude)
{
    return extrude == 0 ? 1u : std::min<uint32_t>(extrude, 32u);
}

// A given outline is read in texture pixels, but a traced one is written relative to the pivot, so
// a traced result cannot be passed back in unchanged.
void GenerateSpriteOutline(Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, int mode,
                           bool useGivenOutline, SpriteOutline* outline, const SpriteOutlineOutputs& outputs)
{
    if (!texture)
        return;
    // A rectangle that is not finite has no pixel block.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return;
    const int textureWidth = texture->GetDataWidth();
    const int textureHeight = texture->GetDataHeight();
    int minX, minY, maxX, maxY;
    if (GetSpriteMeshRectPixelBounds(textureWidth, textureHeight, rect, minX, minY, maxX, maxY))
        return;
    // A rectangle starting just past the texture passes the bounds test but has its maximum
    // clamped below its minimum; the size then becomes 0, not -1.
    const int wPx = std::max(maxX - minX, 0);
    const int hPx = std::max(maxY - minY, 0);
    // For a rectangle on whole pixels the bracketed terms are zero: a 10 x 6 block with offset (2,
    // 0) has its pivot at (7, 3).
    const Vector2f pivotLocal(wPx * 0.5f + offset.x - (rect.x - minX), hPx * 0.5f + offset.y - (rect.y - minY));
    // Scale and offset for x, then for y. It is written before the pixels are read, so it changes
    // even when that read fails.
    if (outputs.uvTransform)
        *outputs.uvTransform = Vector4f(pixelsToUnits, rect.x + pivotLocal.x, pixelsToUnits, rect.y + pivotLocal.y);

    SpriteMeshGenerator generator;
    // An empty outline falls through to tracing even with useGivenOutline, and is then filled with
    // the result.
    const bool given = outline && useGivenOutline && !outline->empty();
    if (given)
    {
        for (const dynamic_array<Vector2f>& points : *outline)
        {
            SpriteMeshGenerator::path path;
            for (const Vector2f& p : points)
                path.m_Vertices.emplace_back(Vector2f(p.x - rect.x, p.y - rect.y));
            path.SetSizeUnOptimized(wPx, hPx);
            generator.GetPaths().push_back(std::move(path));
        }
    }
    else
    {
        std::vector<ColorRGBA32> full(static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight));
        if (!texture->GetPixels32(0, full.data(), static_cast<int>(full.size())))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                        "the texture readable?");
            return;
        }
        // Rows are packed without gaps, as the generator expects. With a texture 8 wide and a
        // block at (2, 1), row 0 is copied from index 10.
        std::vector<ColorRGBA32> block(static_cast<size_t>(wPx) * static_cast<size_t>(hPx));
        for (int y = 0; y < hPx; ++y)
            std::copy_n(full.begin() + (static_cast<ptrdiff_t>(minY + y) * textureWidth + minX), wPx,
                        block.begin() + static_cast<ptrdiff_t>(y) * wPx);
        // Swapping with an empty vector frees the full-texture copy before tracing; clear() would
        // keep its memory.
        std::vector<ColorRGBA32>().swap(full);

        generator.MakeShape(block.data(), wPx, hPx, SpriteOutlineGeneratorDetail(detail), alphaTolerance, holeDetection,
                            SpriteOutlineGeneratorExtrude(extrude), 1.0f, mode);
        if (outline)
        {
            outline->resize(generator.GetPaths().size());
            for (size_t i = 0; i < outline->size(); ++i)
            {
                const SpriteMeshGenerator::path path = generator.GetOptimizedPath(i);
                dynamic_array<Vector2f>& points = (*outline)[i];
                points.clear();
                points.reserve(path.m_Vertices.size());
                for (const SpriteMeshGenerator::vertex& v : path.m_Vertices)
                    points.push_back(v.position - pivotLocal);
            }
        }
    }

    if (outputs.vertices && outputs.indices)
    {
        dynamic_array<Vector2f> points;
        dynamic_array<uint16_t> triangles;
        // Traced points are rounded to whole pixels, while a given outline keeps its fractions.
        generator.Decompose(points, triangles, !given);
        // Without triangles the caller's vertices and indices stay as they were.
        if (!triangles.empty())
        {
            // Reversed as a whole, which also turns every triangle's winding.
            outputs.indices->assign(triangles.begin(), triangles.end());
            std::reverse(outputs.indices->begin(), outputs.indices->end());
            outputs.vertices->clear();
            outputs.vertices->reserve(points.size());
            for (const Vector2f& p : points)
            {
                SpriteVertex vertex;
                // Pixel 12 with the pivot at 7 and 100 pixels per unit lands at 0.05.
                vertex.pos = Vector3f((p.x - pivotLocal.x) / pixelsToUnits, (p.y - pivotLocal.y) / pixelsToUnits, 0.0f);
                vertex.uv = Vector2f(0.0f, 0.0f);
                outputs.vertices->push_back(vertex);
            }
        }
    }
    // Without any path the bounds fall back to the whole block.
    if (outputs.meshRect && !generator.FindBounds(*outputs.meshRect))
        *outputs.meshRect = Rectf(0, 0, static_cast<float>(wPx), static_cast<float>(hPx));
}

namespace
{
// An undirected edge for lookup that still stores the direction in which it was first inserted. A
// boundary edge is inserted once, so it keeps its triangle's direction, which the chaining relies
// on.
struct TriangleEdge
{
    int32_t a = -1, b = -1;
    bool operator==(const TriangleEdge& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};
struct TriangleEdgeHash
{
    size_t operator()(const TriangleEdge& e) const
    {
        const uint32_t lo = static_cast<uint32_t>(std::min(e.a, e.b)), hi = static_cast<uint32_t>(std::max(e.a, e.b));
        // Ordering the ends first gives (3, 7) and (7, 3) the same hash, 196615, as their equality
        // requires.
        return (static_cast<size_t>(lo) << 16) | hi;
    }
};
using SpriteOutlineEdgeCounts = google::dense_hash_map<TriangleEdge, uint32_t, TriangleEdgeHash>;

void AddOrIncrementEdgeCount(int32_t a, int32_t b, SpriteOutlineEdgeCounts& map)
{
    auto found = map.find(TriangleEdge{a, b});
    if (found == map.end())
        map.insert({TriangleEdge{a, b}, 1u});
    else
        ++found->second;
}
} // namespace

void GenerateOutlineFromMeshData(const std::vector<uint16_t>& indices, const std::vector<SpriteVertex>& vertices,
                                 dynamic_array<Vector2f>& path)
{
    SpriteOutlineEdgeCounts counts;
    // dense_hash_map needs its empty key before any insertion. Indices are unsigned 16-bit, so no
    // real edge can equal (-1, -1).
    counts.set_empty_key(TriangleEdge{-1, -1});
    for (size_t t = 0; t + 3 <= indices.size(); t += 3)
    {
        AddOrIncrementEdgeCount(indices[t], indices[t + 1], counts);
        AddOrIncrementEdgeCount(indices[t + 1], indices[t + 2], counts);
        AddOrIncrementEdgeCount(indices[t + 2], indices[t], counts);
    }
    // Triangles 0 1 2 and 2 1 3 share edge 1-2, which reaches a count of 2 and drops out; 0-1,
    // 2-0, 1-3 and 3-2 remain, in no particular order.
    std::vector<TriangleEdge> edges;
    for (const auto& entry : counts)
        if (entry.second == 1)
            edges.push_back(entry.first);
    // Each pass swaps the edge that starts where the previous one ends into place i, giving 0-1,
    // 1-3, 3-2, 2-0 for that quad. This needs consistently wound triangles. If nothing continues
    // the chain, edge i stays and begins another run in the same path.
    for (size_t i = 1; i < edges.size(); ++i)
    {
        for (size_t j = i; j < edges.size(); ++j)
        {
            if (edges[j].a == edges[i - 1].b)
            {
                std::swap(edges[i], edges[j]);
                break;
            }
        }
    }
    path.clear();
    // Only the start of each edge is added, so the quad yields four points and the first is not
    // repeated at the end.
    for (const TriangleEdge& e : edges)
    {
        // Mesh indices were checked against the vertices when the mesh was set.
        if (static_cast<size_t>(e.a) < vertices.size())
            path.push_back(Vector2f(vertices[e.a].pos.x, vertices[e.a].pos.y));
    }
}
