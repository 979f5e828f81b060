// Convex hulls: cooking computes the hull of a description's points with Bullet's hull computer
// and keeps at most the vertex limit of its vertices; mesh creation computes the faces again
// from the cooked vertices, so bytes from outside bring no face data to trust.
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/PxExtensions.h"

#include <LinearMath/btConvexHullComputer.h>
#include <simde/x86/sse2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace physx
{
// A hull as its vertices, its faces' planes (outward unit normal, distance) and its volume.
struct ConvexHullFaces
{
    std::vector<PxVec3> vertices;
    std::vector<btVector4> planes;
    double volume = 0.0;
};

namespace
{
using Hull = ConvexHullFaces;

// False when the points span no volume (fewer than four vertices, or a flat or tiny hull).
bool ComputeHull(const PxVec3* points, PxU32 count, Hull& hull)
{
    hull = Hull();
    if (count < 4)
        return false;
    btConvexHullComputer computer;
    if (computer.compute(&points[0].x, static_cast<int>(sizeof(PxVec3)), static_cast<int>(count), 0.0f, 0.0f) < 0.0f)
        return false;
    const int vertexCount = computer.vertices.size();
    if (vertexCount < 4)
        return false;
    btVector3 centre(0, 0, 0), lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    hull.vertices.reserve(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
    {
        const btVector3& v = computer.vertices[i];
        hull.vertices.push_back(FromBullet(v));
        centre += v;
        lo.setMin(v);
        hi.setMax(v);
    }
    centre /= static_cast<float>(vertexCount);
    hull.planes.reserve(static_cast<size_t>(computer.faces.size()));
    std::vector<btVector3> loop; // one face's corners, its storage kept from face to face
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* start = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        loop.clear();
        do
        {
            loop.push_back(computer.vertices[edge->getTargetVertex()]);
            edge = edge->getNextEdgeOfFace();
        } while (edge != start && loop.size() <= static_cast<size_t>(vertexCount));
        if (loop.size() < 3)
            continue;
        // Newell's normal, turned away from the centre whatever the loop's winding.
        btVector3 normal(0, 0, 0);
        for (size_t i = 0; i < loop.size(); ++i)
        {
            const btVector3& a = loop[i];
            const btVector3& b = loop[(i + 1) % loop.size()];
            normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                                (a.x() - b.x()) * (a.y() + b.y()));
        }
        if (normal.length2() <= 0.0f)
            continue;
        normal.normalize();
        if (normal.dot(loop[0] - centre) < 0.0f)
            normal = -normal;
        hull.planes.emplace_back(normal.x(), normal.y(), normal.z(), normal.dot(loop[0]));
        for (size_t i = 1; i + 1 < loop.size(); ++i)
        {
            const btVector3 a = loop[0] - centre, b = loop[i] - centre, c = loop[i + 1] - centre;
            hull.volume += std::fabs(static_cast<double>(a.dot(b.cross(c)))) / 6.0;
        }
    }
    // A hull thinner than a millionth of its size is flat for every purpose of a shape.
    const btVector3 size = hi - lo;
    const double largest = std::max({size.x(), size.y(), size.z()});
    return hull.planes.size() >= 4 && largest > 0.0 && hull.volume > 1e-6 * largest * largest * largest;
}

// A hull's vertices as three arrays, for the scans of every vertex against a face.
struct VertexColumns
{
    std::vector<float> xs, ys, zs;
    explicit VertexColumns(const std::vector<PxVec3>& vertices)
    {
        xs.reserve(vertices.size());
        ys.reserve(vertices.size());
        zs.reserve(vertices.size());
        for (const PxVec3& v : vertices)
        {
            xs.push_back(v.x);
            ys.push_back(v.y);
            zs.push_back(v.z);
        }
    }
};

// The vertex farthest beyond the plane by more than its tolerance, the first of equals, with
// its distance; index -1 when none is. Four lanes each keep their own best (lane k the vertices
// 4i + k, the ones past the last four lane 0), then the greatest wins, the lower index on a tie:
// the same answer as one pass in order, without one chain of dependent comparisons through every
// vertex. Each distance is the scalar (x·nx + y·ny) + z·nz − d, in that order.
std::pair<float, PxU32> FarthestBeyond(const btVector4& plane, const VertexColumns& vertices)
{
    const float nx = plane.x(), ny = plane.y(), nz = plane.z(), d = plane.w();
    const float threshold = 1e-6f * std::fabs(d) + 1e-7f;
    const PxU32 count = static_cast<PxU32>(vertices.xs.size());
    const simde__m128 vx = simde_mm_set1_ps(nx), vy = simde_mm_set1_ps(ny), vz = simde_mm_set1_ps(nz);
    const simde__m128 vd = simde_mm_set1_ps(d);
    simde__m128 best = simde_mm_set1_ps(threshold);
    simde__m128i index = simde_mm_set1_epi32(-1);
    simde__m128i at = simde_mm_setr_epi32(0, 1, 2, 3);
    const simde__m128i four = simde_mm_set1_epi32(4);
    PxU32 v = 0;
    for (; v + 4 <= count; v += 4)
    {
        const simde__m128 sum = simde_mm_add_ps(simde_mm_mul_ps(simde_mm_loadu_ps(&vertices.xs[v]), vx),
                                                simde_mm_mul_ps(simde_mm_loadu_ps(&vertices.ys[v]), vy));
        const simde__m128 out =
            simde_mm_sub_ps(simde_mm_add_ps(sum, simde_mm_mul_ps(simde_mm_loadu_ps(&vertices.zs[v]), vz)), vd);
        // `out > best`: false for a NaN, as the scalar comparison.
        const simde__m128 greater = simde_mm_cmpgt_ps(out, best);
        best = simde_mm_or_ps(simde_mm_and_ps(greater, out), simde_mm_andnot_ps(greater, best));
        const simde__m128i take = simde_mm_castps_si128(greater);
        index = simde_mm_or_si128(simde_mm_and_si128(take, at), simde_mm_andnot_si128(take, index));
        at = simde_mm_add_epi32(at, four);
    }
    float bests[4];
    PxU32 indices[4];
    simde_mm_storeu_ps(bests, best);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(indices), index);
    for (; v < count; ++v)
    {
        const float out = vertices.xs[v] * nx + vertices.ys[v] * ny + vertices.zs[v] * nz - d;
        if (out > bests[0])
        {
            bests[0] = out;
            indices[0] = v;
        }
    }
    std::pair<float, PxU32> result(threshold, PxU32(-1));
    for (PxU32 k = 0; k < 4; ++k)
        if (indices[k] != PxU32(-1) && (result.second == PxU32(-1) || bests[k] > result.first ||
                                        (bests[k] == result.first && indices[k] < result.second)))
            result = {bests[k], indices[k]};
    return result;
}

