// Light probes: a unit cube of eight probes cut into five tetrahedra with twelve outer cells
// whose hull rays point away from the centre. Coefficients that are a linear function of the
// probe position come back as that function inside the cube and on its faces; a point outside
// takes its projection onto the hull. The cubic outer solve is checked against known roots,
// and malformed copies of the asset are refused as a whole.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Bit 0 of i gives x, bit 1 gives y and bit 2 gives z, so Corner(5) is (1, 0, 1). The tables of
// probe indices below rely on this order.
Vector3f Corner(int i)
{
    return Vector3f(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>((i >> 2) & 1));
}

// Coefficient k of the probe at p: a different linear function per coefficient.
float Linear(int k, const Vector3f& p)
{
    // For k = 0 this is x + 0.25z, which is 0 at Corner(0); for k = 26 it is 2.6 + 27x - 13y +
    // 0.25z. Since the slopes differ with k, a mix-up of coefficients or probes changes the
    // result.
    return 0.1f * static_cast<float>(k) + (1.0f + k) * p.x - 0.5f * k * p.y + 0.25f * p.z;
}

// The cube's cells: five inner tetrahedra, then one outer cell per hull triangle.
void BuildCube(LightProbes& probes)
{
    // Expects an object with no probes yet: everything is appended, and the cell indices count
    // from probe 0.
    LightProbes::LightProbeData& data = probes.GetData();
    const Vector3f centre(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < 8; ++i)
    {
        data.m_Positions.push_back(Corner(i));
        // Rays run parallel to the positions, one per probe under the same index, since all eight
        // corners lie on the hull. Corner(7) gets (0.5, 0.5, 0.5).
        data.m_Tetrahedralization.m_HullRays.push_back(Corner(i) - centre);
    }
    // The first cell is the central tetrahedron. Each of the others cuts off one corner (0, 3, 5
    // or 6), listed first, and its last three probes are the face shared with the central cell.
    // The hull loop below depends on that order.
    const int inner[5][4] = {{1, 2, 4, 7}, {0, 1, 2, 4}, {3, 1, 2, 7}, {5, 1, 4, 7}, {6, 2, 4, 7}};
    dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    for (const auto& t : inner)
    {
        Tetrahedron cell;
        for (int k = 0; k < 4; ++k)
            cell.indices[k] = t[k];
        // The inverse of the columns v0 - v3, v1 - v3, v2 - v3.
        const Vector3f v3 = Corner(t[3]);
        // Barycentric weights satisfy p - v3 = w0·c0 + w1·c1 + w2·c2, so the inverse of these
        // columns turns p - v3 into the first three weights, and the fourth is one minus their
        // sum.
        const Vector3f c0 = Corner(t[0]) - v3, c1 = Corner(t[1]) - v3, c2 = Corner(t[2]) - v3;
        const double m[3][3] = {{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}};
        // Never 0 for these cells: its magnitude is 2 for the central tetrahedron and 1 for the
        // four corner ones, so the division below is well defined.
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // Cofactor of (c, r) over the determinant.
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1i = (r + 1) % 3, c2i = (r + 2) % 3;
                // Taking the row and column indices cyclically modulo 3 already gives the cofactor
                // its sign, so no alternating factor is needed. The rows are picked from c and the
                // columns from r, which does the transposition an inverse needs.
                const double cof = m[r1][c1i] * m[r2][c2i] - m[r1][c2i] * m[r2][c1i];
                cell.matrix.Get(r, c) = static_cast<float>(cof / det);
            }
        // Inner cells are stored first, as 0 to 4, and the twelve outer ones follow as 5 to 16.
        // The tests tell the two kinds apart by that index.
        cells.push_back(cell);
    }
    // Hull triangles: the faces of the corner tetrahedra that hold their even corner.
    for (int t = 1; t < 5; ++t)
        for (int k = 1; k < 4; ++k)
        {
            // Dropping probe k = 1, 2 or 3 keeps the cut-off corner, so the triangle is half of a
            // cube side. Dropping k = 0 would give the face shared with the central cell, which is
            // not on the hull.
            int tri[3], n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    tri[n++] = inner[t][j];
            const Vector3f a = Corner(tri[0]), b = Corner(tri[1]), c = Corner(tri[2]);
            Vector3f normal = Cross(c - a, b - a);
            if (Dot(normal, (a + b + c) / 3.0f - centre) < 0.0f)
            {
                // Swapping two probes along with negating the normal keeps the stored winding in
                // step with it: Cross(c - a, b - a) over the stored order points outwards for each
                // outer cell.
                std::swap(tri[1], tri[2]);
                normal = -normal;
            }
            normal = Normalize(normal);
            Tetrahedron cell;
            cell.indices[0] = tri[0];
            cell.indices[1] = tri[1];
            cell.indices[2] = tri[2];
            cell.indices[3] = -2; // quadratic: with radial rays the root is linear in p
            // t = n·(p − centre) / d − 1, with d = n·(v0 − centre): a = 0, b = 1, c = −t.
            const float d = Dot(normal, Corner(tri[0]) - centre);
            for (int col = 0; col < 4; ++col)
                cell.matrix.Get(0, col) = 0.0f;
            cell.matrix.Get(1, 0) = cell.matrix.Get(1, 1) = cell.matrix.Get(1, 2) = 0.0f;
            cell.matrix.Get(1, 3) = 1.0f;
            cell.matrix.Get(2, 0) = -normal.x / d;
            cell.matrix.Get(2, 1) = -normal.y / d;
            cell.matrix.Get(2, 2) = -normal.z / d;
            cell.matrix.Get(2, 3) = Dot(normal, centre) / d + 1.0f;
            cells.push_back(cell);
        }
    // Neighbours: across the face opposite probe k, the cell holding the other probes of that
    // face (an outer cell's faces 0 to 2 are edges shared with the next outer cell).
    const int count = static_cast<int>(cells.size());
    // True if cell o has the probe among its corners. An outer cell has only three, because its
    // fourth index is a negative marker and not a probe.
    auto holds = [&](int o, int probe)
    {
        const Tetrahedron& other = cells[static_cast<size_t>(o)];
        const int m = other.indices[3] < 0 ? 3 : 4;
        for (int j = 0; j < m; ++j)
            if (other.indices[j] == probe)
                return true;
        return false;
    };
    // Runs once all the cells exist, since a neighbour may come later in the array than the cell
    // that refers to it.
    for (int i = 0; i < count; ++i)
    {
        Tetrahedron& cell = cells[static_cast<size_t>(i)];
        const bool outer = cell.indices[3] < 0;
        for (int k = 0; k < 4; ++k)
        {
            // Three probes for an inner face or for an outer cell's base (k = 3, where nothing is
            // skipped), and two for an outer cell's edge.
            std::vector<int> face;
            for (int j = 0; j < (outer ? 3 : 4); ++j)
                if (j != k)
                    face.push_back(cell.indices[j]);
            cell.neighbors[k] = -1;
            for (int o = 0; o < count; ++o)
            {
                const bool otherOuter = cells[static_cast<size_t>(o)].indices[3] < 0;
                // Inner faces join an inner or outer cell; an outer cell's base joins an inner one,
                // its edges another outer cell.
                if (o == i || (outer && otherOuter != (k < 3)))
                    continue;
                bool all = true;
                for (int probe : face)
                    all = all && holds(o, probe);
                if (all)
                {
                    // The first match is the only one: the hull is closed, so two cells at most
                    // share a face, and exactly two outer cells share a hull edge.
                    cell.neighbors[k] = o;
                    break;
                }
            }
        }
    }
    std::vector<SphericalHarmonicsL2> coefficients(8);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            coefficients[static_cast<size_t>(i)].sh[k] = Linear(k, Corner(i));
    probes.SetBakedCoefficients(coefficients.data(), 8);
}

class LightProbesTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        probes = ObjectTransferTesting::Produce<LightProbes>();
        BuildCube(*probes);
        // A fatal failure here keeps the test body from running, so each test starts from a cube
        // that passed validation.
        ASSERT_EQ(probes->Validate(), "");
    }
    LightProbes* probes = nullptr;
};

// Barycentric weights rebuild p itself from the corners, so they also rebuild any linear function
// of p, whichever cell is chosen.
TEST_F(LightProbesTest, ALinearFunctionIsReproducedInsideAndOnTheFaces)
{
    struct Case
    {
        Vector3f p;
        int start;
    };
    // The second value is the cell the search starts from: inner cells, outer cells (10 and 16),
    // and the out-of-range -1 and 99. None of them may change the answer. The points with a
    // coordinate of 0 or 1 lie on the hull.
    const Case cases[] = {
        {Vector3f(0.3f, 0.6f, 0.2f), -1},  {Vector3f(0.9f, 0.1f, 0.5f), 0},  {Vector3f(0.5f, 0.5f, 0.5f), 16},
        {Vector3f(0.25f, 0.75f, 1.0f), 3}, {Vector3f(1.0f, 0.3f, 0.6f), 99}, {Vector3f(0.5f, 0.5f, 0.0f), 10},
        {Vector3f(0.05f, 0.95f, 0.5f), 2},
    };
    for (const Case& c : cases)
    {
        int cell = c.start;
        Vector4f weights;
        float t = 0.0f;
        SphericalHarmonicsL2 out;
        probes->GetInterpolatedLightProbe(c.p, 1.0f, cell, weights, t, out);
        // Points on a face belong to more than one cell, so only a valid index is required and not
        // a particular one.
        ASSERT_GE(cell, 0);
        EXPECT_NEAR(weights.x + weights.y + weights.z + weights.w, 1.0f, 1e-5f);
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            EXPECT_NEAR(out.sh[k], Linear(k, c.p), 2e-4f) << "point " << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

TEST_F(LightProbesTest, APointOutsideTakesItsProjectionOntoTheHull)
{
    int cell = 0;
    Vector4f weights;
    float t = 0.0f;
    SphericalHarmonicsL2 out;
    // The point is 1.5 from the centre and the hull 0.5 along the same line, a ratio of 3, hence t
    // = 3 - 1 = 2. The projection (1, 0.5, 0.5) lies on the diagonal shared by two hull triangles,
    // so either outer cell is a correct answer.
    probes->GetInterpolatedLightProbe(Vector3f(2.0f, 0.5f, 0.5f), 1.0f, cell, weights, t, out);
    ASSERT_GE(cell, 5) << "an outer cell";
    EXPECT_EQ(weights.w, 0.0f);
    EXPECT_NEAR(weights.x + weights.y + weights.z, 1.0f, 1e-5f);
    EXPECT_NEAR(t, 2.0f, 1e-5f) << "the hull pushed out three times its distance from the centre";
    for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
        EXPECT_NEAR(out.sh[k], Linear(k, Vector3f(1.0f, 0.5f, 0.5f)), 2e-4f);
}

TEST_F(LightProbesTest, RealtimeCoefficientsAddScaledAndAreRefusedForTheWrongCount)
{
    dynamic_array<SphericalHarmonicsL1> realtime;
    realtime.resize_initialized(8, SphericalHarmonicsL1{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    dynamic_array<SphericalHarmonicsL1> wrong;
    wrong.resize_initialized(3, SphericalHarmonicsL1{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    // Three entries against eight probes: the set must be refused, so the next query at full scale
    // still returns the baked value alone.
    probes->SetRealtimeCoefficients(&wrong);
    SphericalHarmonicsL2 out;
    probes->GetCombinedProbe(0, 1.0f, out);
    EXPECT_EQ(out.sh[0], Linear(0, Corner(0)));
    probes->SetRealtimeCoefficients(&realtime);
    probes->GetCombinedProbe(0, 0.5f, out);
    // The baked value is 0 here and the realtime one is 1, so a scale of 0.5 gives exactly 0.5.
    EXPECT_EQ(out.sh[0], Linear(0, Corner(0)) + 0.5f);
    // `out` still holds 0.5 from the query before, so a 0 shows that the call overwrites it.
    probes->GetCombinedProbe(42, 1.0f, out);
    EXPECT_EQ(out.sh[0], 0.0f) << "beyond both arrays";
    // Detaches the array before it goes out of scope, in case the object holds the pointer.
    probes->SetRealtimeCoefficients(nullptr);
}

TEST(LightProbeSolveTest, TheCubicOuterCellFindsTheDoublePrecisionRoot)
{
    // The cubic is t³ + a·t² + b·t + c. The first case is (t - 1)(t - 2)(t - 3), whose largest
    // root is 3. The last is (t - 1)³, whose true root is 1, but the expected value is the
    // fallback 0.
    struct Case
    {
        double a, b, c;
        double root;
    };
    // Three real roots take the largest; one real root is that root. Where S is 0 (all zero, or
    // a triple root) the division would give NaN: the hull triangle itself is used.
    const Case cases[] = {
        {-6.0, 11.0, -6.0, 3.0}, {0.0, 1.0, 1.0, -0.6823278038280193}, {0.0, 0.0, 0.0, 0.0}, {-3.0, 3.0, -1.0, 0.0}};
    // With equal rays the triangle only slides along z and keeps its shape, so the weights stay
    // well defined for any t.
    const Vector3f v0(0, 0, 0), v1(0, 1, 0), v2(1, 0, 0);
    const Vector3f* positions[3] = {&v0, &v1, &v2};
    dynamic_array<Vector3f> rays;
    rays.push_back(Vector3f(0, 0, 1));
    rays.push_back(Vector3f(0, 0, 1));
    rays.push_back(Vector3f(0, 0, 1));
    for (const Case& c : cases)
    {
        Tetrahedron cell;
        // A fourth index of -1 selects the cubic solve, where the cube's outer cells use -2 for
        // the quadratic one.
        cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = -1;
        // With the first three columns at zero the point has no influence, and the last column
        // alone sets a, b and c.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                cell.matrix.Get(r, col) = 0.0f;
        cell.matrix.Get(0, 3) = static_cast<float>(c.a);
        cell.matrix.Get(1, 3) = static_cast<float>(c.b);
        cell.matrix.Get(2, 3) = static_cast<float>(c.c);
        Vector4f weights;
        float t = 0.0f;
        GetBarycentricCoordinatesForOuterCell(positions, rays, Vector3f(0.25f, 0.25f, 0.5f), cell, weights, t);
        EXPECT_NEAR(t, c.root, 1e-5) << c.a << " " << c.b << " " << c.c;
        EXPECT_FALSE(std::isnan(weights.x)) << c.a;
    }
}

TEST_F(LightProbesTest, MalformedCopiesAreRefusedAndAnswerAsEmpty)
{
    struct Case
    {
        const char* name;
        std::function<void(LightProbes::LightProbeData&)> spoil;
    };
    // Each case breaks one rule of an otherwise valid cube. Index 8 is one past the last probe, -3
    // is below the -1 that means no neighbour, and five rays leave hull probes 5 to 7 without one.
    const Case cases[] = {
        {"probe index out of range",
         [](LightProbes::LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[2].indices[1] = 8; }},
        {"neighbour out of range",
         [](LightProbes::LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[7].neighbors[0] = -3; }},
        {"hull probe without a ray",
         [](LightProbes::LightProbeData& d) { d.m_Tetrahedralization.m_HullRays.resize_uninitialized(5); }},
        {"probe set past the probes",
         [](LightProbes::LightProbeData& d)
         {
             ProbeSetIndex set;
             // Offset and size are each within the eight probes, and only their sum, 9, runs past
             // the end.
             set.m_Offset = 4;
             set.m_Size = 5;
             d.m_ProbeSets.push_back(set);
         }},
        {"map keys out of order",
         [](LightProbes::LightProbeData& d)
         {
             ProbeSetIndex set;
             // Gives both map entries an existing set 0 to refer to, which leaves the descending
             // keys as the error.
             d.m_ProbeSets.push_back(set);
             d.m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(Hash128(2, 0), 0));
             d.m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(Hash128(1, 0), 0));
         }},
        {"non-finite position", [](LightProbes::LightProbeData& d) { d.m_Positions[3].y = std::nanf(""); }},
    };
    for (const Case& c : cases)
    {
        LightProbes* copy = ObjectTransferTesting::Produce<LightProbes>();
        BuildCube(*copy);
        c.spoil(copy->GetData());
        CapturedLog log;
        EXPECT_FALSE(copy->ValidateAndReport()) << c.name;
        EXPECT_TRUE(log.Contains("LightProbes: invalid data (")) << c.name << ": " << log.Text();
        // Cell and weights start with values other than the expected ones, so the checks below
        // prove that the query wrote them.
        int cell = 0;
        Vector4f weights(1, 1, 1, 1);
        float t = 0.0f;
        SphericalHarmonicsL2 out;
        copy->GetInterpolatedLightProbe(Vector3f(0.5f, 0.5f, 0.5f), 1.0f, cell, weights, t, out);
        EXPECT_EQ(cell, -1) << c.name;
        EXPECT_EQ(weights.x, 0.0f) << c.name;
        for (float v : out.sh)
            EXPECT_EQ(v, 0.0f) << c.name;
    }
}

// Finite values near the float limit pass the check, but their weights and sums overflow: a
// query gives finite harmonics, never NaN.
TEST_F(LightProbesTest, HugeFiniteStoredValuesNeverGiveNaNHarmonics)
{
    struct Case
    {
        const char* name;
        std::function<void(LightProbes&)> spoil;
    };
    // 3e38 is just below the float maximum of about 3.4e38, so adding two such values gives
    // infinity, and infinity minus infinity gives NaN.
    const Case cases[] = {
        {"huge cell matrix",
         [](LightProbes& p)
         {
             for (Tetrahedron& t : p.GetData().m_Tetrahedralization.m_Tetrahedra)
                 for (float& e : t.matrix.m)
                     e = e >= 0.0f ? 3e38f : -3e38f;
         }},
        {"huge positions and rays",
         [](LightProbes& p)
         {
             p.GetData().m_Positions[7] = Vector3f(3e38f, -3e38f, 3e38f);
             p.GetData().m_Tetrahedralization.m_HullRays[0] = Vector3f(-3e38f, 3e38f, 3e38f);
         }},
        {"huge coefficients of both signs",
         [](LightProbes& p)
         {
             std::vector<SphericalHarmonicsL2> c(8);
             for (int i = 0; i < 8; ++i)
                 for (float& v : c[static_cast<size_t>(i)].sh)
                     v = (i & 1) ? 3e38f : -3e38f;
             p.SetBakedCoefficients(c.data(), 8);
         }},
    };
    const Vector3f points[] = {Vector3f(0.3f, 0.6f, 0.2f), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(2.0f, 0.5f, 0.5f),
                               Vector3f(-3.0f, 4.0f, 0.5f), Vector3f(0.9f, 0.1f, 0.5f)};
    for (const Case& c : cases)
    {
        LightProbes* copy = ObjectTransferTesting::Produce<LightProbes>();
        BuildCube(*copy);
        c.spoil(*copy);
        ASSERT_TRUE(copy->ValidateAndReport()) << c.name;
        // Declared outside the loop so that each query starts from the cell the previous one left,
        // as a caller tracking a moving point would do.
        int cell = -1;
        for (const Vector3f& p : points)
        {
            Vector4f weights;
            float t = 0.0f;
            SphericalHarmonicsL2 out;
            copy->GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, out);
            for (float v : out.sh)
                ASSERT_TRUE(std::isfinite(v)) << c.name << " at " << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST_F(LightProbesTest, TheStoredFormRoundTrips)
{
    // The range covers probes 2 to 4, inside the eight, so the object stays valid with the set
    // added.
    ProbeSetIndex set;
    set.m_Hash = Hash128(5, 6);
    set.m_Offset = 2;
    set.m_Size = 3;
    probes->GetData().m_ProbeSets.push_back(set);
    probes->GetData().m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(Hash128(5, 6), 0));
    ObjectTransferTesting::ExpectRoundTripsAllWays<LightProbes>(
        *probes, [] { return ObjectTransferTesting::Produce<LightProbes>(); },
        [&](LightProbes& read)
        {
            EXPECT_EQ(read.Validate(), "");
            EXPECT_EQ(read.GetData().GetNumProbes(), 8);
            // Five inner cells and twelve outer ones.
            EXPECT_EQ(read.GetData().m_Tetrahedralization.m_Tetrahedra.size(), 17u);
            // The last coefficient of the last probe, compared exactly, so lost or shifted data at
            // the end of the array shows up.
            EXPECT_EQ(read.GetBakedCoefficients()[7].sh[26], Linear(26, Corner(7)));
            // The key leads through the map to set 0 and its offset and size; a key that is not in
            // the map gives (-1, 0).
            EXPECT_EQ(read.GetNonTetrahedralizedProbeSetIndexOffsetAndSize(Hash128(5, 6)), std::make_pair(2, 3));
            EXPECT_EQ(read.GetNonTetrahedralizedProbeSetIndexOffsetAndSize(Hash128(5, 7)), std::make_pair(-1, 0));
        });
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*probes, tree);
    EXPECT_STREQ(ObjectTransferTesting::FindNode(tree.Root(), "m_NonTetrahedralizedProbeSetIndexMap").Type(), "map");
}
} // namespace
