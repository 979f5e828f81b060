// Convex hulls and height fields: a large hull is cut to 256 vertices that still hold every
// point, cooking hands Bullet only the points that can be vertices and cooks the same hulls,
// small hulls keep their corners, bad points are refused, hulls and fields answer rays scaled,
// bodies rest on them and fall off them, and shapes hold them until they let go.
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btMatrix3x3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ConvexHeightFieldTests
{
using namespace physx;

class ConvexHeightField : public physx::testing::KitTest
{
protected:
    static PxConvexMeshDesc Desc(const std::vector<PxVec3>& points)
    {
        PxConvexMeshDesc desc;
        desc.points = {PxU32(points.size()), sizeof(PxVec3), points.data()};
        desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        return desc;
    }
    PxConvexMesh* Cook(const std::vector<PxVec3>& points)
    {
        physx::testing::ByteStream bytes;
        if (!cooking->cookConvexMesh(Desc(points), bytes))
            return nullptr;
        return physics->createConvexMesh(bytes);
    }
    // A field of rows × columns samples with height(row, column).
    template<class Height>
    PxHeightField* Field(PxU32 rows, PxU32 columns, Height&& height)
    {
        samples.assign(size_t(rows) * columns, PxHeightFieldSample());
        for (PxU32 r = 0; r < rows; ++r)
            for (PxU32 c = 0; c < columns; ++c)
                samples[size_t(r) * columns + c].height = height(r, c);
        PxHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samplesData = samples.data();
        return physics->createHeightField(desc);
    }

    std::vector<PxHeightFieldSample> samples;
};

// The corners of a box of half size h, and its centre.
std::vector<PxVec3> BoxCorners(const PxVec3& h)
{
    std::vector<PxVec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    corners.emplace_back(0.0f, 0.0f, 0.0f);
    return corners;
}

TEST_F(ConvexHeightField, LargeHullIsCutTo256VerticesHoldingEveryPoint)
{
    // 10,000 points, most on a squashed sphere's surface (each one a vertex of the full hull).
    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> inside(0.0f, 1.0f);
    std::vector<PxVec3> points;
    for (int i = 0; i < 10000; ++i)
    {
        PxVec3 p{normal(random), normal(random), normal(random)};
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const float radius = i % 10 == 0 ? inside(random) : 1.0f;
        points.emplace_back(3.0f * radius * p.x / length, radius * p.y / length, 2.0f * radius * p.z / length);
    }
    PxConvexMesh* hull = Cook(points);
    ASSERT_NE(hull, nullptr);
    EXPECT_LE(hull->getNbVertices(), 256u);
    EXPECT_GE(hull->getNbVertices(), 200u);
    int outside = 0;
    for (const PxVec3& p : points)
        for (PxU32 f = 0; f < hull->getNbPolygons(); ++f)
        {
            PxVec3 n;
            PxReal d;
            ASSERT_TRUE(hull->getPlane(f, n, d));
            if (n.x * p.x + n.y * p.y + n.z * p.z > d + 1e-4f)
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    // Widened, but not by much: the ellipsoid's volume is 4/3 π · 6 ≈ 25.1.
    EXPECT_GT(hull->getVolume(), 24.0f);
    EXPECT_LT(hull->getVolume(), 27.0f);
    hull->release();
}

// The cut's farthest vertex beyond a face against the plain scan in order (strictly greater
// than the best so far, which starts at the tolerance): vertex counts 0 to 13 (every length of
// the last partial group of four), planes through and far outside the cloud, vertices repeated so
// that equal distances fall in different lanes and in the tail, and a NaN vertex.
TEST(HullCut, TheFarthestVertexBeyondAFaceIsThePlainScans)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(-1.0f, 1.0f);
    const auto plain = [](const PxVec3& n, float d, const std::vector<PxVec3>& vertices)
    {
        std::pair<float, PxU32> best(1e-6f * std::fabs(d) + 1e-7f, PxU32(-1));
        for (PxU32 v = 0; v < vertices.size(); ++v)
        {
            const float out = (n.x * vertices[v].x + n.y * vertices[v].y) + n.z * vertices[v].z - d;
            if (out > best.first)
                best = {out, v};
        }
        return best;
    };
    int checked = 0, found = 0;
    for (int count = 0; count <= 13; ++count)
        for (int trial = 0; trial < 40; ++trial)
        {
            std::vector<PxVec3> vertices;
            for (int v = 0; v < count; ++v)
                vertices.push_back(PxVec3{place(random), place(random), place(random)});
            // Copies of earlier vertices: the same distance at a later index.
            if (count > 2 && trial % 3 == 0)
                vertices[count - 1] = vertices[trial % (count - 1)];
            if (count > 5 && trial % 4 == 1)
                vertices[count / 2 + 1] = vertices[1];
            if (count > 3 && trial % 7 == 2)
                vertices[trial % count].y = std::numeric_limits<float>::quiet_NaN();
            PxVec3 n{place(random), place(random), place(random)};
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            n = PxVec3(n.x / length, n.y / length, n.z / length);
            const float d = trial % 5 == 0 ? 10.0f : 0.5f * place(random);
            const std::pair<float, PxU32> want = plain(n, d, vertices);
            const std::pair<float, PxU32> got = kit::FarthestVertexBeyond(n, d, vertices);
            EXPECT_EQ(got.second, want.second) << "count " << count << " trial " << trial;
            if (want.second != PxU32(-1))
            {
                EXPECT_EQ(got.first, want.first) << "count " << count << " trial " << trial;
                ++found;
            }
            ++checked;
        }
    EXPECT_EQ(checked, 14 * 40);
    EXPECT_GT(found, 300);
}

// The widening factor against the plain scan of every point along every face beyond the centre:
// a ball's hull (the farthest points in the shell), faces far outside the cloud (every point in
// the core, which must still be scanned), faces through the cloud and behind the centre, a
// normal longer than a unit, and a NaN point.
TEST(HullWidening, TheFactorIsThePlainScansOverEveryPoint)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-1.0f, 1.0f);
    std::vector<PxVec3> cloud;
    while (cloud.size() < 3000)
    {
        const PxVec3 p{place(random), place(random), place(random)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f)
            cloud.push_back(p);
    }
    const auto faces = [](float distance, float length)
    {
        std::vector<PxVec3> normals;
        for (int i = 0; i < 40; ++i)
        {
            const float a = 0.37f * float(i), b = 0.11f * float(i);
            normals.emplace_back(length * std::cos(a) * std::cos(b), length * std::sin(a) * std::cos(b),
                                 length * std::sin(b));
        }
        return std::make_pair(normals, std::vector<PxReal>(normals.size(), distance));
    };
    std::vector<PxVec3> withNaN = cloud;
    withNaN[5].y = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::pair<std::vector<PxVec3>, std::vector<PxReal>> planes;
        PxVec3 centre;
        const std::vector<PxVec3>* points;
    };
    const Case cases[] = {
        {"faces just inside the ball", faces(0.95f, 1.0f), PxVec3(0.0f, 0.0f, 0.0f), &cloud},
        {"faces far outside the cloud", faces(10.0f, 1.0f), PxVec3(0.0f, 0.0f, 0.0f), &cloud},
        {"faces through the cloud, off centre", faces(0.3f, 1.0f), PxVec3(0.4f, -0.2f, 0.1f), &cloud},
        {"faces behind the centre", faces(-0.5f, 1.0f), PxVec3(0.0f, 0.0f, 0.0f), &cloud},
        {"normals longer than a unit, the farthest in the core", faces(1.5f, 2.5f), PxVec3(0.0f, 0.0f, 0.0f), &cloud},
        {"a NaN point", faces(0.9f, 1.0f), PxVec3(0.0f, 0.0f, 0.0f), &withNaN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<PxVec3>& normals = c.planes.first;
        const std::vector<PxReal>& distances = c.planes.second;
        double expected = 1.0;
        for (size_t f = 0; f < normals.size(); ++f)
        {
            const PxVec3 n = normals[f];
            const double inner = double(distances[f]) - double(n.x * c.centre.x + n.y * c.centre.y + n.z * c.centre.z);
            if (!(inner > 0.0))
                continue;
            float farthest = 0.0f;
            for (const PxVec3& p : *c.points)
            {
                const float out = n.x * (p.x - c.centre.x) + n.y * (p.y - c.centre.y) + n.z * (p.z - c.centre.z);
                farthest = out > farthest ? out : farthest;
            }
            expected = std::max(expected, double(farthest) / inner);
        }
        const double factor =
            kit::HullWideningFactor(normals, distances, c.centre, c.points->data(), PxU32(c.points->size()));
        EXPECT_EQ(expected, factor);
    }
}