// The greatest of 0 and n · p over points held as three arrays, for the final scan of every point
// against every face. Eight running maxima in two vectors: one chain would wait on every
// comparison. Each product and sum is the scalar one in the same order, and a maximum does not
// depend on the order it is taken in (the maxima start at +0 and only take greater values, so
// no −0 enters), so the result is the plain loop's.
float FarthestAlong(float nx, float ny, float nz, const std::vector<float>& xs, const std::vector<float>& ys,
                    const std::vector<float>& zs)
{
    const size_t count = xs.size();
    const simde__m128 vx = simde_mm_set1_ps(nx), vy = simde_mm_set1_ps(ny), vz = simde_mm_set1_ps(nz);
    simde__m128 lane0 = simde_mm_setzero_ps(), lane1 = simde_mm_setzero_ps();
    const auto along = [&](size_t at)
    {
        const simde__m128 sum = simde_mm_add_ps(simde_mm_mul_ps(vx, simde_mm_loadu_ps(&xs[at])),
                                                simde_mm_mul_ps(vy, simde_mm_loadu_ps(&ys[at])));
        return simde_mm_add_ps(sum, simde_mm_mul_ps(vz, simde_mm_loadu_ps(&zs[at])));
    };
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        // maxps answers its first operand where it is the greater, as `out > lane ? out : lane`.
        lane0 = simde_mm_max_ps(along(i), lane0);
        lane1 = simde_mm_max_ps(along(i + 4), lane1);
    }
    for (; i + 4 <= count; i += 4)
        lane0 = simde_mm_max_ps(along(i), lane0);
    float lanes[8];
    simde_mm_storeu_ps(lanes, lane0);
    simde_mm_storeu_ps(lanes + 4, lane1);
    float farthest = 0.0f;
    for (const float lane : lanes)
        farthest = lane > farthest ? lane : farthest;
    for (; i < count; ++i)
    {
        const float out = nx * xs[i] + ny * ys[i] + nz * zs[i];
        farthest = out > farthest ? out : farthest;
    }
    return farthest;
}

