// The content build's light probe cells, read by the engine's light probes: the inner cells are
// a Delaunay tetrahedralisation (no probe inside a cell's sphere), a function linear in the
// position comes back exactly anywhere inside the hull whichever cell the walk starts from, and
// outside it the walk ends in an outer cell whose triangle, pushed out along the hull rays,
// passes through the point.
#include "tools/content-builder/ProbeTetrahedralization.h"

#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ProbeTetrahedralizationTests
{
// Coefficient k of a probe at p: a different linear function per coefficient.
float LinearProbe(int k, const Vector3f& p)
{
    // The slopes in x and y change with k, so a blend that mixes up two coefficients gives a wrong
    // number instead of passing by luck. For k = 2 at (1, 2, 4) the value is 0.2 + 3 - 2 + 1 =
    // 2.2.
    return 0.1f * float(k) + (1.0f + float(k)) * p.x - 0.5f * float(k) * p.y + 0.25f * p.z;
}

// Barycentric weights reproduce a linear function exactly, so probes filled from LinearProbe let a
// test compare a blend with LinearProbe at the query point itself, with no table of expected
// values.
class ProbeTetrahedralizationTest : public CameraTest
{
protected:
    // The cells into a light probes asset whose probes hold the linear coefficients.
    LightProbes& Load(const std::vector<Vector3f>& points, const ProbeCells& cells)
    {
        LightProbes& probes = *ObjectTransferTesting::Produce<LightProbes>();
        LightProbes::LightProbeData& data = probes.GetData();
        for (const Vector3f& p : points)
            data.m_Positions.push_back(p);
        // Rays are looked up by probe number, like the positions, so both lists must keep the
        // order of the points.
        for (const Vector3f& r : cells.hullRays)
            data.m_Tetrahedralization.m_HullRays.push_back(r);
        // The neighbours are indices into this same list, so the cells have to be copied in order
        // with none left out. A negative fourth index marks an outer cell and is copied as it is.
        for (const ProbeCell& c : cells.cells)
        {
            Tetrahedron t;
            for (int k = 0; k < 4; ++k)
            {
                t.indices[k] = c.indices[k];
                t.neighbors[k] = c.neighbors[k];
            }
            for (int e = 0; e < 12; ++e)
                t.matrix.m[e] = c.matrix[e];
            data.m_Tetrahedralization.m_Tetrahedra.push_back(t);
        }
        // One set of coefficients per point, in point order, so that set i belongs to position i.
        std::vector<SphericalHarmonicsL2> coefficients(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
                coefficients[i].sh[k] = LinearProbe(k, points[i]);
        probes.SetBakedCoefficients(coefficients.data(), int(points.size()));
        return probes;
    }
    // Points in the box from the origin to size. The braces around the three draws matter: a
    // braced list is evaluated left to right, so x, y and z take successive numbers, while a
    // parenthesised call would leave that order to the compiler. The generator's numbers are fixed
    // by the standard for a given seed; the mapping to floats may differ between standard
    // libraries.
    static std::vector<Vector3f> Scatter(int count, unsigned seed, const Vector3f& size)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Vector3f> points;
        for (int i = 0; i < count; ++i)
            points.push_back(Vector3f{unit(random) * size.x, unit(random) * size.y, unit(random) * size.z});
        return points;
    }
};

TEST_F(ProbeTetrahedralizationTest, InnerCellsAreDelaunayAndBlendALinearFunctionExactlyInsideTheHull)
{
    struct Case
    {
        int count;
        unsigned seed;
        Vector3f size;
    };
    // From the smallest set that has more than one cell to a large one spread wide but only 4
    // high, where thin cells are likelier.
    const Case cases[] = {{5, 1, Vector3f(1, 1, 1)}, {40, 2, Vector3f(6, 3, 8)}, {300, 3, Vector3f(20, 4, 20)}};
    for (const Case& c : cases)
    {
        const std::vector<Vector3f> points = Scatter(c.count, c.seed, c.size);
        ProbeCells cells;
        std::string error;
        ASSERT_TRUE(TetrahedralizeProbes(points, cells, error)) << error;
        LightProbes& probes = Load(points, cells);
        ASSERT_EQ(probes.Validate(), "") << c.count;

        int inner = 0;
        for (const ProbeCell& cell : cells.cells)
        {
            // An outer cell has only three probes, so there is no sphere to test.
            if (cell.indices[3] < 0)
                continue;
            ++inner;
            // The sphere through the cell's four probes holds no other probe.
            const Vector3f& o = points[size_t(cell.indices[0])];
            // Everything is taken relative to the first corner o, so offset runs from o to the
            // centre of the sphere and its length is the radius. With b, cc and d the unit axes,
            // det is 1, offset is (0.5, 0.5, 0.5) and the radius about 0.866. Swapping two corners
            // flips the sign of both det and the sum, so the winding does not matter.
            const Vector3f b = points[size_t(cell.indices[1])] - o, cc = points[size_t(cell.indices[2])] - o,
                           d = points[size_t(cell.indices[3])] - o;
            const double det = Dot(b, Cross(cc, d));
            const Vector3f offset = (Cross(cc, d) * Dot(b, b) + Cross(d, b) * Dot(cc, cc) + Cross(b, cc) * Dot(d, d)) *
                                    float(0.5 / det);
            const float radius = Magnitude(offset);
            for (size_t i = 0; i < points.size(); ++i)
            {
                // The cell's own corners lie on the sphere, at the radius itself, and are left out
                // of the strict comparison.
                if (int(i) != cell.indices[0] && int(i) != cell.indices[1] && int(i) != cell.indices[2] &&
                    int(i) != cell.indices[3])
                {
                    // The slack is relative, one part in ten thousand: for a radius of 2 a probe
                    // may come as near as 1.9998, which absorbs rounding when five probes lie
                    // almost on one sphere.
                    EXPECT_GT(Magnitude(points[i] - (o + offset)), radius * (1.0f - 1e-4f)) << c.count;
                }
            }
        }
        // Splitting the hull of n points, no four in one plane, into tetrahedra that use every
        // point takes at least n - 3 of them: 2 for 5 points, 297 for 300. Fewer would mean that
        // probes were dropped.
        EXPECT_GE(inner, c.count - 3);

        // Points inside the hull: blends of a few probes.
        std::mt19937 random(c.seed + 100);
        // Both ends of this distribution are included, hence count - 1.
        std::uniform_int_distribution<int> pick(0, c.count - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int q = 0; q < 200; ++q)
        {
            // Four different probes (never all in one plane), each with some weight.
            int chosen[4];
            // Draws again until the number differs from those already chosen. This ends because at
            // most three are taken and the smallest set has five.
            for (int j = 0; j < 4; ++j)
            {
                bool repeated = true;
                while (repeated)
                {
                    chosen[j] = pick(random);
                    repeated = false;
                    for (int i = 0; i < j; ++i)
                        repeated = repeated || chosen[i] == chosen[j];
                }
            }
            Vector3f p(0, 0, 0);
            float total = 0;
            for (int j = 0; j < 4; ++j)
            {
                // The least weight of 0.05 keeps the point off the faces of the chosen
                // tetrahedron. Dividing by the total makes the weights sum to 1, which keeps the
                // point inside the hull.
                const float w = unit(random) + 0.05f;
                p += points[size_t(chosen[j])] * w;
                total += w;
            }
            p /= total;
            // The start of the walk goes in through cell and the cell found comes back in it.
            // Every seventh query starts from -1, no cell known; the others start from a cell
            // unrelated to the point. With 40 cells, q = 14 gives -1 and q = 45 gives cell 5.
            int cell = q % 7 == 0 ? -1 : q % int(cells.cells.size());
            Vector4f weights;
            float t = 0.0f;
            SphericalHarmonicsL2 out;
            probes.GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, out);
            ASSERT_GE(cell, 0);
            EXPECT_GE(cells.cells[size_t(cell)].indices[3], 0) << "an inner cell holds a point inside the hull";
            // A point on or near a face may get a weight just below zero from rounding.
            EXPECT_GE(std::min(std::min(weights.x, weights.y), std::min(weights.z, weights.w)), -1e-4f);
            // The tolerance grows with the slope in x, 1 + k, and with the size of the box, as the
            // rounding error does. For k = 3 in the unit box it is 0.002 * 4 * 1.732, about 0.014.
            for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
                EXPECT_NEAR(out.sh[k], LinearProbe(k, p), 2e-3f * (1.0f + float(k)) * Magnitude(c.size))
                    << c.count << " probes, point " << p.x << " " << p.y << " " << p.z;
        }
    }
}