// Clouds for the hull candidates: each a fault the sorting-out could make.
struct Cloud
{
    const char* name;
    std::vector<PxVec3> points;
    float mostKept; // at most this share of the points is handed on
    bool cut;       // more than 256 hull vertices: the cooked bytes are the same to the byte
};

std::vector<PxVec3> BallInside(std::mt19937& random, size_t count)
{
    std::uniform_real_distribution<float> place(-1.0f, 1.0f);
    std::vector<PxVec3> points;
    while (points.size() < count)
    {
        const PxVec3 p{place(random), place(random), place(random)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f)
            points.push_back(p);
    }
    return points;
}

std::vector<Cloud> CandidateClouds()
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> place(-1.0f, 1.0f), unit(0.0f, 1.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<Cloud> clouds;
    clouds.push_back({"a ball's inside", BallInside(random, 10000), 0.2f, true});

    std::vector<PxVec3> surface;
    for (int i = 0; i < 4000; ++i)
    {
        const PxVec3 p{normal(random), normal(random), normal(random)};
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        surface.emplace_back(3.0f * p.x / length, p.y / length, 2.0f * p.z / length);
    }
    clouds.push_back({"an ellipsoid's surface, every point a vertex", surface, 1.0f, true});

    std::vector<PxVec3> lattice;
    for (int x = -5; x <= 5; ++x)
        for (int y = -5; y <= 5; ++y)
            for (int z = -5; z <= 5; ++z)
                lattice.emplace_back(float(x), float(y), float(z));
    clouds.push_back({"a lattice box, points on its faces and edges", lattice, 0.6f, false});

    std::vector<PxVec3> slab = BallInside(random, 3000);
    for (PxVec3& p : slab)
        p.y *= 0.01f;
    clouds.push_back({"a thin slab", slab, 0.5f, false});

    std::vector<PxVec3> needle;
    for (int i = 0; i < 3000; ++i)
        needle.push_back(PxVec3{1e4f + 100.0f * place(random), -2e3f + place(random), 500.0f + place(random)});
    clouds.push_back({"a needle far from the origin", needle, 1.0f, false});

    // A turned cube's corners, points within two grid steps inside its faces (some of them round
    // outward and become vertices) and points deep inside.
    const btMatrix3x3 turning(btQuaternion(0.3f, -0.5f, 0.2f, 0.78f).normalized());
    const auto turn = [&](const PxVec3& p)
    {
        const btVector3 t = turning * btVector3(p.x, p.y, p.z);
        return PxVec3(t.x(), t.y(), t.z());
    };
    std::vector<PxVec3> cube;
    for (int i = 0; i < 8; ++i)
        cube.push_back(turn(PxVec3((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f)));
    PxVec3 lo = cube[0], hi = cube[0];
    for (const PxVec3& c : cube)
    {
        lo = PxVec3(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
        hi = PxVec3(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
    }
    const PxVec3 size(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    const float step = std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z) / 10216.0f;
    for (int i = 0; i < 3000; ++i)
    {
        const int axis = i % 3;
        const float side = (i / 3) % 2 == 0 ? 1.0f : -1.0f;
        PxVec3 local{0.95f * place(random), 0.95f * place(random), 0.95f * place(random)};
        (&local.x)[axis] = side * (1.0f - 2.0f * step * unit(random));
        cube.push_back(turn(local));
    }
    for (int i = 0; i < 2000; ++i)
        cube.push_back(turn(PxVec3{0.9f * place(random), 0.9f * place(random), 0.9f * place(random)}));
    clouds.push_back({"a turned cube, points just inside its faces", cube, 0.7f, false});

    std::vector<PxVec3> repeated;
    const std::vector<PxVec3> few = BallInside(random, 300);
    for (int copy = 0; copy < 5; ++copy)
        repeated.insert(repeated.end(), few.begin(), few.end());
    clouds.push_back({"repeated points", repeated, 1.0f, false});

    clouds.push_back({"fewer than 1,024 points", BallInside(random, 1023), 1.0f, false});

    // Sizes whose grid and margins overflow or underflow the floats' range.
    for (const float scale : {1e37f, 1e-20f})
    {
        std::vector<PxVec3> scaled = BallInside(random, 2000);
        for (PxVec3& p : scaled)
            p = PxVec3(p.x * scale, p.y * scale, p.z * scale);
        clouds.push_back({scale > 1.0f ? "a ball of size 1e37" : "a ball of size 1e-20", scaled, 1.0f, false});
    }

    std::vector<PxVec3> flat = BallInside(random, 2000);
    for (PxVec3& p : flat)
        p.z = 0.25f;
    clouds.push_back({"a flat cloud", flat, 1.0f, false});
    return clouds;
}

std::vector<std::array<float, 3>> SortedVertices(const btConvexHullComputer& hull)
{
    std::vector<std::array<float, 3>> vertices;
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back({hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()});
    std::sort(vertices.begin(), vertices.end());
    return vertices;
}

// Bullet's hull of the candidates has the vertices (to the bit) and faces of its hull of every
// point; the candidates are points in their order; and Bullet's vertices lie within the grid
// diagonal of their points, which the sorting-out's margin rests on.
TEST(HullCandidates, BulletsHullOfThemIsItsHullOfEveryPoint)
{
    for (const Cloud& cloud : CandidateClouds())
    {
        SCOPED_TRACE(cloud.name);
        const std::vector<PxVec3> candidates = kit::HullCandidates(cloud.points);
        EXPECT_LE(float(candidates.size()), cloud.mostKept * float(cloud.points.size()));
        if (cloud.mostKept == 1.0f && cloud.points.size() < 1024)
        {
            EXPECT_EQ(candidates.size(), cloud.points.size());
        }
        size_t next = 0;
        for (const PxVec3& p : cloud.points)
            if (next < candidates.size() && std::memcmp(&p, &candidates[next], sizeof(PxVec3)) == 0)
                ++next;
        EXPECT_EQ(next, candidates.size()) << "not the points in their order";

        btConvexHullComputer all, sorted;
        all.compute(&cloud.points[0].x, sizeof(PxVec3), int(cloud.points.size()), 0.0f, 0.0f);
        sorted.compute(&candidates[0].x, sizeof(PxVec3), int(candidates.size()), 0.0f, 0.0f);
        EXPECT_GE(all.vertices.size(), 4);
        EXPECT_EQ(SortedVertices(sorted), SortedVertices(all));
        EXPECT_EQ(sorted.faces.size(), all.faces.size());
        EXPECT_EQ(sorted.edges.size(), all.edges.size());

        PxVec3 lo = cloud.points[0], hi = cloud.points[0];
        for (const PxVec3& p : cloud.points)
        {
            lo = PxVec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = PxVec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        const PxVec3 size(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
        const float farthest = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                         std::fabs(hi.y), std::fabs(hi.z)});
        const float grid = std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z) / 10216.0f + 2e-6f * farthest;
        float moved = 0.0f;
        for (int i = 0; i < all.vertices.size(); ++i)
        {
            const PxVec3& p = cloud.points[size_t(all.original_vertex_index[i])];
            const btVector3 d = all.vertices[i] - btVector3(p.x, p.y, p.z);
            moved = std::max(moved, d.length());
        }
        EXPECT_LE(moved, grid);
    }
}

// A cook that hands Bullet only the candidates cooks what a cook of every point does: the same
// bytes where the hull is cut to 256 vertices, and otherwise the same vertices (in Bullet's order
// for the candidates), from which mesh creation makes the same mesh to the bit.
TEST_F(ConvexHeightField, CookingOnlyTheCandidatesChangesNoHull)
{
    const auto cook = [&](const std::vector<PxVec3>& points, bool candidatesOnly, physx::testing::ByteStream& bytes)
    {
        kit::SetCookHullCandidatesOnly(candidatesOnly);
        const bool cooked = cooking->cookConvexMesh(Desc(points), bytes);
        kit::SetCookHullCandidatesOnly(true);
        return cooked;
    };
    int cut = 0, refused = 0;
    for (const Cloud& cloud : CandidateClouds())
    {
        SCOPED_TRACE(cloud.name);
        physx::testing::ByteStream sorted, every;
        const bool cooked = cook(cloud.points, true, sorted);
        ASSERT_EQ(cook(cloud.points, false, every), cooked);
        if (!cooked)
        {
            ++refused; // the flat cloud, and the two whose volumes leave the floats' range
            continue;
        }
        EXPECT_EQ(sorted.data.size(), every.data.size());
        if (cloud.cut)
        {
            EXPECT_EQ(sorted.data, every.data);
            ++cut;
        }
        PxConvexMesh* a = physics->createConvexMesh(sorted);
        PxConvexMesh* b = physics->createConvexMesh(every);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->getNbVertices(), b->getNbVertices());
        EXPECT_EQ(std::memcmp(a->getVertices(), b->getVertices(), sizeof(PxVec3) * a->getNbVertices()), 0);
        ASSERT_EQ(a->getNbPolygons(), b->getNbPolygons());
        for (PxU32 f = 0; f < a->getNbPolygons(); ++f)
        {
            PxVec3 na, nb;
            PxReal da = 0.0f, db = 0.0f;
            ASSERT_TRUE(a->getPlane(f, na, da));
            ASSERT_TRUE(b->getPlane(f, nb, db));
            EXPECT_TRUE(std::memcmp(&na, &nb, sizeof(PxVec3)) == 0 && std::memcmp(&da, &db, sizeof(PxReal)) == 0)
                << "face " << f;
        }
        EXPECT_EQ(a->getVolume(), b->getVolume());
        a->release();
        b->release();
    }
    EXPECT_EQ(cut, 2);
    EXPECT_EQ(refused, 3);
}

TEST_F(ConvexHeightField, SmallHullKeepsItsCornersInEitherByteOrder)
{
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "byte-swapped target" : "little-endian");
        PxCookingParams params = cooking->getParams();
        params.targetPlatform = swapped ? PxPlatform::eXENON : PxPlatform::ePC;
        cooking->setParams(params);
        physx::testing::ByteStream bytes;
        const std::vector<PxVec3> corners = BoxCorners(PxVec3(1.0f, 2.0f, 3.0f));
        ASSERT_TRUE(cooking->cookConvexMesh(Desc(corners), bytes));
        ASSERT_GT(bytes.data.size(), 6u);
        EXPECT_EQ(bytes.data[4], 2u); // a hull
        EXPECT_EQ(bytes.data[5], swapped ? 1u : 0u);
        // A hull's bytes make no triangle mesh, and the other way round.
        physx::testing::ByteStream copy = bytes;
        errors.messages.clear();
        EXPECT_EQ(physics->createTriangleMesh(copy), nullptr);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find("not a triangle mesh"), std::string::npos);

        PxConvexMesh* hull = physics->createConvexMesh(bytes);
        ASSERT_NE(hull, nullptr);
        EXPECT_EQ(hull->getNbVertices(), 8u); // the centre is no vertex
        EXPECT_EQ(hull->getNbPolygons(), 6u);
        EXPECT_NEAR(hull->getVolume(), 48.0f, 1e-3f);
        EXPECT_FLOAT_EQ(hull->getLocalBounds().minimum.y, -2.0f);
        EXPECT_FLOAT_EQ(hull->getLocalBounds().maximum.z, 3.0f);
        hull->release();
    }
    physx::testing::ByteStream triangleBytes;
    PxCookedTriangleMesh triangle;
    triangle.points = {PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxVec3(0, 0, 1)};
    triangle.indices = {0, 1, 2};
    ASSERT_TRUE(physx::cooked::writeTriangleMesh(triangle, false, triangleBytes));
    EXPECT_EQ(physics->createConvexMesh(triangleBytes), nullptr);
}