// Bullet's hull computer rounds the points to a grid fixed by their bounds (10,216 steps along
// each axis) and takes the exact hull of the rounded points, each vertex it gives within g of its
// point (one grid diagonal, and the float rounding of coordinates far from the origin). So a
// point inside the hull of some of the points by more than 2g is still inside after rounding and
// can be no vertex: Bullet's hull of the other points has the same vertices, rounded to the same
// grid as long as they keep a lowest and a highest point along each axis (in an order of its
// own). That inner hull is known as Bullet's hull of its points, its vertices within g of theirs,
// so a point must lie inside it by 3g, and by one more g for the float rounding of the test.
constexpr float kHullGridSteps = 10216.0f;
// Below this many points sorting them out saves a millisecond at most, and every point is
// handed on: the hulls of ordinary collision meshes cook as they always have, to the byte (with
// candidates only, a hull kept whole has its vertices in Bullet's order for the candidates).
constexpr PxU32 kCandidatesFrom = 1024;
std::atomic<bool> s_CookCandidatesOnly{true};

// The points lowest and highest along a direction, either of equals.
void ExtremesAlong(const btVector3& direction, const VertexColumns& points, std::vector<PxU32>& extremes)
{
    const PxU32 count = static_cast<PxU32>(points.xs.size());
    const simde__m128 vx = simde_mm_set1_ps(direction.x()), vy = simde_mm_set1_ps(direction.y()),
                      vz = simde_mm_set1_ps(direction.z());
    simde__m128 lowest = simde_mm_set1_ps(BT_LARGE_FLOAT), highest = simde_mm_set1_ps(-BT_LARGE_FLOAT);
    simde__m128i low = simde_mm_setzero_si128(), high = simde_mm_setzero_si128();
    simde__m128i at = simde_mm_setr_epi32(0, 1, 2, 3);
    const simde__m128i four = simde_mm_set1_epi32(4);
    PxU32 v = 0;
    for (; v + 4 <= count; v += 4)
    {
        const simde__m128 along = simde_mm_add_ps(
            simde_mm_add_ps(simde_mm_mul_ps(simde_mm_loadu_ps(&points.xs[v]), vx),
                            simde_mm_mul_ps(simde_mm_loadu_ps(&points.ys[v]), vy)),
            simde_mm_mul_ps(simde_mm_loadu_ps(&points.zs[v]), vz));
        const simde__m128i below = simde_mm_castps_si128(simde_mm_cmplt_ps(along, lowest));
        const simde__m128i above = simde_mm_castps_si128(simde_mm_cmpgt_ps(along, highest));
        lowest = simde_mm_min_ps(along, lowest);
        highest = simde_mm_max_ps(along, highest);
        low = simde_mm_or_si128(simde_mm_and_si128(below, at), simde_mm_andnot_si128(below, low));
        high = simde_mm_or_si128(simde_mm_and_si128(above, at), simde_mm_andnot_si128(above, high));
        at = simde_mm_add_epi32(at, four);
    }
    float lows[4], highs[4];
    PxU32 lowAt[4], highAt[4];
    simde_mm_storeu_ps(lows, lowest);
    simde_mm_storeu_ps(highs, highest);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(lowAt), low);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(highAt), high);
    for (; v < count; ++v)
    {
        const float along = points.xs[v] * direction.x() + points.ys[v] * direction.y() + points.zs[v] * direction.z();
        if (along < lows[0])
        {
            lows[0] = along;
            lowAt[0] = v;
        }
        if (along > highs[0])
        {
            highs[0] = along;
            highAt[0] = v;
        }
    }
    PxU32 lo = 0, hi = 0;
    for (PxU32 k = 1; k < 4; ++k)
    {
        lo = lows[k] < lows[lo] ? k : lo;
        hi = highs[k] > highs[hi] ? k : hi;
    }
    // Fewer points than lanes: a lane that saw none holds no index.
    if (lows[lo] < BT_LARGE_FLOAT)
        extremes.push_back(lowAt[lo]);
    if (highs[hi] > -BT_LARGE_FLOAT)
        extremes.push_back(highAt[hi]);
}

// The faces of an inner hull as planes (unit normal, distance) four at a time, and the test of
// a point against them.
struct InnerPlanes
{
    std::vector<float> nx, ny, nz, d;
    // Whether the point lies within `margin` of the outside of some plane (or beyond it).
    bool NearOrBeyond(const PxVec3& p, float margin) const
    {
        const simde__m128 px = simde_mm_set1_ps(p.x), py = simde_mm_set1_ps(p.y), pz = simde_mm_set1_ps(p.z);
        const simde__m128 limit = simde_mm_set1_ps(-margin);
        for (size_t f = 0; f < d.size(); f += 4)
        {
            const simde__m128 out = simde_mm_sub_ps(
                simde_mm_add_ps(simde_mm_add_ps(simde_mm_mul_ps(simde_mm_loadu_ps(&nx[f]), px),
                                                simde_mm_mul_ps(simde_mm_loadu_ps(&ny[f]), py)),
                                simde_mm_mul_ps(simde_mm_loadu_ps(&nz[f]), pz)),
                simde_mm_loadu_ps(&d[f]));
            if (simde_mm_movemask_ps(simde_mm_cmpge_ps(out, limit)) != 0)
                return true;
        }
        return false;
    }
};

