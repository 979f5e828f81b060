#include "tools/content-builder/ProbeTetrahedralization.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace
{
struct D3
{
    double x = 0, y = 0, z = 0;
};
D3 operator-(const D3& a, const D3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator+(const D3& a, const D3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator*(const D3& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const D3& a, const D3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The determinant of the matrix with columns a, b, c.
double Det(const D3& a, const D3& b, const D3& c)
{
    return Dot(Cross(a, b), c);
}
double Length(const D3& a)
{
    return std::sqrt(Dot(a, a));
}

struct Cell
{
    std::array<int, 4> v;
    D3 centre;
    double radius2 = 0;
    bool alive = true;
};

// A cell whose four points are ordered so that its volume is positive, with its circumsphere.
Cell MakeCell(const std::vector<D3>& points, int a, int b, int c, int d)
{
    Cell cell;
    if (Det(points[size_t(b)] - points[size_t(a)], points[size_t(c)] - points[size_t(a)],
            points[size_t(d)] - points[size_t(a)]) < 0.0)
        std::swap(a, b);
    cell.v = {a, b, c, d};
    const D3& o = points[size_t(a)];
    const D3 ba = points[size_t(b)] - o, ca = points[size_t(c)] - o, da = points[size_t(d)] - o;
    const double det = Det(ba, ca, da);
    if (det == 0.0)
    {
        // Flat: its sphere holds nothing, so later points never take it apart; the build refuses
        // the set if it survives.
        cell.centre = o;
        cell.radius2 = -1.0;
        return cell;
    }
    const D3 offset =
        (Cross(ca, da) * Dot(ba, ba) + Cross(da, ba) * Dot(ca, ca) + Cross(ba, ca) * Dot(da, da)) * (0.5 / det);
    cell.centre = o + offset;
    cell.radius2 = Dot(offset, offset);
    return cell;
}

using Face = std::array<int, 3>;
Face SortedFace(int a, int b, int c)
{
    Face f = {a, b, c};
    std::sort(f.begin(), f.end());
    return f;
}
// The face opposite corner k, in the order the corners come.
Face FaceOpposite(const std::array<int, 4>& v, int k)
{
    Face f{};
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != k)
            f[size_t(n++)] = v[size_t(i)];
    return f;
}

void Store(float* matrix, int row, int column, double value)
{
    matrix[row + 3 * column] = static_cast<float>(value);
}
} // namespace

bool TetrahedralizeProbes(const std::vector<Vector3f>& positions, ProbeCells& out, std::string& error)
{
    out = ProbeCells();
    const size_t n = positions.size();
    if (n > kMaxTetrahedralizedProbes)
    {
        error = "a light probe set holds at most " + std::to_string(kMaxTetrahedralizedProbes) + " probes";
        return false;
    }
    std::vector<D3> points(n);
    D3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            error = "light probe " + std::to_string(i) + " has no finite position";
            return false;
        }
        points[i] = {p.x, p.y, p.z};
        low = {std::min(low.x, double(p.x)), std::min(low.y, double(p.y)), std::min(low.z, double(p.z))};
        high = {std::max(high.x, double(p.x)), std::max(high.y, double(p.y)), std::max(high.z, double(p.z))};
    }
    out.hullRays.assign(n, Vector3f(0.0f, 0.0f, 0.0f));
    if (n < 4)
        return true;
    const double extent = std::max(Length(high - low), 1e-30);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (Length(points[i] - points[j]) <= 1e-6 * extent)
            {
                error = "light probes " + std::to_string(i) + " and " + std::to_string(j) + " stand at one place";
                return false;
            }
    // Four probes not in one plane, or no cells at all.
    bool solid = false;
    for (size_t i = 2; i < n && !solid; ++i)
        for (size_t j = i + 1; j < n && !solid; ++j)
        {
            const D3 normal = Cross(points[1] - points[0], points[i] - points[0]);
            solid = std::fabs(Dot(normal, points[j] - points[0])) > 1e-9 * extent * extent * extent;
        }
    if (!solid)
        return true;

    // The enclosing cell, far enough out that the cells left once it is gone fill the hull.
    const D3 centre = (low + high) * 0.5;
    const double far = 1000.0 * extent;
    points.push_back(centre + D3{far, far, far});
    points.push_back(centre + D3{far, -far, -far});
    points.push_back(centre + D3{-far, far, -far});
    points.push_back(centre + D3{-far, -far, far});
    const int first = int(n);
    std::vector<Cell> cells = {MakeCell(points, first, first + 1, first + 2, first + 3)};

    std::map<Face, std::pair<int, Face>> cavity;
    for (int p = 0; p < int(n); ++p)
    {
        const D3& point = points[size_t(p)];
        cavity.clear();
        for (Cell& cell : cells)
        {
            if (!cell.alive || Dot(point - cell.centre, point - cell.centre) >= cell.radius2)
                continue;
            cell.alive = false;
            for (int k = 0; k < 4; ++k)
            {
                const Face face = FaceOpposite(cell.v, k);
                const Face key = SortedFace(face[0], face[1], face[2]);
                auto found = cavity.find(key);
                if (found == cavity.end())
                    cavity.emplace(key, std::make_pair(1, face));
                else
                    ++found->second.first;
            }
        }
        for (const auto& entry : cavity)
            if (entry.second.first == 1)
            {
                const Face& f = entry.second.second;
                cells.push_back(MakeCell(points, f[0], f[1], f[2], p));
            }
        cells.erase(std::remove_if(cells.begin(), cells.end(), [](const Cell& c) { return !c.alive; }), cells.end());
    }
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [first](const Cell& c)
                               { return c.v[0] >= first || c.v[1] >= first || c.v[2] >= first || c.v[3] >= first; }),
                cells.end());
    points.resize(n);

    // ---- Inner cells ----
    const size_t inner = cells.size();
    out.cells.resize(inner);
    std::map<Face, std::pair<int, int>> faces; // a face's first cell and the corner opposite it
    std::vector<std::pair<int, int>> hull;      // (cell, corner) of each face with one cell
    for (size_t i = 0; i < inner; ++i)
    {
        const std::array<int, 4>& v = cells[i].v;
        ProbeCell& cell = out.cells[i];
        const D3 a = points[size_t(v[0])] - points[size_t(v[3])], b = points[size_t(v[1])] - points[size_t(v[3])],
                 c = points[size_t(v[2])] - points[size_t(v[3])];
        const double det = Det(a, b, c);
        if (!(std::fabs(det) > 1e-9 * extent * extent * extent))
        {
            error = "the light probes are too regular to part into cells (four in a plane on one sphere)";
            out = ProbeCells();
            return false;
        }
        // The inverse of the matrix with columns a, b, c: its rows are the cross products.
        const D3 rows[3] = {Cross(b, c) * (1.0 / det), Cross(c, a) * (1.0 / det), Cross(a, b) * (1.0 / det)};
        for (int r = 0; r < 3; ++r)
        {
            Store(cell.matrix, r, 0, rows[r].x);
            Store(cell.matrix, r, 1, rows[r].y);
            Store(cell.matrix, r, 2, rows[r].z);
            Store(cell.matrix, r, 3, 0.0);
        }
        for (int k = 0; k < 4; ++k)
        {
            cell.indices[k] = v[size_t(k)];
            const Face f = FaceOpposite(v, k);
            const Face key = SortedFace(f[0], f[1], f[2]);
            auto found = faces.find(key);
            if (found == faces.end())
            {
                faces.emplace(key, std::make_pair(int(i), k));
                continue;
            }
            cell.neighbors[k] = found->second.first;
            out.cells[size_t(found->second.first)].neighbors[found->second.second] = int(i);
            faces.erase(found);
        }
    }
    for (const auto& entry : faces)
        hull.push_back(entry.second);

    // ---- Hull triangles and rays ----
    // The rays run from the probes' centroid (inside the hull, since the probes are not in one
    // plane) through each hull probe, so the hull pushed out by t is the hull scaled by 1 + t
    // about the centroid: an outside point's t is linear in it, and no root has to be chosen.
    D3 centroid{0, 0, 0};
    for (const D3& p : points)
        centroid = centroid + p * (1.0 / double(n));
    struct HullTriangle
    {
        int cell;
        std::array<int, 3> v;
    };
    std::vector<HullTriangle> triangles;
    for (const auto& [cellIndex, corner] : hull)
    {
        const std::array<int, 4>& v = cells[size_t(cellIndex)].v;
        Face f = FaceOpposite(v, corner);
        const D3& o = points[size_t(f[0])];
        // Probes ordered so that (v1 − v0) × (v2 − v0) points into the hull, as the outer solve
        // takes them.
        if (Dot(Cross(points[size_t(f[1])] - o, points[size_t(f[2])] - o), points[size_t(v[size_t(corner)])] - o) < 0.0)
            std::swap(f[1], f[2]);
        triangles.push_back({cellIndex, f});
        for (int k : f)
        {
            const D3 ray = points[size_t(k)] - centroid;
            out.hullRays[size_t(k)] = Vector3f(float(ray.x), float(ray.y), float(ray.z));
        }
    }

    // ---- Outer cells ----
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges; // (outer cell, corner opposite)
    for (size_t h = 0; h < triangles.size(); ++h)
    {
        const HullTriangle& triangle = triangles[h];
        const int index = int(inner + h);
        ProbeCell cell;
        cell.indices[0] = triangle.v[0];
        cell.indices[1] = triangle.v[1];
        cell.indices[2] = triangle.v[2];
        cell.neighbors[3] = triangle.cell;
        ProbeCell& under = out.cells[size_t(triangle.cell)];
        for (int k = 0; k < 4; ++k)
        {
            const Face f = FaceOpposite(cells[size_t(triangle.cell)].v, k);
            if (SortedFace(f[0], f[1], f[2]) == SortedFace(triangle.v[0], triangle.v[1], triangle.v[2]))
                under.neighbors[k] = index;
        }
        // The quadratic solve with a = 0 and b = 1 gives t = −c: with the normal m of the
        // triangle, the scaled plane m·(x − centroid) = (1 + t) m·(v0 − centroid) meets p at
        // t = m·(p − centroid) / m·(v0 − centroid) − 1.
        cell.indices[3] = -2;
        const D3 v0 = points[size_t(triangle.v[0])];
        const D3 m = Cross(points[size_t(triangle.v[1])] - v0, points[size_t(triangle.v[2])] - v0);
        const double d = Dot(m, v0 - centroid);
        if (!(std::fabs(d) > 0.0))
        {
            error = "the light probes' hull passes through their centre";
            out = ProbeCells();
            return false;
        }
        D3 gradients[3] = {D3{0, 0, 0}, D3{0, 0, 0}, m * (-1.0 / d)};
        const double constants[3] = {0.0, 1.0, Dot(m, centroid) / d + 1.0};
        for (int r = 0; r < 3; ++r)
        {
            Store(cell.matrix, r, 0, gradients[r].x);
            Store(cell.matrix, r, 1, gradients[r].y);
            Store(cell.matrix, r, 2, gradients[r].z);
            Store(cell.matrix, r, 3, constants[r]);
        }
        out.cells.push_back(cell);
        for (int k = 0; k < 3; ++k)
        {
            const int a = triangle.v[size_t((k + 1) % 3)], b = triangle.v[size_t((k + 2) % 3)];
            edges[std::make_pair(std::min(a, b), std::max(a, b))].push_back(std::make_pair(index, k));
        }
    }
    for (const auto& entry : edges)
    {
        if (entry.second.size() != 2)
        {
            error = "the light probes' hull is not closed";
            out = ProbeCells();
            return false;
        }
        const auto [a, ka] = entry.second[0];
        const auto [b, kb] = entry.second[1];
        out.cells[size_t(a)].neighbors[ka] = b;
        out.cells[size_t(b)].neighbors[kb] = a;
    }
    for (const ProbeCell& cell : out.cells)
        for (float e : cell.matrix)
            if (!std::isfinite(e))
            {
                error = "the light probes' cells have no finite matrices";
                out = ProbeCells();
                return false;
            }
    return true;
}