// Checks the links between the cells first, since the walk steps along them, and then asks for one
// point outside each hull triangle.
TEST_F(ProbeTetrahedralizationTest, OutsideTheHullTheWalkEndsInAnOuterCellWhoseRaysReachThePoint)
{
    const std::vector<Vector3f> points = Scatter(30, 7, Vector3f(5, 2, 5));
    ProbeCells cells;
    std::string error;
    ASSERT_TRUE(TetrahedralizeProbes(points, cells, error)) << error;
    LightProbes& probes = Load(points, cells);
    ASSERT_EQ(probes.Validate(), "");
    int outerCells = 0;
    for (size_t i = 0; i < cells.cells.size(); ++i)
    {
        const ProbeCell& cell = cells.cells[i];
        if (cell.indices[3] >= 0)
            continue;
        ++outerCells;
        // Each outer cell: its base's inner cell points back at it, and its edge neighbours are
        // outer cells that point back too.
        const ProbeCell& under = cells.cells[size_t(cell.neighbors[3])];
        EXPECT_GE(under.indices[3], 0);
        EXPECT_TRUE(under.neighbors[0] == int(i) || under.neighbors[1] == int(i) || under.neighbors[2] == int(i) ||
                    under.neighbors[3] == int(i));
        for (int k = 0; k < 3; ++k)
        {
            // Neighbours 0 to 2 lie across the edges of the base and slot 3 is the inner cell
            // under it, so only three slots of the side cell are searched for the link back.
            const ProbeCell& side = cells.cells[size_t(cell.neighbors[k])];
            EXPECT_LT(side.indices[3], 0);
            EXPECT_TRUE(side.neighbors[0] == int(i) || side.neighbors[1] == int(i) || side.neighbors[2] == int(i));
        }
    }
    EXPECT_GT(outerCells, 0);

    // A point a little out from the middle of each hull triangle.
    for (const ProbeCell& hull : cells.cells)
    {
        if (hull.indices[3] >= 0)
            continue;
        const Vector3f& a = points[size_t(hull.indices[0])];
        const Vector3f& b = points[size_t(hull.indices[1])];
        const Vector3f& c = points[size_t(hull.indices[2])];
        // Relies on the winding of an outer cell, for which this cross product points out of the
        // hull. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) it is (0, 0, -1), and p is (1/3,
        // 1/3, -0.5).
        const Vector3f p = (a + b + c) / 3.0f + Normalize(Cross(c - a, b - a)) * 0.5f;
        int cell = 0;
        Vector4f weights;
        float t = 0.0f;
        SphericalHarmonicsL2 out;
        probes.GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, out);
        ASSERT_GE(cell, 0);
        // Rays of neighbouring corners spread apart, so the point may belong to another outer cell
        // than the one it was made from. The checks below therefore use the cell found, not hull.
        const ProbeCell& found = cells.cells[size_t(cell)];
        ASSERT_LT(found.indices[3], 0) << "the walk ends outside the hull";
        EXPECT_NEAR(weights.x + weights.y + weights.z, 1.0f, 1e-4f);
        EXPECT_GE(t, 0.0f);
        Vector3f reached(0, 0, 0);
        const float w[3] = {weights.x, weights.y, weights.z};
        for (int k = 0; k < 3; ++k)
        {
            const int probe = found.indices[k];
            // One t moves all three corners, each along its own ray, before they are blended. In
            // the example above, with all rays (0, 0, -1), t = 0.5 and weights of 1/3 lead back to
            // p.
            reached += (points[size_t(probe)] + cells.hullRays[size_t(probe)] * t) * w[k];
        }
        EXPECT_LT(Magnitude(reached - p), 2e-3f) << "the pushed-out triangle passes through the point";
    }
}

