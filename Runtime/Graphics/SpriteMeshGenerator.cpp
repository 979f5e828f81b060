/*
 * Turns the opaque pixels of an image into a triangle mesh. MakeShape marks pixel corners in a
 * mask, peels closed outlines off a working copy one at a time, fits each to a few straight edges
 * and thins it to the requested detail; Decompose tessellates all paths together into vertices and
 * 16-bit indices. Solid outlines run counterclockwise (y up) and holes clockwise, and the normals,
 * the cost signs and the nonzero winding rule depend on that. MakeShape appends to the shared path
 * list, which GetOptimizedPath, FindBounds and Decompose read, so the list must be filled before
 * they are called.
 */
#include "Runtime/Graphics/SpriteMeshGenerator.h"

#include "Runtime/Geometry/Tess2.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <queue>

namespace
{
// One tolerance serves as the shortest usable length, the smallest usable divisor and the distance
// at which Decompose merges vertices, so a change here moves all three.
constexpr float kSmgEpsilon = Vector2f::epsilon;
// Mesh indices are 16-bit; with this limit they run from 0 to 65534.
constexpr size_t kSmgMaxMeshVertices = 65535;
constexpr float kSmgMaxCoordinate = 1e6f;
// Coordinates nearer zero than this are taken as zero: the sweep's intersection arithmetic on
// points a few units apart breaks when others sit at magnitudes of 1e-30 (the tessellator then
// crashes), and no outline in pixel or world units needs them.
constexpr float kSmgMinCoordinate = 1e-6f;

// Positive when v lies counterclockwise of u. For two edges leaving the same corner the value is
// twice the signed area of their triangle, which is the unit of every removal cost below.
float SmgCross(const Vector2f& u, const Vector2f& v)
{
    return u.x * v.y - u.y * v.x;
}

int SmgSign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// Distance from p to the segment a-b, the projection clamped to the segment.
float SmgDistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    // A segment of zero length has no direction to project on; t = 0 then gives the plain distance
    // to a.
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    // Without the clamp a point beyond an end would count as lying on the line: for a = (0, 0), b
    // = (2, 0), p = (5, 0) the result is 3, not 0. Straight-line removal relies on this to keep
    // the tips of spurs.
    t = std::clamp(t, 0.0f, 1.0f);
    return Magnitude(p - (a + ab * t));
}

// Whether two floats lie within maxUlps representable values of each other.
bool SmgAlmostEqualUlps(float a, float b, int maxUlps)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Negative floats order backwards as integers; mirror them so the scale is monotonic.
    if (ia < 0)
        ia = static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(ia));
    if (ib < 0)
        ib = static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(ib));
    // The difference is taken in 64 bits because values of opposite sign can be further apart than
    // an int32_t holds. After the mirroring both zeros map to 0 and the negative float nearest
    // zero maps to -1, so counting across zero works.
    const int64_t diff = static_cast<int64_t>(ia) - static_cast<int64_t>(ib);
    return (diff < 0 ? -diff : diff) <= maxUlps;
}

// Neighbour offsets of the contour walk, and the edge direction codes of the line fit.
constexpr int kSmgOffsets[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// Codes the direction of travel in steps of 45 degrees, counterclockwise with y up: 0 is right and
// down, 1 right, 3 up, 5 left, 7 down. Neighbouring directions therefore differ by 1 modulo 8,
// which opt uses; coinciding points give -1.
int SmgEdgeDirection(const Vector2f& from, const Vector2f& to)
{
    const int sx = SmgSign(from.x - to.x);
    const int sy = SmgSign(from.y - to.y);
    if (sx < 0)
        return sy > 0 ? 0 : (sy == 0 ? 1 : 2);
    if (sx > 0)
        return sy < 0 ? 4 : (sy == 0 ? 5 : 6);
    if (sy < 0)
        return 3;
    if (sy > 0)
        return 7;
    return -1;
}
} // namespace

// ---- Masks ----

SpriteMeshGenerator::mask::mask(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance,
                                unsigned extrude)
{
    // A null or empty image leaves the mask without a set bit, so first finds nothing and no
    // outline is traced.
    if (width <= 0 || height <= 0 || !pixels)
        return;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // One bit per pixel, 64 to a word, rounded up: 65 pixels take two words. The alpha test below
    // is strict, so tolerance 0 accepts alpha 1 and tolerance 255 accepts nothing.
    std::vector<uint64_t> bits((pixelCount + 63) / 64, 0);
    for (size_t i = 0; i < pixelCount; ++i)
        if (pixels[i].a > alphaTolerance)
            bits[i >> 6] |= uint64_t(1) << (i & 63);
    // Growing has to happen while the bits still stand for pixels; the corner grid built next has
    // another width and another meaning.
    if (extrude != 0)
        dilate(bits, width, height, extrude);

    // The mask stores pixel corners, not pixels, so an outline encloses the full area of its
    // pixels. A 4 x 4 image has 5 x 5 corners, and a lone pixel at (1, 1) sets (1, 1), (2, 1), (1,
    // 2) and (2, 2), a square of area 1.
    m_Width = width + 1;
    m_Height = height + 1;
    const size_t cornerCount = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    m_Bits.assign((cornerCount + 63) / 64, 0);
    auto set = [this](int x, int y)
    {
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
        m_Bits[i >> 6] |= uint64_t(1) << (i & 63);
    };
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
            if (!((bits[i >> 6] >> (i & 63)) & 1u))
                continue;
            set(x, y);
            set(x + 1, y);
            set(x, y + 1);
            set(x + 1, y + 1);
        }
    }
}

// Flips one corner, so two flips cancel out; invmask builds its fill on that. Positions outside
// the grid are ignored.
void SpriteMeshGenerator::mask::inv(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[i >> 6] ^= uint64_t(1) << (i & 63);
}

// Clears a corner whatever its state, unlike inv. Positions outside the grid are ignored.
void SpriteMeshGenerator::mask::rst(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[i >> 6] &= ~(uint64_t(1) << (i & 63));
}