TEST_F(ConvexHeightField, CookingRefusesHullsWithoutVolume)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<PxVec3> points;
        PxU16 flags;
        PxU32 stride;
    };
    const std::vector<PxVec3> square = {PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxVec3(1, 0, 1), PxVec3(0, 0, 1),
                                        PxVec3(0.5f, 0, 0.5f)};
    const std::vector<Case> cases = {
        {"not computed", BoxCorners(PxVec3(1, 1, 1)), 0, sizeof(PxVec3)},
        {"flat points", square, PxConvexFlag::eCOMPUTE_CONVEX, sizeof(PxVec3)},
        {"three points",
         {PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxVec3(0, 1, 0)},
         PxConvexFlag::eCOMPUTE_CONVEX,
         sizeof(PxVec3)},
        {"one point many times", std::vector<PxVec3>(20, PxVec3(1, 2, 3)), PxConvexFlag::eCOMPUTE_CONVEX,
         sizeof(PxVec3)},
        {"NaN point",
         {PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxVec3(0, 1, 0), PxVec3(0, 0, nan)},
         PxConvexFlag::eCOMPUTE_CONVEX,
         sizeof(PxVec3)},
        {"no points", {}, PxConvexFlag::eCOMPUTE_CONVEX, sizeof(PxVec3)},
        {"short stride", BoxCorners(PxVec3(1, 1, 1)), PxConvexFlag::eCOMPUTE_CONVEX, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxConvexMeshDesc desc = Desc(c.points);
        desc.flags = c.flags;
        desc.points.stride = c.stride;
        physx::testing::ByteStream bytes;
        errors.messages.clear();
        EXPECT_FALSE(cooking->cookConvexMesh(desc, bytes));
        EXPECT_TRUE(bytes.data.empty());
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find("cookConvexMesh"), std::string::npos);
    }
    // Flat points written by hand make no hull either.
    physx::testing::ByteStream flat;
    PxCookedConvexMesh mesh;
    mesh.points = square;
    ASSERT_TRUE(physx::cooked::writeConvexMesh(mesh, false, flat));
    EXPECT_EQ(physics->createConvexMesh(flat), nullptr);
}