// The planes of Bullet's faces of the inner hull, each face cut into a fan of triangles whose
// planes are found in double from the vertices' own floats, so that together they bound no
// more than the union of the tetrahedra from the centre to each triangle (each triangle is seen
// from the centre's side), which lies inside the hull of the vertices. False, for a triangle too
// thin for its plane to be sure or a centre too near a plane, where nothing is sorted out.
bool FanPlanes(const btConvexHullComputer& computer, float margin, InnerPlanes& planes, btVector3& centreOut,
               double& inscribed)
{
    const int vertexCount = computer.vertices.size();
    double cx = 0.0, cy = 0.0, cz = 0.0;
    for (int i = 0; i < vertexCount; ++i)
    {
        cx += computer.vertices[i].x();
        cy += computer.vertices[i].y();
        cz += computer.vertices[i].z();
    }
    cx /= vertexCount;
    cy /= vertexCount;
    cz /= vertexCount;
    inscribed = std::numeric_limits<double>::max();
    std::vector<int> loop;
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* start = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        loop.clear();
        do
        {
            loop.push_back(edge->getTargetVertex());
            edge = edge->getNextEdgeOfFace();
        } while (edge != start && loop.size() <= static_cast<size_t>(vertexCount));
        if (loop.size() < 3 || edge != start)
            return false;
        const btVector3& a = computer.vertices[loop[0]];
        for (size_t i = 1; i + 1 < loop.size(); ++i)
        {
            const btVector3& b = computer.vertices[loop[i]];
            const btVector3& c = computer.vertices[loop[i + 1]];
            const double ux = double(b.x()) - a.x(), uy = double(b.y()) - a.y(), uz = double(b.z()) - a.z();
            const double wx = double(c.x()) - a.x(), wy = double(c.y()) - a.y(), wz = double(c.z()) - a.z();
            double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            const double sides = std::sqrt(ux * ux + uy * uy + uz * uz) * std::sqrt(wx * wx + wy * wy + wz * wz);
            if (!(length > 1e-6 * sides))
                return false;
            nx /= length;
            ny /= length;
            nz /= length;
            double d = nx * a.x() + ny * a.y() + nz * a.z();
            double fromCentre = d - (nx * cx + ny * cy + nz * cz);
            if (fromCentre < 0.0)
            {
                nx = -nx;
                ny = -ny;
                nz = -nz;
                d = -d;
                fromCentre = -fromCentre;
            }
            if (!(fromCentre > 2.0 * margin))
                return false;
            inscribed = std::min(inscribed, fromCentre);
            planes.nx.push_back(static_cast<float>(nx));
            planes.ny.push_back(static_cast<float>(ny));
            planes.nz.push_back(static_cast<float>(nz));
            planes.d.push_back(static_cast<float>(d));
        }
    }
    // Padding planes no point is near.
    while (planes.d.size() % 4 != 0)
    {
        planes.nx.push_back(0.0f);
        planes.ny.push_back(0.0f);
        planes.nz.push_back(0.0f);
        planes.d.push_back(BT_LARGE_FLOAT);
    }
    centreOut = btVector3(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
    return !planes.d.empty();
}

// Lines spread over half the sphere (a spiral); the points lowest and highest along each, and
// along each axis, span the inner hull.
const std::vector<btVector3>& SpreadLines()
{
    static const std::vector<btVector3> lines = []()
    {
        constexpr int kLines = 32;
        std::vector<btVector3> made;
        for (int k = 0; k < kLines; ++k)
        {
            const double z = 1.0 - (k + 0.5) / kLines, r = std::sqrt(1.0 - z * z), turn = 2.399963229728653 * k;
            made.emplace_back(static_cast<float>(r * std::cos(turn)), static_cast<float>(r * std::sin(turn)),
                              static_cast<float>(z));
        }
        return made;
    }();
    return lines;
}
} // namespace