// Finds the set corner with the lowest y and, in that row, the lowest x. With a grid 65 wide, bit
// 6 of word 1 is index 70, hence (5, 1). Empty words are skipped because __builtin_ctzll is
// undefined for 0. When nothing is set, x and y are left untouched.
bool SpriteMeshGenerator::mask::first(int& x, int& y) const
{
    for (size_t w = 0; w < m_Bits.size(); ++w)
    {
        if (!m_Bits[w])
            continue;
        const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(m_Bits[w]));
        x = static_cast<int>(i % static_cast<size_t>(m_Width));
        y = static_cast<int>(i / static_cast<size_t>(m_Width));
        return true;
    }
    return false;
}

// Sets each pixel whose horizontal plus vertical distance to a set pixel is at most radius, so
// radius 1 turns a single pixel into a plus of five. Growth stops at the image border. Two sweeps
// over a distance map make the cost independent of the radius.
void SpriteMeshGenerator::mask::dilate(std::vector<uint64_t>& bits, int width, int height, unsigned radius)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A distance map this large is refused; the pixels stay as they are.
    if (count >= (size_t(1) << 30))
        return;
    std::vector<uint32_t> dist(count);
    // Larger than any distance inside the image: in a 3 x 2 image the longest is 3 and this is 5.
    // It marks pixels no set pixel has reached yet, and adding 1 to it cannot wrap as it could
    // with UINT32_MAX.
    const uint32_t far = static_cast<uint32_t>(width) + static_cast<uint32_t>(height);
    auto at = [width](int x, int y) { return static_cast<size_t>(x) + static_cast<size_t>(y) * width; };
    auto isSet = [&bits](size_t i) { return (bits[i >> 6] >> (i & 63)) & 1u; };
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const size_t i = at(x, y);
            if (isSet(i))
            {
                dist[i] = 0;
                continue;
            }
            uint32_t d = far;
            if (y > 0)
                d = std::min(d, dist[at(x, y - 1)] + 1);
            if (x > 0)
                d = std::min(d, dist[at(x - 1, y)] + 1);
            dist[i] = d;
        }
    }
    // The first sweep carried distances up from lower x and y; this one runs backwards to bring
    // them from the other two sides. The order matters, since each step reads neighbours already
    // finished in the same sweep.
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = width - 1; x >= 0; --x)
        {
            const size_t i = at(x, y);
            uint32_t d = dist[i];
            if (y + 1 < height)
                d = std::min(d, dist[at(x, y + 1)] + 1);
            if (x + 1 < width)
                d = std::min(d, dist[at(x + 1, y)] + 1);
            dist[i] = d;
        }
    }
    // The bits are changed only now because both sweeps measure from the original pixels.
    for (size_t i = 0; i < count; ++i)
        if (dist[i] <= radius)
            bits[i >> 6] |= uint64_t(1) << (i & 63);
}

// ---- Contour extraction ----

bool SpriteMeshGenerator::trace(const Vector2f& previous, const Vector2f& current, Vector2f& next) const
{
    // Finds the next corner by turning counterclockwise around current, starting just past the
    // previous corner. The walk thus hugs the outer side of the shape and keeps the set corners on
    // its left.
    const int sx = SmgSign(previous.x - current.x);
    const int sy = SmgSign(previous.y - current.y);
    int startIndex;
    // The offset just after the one that points back to the previous corner.
    if (sx < 0)
        startIndex = sy > 0 ? 0 : (sy == 0 ? 1 : 2);
    else if (sx == 0)
        startIndex = sy > 0 ? 7 : (sy < 0 ? 3 : -1);
    else
        startIndex = sy > 0 ? 6 : (sy == 0 ? 5 : 4);
    if (startIndex >= 0)
    {
        const int cx = static_cast<int>(current.x);
        const int cy = static_cast<int>(current.y);
        // The eighth candidate is the previous corner itself, so a line one corner wide is walked
        // out and back again instead of ending the walk at its tip.
        for (int k = 0; k < 8; ++k)
        {
            const int* o = kSmgOffsets[(startIndex + k) & 7];
            if (m_Working.tst(cx + o[0], cy + o[1]))
            {
                next = Vector2f(static_cast<float>(cx + o[0]), static_cast<float>(cy + o[1]));
                return true;
            }
        }
    }
    // Reached when current has no set neighbour or when previous equals current, which gives no
    // direction to start from.
    next = Vector2f(-1.0f, -1.0f);
    return false;
}

// Removes a traced outline from the working mask by flipping everything inside it. Solid corners
// inside become clear and those of a hole become set, so the next call of first finds the hole as
// a shape of its own, and flipping the hole in turn brings back any island within it.
bool SpriteMeshGenerator::invmask(const std::vector<vertex>& vertices)
{
    if (vertices.empty())
        return false;
    const int x0 = static_cast<int>(vertices.front().position.x);
    int previousRow = static_cast<int>(vertices.back().position.y);
    const size_t n = vertices.size();
    size_t i = 0;
    while (i < n)
    {
        // Neighbouring vertices on one row count as a single crossing. Going up, the run is
        // represented by its largest x, going down by its smallest. Each row is flipped from the
        // fixed column x0 to that x, and the stretches shared by the two sides cancel, leaving the
        // span between them.
        Vector2f run = vertices[i].position;
        const int runRow = static_cast<int>(run.y);
        size_t j = i + 1;
        for (; j < n && static_cast<int>(vertices[j].position.y) == runRow; ++j)
        {
            const Vector2f& p = vertices[j].position;
            if ((p.x > run.x && previousRow < runRow) || (p.x < run.x && previousRow > runRow))
                run = p;
        }
        const int runX = static_cast<int>(run.x);
        const int lo = std::min(x0, runX);
        const int hi = std::max(x0, runX);
        for (int x = lo; x < hi; ++x)
            m_Working.inv(x, runRow);
        // A row the outline touches and leaves the way it came is an extremum, not a crossing.
        if (j < n && static_cast<int>(vertices[j].position.y) == previousRow && previousRow != runRow && lo < hi)
            for (int x = lo; x < hi; ++x)
                m_Working.inv(x, runRow);
        previousRow = runRow;
        i = j;
    }
    // The flips treat the outline's own corners unevenly, since the upper end of a span is left
    // out. Clearing them afterwards ensures the same outline is not found again.
    for (const vertex& v : vertices)
        m_Working.rst(static_cast<int>(v.position.x), static_cast<int>(v.position.y));
    return true;
}