TEST_F(ConvexHeightField, RaysHitTheScaledHullOnItsFaces)
{
    PxConvexMesh* hull = Cook(BoxCorners(PxVec3(1, 1, 1)));
    ASSERT_NE(hull, nullptr);
    const PxGeometry geometry = PxConvexMeshGeometry(*hull, PxVec3(2.0f, 1.0f, 0.5f));
    const PxTransform pose(PxVec3(10, 0, 0));
    struct Ray
    {
        PxVec3 origin, direction;
        float distance; // -1: no hit
        PxVec3 normal;
    };
    const std::vector<Ray> rays = {
        {PxVec3(0, 0, 0), PxVec3(1, 0, 0), 8.0f, PxVec3(-1, 0, 0)},     // the scaled face at x = 8
        {PxVec3(10, 5, 0.4f), PxVec3(0, -1, 0), 4.0f, PxVec3(0, 1, 0)}, // the top
        {PxVec3(10, 0, 3), PxVec3(0, 0, -1), 2.5f, PxVec3(0, 0, 1)},    // z squashed to 0.5
        {PxVec3(10, 5, 0.6f), PxVec3(0, -1, 0), -1.0f, PxVec3()},       // past the squashed side
        {PxVec3(11, 0, 0), PxVec3(1, 0, 0), 0.0f, PxVec3(-1, 0, 0)},    // from inside
    };
    for (const Ray& r : rays)
    {
        PxRaycastHit hit;
        const PxU32 n =
            PxGeometryQuery::raycast(r.origin, r.direction, geometry, pose, 100.0f,
                                     PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, 1, &hit);
        if (r.distance < 0.0f)
        {
            EXPECT_EQ(n, 0u);
            continue;
        }
        ASSERT_EQ(n, 1u);
        EXPECT_NEAR(hit.distance, r.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.x, r.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, r.normal.y, 1e-4f);
        EXPECT_NEAR(hit.normal.z, r.normal.z, 1e-4f);
    }
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    EXPECT_NEAR(bounds.minimum.x, 8.0f, 1e-5f);
    EXPECT_NEAR(bounds.maximum.z, 0.5f, 1e-5f);
    hull->release();
}

