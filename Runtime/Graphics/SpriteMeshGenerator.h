#pragma once
// SpriteMeshGenerator: the alpha channel of a sprite's pixel rectangle as closed outlines
// (outer outlines and holes), simplified to a level of detail, and their triangulation into
// positions and 16-bit indices. Coordinates are pixel units of the source rectangle: x grows
// to the right, y with the row index; outlines run through pixel corners. One generator per
// generation, on the caller's stack.
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

struct ColorRGBA32;

class SpriteMeshGenerator
{
public:
    // One corner point of an outline.
    struct vertex
    {
        Vector2f position;
        Vector2f normal;       // unit outward normal
        int sign = 0;          // convexity: +1 or -1
        float accumulated = 0; // costs of removed neighbours
        float cost = 0;        // removal cost; -1: must stay
        float shift = 0;       // how far the neighbours move when this one goes (convex case)

        vertex() = default;
        explicit vertex(const Vector2f& p) : position(p) {}
    };

    // A set of corner points, bit x + y * width.
    class mask
    {
    public:
        mask() = default;
        // Corners of every pixel whose alpha is above the tolerance, after growing the pixel
        // set by extrude (city-block distance).
        mask(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance, unsigned extrude);

        bool tst(int x, int y) const
        {
            if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
                return false;
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
            return (m_Bits[i >> 6] >> (i & 63)) & 1u;
        }
        void inv(int x, int y);
        void rst(int x, int y);
        // The first set bit in index order; false when none is left.
        bool first(int& x, int& y) const;
        int width() const { return m_Width; }
        int height() const { return m_Height; }

        // Grows the set pixels of a width x height bit field by radius.
        static void dilate(std::vector<uint64_t>& bits, int width, int height, unsigned radius);

    private:
        int m_Width = 0;
        int m_Height = 0;
        std::vector<uint64_t> m_Bits;
    };

    // A piece of outline during farthest-point refinement.
    struct path_segment
    {
        int start = 0;
        int end = 0;
        int farthest = -1; // -1 when start equals end
        int span = 0;      // vertices walked from start up to but excluding end
        path_segment(const std::vector<vertex>& vertices, int start, int end);
    };
    // A max-heap on it yields the largest span first.
    struct compare_path_segment
    {
        bool operator()(const path_segment& a, const path_segment& b) const { return a.span < b.span; }
    };

    // One closed outline.
    class path
    {
    public:
        path() = default;
        // Fits the traced corners to lines, moves them by offset along their normals and keeps
        // the result as the optimised outline every simplification starts from.
        path(const std::vector<vertex>& traced, int width, int height, int sign, float area, float offset);

        std::vector<vertex> m_Vertices;
        int m_Width = 0; // pixel size of the source rectangle
        int m_Height = 0;
        int m_Sign = '+'; // '+' outer outline, '-' hole
        float m_Area = 0; // enclosed by the traced contour, square pixels
        float m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;
        std::vector<vertex> m_Optimized;
        std::vector<int> m_Pending;

        // For outlines the caller filled (positions only): the size, and bounds recomputed.
        void SetSizeUnOptimized(int width, int height);
        // Restarts from the optimised outline. detail: 0 keeps every vertex, 1 removes as many
        // as allowed, negative keeps all. mode 1: removals that only grow the outline, then a
        // clip to the bounds; any other mode: farthest-point refinement.
        void simplify(float detail, int mode);

        // ---- Steps, public for tests ----
        void opt(float offset);
        void fit(std::vector<int>& selection, int s, int e) const;
        void dec(int i);
        void inf(int i);
        void bbox();
        int find_max_distance(int from) const;
        void cve_cost(int i);
        void cvx_cost(int i);
        int min_cost() const;
        bool select();
        bool self_intersect(const Vector2f& a, const Vector2f& b) const;
        void clip();

    private:
        void clip_edge(int bound);
        Vector2f clip_isec(const Vector2f& inside, const Vector2f& outside, int bound) const;
        int wrap(int i) const;
        // cross(next - previous, vertex - previous): which way the outline turns at vertex i.
        float turn(int i) const;
    };

    // Traces, simplifies and rounds the outlines of the opaque pixels (alpha above
    // alphaTolerance) of a width x height block, rows in order. detail negative: chosen from the
    // outlines. Holes are kept only with holeDetection.
    void MakeShape(const ColorRGBA32* pixels, int width, int height, float detail, uint8_t alphaTolerance,
                   bool holeDetection, unsigned extrude, float offset, int mode);
    // Path i without its straight-line vertices.
    path GetOptimizedPath(size_t i) const;
    // The box of every path's bounds; false without paths.
    bool FindBounds(Rectf& out) const;
    // Triangulates every path (non-zero winding). Leaves both arrays untouched without paths;
    // with snap every position is rounded to whole pixels. A mesh past 65535 vertices cannot
    // be indexed: both arrays are left empty and an error is logged. A path with a point that
    // is not finite, or beyond +-1e6, is left out, with an error.
    void Decompose(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snap) const;
    // The automatic detail for outlines enclosing area.
    float evaluateLOD(float scale, float area) const;

    std::vector<path>& GetPaths() { return m_Paths; }
    const std::vector<path>& GetPaths() const { return m_Paths; }

    // Pulls the next contour out of the working mask (step of MakeShape, public for tests).
    bool contour(std::vector<vertex>& out, int& sign, float& area);
    void SetMasksForTests(const mask& reference) { m_Reference = m_Working = reference; }

private:
    bool trace(const Vector2f& previous, const Vector2f& current, Vector2f& next) const;
    bool invmask(const std::vector<vertex>& vertices);

    std::vector<path> m_Paths;
    mask m_Reference;
    mask m_Working;
};

// Drops every vertex that lies on the segment between its neighbours (closed outline).
void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& vertices);
// Whether p lies within 0.0001 of the segment a-b.
bool IsStraightLine(const Vector2f& p, const Vector2f& a, const Vector2f& b);