// Yields the next outline of at least 4 square pixels, solid or hole, and takes it out of the
// working mask. False means the mask is used up. The start corner is not repeated at the end of
// the list, and area is returned as a positive number.
bool SpriteMeshGenerator::contour(std::vector<vertex>& out, int& sign, float& area)
{
    // Every corner can be passed from each of its eight neighbours at most; a walk longer than
    // that is cycling without reaching its start and is cut there.
    const size_t maxSteps = static_cast<size_t>(m_Working.width()) * static_cast<size_t>(m_Working.height()) * 8 + 8;
    for (;;)
    {
        out.clear();
        int x0, y0;
        if (!m_Working.first(x0, y0))
            return false;
        area = 0.0f;
        // The untouched reference tells the two kinds apart: a corner set there belongs to solid
        // pixels, while one that is set only in the working mask came from a flip and lies in a
        // hole.
        sign = m_Reference.tst(x0, y0) ? '+' : '-';
        const Vector2f start(static_cast<float>(x0), static_cast<float>(y0));
        // The walk pretends to have arrived from the left. That position is clear or outside the
        // grid, because first returned the leftmost set corner of the lowest row.
        Vector2f previous(static_cast<float>(x0 - 1), static_cast<float>(y0));
        Vector2f current = start;
        for (size_t step = 0; step < maxSteps; ++step)
        {
            out.emplace_back(current);
            Vector2f next;
            if (!trace(previous, current, next))
                break;
            area += 0.5f * (current.x * next.y - current.y * next.x);
            if (next == start)
                break;
            previous = current;
            current = next;
        }
        // This must come before the size test: a small outline that was skipped but left in the
        // mask would be found again by first on the next round, without end.
        invmask(out);
        // Drops specks: a single pixel has area 1 and goes, a block of 2 x 2 has exactly 4 and
        // stays.
        if (std::fabs(area) < 4.0f)
            continue;
        // Area is positive for a counterclockwise walk. Solids are brought to that order and holes
        // to the opposite one, so that inside a hole the windings add up to 0 and the tessellator
        // leaves it empty.
        if ((area < 0.0f && sign == '+') || (area > 0.0f && sign == '-'))
            std::reverse(out.begin(), out.end());
        area = std::fabs(area);
        return true;
    }
}

// ---- Paths ----

int SpriteMeshGenerator::path::wrap(int i) const
{
    // The remainder keeps the sign of i in C++, so -1 in a path of 5 gives -1 and needs the
    // addition to become 4. The path must not be empty, as the remainder by 0 is undefined.
    const int n = static_cast<int>(m_Vertices.size());
    i %= n;
    return i < 0 ? i + n : i;
}

// The box is measured after opt has fitted and shifted the outline, so it includes the offset. The
// copy in m_Optimized is the starting point of each simplify call, which lets a path be simplified
// again at another detail without adding up losses.
SpriteMeshGenerator::path::path(const std::vector<vertex>& traced, int width, int height, int sign, float area,
                                float offset)
    : m_Vertices(traced), m_Width(width), m_Height(height), m_Sign(sign), m_Area(area)
{
    opt(offset);
    bbox();
    m_Optimized = m_Vertices;
}

// Measures the box from the vertices held at the time of the call, so they have to be in place
// first. The saved copy used by simplify is not touched.
void SpriteMeshGenerator::path::SetSizeUnOptimized(int width, int height)
{
    m_Width = width;
    m_Height = height;
    bbox();
}

// Replaces the staircase of corner steps by longer edges. The outline is first cut into stretches
// that keep roughly one heading, then fit reduces each stretch, and finally the vertices move
// along their normals. Fewer than three points are left as they are.
void SpriteMeshGenerator::path::opt(float offset)
{
    const int n = static_cast<int>(m_Vertices.size());
    if (n < 3)
        return;
    std::vector<int> breaks{0};
    uint8_t seen = 0; // a bit per direction
    int firstDirection = -1;
    for (int d = 0; d < n; ++d)
    {
        const int direction = SmgEdgeDirection(m_Vertices[d].position, m_Vertices[(d + 1) % n].position);
        if (direction < 0)
            continue;
        seen |= uint8_t(1u << direction);
        if (firstDirection < 0)
        {
            firstDirection = direction;
            continue;
        }
        // A digital straight line uses at most two neighbouring directions. A step more than 45
        // degrees off the first one, or a third distinct direction, therefore ends the stretch at
        // vertex d.
        const bool near = direction == firstDirection || direction == ((firstDirection + 1) & 7) ||
                          direction == ((firstDirection + 7) & 7);
        if (!near || __builtin_popcount(seen) >= 3)
        {
            breaks.push_back(d);
            seen = 0;
            firstDirection = -1;
        }
    }
    std::vector<int> selection;
    for (size_t k = 1; k < breaks.size(); ++k)
        fit(selection, breaks[k - 1], breaks[k]);
    // Closes the outline from the last break round to vertex 0. Because fit records the end of a
    // stretch and not its start, each break appears once and vertex 0 comes last.
    fit(selection, breaks.back(), breaks.front());

    std::vector<vertex> rebuilt;
    rebuilt.reserve(selection.size());
    for (int index : selection)
        rebuilt.emplace_back(m_Vertices[index].position);
    m_Vertices.swap(rebuilt);
    // All normals are computed before any vertex moves, since each depends on the positions of
    // both neighbours; shifting in the same loop would bend the later ones.
    for (int i = 0; i < static_cast<int>(m_Vertices.size()); ++i)
        dec(i);
    for (vertex& v : m_Vertices)
        v.position += v.normal * offset;
}