TEST_F(ConvexHeightField, BodiesRestOnHullsAndHullsFall)
{
    MakeScene();
    PxConvexMesh* hull = Cook(BoxCorners(PxVec3(2, 0.5f, 2)));
    ASSERT_NE(hull, nullptr);
    PxRigidStatic* block = physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    block->createShape(PxConvexMeshGeometry(*hull), *material);
    scene->addActor(*block);
    PxRigidDynamic* box = DropBox(PxVec3(0, 2, 0));
    // A dynamic hull gets its mass from its volume: 4 × 1 × 4 at density 2.
    PxRigidDynamic* falling = physics->createRigidDynamic(PxTransform(PxVec3(6, 2, 0)));
    falling->createShape(PxConvexMeshGeometry(*hull, PxVec3(0.5f, 1, 0.5f)), *material);
    PxRigidBodyExtUpdateMassAndInertia(*falling, 2.0f);
    EXPECT_NEAR(falling->getMass(), 8.0f, 1e-3f);
    scene->addActor(*falling);
    hull->release(); // the shapes keep it
    Step(100);
    EXPECT_NEAR(box->getGlobalPose().p.y, 1.0f, 0.05f);
    EXPECT_LT(falling->getGlobalPose().p.y, -5.0f); // nothing under it
}