// The points that can be vertices of Bullet's hull of all the points, in their order (see
// kHullGridSteps): the points inside the hull of their extremes along a few dozen lines by more
// than four grid diagonals are left out. All of them for fewer than kCandidatesFrom points, and
// where that inner hull spans no volume or its planes are not sure.
void kit::SetCookHullCandidatesOnly(bool only)
{
    s_CookCandidatesOnly.store(only, std::memory_order_relaxed);
}

std::vector<PxVec3> kit::HullCandidates(const std::vector<PxVec3>& points)
{
    const PxU32 count = static_cast<PxU32>(points.size());
    if (count < kCandidatesFrom)
        return points;
    std::vector<PxU32> extremes;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    const auto coordinate = [](const PxVec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    for (int axis = 0; axis < 3; ++axis)
    {
        PxU32 low = 0, high = 0;
        for (PxU32 v = 1; v < count; ++v)
        {
            if (coordinate(points[v], axis) < coordinate(points[low], axis))
                low = v;
            if (coordinate(points[v], axis) > coordinate(points[high], axis))
                high = v;
        }
        extremes.push_back(low);
        extremes.push_back(high);
        lo[axis] = coordinate(points[low], axis);
        hi[axis] = coordinate(points[high], axis);
    }
    const btVector3 size = hi - lo;
    if (!(size.x() > 0.0f && size.y() > 0.0f && size.z() > 0.0f))
        return points;
    const VertexColumns columns(points);
    // Along the lines as the cloud's bounds stretch them, so that a long thin cloud gets as many
    // extremes along its length as across it.
    for (const btVector3& line : SpreadLines())
        ExtremesAlong(line / size, columns, extremes);
    std::sort(extremes.begin(), extremes.end());
    extremes.erase(std::unique(extremes.begin(), extremes.end()), extremes.end());
    std::vector<PxVec3> inner;
    inner.reserve(extremes.size());
    for (const PxU32 index : extremes)
        inner.push_back(points[index]);
    btConvexHullComputer computer;
    if (computer.compute(&inner[0].x, static_cast<int>(sizeof(PxVec3)), static_cast<int>(inner.size()), 0.0f, 0.0f) <
            0.0f ||
        computer.vertices.size() < 4)
        return points;
    float farthest = 0.0f; // the largest coordinate's size
    for (int axis = 0; axis < 3; ++axis)
        farthest = std::max({farthest, std::fabs(lo[axis]), std::fabs(hi[axis])});
    const float grid = size.length() / kHullGridSteps + 2e-6f * farthest;
    const float margin = 4.0f * grid;
    InnerPlanes planes;
    btVector3 centre;
    double inscribed = 0.0;
    if (!FanPlanes(computer, margin, planes, centre, inscribed))
        return points;
    // Nearer the centre than this, a point is inside every plane by more than the margin.
    const float sure = static_cast<float>(inscribed) - 2.0f * margin;
    const float sureSquared = sure > 0.0f ? sure * sure : -1.0f;
    std::vector<PxVec3> candidates;
    size_t next = 0; // the next extreme in index order, always kept
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxVec3& p = points[i];
        if (next < extremes.size() && extremes[next] == i)
        {
            ++next;
            candidates.push_back(p);
            continue;
        }
        const float x = p.x - centre.x(), y = p.y - centre.y(), z = p.z - centre.z();
        if (x * x + y * y + z * z < sureSquared)
            continue;
        if (planes.NearOrBeyond(p, margin))
            candidates.push_back(p);
    }
    return candidates;
}