void SpriteMeshGenerator::path::fit(std::vector<int>& selection, int s, int e) const
{
    const int n = static_cast<int>(m_Vertices.size());
    // The recursion fit(s, far) then fit(far, e), kept on an explicit stack so that long
    // outlines cannot exhaust the call stack.
    std::vector<std::pair<int, int>> pending{{s, e}};
    while (!pending.empty())
    {
        const auto [from, to] = pending.back();
        pending.pop_back();
        // Neighbouring vertices have nothing between them to test. Equal ends also stop here, so
        // fit cannot go round the whole outline.
        if (to == from || to == (from + 1) % n)
        {
            selection.push_back(to);
            continue;
        }
        const Vector2f& ps = m_Vertices[from].position;
        const Vector2f& pe = m_Vertices[to].position;
        // Line through both ends as ax + by + c = 0, left unnormalised: the value at a point is
        // its distance times the length of the chord.
        const float a = ps.y - pe.y;
        const float b = pe.x - ps.x;
        const float c = -(ps.x * a) - ps.y * b;
        float best = -1.0f;
        int farthest = from;
        for (int i = (from + 1) % n;; i = (i + 1) % n)
        {
            const Vector2f& p = m_Vertices[i].position;
            const float d = std::fabs(a * p.x + b * p.y + c);
            if (d > best)
            {
                best = d;
                farthest = i;
            }
            if (i == to)
                break;
        }
        // Because of that scale, this accepts points within half a pixel of the chord, measured
        // along the axis on which the chord is shorter. From (0, 0) to (4, 1) the limit is 2: the
        // point (2, 1) gives 2 and is absorbed, while (1, 1) gives 3 and splits the chord.
        if (best <= std::max(0.5f * std::fabs(a), 0.5f * std::fabs(b)))
        {
            selection.push_back(to);
            continue;
        }
        // The second half goes on the stack first so that the first half is handled before it; the
        // selection then comes out in outline order.
        pending.emplace_back(farthest, to);
        pending.emplace_back(from, farthest);
    }
}

// Sets the unit normal of vertex i from the normals of its two edges. An edge running right gets a
// normal pointing down, so normals face away from the solid on outer outlines and into the opening
// on holes, and a positive shift grows the solid in both cases. Edges too short to have a
// direction add nothing.
void SpriteMeshGenerator::path::dec(int i)
{
    if (m_Vertices.size() < 3)
        return;
    auto edgeNormal = [](const Vector2f& p, const Vector2f& q)
    {
        const Vector2f d = q - p;
        const float length = Magnitude(d);
        if (length <= kSmgEpsilon)
            return Vector2f::zero;
        return Vector2f(d.y, -d.x) / length;
    };
    const Vector2f& previous = m_Vertices[wrap(i - 1)].position;
    const Vector2f& current = m_Vertices[wrap(i)].position;
    const Vector2f& next = m_Vertices[wrap(i + 1)].position;
    const Vector2f sum = edgeNormal(previous, current) + edgeNormal(current, next);
    const float length = Magnitude(sum);
    m_Vertices[wrap(i)].normal = length <= kSmgEpsilon ? Vector2f::zero : sum / length;
}

// Twice the signed area of the triangle formed with both neighbours. Negative means a corner that
// sticks out, positive a notch: for (0, 0), (2, 0), (2, 2) the middle vertex gives -4.
float SpriteMeshGenerator::path::turn(int i) const
{
    const Vector2f& p = m_Vertices[wrap(i - 1)].position;
    const Vector2f& c = m_Vertices[wrap(i)].position;
    const Vector2f& q = m_Vertices[wrap(i + 1)].position;
    return SmgCross(q - p, c - p);
}

// Stores 1 for a notch and -1 for a corner that sticks out, which decides between cve_cost and
// cvx_cost. A vertex exactly on the line takes its sign from the direction of the line between its
// neighbours, so it never ends up without one.
void SpriteMeshGenerator::path::inf(int i)
{
    if (m_Vertices.size() < 3)
        return;
    const Vector2f& p = m_Vertices[wrap(i - 1)].position;
    const Vector2f& q = m_Vertices[wrap(i + 1)].position;
    const float d = turn(i);
    bool positive = d > 0.0f;
    if (d == 0.0f)
        positive = (p.y - q.y == 0.0f) ? (q.x - p.x < 0.0f) : (p.y - q.y < 0.0f);
    m_Vertices[wrap(i)].sign = positive ? 1 : -1;
}

void SpriteMeshGenerator::path::bbox()
{
    m_MinX = m_MinY = FLT_MAX;
    m_MaxX = m_MaxY = FLT_MIN;
    for (const vertex& v : m_Vertices)
    {
        m_MinX = std::min(m_MinX, v.position.x);
        m_MinY = std::min(m_MinY, v.position.y);
        m_MaxX = std::max(m_MaxX, v.position.x);
        m_MaxY = std::max(m_MaxY, v.position.y);
    }
    // Clamped to the image, so an outline pushed out by the offset cannot widen the box past it:
    // at width 64 an x of 65 counts as 64. clip later cuts against these same limits.
    const float w = static_cast<float>(m_Width);
    const float h = static_cast<float>(m_Height);
    m_MinX = std::clamp(m_MinX, 0.0f, w);
    m_MaxX = std::clamp(m_MaxX, 0.0f, w);
    m_MinY = std::clamp(m_MinY, 0.0f, h);
    m_MaxY = std::clamp(m_MaxY, 0.0f, h);
}