TEST_F(ConvexHeightField, FieldsAnswerRaysAtTheirScaledHeights)
{
    // Heights rise along the rows: height(r, c) = 10 r; the row spacing 2, heights × 0.1.
    PxHeightField* field = Field(4, 3, [](PxU32 r, PxU32) { return PxI16(10 * r); });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNbRows(), 4u);
    EXPECT_EQ(field->getNbColumns(), 3u);
    EXPECT_EQ(field->getHeight(3, 1), 30.0f);
    EXPECT_EQ(field->getMinHeight(), 0.0f);
    EXPECT_EQ(field->getMaxHeight(), 30.0f);
    const PxGeometry geometry = PxHeightFieldGeometry(*field, 0.1f, 2.0f, 1.0f);
    const PxTransform pose(PxVec3(100, 0, 0));
    struct Ray
    {
        PxVec3 origin;
        float distance; // straight down; -1: no hit
        PxU32 face;
    };
    const std::vector<Ray> rays = {
        {PxVec3(101.0f, 10, 0.25f), 9.5f, 0},  // row 0 half way to row 1: height 0.5
        {PxVec3(105.0f, 10, 1.75f), 7.5f, 11}, // cell (2, 1), its second triangle: height 2.5
        {PxVec3(99.0f, 10, 1.0f), -1.0f, 0},   // before the first row
        {PxVec3(103.0f, 10, 2.5f), -1.0f, 0},  // past the last column
    };
    for (const Ray& r : rays)
    {
        PxRaycastHit hit;
        const PxU32 n =
            PxGeometryQuery::raycast(r.origin, PxVec3(0, -1, 0), geometry, pose, 100.0f,
                                     PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, 1, &hit);
        if (r.distance < 0.0f)
        {
            EXPECT_EQ(n, 0u);
            continue;
        }
        ASSERT_EQ(n, 1u);
        EXPECT_NEAR(hit.distance, r.distance, 1e-4f);
        EXPECT_EQ(hit.faceIndex, r.face);
        // The slope rises 1 over 2 along x.
        EXPECT_NEAR(hit.normal.y, 2.0f / std::sqrt(5.0f), 1e-4f);
        EXPECT_NEAR(hit.normal.x, -1.0f / std::sqrt(5.0f), 1e-4f);
    }
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    EXPECT_NEAR(bounds.minimum.x, 100.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.x, 106.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.y, 3.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.z, 2.0f, 1e-4f);
    field->release();
}