TEST_F(ProbeTetrahedralizationTest, SetsWithNothingToBlendGiveNoCellsAndBadSetsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<Vector3f> points;
        const char* refusal; // null: accepted with no cells
    };
    std::vector<Vector3f> flat;
    // A constant y keeps the twelve points in one plane. Integer division picks the row and the
    // small shift breaks up the regular grid: i = 5 gives (1, 1, 1.2).
    for (int i = 0; i < 12; ++i)
        flat.push_back(Vector3f(float(i % 4), 1.0f, float(i / 4) + 0.1f * float(i % 3)));
    // One more than the limit, all at the origin. Expecting the "at most" message therefore also
    // requires the count to be refused before the repeated positions are.
    std::vector<Vector3f> tooMany(kMaxTetrahedralizedProbes + 1, Vector3f(0, 0, 0));
    const Case cases[] = {
        {"none", {}, nullptr},
        {"three", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, nullptr},
        {"one plane", flat, nullptr},
        {"twice at one place", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                Vector3f(1, 0, 0)},
         "stand at one place"},
        {"NaN", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, nan, 0), Vector3f(0, 0, 1)}, "no finite position"},
        {"too many", tooMany, "at most"},
    };
    for (const Case& c : cases)
    {
        ProbeCells cells;
        std::string error;
        const bool ok = TetrahedralizeProbes(c.points, cells, error);
        EXPECT_TRUE(cells.cells.empty()) << c.what;
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE(ok) << c.what << ": " << error;
            // Even without cells there is one ray per point, so a lookup by probe number stays in
            // range.
            EXPECT_EQ(cells.hullRays.size(), c.points.size()) << c.what;
        }
        else
        {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
        }
    }
}
} // namespace ProbeTetrahedralizationTests