namespace
{

// At most `limit` of the full hull's vertices, grown the way a hull is built: from the points
// extreme along the axes, each round adds, for every face, the vertex farthest beyond it (the
// farthest first while the budget lasts), until nothing lies beyond or the budget is spent. The
// result is then scaled about its centre until it holds every point.
bool ReduceHull(const Hull& full, const PxVec3* points, PxU32 count, PxU32 limit, Hull& reduced)
{
    std::vector<PxU32> chosen;
    for (int axis = 0; axis < 3; ++axis)
    {
        PxU32 lo = 0, hi = 0;
        for (PxU32 v = 1; v < full.vertices.size(); ++v)
        {
            if ((&full.vertices[v].x)[axis] < (&full.vertices[lo].x)[axis])
                lo = v;
            if ((&full.vertices[v].x)[axis] > (&full.vertices[hi].x)[axis])
                hi = v;
        }
        chosen.push_back(lo);
        chosen.push_back(hi);
    }
    std::vector<PxVec3> picked;
    const auto pick = [&]()
    {
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        picked.clear();
        for (const PxU32 index : chosen)
            picked.push_back(full.vertices[index]);
    };
    pick();
    // Six axis extremes can lie in one plane (a flat-ish cloud): the most distant vertex from
    // that plane goes in too.
    if (!ComputeHull(picked.data(), static_cast<PxU32>(picked.size()), reduced))
    {
        const PxVec3 a = picked.front();
        PxU32 farthest = 0;
        float best = -1.0f;
        for (PxU32 v = 0; v < full.vertices.size(); ++v)
        {
            const btVector3 d = ToBullet(full.vertices[v]) - ToBullet(a);
            if (d.length2() > best)
            {
                best = d.length2();
                farthest = v;
            }
        }
        chosen.push_back(farthest);
        pick();
        if (!ComputeHull(picked.data(), static_cast<PxU32>(picked.size()), reduced))
            return false;
    }
    const VertexColumns columns(full.vertices);
    // Each round at least doubles the budget used or ends; 64 rounds bound it whatever happens.
    for (int round = 0; round < 64 && reduced.vertices.size() < limit; ++round)
    {
        std::vector<std::pair<float, PxU32>> beyond;
        for (const btVector4& plane : reduced.planes)
        {
            const std::pair<float, PxU32> found = FarthestBeyond(plane, columns);
            if (found.second != PxU32(-1))
                beyond.push_back(found);
        }
        if (beyond.empty())
            break;
        std::sort(beyond.begin(), beyond.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const size_t room = limit - reduced.vertices.size();
        const std::vector<PxU32> before = chosen;
        for (size_t i = 0; i < beyond.size() && i < room; ++i)
            chosen.push_back(beyond[i].second);
        pick();
        Hull grown;
        if (!ComputeHull(picked.data(), static_cast<PxU32>(picked.size()), grown) || grown.vertices.size() > limit)
        {
            chosen = before;
            pick();
            break;
        }
        reduced = std::move(grown);
    }
    btVector3 centre(0, 0, 0);
    for (const PxVec3& v : reduced.vertices)
        centre += ToBullet(v);
    centre /= static_cast<float>(reduced.vertices.size());
    // Every point inside the scaled hull: for each face, its distance from the centre grows by
    // the factor, which must reach the farthest point beyond it.
    std::vector<PxVec3> normals;
    std::vector<PxReal> distances;
    for (const btVector4& plane : reduced.planes)
    {
        normals.emplace_back(plane.x(), plane.y(), plane.z());
        distances.push_back(plane.w());
    }
    double factor = kit::HullWideningFactor(normals, distances, FromBullet(centre), points, count);
    // A little more, so the float rounding of the scaled vertices cannot leave a point outside.
    factor *= 1.0 + 1e-4;
    std::vector<PxVec3> widened;
    widened.reserve(reduced.vertices.size());
    for (const PxVec3& v : reduced.vertices)
        widened.push_back(FromBullet(centre + (ToBullet(v) - centre) * static_cast<float>(factor)));
    return ComputeHull(widened.data(), static_cast<PxU32>(widened.size()), reduced);
}

bool RefuseConvex(const char* why)
{
    kit::ReportError(PxErrorCode::eINVALID_PARAMETER, (std::string("PxCooking::cookConvexMesh: ") + why).c_str(),
                     __FILE__, __LINE__);
    return false;
}
} // namespace

std::pair<float, PxU32> kit::FarthestVertexBeyond(const PxVec3& normal, PxReal distance,
                                                  const std::vector<PxVec3>& vertices)
{
    return FarthestBeyond(btVector4(normal.x, normal.y, normal.z, distance), VertexColumns(vertices));
}

// How far a hull must be scaled about its centre to hold every point: for each face (unit
// normal, distance) whose plane lies beyond the centre, its distance from the centre grows by the
// factor, which must reach the farthest point beyond it; at least 1.
double kit::HullWideningFactor(const std::vector<PxVec3>& normals, const std::vector<PxReal>& distances,
                               const PxVec3& centreAt, const PxVec3* points, PxU32 count)
{
    const btVector3 centre = ToBullet(centreAt);
    // Per face only the farthest point counts, so the points are scanned as three plain arrays
    // relative to the centre (one multiply-add chain per point and face, no division). Most
    // points lie deep inside: no face's farthest point is among them. The points go into a
    // shell, at least 99 % of the nearest face's distance from the centre, and a core; a face
    // scans the core too only when the shell's farthest does not already pass every value a core
    // point can give. A maximum does not depend on the order or grouping it is taken in, so the
    // factor is the one of a scan of every point.
    double nearestFace = std::numeric_limits<double>::max();
    for (size_t f = 0; f < normals.size(); ++f)
    {
        const double inner = static_cast<double>(distances[f]) - ToBullet(normals[f]).dot(centre);
        if (inner > 0.0)
            nearestFace = std::min(nearestFace, inner);
    }
    const float shellFrom = nearestFace < std::numeric_limits<double>::max() ? static_cast<float>(0.99 * nearestFace) : 0.0f;
    const float shellFromSquared = shellFrom * shellFrom;
    std::vector<float> xs, ys, zs, coreXs, coreYs, coreZs;
    xs.reserve(count);
    ys.reserve(count);
    zs.reserve(count);
    float coreSquared = 0.0f;
    for (PxU32 i = 0; i < count; ++i)
    {
        const float x = points[i].x - centre.x(), y = points[i].y - centre.y(), z = points[i].z - centre.z();
        const float squared = x * x + y * y + z * z;
        // Anything not surely inside the shell's radius (a NaN too) is scanned for every face.
        const bool core = squared < shellFromSquared;
        (core ? coreXs : xs).push_back(x);
        (core ? coreYs : ys).push_back(y);
        (core ? coreZs : zs).push_back(z);
        if (core)
            coreSquared = std::max(coreSquared, squared);
    }
    // No core point gives more along a normal than its length times the normal's, by
    // Cauchy–Schwarz; the margin covers the rounding of the lengths and of the dot product (a few
    // float steps each, far below 1e-5).
    const double coreLength = std::sqrt(static_cast<double>(coreSquared));
    double factor = 1.0;
    for (size_t f = 0; f < normals.size(); ++f)
    {
        const float nx = normals[f].x, ny = normals[f].y, nz = normals[f].z;
        const double inner = static_cast<double>(distances[f]) - btVector3(nx, ny, nz).dot(centre);
        if (!(inner > 0.0))
            continue;
        float farthest = FarthestAlong(nx, ny, nz, xs, ys, zs);
        const double normalLength = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
        if (!coreXs.empty() && !(static_cast<double>(farthest) >= coreLength * normalLength * (1.0 + 1e-5)))
            farthest = std::max(farthest, FarthestAlong(nx, ny, nz, coreXs, coreYs, coreZs));
        factor = std::max(factor, static_cast<double>(farthest) / inner);
    }
    return factor;
}

struct ConvexMeshMirror
{
    ConvexHullFaces hull;
    btVector3 localMin, localMax;
    static const ConvexMeshMirror& Of(const PxConvexMesh& mesh) { return *mesh.m_Mirror; }
};

PxConvexMesh::~PxConvexMesh()
{
    kit::Delete(m_Mirror);
}
PxU32 PxConvexMesh::getNbVertices() const
{
    return static_cast<PxU32>(m_Mirror->hull.vertices.size());
}
const PxVec3* PxConvexMesh::getVertices() const
{
    return m_Mirror->hull.vertices.data();
}
PxU32 PxConvexMesh::getNbPolygons() const
{
    return static_cast<PxU32>(m_Mirror->hull.planes.size());
}
bool PxConvexMesh::getPlane(PxU32 index, PxVec3& normal, PxReal& distance) const
{
    if (index >= m_Mirror->hull.planes.size())
        return false;
    const btVector4& plane = m_Mirror->hull.planes[index];
    normal = PxVec3(plane.x(), plane.y(), plane.z());
    distance = plane.w();
    return true;
}
PxBounds3 PxConvexMesh::getLocalBounds() const
{
    return PxBounds3{FromBullet(m_Mirror->localMin), FromBullet(m_Mirror->localMax)};
}
PxReal PxConvexMesh::getVolume() const
{
    return static_cast<PxReal>(m_Mirror->hull.volume);
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const
{
    if ((desc.flags & PxConvexFlag::eCOMPUTE_CONVEX) == 0)
        return RefuseConvex("only hulls computed from points are cooked");
    if (desc.points.count == 0 || desc.points.data == nullptr)
        return RefuseConvex("the mesh has no points");
    if (desc.points.stride < sizeof(PxVec3))
        return RefuseConvex("the point stride is shorter than a point");
    std::vector<PxVec3> points(desc.points.count);
    const auto* bytes = static_cast<const PxU8*>(desc.points.data);
    for (PxU32 i = 0; i < desc.points.count; ++i)
    {
        std::memcpy(&points[i], bytes + size_t(i) * desc.points.stride, sizeof(PxVec3));
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return RefuseConvex("a point is not finite");
    }
    Hull hull;
    const std::vector<PxVec3> candidates =
        s_CookCandidatesOnly.load(std::memory_order_relaxed) ? kit::HullCandidates(points) : points;
    if (!ComputeHull(candidates.data(), static_cast<PxU32>(candidates.size()), hull))
        return RefuseConvex("the points span no volume");
    const PxU32 limit = std::clamp<PxU32>(desc.vertexLimit, 4u, cooked::kMaxConvexVertices);
    if (hull.vertices.size() > limit)
    {
        Hull reduced;
        if (!ReduceHull(hull, points.data(), desc.points.count, limit, reduced) || reduced.vertices.size() > limit)
            return RefuseConvex("the hull could not be reduced to the vertex limit");
        hull = std::move(reduced);
    }
    kit::LogCall("PxCooking::cookConvexMesh points %u vertices %zu", desc.points.count, hull.vertices.size());
    PxCookedConvexMesh mesh;
    mesh.points = hull.vertices;
    return cooked::writeConvexMesh(mesh, m_Params.targetPlatform == PxPlatform::eXENON, stream);
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    auto* mirror = kit::New<ConvexMeshMirror>("ConvexMeshMirror");
    PxCookedConvexMesh data;
    std::string error;
    if (!cooked::readConvexMesh(stream, data, error) ||
        !ComputeHull(data.points.data(), static_cast<PxU32>(data.points.size()), mirror->hull))
    {
        if (error.empty())
            error = "the hull's points span no volume";
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, ("PxPhysics::createConvexMesh: " + error).c_str(), __FILE__,
                         __LINE__);
        kit::Delete(mirror);
        return nullptr;
    }
    mirror->localMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    mirror->localMax = -mirror->localMin;
    for (const PxVec3& v : mirror->hull.vertices)
    {
        mirror->localMin.setMin(ToBullet(v));
        mirror->localMax.setMax(ToBullet(v));
    }
    return new (kit::Allocate(sizeof(PxConvexMesh), "PxConvexMesh")) PxConvexMesh(mirror);
}

std::unique_ptr<btCollisionShape> MakeConvexShape(const PxGeometry& geometry)
{
    if (geometry.convexMesh == nullptr || !ScaleUsable(geometry.meshScale))
        return nullptr;
    const std::vector<PxVec3>& vertices = ConvexMeshMirror::Of(*geometry.convexMesh).hull.vertices;
    auto hull = std::make_unique<btConvexHullShape>(&vertices[0].x, static_cast<int>(vertices.size()),
                                                    static_cast<int>(sizeof(PxVec3)));
    hull->setLocalScaling(ToBullet(geometry.meshScale));
    hull->setMargin(kBoxMargin);
    return hull;
}

float RayConvexMesh(const PxGeometry& geometry, const btVector3& origin, const btVector3& direction, float maxDistance,
                    btVector3& normal, PxU32& faceIndex)
{
    if (geometry.convexMesh == nullptr || !ScaleUsable(geometry.meshScale))
        return -1.0f;
    // In the hull's unscaled space the ray's parameter is still the distance along the scaled one.
    const btVector3 scale = ToBullet(geometry.meshScale);
    const btVector3 o = origin / scale, d = direction / scale;
    float enter = 0.0f, leave = std::fmin(maxDistance, kMaxRayLength);
    int entered = -1;
    const std::vector<btVector4>& planes = ConvexMeshMirror::Of(*geometry.convexMesh).hull.planes;
    for (size_t i = 0; i < planes.size(); ++i)
    {
        const btVector3 n(planes[i].x(), planes[i].y(), planes[i].z());
        const float along = n.dot(d);
        const float beyond = n.dot(o) - planes[i].w();
        if (std::fabs(along) < 1e-12f)
        {
            if (beyond > 0.0f)
                return -1.0f;
            continue;
        }
        const float t = -beyond / along;
        if (along < 0.0f)
        {
            if (t > enter)
            {
                enter = t;
                entered = static_cast<int>(i);
            }
        }
        else
            leave = std::fmin(leave, t);
        if (enter > leave)
            return -1.0f;
    }
    if (entered < 0)
    {
        // Inside already (or on the surface): a hit at the start.
        faceIndex = 0xFFFFFFFFu;
        return 0.0f;
    }
    const btVector4& plane = planes[static_cast<size_t>(entered)];
    // Normals go through the inverse transpose of the scale; outward stays outward.
    normal = (btVector3(plane.x(), plane.y(), plane.z()) / scale).normalized();
    faceIndex = static_cast<PxU32>(entered);
    return enter;
}
} // namespace physx