TEST_F(ConvexHeightField, BoxRestsOnAFieldAndFallsBesideIt)
{
    MakeScene();
    PxHeightField* field = Field(5, 5, [](PxU32, PxU32) { return PxI16(100); });
    ASSERT_NE(field, nullptr);
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(-4, 0, -4)));
    PxShape* shape = ground->createShape(PxHeightFieldGeometry(*field, 0.01f, 2.0f, 2.0f), *material);
    field->release();
    scene->addActor(*ground);
    PxRigidDynamic* on = DropBox(PxVec3(0, 3, 0));
    PxRigidDynamic* beside = DropBox(PxVec3(6, 3, 0));
    Step(100);
    EXPECT_NEAR(on->getGlobalPose().p.y, 1.5f, 0.05f); // the field at height 1
    EXPECT_LT(beside->getGlobalPose().p.y, -2.0f);
    PxRaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(PxVec3(2, 10, 2), PxVec3(0, -1, 0), 100.0f, hit));
    EXPECT_EQ(hit.block.shape, shape);
    EXPECT_NEAR(hit.block.distance, 9.0f, 1e-4f);
}

TEST_F(ConvexHeightField, SweepsAndOverlapsMeetTheField)
{
    MakeScene();
    // Heights rise along the rows: 1 unit per row spacing of 2 (as in the ray test).
    PxHeightField* field = Field(4, 3, [](PxU32 r, PxU32) { return PxI16(10 * r); });
    ASSERT_NE(field, nullptr);
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    PxShape* shape = ground->createShape(PxHeightFieldGeometry(*field, 0.1f, 2.0f, 1.0f), *material);
    field->release();
    scene->addActor(*ground);
    PxSweepBuffer hit;
    ASSERT_TRUE(scene->sweep(PxBoxGeometry(0.1f, 0.1f, 0.1f), PxTransform(PxVec3(3.0f, 5.0f, 0.25f)), PxVec3(0, -1, 0),
                             10.0f, hit));
    EXPECT_EQ(hit.block.shape, shape);
    // The field rises to 1.55 under the box's high side (x = 3.1): the box stops 0.1 above that.
    EXPECT_NEAR(hit.block.distance, 5.0f - 0.1f - 1.55f, 0.02f);
    EXPECT_EQ(hit.block.faceIndex, 2u * (1u * 2u + 0u)); // cell (1, 0), its first half
    PxOverlapBuffer under, over;
    EXPECT_TRUE(scene->overlap(PxSphereGeometry(0.3f), PxTransform(PxVec3(3.0f, 1.5f, 1.0f)), under));
    EXPECT_FALSE(scene->overlap(PxSphereGeometry(0.3f), PxTransform(PxVec3(3.0f, 2.2f, 1.0f)), over));
}