// Of equally distant vertices the last one wins. The vertex itself counts with distance 0, so a
// path that is not empty yields a valid index.
int SpriteMeshGenerator::path::find_max_distance(int from) const
{
    if (m_Vertices.empty())
        return -1;
    const Vector2f& origin = m_Vertices[from].position;
    int best = -1;
    float bestDistance = -1.0f;
    for (int i = 0; i < static_cast<int>(m_Vertices.size()); ++i)
    {
        const float d = Magnitude(m_Vertices[i].position - origin);
        if (d >= bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Finds the vertex farthest from the chord between s and e, going forward and wrapping past the
// end of the list. The start is included and e is not; equal ends give no candidate, which is what
// simplify checks for.
SpriteMeshGenerator::path_segment::path_segment(const std::vector<vertex>& vertices, int s, int e) : start(s), end(e)
{
    if (s == e)
        return;
    const int n = static_cast<int>(vertices.size());
    const Vector2f& a = vertices[s].position;
    const Vector2f& b = vertices[e].position;
    float best = -1.0f;
    for (int i = s; i != e; i = (i + 1) % n)
    {
        const float d = SmgDistanceToSegment(vertices[i].position, a, b);
        if (d >= best)
        {
            best = d;
            farthest = i;
        }
        ++span;
    }
}

// Cutting across a notch fills its triangle, so that area is the cost and neither neighbour has to
// move. A vertex on a straight line costs 0 and is among the first to go. A cost of -1 bars a
// vertex from removal.
void SpriteMeshGenerator::path::cve_cost(int i)
{
    if (m_Vertices.size() < 3)
        return;
    const float d = turn(i);
    vertex& v = m_Vertices[wrap(i)];
    v.cost = d >= 0.0f ? d : -1.0f;
    v.shift = 0.0f;
}

// Prices the removal of a corner that sticks out. Cutting it off would lose opaque pixels, so both
// neighbours move out along their normals by the same distance t until the new edge passes through
// the corner. The formulas need two distinct vertices on each side, hence the minimum of five.
void SpriteMeshGenerator::path::cvx_cost(int i)
{
    if (m_Vertices.size() < 5)
        return;
    vertex& v = m_Vertices[wrap(i)];
    const Vector2f& P = m_Vertices[wrap(i - 1)].position;
    const Vector2f& Np = m_Vertices[wrap(i - 1)].normal;
    const Vector2f& Q = m_Vertices[wrap(i + 1)].position;
    const Vector2f& Nq = m_Vertices[wrap(i + 1)].normal;
    const Vector2f& C = v.position;
    const Vector2f& P2 = m_Vertices[wrap(i - 2)].position;
    const Vector2f& Q2 = m_Vertices[wrap(i + 2)].position;

    v.cost = -1.0f;
    v.shift = 0.0f;
    // Neighbours whose normals are at a right angle or wider apart, or point the same way, are not
    // considered; the vertex keeps its cost of -1.
    const float nn = Dot(Np, Nq);
    if (nn < 0.0f || SmgAlmostEqualUlps(nn, 0.0f, 10) || SmgAlmostEqualUlps(nn, 1.0f, 10))
        return;

    // C on the line through P + t Np and Q + t Nq: a t^2 - b t + c = 0.
    const float a = Np.y * Nq.x - Nq.y * Np.x;
    const float b = Np.y * (P.x - Q.x) - Np.x * (P.y - Q.y) + (Nq.x - Np.x) * (C.y - P.y) - (Nq.y - Np.y) * (C.x - P.x);
    const float c = (P.x - Q.x) * (C.y - P.y) - (P.y - Q.y) * (C.x - P.x);
    float t;
    if (std::fabs(a) >= kSmgEpsilon)
    {
        const float disc = b * b - 4.0f * a * c;
        if (disc < 0.0f)
            return;
        const float root = std::sqrt(disc);
        const float r1 = (b + root) * (0.5f / a);
        const float r2 = (b - root) * (0.5f / a);
        // Two positive solutions both reach the corner, and the smaller one moves the neighbours
        // less. Otherwise the larger is taken, and the test below rejects it if it is still
        // negative.
        t = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    else
    {
        if (std::fabs(b) <= kSmgEpsilon)
            return;
        t = std::max(c / b, -1.0f);
    }
    // Written as a negation so that NaN is rejected too.
    if (!(t >= 0.0f))
        return;
    const Vector2f Pm = P + Np * t;
    const Vector2f Qm = Q + Nq * t;
    // The area gained, as four triangles between the old outline and the new one. Each term is
    // twice an area, the same scale as turn, so min_cost can compare both kinds of vertex
    // directly.
    v.cost = SmgCross(Pm - P2, P - P2) + SmgCross(C - Pm, P - Pm) + SmgCross(Qm - C, Q - C) + SmgCross(Q2 - Qm, Q - Qm);
    v.shift = t;
}

// Adds the cost inherited from removed neighbours, so that removals spread over the outline
// instead of wearing down one place. Barred vertices are passed over; -1 means none is left.
int SpriteMeshGenerator::path::min_cost() const
{
    int best = -1;
    float bestCost = FLT_MAX;
    for (int i = 0; i < static_cast<int>(m_Vertices.size()); ++i)
    {
        const vertex& v = m_Vertices[i];
        if (v.cost < 0.0f)
            continue;
        const float total = v.cost + v.accumulated;
        if (total < bestCost)
        {
            bestCost = total;
            best = i;
        }
    }
    return best;
}

bool SpriteMeshGenerator::path::self_intersect(const Vector2f& a, const Vector2f& b) const
{
    const size_t n = m_Vertices.size();
    for (size_t j = 0; j < n; ++j)
    {
        const Vector2f& c = m_Vertices[j].position;
        const Vector2f& d = m_Vertices[(j + 1) % n].position;
        // Edges that share an end with a-b would always report a hit there, so they are skipped.
        // The comparison is exact, which works because the callers pass positions copied from the
        // path.
        if (c == a || d == b || c == b || d == a)
            continue;
        const float den = (d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y);
        if (std::fabs(den) < kSmgEpsilon)
            continue;
        const float ua = ((d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x)) / den;
        const float ub = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / den;
        // Both ends are included, so merely touching another edge counts as a hit.
        if (ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f)
            return true;
    }
    return false;
}

// Removes the cheapest vertex whose removal does not make the outline cross itself, and queues the
// vertices whose costs have to be computed again. False means nothing can be removed.
bool SpriteMeshGenerator::path::select()
{
    const int n = static_cast<int>(m_Vertices.size());
    if (n < 5)
        return false;
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        const int k = min_cost();
        if (k < 0)
            return false;
        vertex& v = m_Vertices[k];
        const int ip = wrap(k - 1), iq = wrap(k + 1);
        bool accepted;
        if (v.sign < 0)
        {
            // Up to three edges change when a corner is replaced, and each is tested against the
            // present outline before any position is written, so a rejected attempt leaves the
            // path as it was.
            const Vector2f Pm = m_Vertices[ip].position + m_Vertices[ip].normal * v.shift;
            const Vector2f Qm = m_Vertices[iq].position + m_Vertices[iq].normal * v.shift;
            const Vector2f& P2 = m_Vertices[wrap(k - 2)].position;
            const Vector2f& Q2 = m_Vertices[wrap(k + 2)].position;
            accepted = !self_intersect(P2, Pm) && !self_intersect(Pm, Qm) && !self_intersect(Qm, Q2);
            if (accepted)
            {
                m_Vertices[ip].position = Pm;
                m_Vertices[iq].position = Qm;
                m_Pending.insert(m_Pending.end(), {wrap(k - 2), ip, iq, wrap(k + 2)});
            }
        }
        else
        {
            accepted = !self_intersect(m_Vertices[ip].position, m_Vertices[iq].position);
            if (accepted)
                m_Pending.insert(m_Pending.end(), {k, iq});
        }
        if (!accepted)
        {
            // Barring the vertex makes min_cost offer another one on the next attempt. It can
            // return once a nearby removal queues it again.
            v.cost = -1.0f;
            continue;
        }
        // v refers into the vector, so its cost has to be passed on before the erase makes the
        // reference invalid.
        m_Vertices[ip].accumulated += v.cost;
        m_Vertices[iq].accumulated += v.cost;
        m_Vertices.erase(m_Vertices.begin() + k);
        // The erase moves later vertices down by one. With k = 3 of 8 and a corner removed, the
        // queued 1, 2, 4, 5 become 1, 2, 3, 4.
        for (int& index : m_Pending)
            if (index > k)
                --index;
        return true;
    }
    return false;
}

// Intersects the line a-b with one side of the box: 1 is the left limit, 2 the right, 4 the upper
// y and 8 the lower y. The caller passes an edge whose ends lie on different sides of that limit,
// which rules out dividing by 0 for an edge parallel to it.
Vector2f SpriteMeshGenerator::path::clip_isec(const Vector2f& a, const Vector2f& b, int bound) const
{
    const float m = (b.y - a.y) / (b.x - a.x);
    const double k = static_cast<double>(a.y) - static_cast<double>(a.x) * static_cast<double>(m);
    double x, y;
    switch (bound)
    {
    case 1:
    case 2:
        x = bound == 1 ? m_MinX : m_MaxX;
        y = k + static_cast<double>(m) * x;
        break;
    case 4:
    case 8:
        y = bound == 8 ? m_MinY : m_MaxY;
        // A vertical edge has an infinite slope, which makes k unusable as well; its x is the same
        // everywhere, so it is taken from a.
        x = std::isfinite(m) ? (y - k) / static_cast<double>(m) : static_cast<double>(a.x);
        break;
    default:
        return Vector2f::zero;
    }
    return Vector2f(static_cast<float>(x), static_cast<float>(y));
}

// Cuts the polygon at one side of the box. Each edge contributes its end point if that is inside,
// plus the crossing point where the edge enters or leaves. The order is kept, and a path wholly
// outside becomes empty.
void SpriteMeshGenerator::path::clip_edge(int bound)
{
    const size_t n = m_Vertices.size();
    if (n == 0)
        return;
    auto inside = [this, bound](const Vector2f& p)
    {
        switch (bound)
        {
        case 1:
            return p.x >= m_MinX;
        case 2:
            return p.x <= m_MaxX;
        case 8:
            return p.y >= m_MinY;
        default:
            return p.y <= m_MaxY;
        }
    };
    std::vector<vertex> out;
    out.reserve(n + 4);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& current = m_Vertices[i].position;
        const Vector2f& next = m_Vertices[(i + 1) % n].position;
        const bool currentInside = inside(current);
        if (inside(next))
        {
            if (!currentInside)
                out.emplace_back(clip_isec(next, current, bound));
            out.emplace_back(next);
        }
        else if (currentInside)
            out.emplace_back(clip_isec(current, next, bound));
    }
    m_Vertices.swap(out);
}

// Each call works on the result of the one before, so after all four the outline lies within the
// box on every side.
void SpriteMeshGenerator::path::clip()
{
    clip_edge(1);
    clip_edge(2);
    clip_edge(8);
    clip_edge(4);
}

// Reduces the saved outline to the vertex count that detail asks for; 0 asks for the most vertices
// and 1 for the fewest. Mode 1 removes vertices by least added area and may move their neighbours,
// while other modes pick a subset of the existing vertices. Outlines under five vertices are not
// reduced.
void SpriteMeshGenerator::path::simplify(float detail, int mode)
{
    m_Vertices = m_Optimized;
    m_Pending.clear();
    const int n = static_cast<int>(m_Vertices.size());
    const float t = detail < 0.0f ? 0.0f : std::min(detail, 1.0f);
    // Vertices to aim for: 20 vertices at detail 0.25 give 15.
    int target = static_cast<int>(static_cast<float>(n) * (1.0f - t));
    if (n >= 5)
    {
        if (mode == 1)
        {
            target = std::max(target, 5);
            for (int i = 0; i < n; ++i)
                m_Pending.push_back(i);
            for (;;)
            {
                // Normals and signs of all queued vertices are brought up to date before any cost
                // is computed, because cvx_cost reads the normals of both neighbours.
                for (int i : m_Pending)
                {
                    dec(i);
                    inf(i);
                }
                for (int i : m_Pending)
                {
                    if (m_Vertices[wrap(i)].sign == 1)
                        cve_cost(i);
                    else
                        cvx_cost(i);
                }
                m_Pending.clear();
                // The size is read before the removal, so the round that starts at the target
                // still takes one vertex away: a target of 15 ends at 14 when every removal
                // succeeds.
                const int before = static_cast<int>(m_Vertices.size());
                const bool removed = select();
                if (before <= target || !removed)
                    break;
            }
        }
        else
        {
            // Two vertices far apart split the closed outline into two open chains. The vertex
            // farthest from each chord is then added, in the order given by the heap, so the broad
            // shape is settled before small detail.
            const int a = find_max_distance(0);
            const int b = find_max_distance(a);
            std::priority_queue<path_segment, std::vector<path_segment>, compare_path_segment> heap;
            auto push = [&](int s, int e)
            {
                path_segment segment(m_Vertices, s, e);
                if (segment.farthest != -1)
                    heap.push(segment);
            };
            push(a, b);
            push(b, a);
            std::vector<bool> keep(n, false);
            keep[a] = keep[b] = true;
            // The two starting vertices are already kept, so a target of 15 leaves room for 13
            // more. The lower limit of 4 prevents a collapse to a line, and the budget also bounds
            // the loop.
            int budget = std::max(target, 4) - 2;
            while (!heap.empty())
            {
                const path_segment segment = heap.top();
                heap.pop();
                keep[segment.farthest] = true;
                if (--budget <= 0)
                    break;
                push(segment.start, segment.farthest);
                push(segment.farthest, segment.end);
            }
            std::vector<vertex> kept;
            for (int i = 0; i < n; ++i)
                if (keep[i])
                    kept.push_back(m_Optimized[i]);
            m_Vertices.swap(kept);
        }
    }
    // Moving neighbours outwards can push them over the box, so solid outlines are cut back to it.
    // Mode 0 moves nothing, and holes are left alone.
    if (mode == 1 && m_Sign == '+')
        clip();
}

// ---- The generator ----

void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int width, int height, float detail,
                                    uint8_t alphaTolerance, bool holeDetection, unsigned extrude, float offset,
                                    int mode)
{
    // The reference stays unchanged to tell solids from holes, while contour uses up the working
    // copy.
    m_Reference = mask(pixels, width, height, alphaTolerance, extrude);
    m_Working = m_Reference;
    float sum = 0.0f;
    std::vector<vertex> traced;
    int sign;
    float area;
    while (contour(traced, sign, area))
    {
        if (sign == '-')
        {
            // Skipping is enough here: contour has already flipped the hole, so solid islands
            // inside it are still found later.
            if (!holeDetection)
                continue;
            // With automatic detail, holes under a quarter of the image are not worth their
            // vertices: in a 100 x 100 image that is an area below 2500. Since they are skipped
            // before the sum, they are not subtracted from the area either.
            if (detail < 0.0f && area < static_cast<float>(width) * static_cast<float>(height) * 0.25f)
                continue;
        }
        m_Paths.emplace_back(traced, width, height, sign, area, offset);
        sum += sign == '+' ? area : -area;
    }
    // Automatic detail needs the vertex counts and the net area of all outlines, so simplifying
    // cannot start inside the tracing loop.
    if (detail < 0.0f)
    {
        const uint32_t bits = 0x39D55555u;
        float scale;
        std::memcpy(&scale, &bits, 4);
        detail = evaluateLOD(scale, sum);
    }
    for (path& p : m_Paths)
    {
        p.simplify(detail, mode);
        // Rounds to whole pixels with halves going up: 2.5 becomes 3 and -0.5 becomes 0. The saved
        // copy keeps its fractions for another simplify call.
        for (vertex& v : p.m_Vertices)
            v.position = Vector2f(std::floor(v.position.x + 0.5f), std::floor(v.position.y + 0.5f));
    }
}

// Chooses the detail from the area available per triangle: the larger the area in relation to the
// count, the more vertices are kept. With a total of 10 and scale * area equal to 4 the result is
// 0.6.
float SpriteMeshGenerator::evaluateLOD(float scale, float area) const
{
    float total = 0.0f;
    // An outline of n vertices splits into n - 2 triangles; each hole is counted as a flat 2.
    for (const path& p : m_Paths)
        total += p.m_Sign == '-' ? 2.0f : static_cast<float>(p.m_Vertices.size()) - 2.0f;
    // No outline to share the area: the limit of the formula, keep every vertex.
    if (!(total > 0.0f))
        return 0.0f;
    return std::clamp(1.0f - scale * area / total, 0.0f, 1.0f);
}

// Works on a copy, so the straight vertices stay in the stored path. The index is not checked and
// must be below the number of paths.
SpriteMeshGenerator::path SpriteMeshGenerator::GetOptimizedPath(size_t i) const
{
    path copy = m_Paths[i];
    ProcessVertices(copy.m_Vertices);
    return copy;
}

// Joins the boxes stored in the paths. simplify does not measure them again, so the result
// describes the outlines before thinning. Without paths out is left untouched.
bool SpriteMeshGenerator::FindBounds(Rectf& out) const
{
    if (m_Paths.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const path& p : m_Paths)
    {
        minX = std::min(minX, p.m_MinX);
        minY = std::min(minY, p.m_MinY);
        maxX = std::max(maxX, p.m_MaxX);
        maxY = std::max(maxY, p.m_MaxY);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

void SpriteMeshGenerator::Decompose(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                                    bool snap) const
{
    // Returns before the arrays are cleared, so without paths the caller's old content stays in
    // them; past this point they are emptied even if tessellation fails.
    if (m_Paths.empty())
        return;
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (!tess)
        return;
    std::vector<vertex> outline;
    for (const path& p : m_Paths)
    {
        outline = p.m_Vertices;
        // Caller outlines come from assets and scripts: a point that is not a finite number, or
        // so far out that the sweep's intersection arithmetic overflows, would break the
        // tessellator, so its path is left out. Sprite outlines lie within a texture's pixels.
        const bool usable = std::all_of(outline.begin(), outline.end(),
                                        [](const vertex& v) {
                                            // Comparing this way round also catches NaN, for which
                                            // any such comparison is false.
                                            return std::fabs(v.position.x) <= kSmgMaxCoordinate &&
                                                   std::fabs(v.position.y) <= kSmgMaxCoordinate;
                                        });
        if (!usable)
        {
            ErrorString("Sprite mesh generation: an outline point is not a finite number within +-1e6; the outline "
                        "is left out");
            continue;
        }
        for (vertex& v : outline)
        {
            if (std::fabs(v.position.x) < kSmgMinCoordinate)
                v.position.x = 0.0f;
            if (std::fabs(v.position.y) < kSmgMinCoordinate)
                v.position.y = 0.0f;
        }
        ProcessVertices(outline);
        // The stride of a whole vertex lets the tessellator read the positions straight from the
        // list. It copies the points, so outline can be reused for the next path.
        if (!outline.empty())
            tessAddContour(tess, 2, &outline[0].position, sizeof(vertex), static_cast<int>(outline.size()));
    }
    // All contours go into one run, so holes cut into the solids around them and overlapping
    // solids merge. The output is triangles with two coordinates per vertex.
    if (tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
    {
        const TESSreal* points = tessGetVertices(tess);
        const TESSindex* elements = tessGetElements(tess);
        const int elementCount = tessGetElementCount(tess);
        const int pointCount = tessGetVertexCount(tess);
        // Where each tessellator vertex went: the first emitted vertex within the tolerance is
        // the same one every time it is looked up, so one search per tessellator vertex is enough.
        // The search looks only at the points whose x lies within the tolerance (points sorted by
        // x) and takes the earliest emitted among them: the vertex a walk over everything emitted
        // would find first.
        // One block for the four tables: small outlines are dominated by fixed costs.
        const size_t n = static_cast<size_t>(pointCount);
        std::vector<int> scratch(n * 4);
        int* emittedAs = scratch.data();
        int* isNew = emittedAs + n;
        int* byX = isNew + n;
        int* rankOf = byX + n;
        std::fill(emittedAs, emittedAs + n, -1);
        std::fill(isNew, isNew + n, 0);
        for (int t = 0; t < pointCount; ++t)
            byX[static_cast<size_t>(t)] = t;
        std::sort(byX, byX + n, [points](int a, int b) { return points[a * 2] < points[b * 2]; });
        for (int r = 0; r < pointCount; ++r)
            rankOf[static_cast<size_t>(byX[static_cast<size_t>(r)])] = r;
        auto firstEmittedNear = [&](int t)
        {
            const float x = points[t * 2], y = points[t * 2 + 1];
            int best = -1;
            auto consider = [&](int u)
            {
                // Only vertices that were emitted themselves are candidates, not those merged into
                // another. Otherwise merging could creep along a chain: of three points 0.8
                // tolerances apart, the second joins the first, but the third starts a vertex of
                // its own.
                if (isNew[static_cast<size_t>(u)] && std::fabs(points[u * 2 + 1] - y) <= kSmgEpsilon)
                {
                    const int index = emittedAs[static_cast<size_t>(u)];
                    if (best < 0 || index < best)
                        best = index;
                }
            };
            // Walks outwards from t in x order, first down and then up. The first point beyond the
            // tolerance ends the walk, since those after it are farther still.
            for (int r = rankOf[static_cast<size_t>(t)] - 1; r >= 0; --r)
            {
                const int u = byX[static_cast<size_t>(r)];
                if (!(std::fabs(points[u * 2] - x) <= kSmgEpsilon))
                    break;
                consider(u);
            }
            for (int r = rankOf[static_cast<size_t>(t)] + 1; r < pointCount; ++r)
            {
                const int u = byX[static_cast<size_t>(r)];
                if (!(std::fabs(points[u * 2] - x) <= kSmgEpsilon))
                    break;
                consider(u);
            }
            return best;
        };
        vertices.reserve(static_cast<size_t>(pointCount));
        indices.reserve(static_cast<size_t>(elementCount) * 3);
        bool overflow = false;
        for (int e = 0; e < elementCount * 3 && !overflow; ++e)
        {
            const TESSindex t = elements[e];
            if (t == TESS_UNDEF || t < 0 || t >= pointCount)
                continue;
            int& index = emittedAs[static_cast<size_t>(t)];
            if (index < 0)
            {
                index = firstEmittedNear(t);
                if (index < 0)
                {
                    // Tested before the push, so the largest index handed out is 65534 and the
                    // cast to uint16_t below cannot wrap.
                    if (vertices.size() >= kSmgMaxMeshVertices)
                    {
                        overflow = true;
                        break;
                    }
                    index = static_cast<int>(vertices.size());
                    isNew[static_cast<size_t>(t)] = 1;
                    vertices.push_back(Vector2f(points[t * 2], points[t * 2 + 1]));
                }
            }
            indices.push_back(static_cast<uint16_t>(index));
        }
        if (overflow)
        {
            ErrorString("Sprite mesh generation failed: the outline needs more than 65535 vertices");
            // A partial mesh would draw with pieces missing, so both arrays are emptied and the
            // caller gets no geometry at all.
            vertices.clear();
            indices.clear();
        }
    }
    tessDeleteTess(tess);
    // Rounding comes after merging and does not touch the indices, so vertices that land on the
    // same pixel stay separate.
    if (snap)
        for (Vector2f& p : vertices)
            p = Vector2f(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f));
}

// ---- Straight-line removal ----

bool IsStraightLine(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    // Being near the segment is required, not just near its line, so a point where the outline
    // doubles back beyond a or b is kept.
    return SmgDistanceToSegment(p, a, b) <= 0.0001f;
}

// Each point is tested against the last point kept and the next one in the outline, and the kept
// ones are gathered in place: one pass, where erasing each straight point moved the rest of a long
// outline once per point.
void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& v)
{
    if (v.size() >= 3)
    {
        // kept never runs ahead of i, so writing in place cannot overwrite a point still to be
        // read. From (0, 0), (1, 0), (2, 0), (2, 2) the second point is dropped and the third
        // moves into its slot.
        size_t kept = 1;
        for (size_t i = 1; i + 1 < v.size(); ++i)
            if (!IsStraightLine(v[i].position, v[kept - 1].position, v[i + 1].position))
                v[kept++] = v[i];
        v[kept++] = v.back();
        v.resize(kept);
    }
    // The pass above never tests the first and last points, whose neighbours lie across the seam
    // of the closed outline. The front goes first, so the test of the back uses the front that
    // remains; the size checks leave at least two points.
    if (v.size() >= 3 && IsStraightLine(v.front().position, v.back().position, v[1].position))
        v.erase(v.begin());
    if (v.size() >= 3 && IsStraightLine(v.back().position, v[v.size() - 2].position, v.front().position))
        v.pop_back();
}