TEST_F(ConvexHeightField, InvalidFieldsAreRefused)
{
    struct Case
    {
        const char* name;
        PxU32 rows, columns, stride;
        bool data;
    };
    const std::vector<Case> cases = {
        {"one row", 1, 4, sizeof(PxHeightFieldSample), true},
        {"no data", 4, 4, sizeof(PxHeightFieldSample), false},
        {"short stride", 4, 4, 2, true},
        {"too many samples", 1u << 14, 1u << 13, sizeof(PxHeightFieldSample), true},
    };
    std::vector<PxHeightFieldSample> data(16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxHeightFieldDesc desc;
        desc.nbRows = c.rows;
        desc.nbColumns = c.columns;
        desc.samplesStride = c.stride;
        desc.samplesData = c.data ? data.data() : nullptr;
        errors.messages.clear();
        EXPECT_EQ(physics->createHeightField(desc), nullptr);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find("createHeightField"), std::string::npos);
    }
}

TEST_F(ConvexHeightField, ShapesHoldHullsAndFieldsUntilTheyLetGo)
{
    PxConvexMesh* hull = Cook(BoxCorners(PxVec3(1, 1, 1)));
    PxHeightField* field = Field(2, 2, [](PxU32, PxU32) { return PxI16(0); });
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(field, nullptr);
    PxShape* shape = physics->createShape(PxConvexMeshGeometry(*hull), *material);
    EXPECT_EQ(hull->getReferenceCount(), 2u);
    shape->setGeometry(PxHeightFieldGeometry(*field, 1, 1, 1)); // lets the hull go, holds the field
    EXPECT_EQ(hull->getReferenceCount(), 1u);
    EXPECT_EQ(field->getReferenceCount(), 2u);
    hull->release();
    field->release();
    EXPECT_EQ(shape->getGeometry().heightField->getNbRows(), 2u);
    shape->release(); // frees the field; TearDown counts the memory
}
} // namespace ConvexHeightFieldTests
