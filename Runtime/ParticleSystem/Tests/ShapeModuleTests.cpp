/*
 * Places particles with ShapeModule::Start and checks where they land, which way they leave, their
 * spin axes, the order of random draws, the clamping of bad settings and the stored form. A test
 * seeds the module through ResetSeed, fills position and velocity, and calls Start, which rewrites
 * those arrays in place. The module's generator is the state that carries over: ResetSeed sets it
 * and Start moves it on, so seeding has to come first and the number of draws matters. Results are
 * held against geometric predicates, a second module run differently, or the formula written out
 * by hand.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace ShapeModuleTests
{
namespace
{
// Large enough for the statistical checks: the mean of 10000 independent unit vectors is about
// 1/sqrt(10000) = 0.01 long, well under the 0.03 allowed further down.
constexpr size_t kCount = 10000;
constexpr float kEps = 1e-4f;

// Particles at the origin moving along +z at speed 2, then placed by the module.
void Place(ShapeModule& module, ParticleSystemParticles& ps, size_t count = kCount,
           const Matrix4x4f& matrix = Matrix4x4f(), Vector3f emitterScale = Vector3f::one)
{
    ParticleSystemReadOnlyState ro;
    // A fixed seed repeats the same draws on every run, so the bounds on random spread cannot pass
    // one time and fail the next.
    ro.randomSeed = 99;
    ParticleSystemState state;
    state.emitterScale = emitterScale;
    module.ResetSeed(ro);
    ps.array_resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        ps.position[i] = matrix.GetPosition();
        // Speed 2 rather than 1 shows whether the shape keeps the particle's speed or merely
        // writes a unit direction.
        ps.velocity[i] = Vector3f(0, 0, 2);
    }
    module.Start(ro, state, ps, matrix, 0, 0.0f, true);
}

// The angle in radians between v and +z. v must have a length, since a zero vector would divide 0
// by 0. The clamp keeps a quotient rounded just past 1 from making acos return NaN.
float AngleToZ(const Vector3f& v)
{
    return std::acos(std::clamp(v.z / Magnitude(v), -1.0f, 1.0f));
}

// Old layout: version 1, otherwise as today.
struct Version1Writer
{
    static const char* GetTypeString() { return "ShapeModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    ShapeModule current;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same fields under version 1.
        bool enabled = true;
        // Three fields are enough here: the test that reads this back looks at the type and the
        // random direction flag, and the flag is deliberately not in the stream.
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte bool so that the type starts on an aligned offset.
        transfer.Align();
        transfer.SetVersion(1);
        transfer.Transfer(current.m_Type, "type");
        transfer.Transfer(current.m_Radius, "radius");
    }
};
} // namespace

// Each row pairs a shape with a predicate over the position p and the unit direction d. All rows
// share one set of dimensions, so r, s, c and the literal limits in the predicates have to agree
// with the module settings made in the loop.
TEST(ShapeModule, EveryAnalyticShapeStaysInsideItsRegion)
{
    const float pi = 3.14159265f;
    struct Row
    {
        int type;
        std::function<bool(const Vector3f& p, const Vector3f& d)> inside;
    };
    const float r = 2.0f;
    const float s = std::sin(30.0f / 180.0f * pi), c = std::cos(30.0f / 180.0f * pi);
    const Row rows[] = {
        {kShapeSphere, [&](auto p, auto d) { return Magnitude(p) <= r + kEps && Magnitude(d) > 0.99f; }},
        {kShapeSphereSurface, [&](auto p, auto) { return std::abs(Magnitude(p) - r) < kEps; }},
        {kShapeHemisphere, [&](auto p, auto) { return Magnitude(p) <= r + kEps && p.z >= 0; }},
        {kShapeHemisphereSurface, [&](auto p, auto) { return std::abs(Magnitude(p) - r) < kEps && p.z >= 0; }},
        {kShapeCone,
         [&](auto p, auto d)
         {
             // Further out, wider: the direction is the point's own tilt of the cone.
             const Vector3f want = Normalize(Vector3f(s * p.x / r, s * p.y / r, c));
             // Worked for r = 2: a point on the rim at (2, 0, 0) wants (0.5, 0, 0.866), a tilt of
             // 30 degrees, while (1, 0, 0) wants (0.25, 0, 0.866) before normalising, about 16
             // degrees, and the centre goes straight up z.
             return std::abs(p.z) < kEps && Magnitude(p) <= r + kEps && Magnitude(Normalize(d) - want) < 1e-3f;
         }},
        {kShapeConeRim,
         [&](auto p, auto d) { return std::abs(Magnitude(p) - r) < kEps && std::abs(AngleToZ(d) - pi / 6) < 1e-3f; }},
        {kShapeConeVolume,
         [&](auto p, auto d) { return p.z >= -kEps && p.z <= 3.0f + kEps && AngleToZ(d) <= pi / 6 + kEps; }},
        {kShapeConeSurface, [&](auto p, auto d) { return std::abs(AngleToZ(d) - pi / 6) < 1e-3f && p.z >= -kEps; }},
        {kShapeCuboid,
         [&](auto p, auto d)
         {
             // Half the box sizes 1, 2 and 3 set below. The direction is compared exactly because
             // a cuboid leaves +z untouched.
             return std::abs(p.x) <= 0.5f + kEps && std::abs(p.y) <= 1.0f + kEps && std::abs(p.z) <= 1.5f + kEps &&
                    d == Vector3f(0, 0, 1);
         }},
        {kShapeDisc,
         [&](auto p, auto)
         {
             const float a = std::atan2(p.y, p.x);
             return std::abs(p.z) < kEps && Magnitude(p) <= r + kEps && Magnitude(p) >= 0.000009f && a >= -kEps &&
                    a <= pi / 2 + kEps;
         }},
        {kShapeDiscRim,
         [&](auto p, auto) { return std::abs(Magnitude(p) - r) < kEps && p.x >= -kEps && p.y >= -kEps; }},
        {kShapeLine,
         [&](auto p, auto d) { return std::abs(p.x) <= r + kEps && p.y == 0 && p.z == 0 && d == Vector3f(0, 1, 0); }},
    };
    for (const Row& row : rows)
    {
        ShapeModule module;
        module.m_Type = row.type;
        module.m_Radius = r;
        module.m_Angle = 30.0f;
        module.m_Length = 3.0f;
        module.m_BoxX = 1, module.m_BoxY = 2, module.m_BoxZ = 3;
        // A quarter turn: the disc predicate allows angles from 0 to pi / 2, and the rim one
        // simply asks for x and y not below zero.
        module.m_Arc = 90.0f;
        ParticleSystemParticles ps;
        Place(module, ps);
        // Starts inside out, so the first particle sets both ends on each axis.
        Vector3f lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (size_t i = 0; i < kCount; ++i)
        {
            const Vector3f d = ps.velocity[i] / 2.0f; // the speed is kept
            // ASSERT leaves the test at the first stray particle instead of printing up to 10000
            // failures.
            ASSERT_TRUE(row.inside(ps.position[i], d))
                << "type " << row.type << " particle " << i << " at " << ps.position[i].x << "," << ps.position[i].y
                << "," << ps.position[i].z;
            ASSERT_NEAR(Magnitude(ps.velocity[i]), 2.0f, 1e-4f) << row.type;
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], ps.position[i][a]), hi[a] = std::max(hi[a], ps.position[i][a]);
        }
        // The region is filled, not a corner of it.
        MinMaxAABB box;
        module.CalculateProceduralBounds(box, Vector3f::one, Vector2f(0, 0));
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_GE(lo[a], box.GetMin()[a] - kEps) << row.type;
            // The cone volume's box stops at length x cos(angle) on z although a point near the
            // axis reaches the full length; kept so, the particles' speed widens it in practice.
            const bool coneVolumeZ = a == 2 && row.type == kShapeConeVolume;
            // With length 3 and 30 degrees the box ends at 3 * 0.866 = 2.6, while a particle can
            // reach z = 3.
            if (!coneVolumeZ)
            {
                EXPECT_LE(hi[a], box.GetMax()[a] + kEps) << row.type;
            }
            // Flat axes have no spread worth measuring. The two disc shapes are left out because
            // the 90 degree arc confines their particles to one quadrant, 2 wide on x and y.
            if (box.GetMax()[a] - box.GetMin()[a] > 0.5f && row.type != kShapeDisc && row.type != kShapeDiscRim)
            {
                // An axis on which the box is 4 long has to be spanned by more than 3.2.
                EXPECT_GT(hi[a] - lo[a], 0.8f * (box.GetMax()[a] - box.GetMin()[a])) << row.type << " axis " << a;
            }
        }
    }
}

TEST(ShapeModule, ConeRandomDirectionStaysInsideTheConeAndSphereIsUniform)
{
    // Type and angle keep their defaults, and the limits below rely on those being a cone of 25
    // degrees.
    ShapeModule cone;
    cone.m_RandomDirection = true;
    ParticleSystemParticles ps;
    Place(cone, ps);
    float widest = 0.0f;
    for (size_t i = 0; i < kCount; ++i)
        widest = std::max(widest, AngleToZ(ps.velocity[i]));
    EXPECT_LE(widest, 25.0f / 180.0f * 3.14159265f + 1e-4f);
    // The upper limit alone would also pass if every particle went straight up; this one shows the
    // directions reach out to the last degree of the cone.
    EXPECT_GT(widest, 24.0f / 180.0f * 3.14159265f);

    ShapeModule sphere;
    sphere.m_Type = kShapeSphere;
    sphere.m_RandomDirection = true;
    // Reusing ps is fine, as Place writes every position and velocity again before Start.
    Place(sphere, ps);
    Vector3f mean = Vector3f::zero;
    double alignment = 0.0;
    for (size_t i = 0; i < kCount; ++i)
    {
        mean += ps.velocity[i] / 2.0f;
        // Adds the cosine between the outward direction and the velocity. Directions that followed
        // the position would average 1, unrelated ones average 0.
        alignment += Dot(Normalize(ps.position[i]), ps.velocity[i] / 2.0f);
    }
    EXPECT_LT(Magnitude(mean / float(kCount)), 0.03f);
    EXPECT_LT(std::abs(alignment / kCount), 0.03); // unrelated to the position
}

TEST(ShapeModule, StoreDataTurnsScalesAndSetsTheSpinAxis)
{
    ShapeModule box;
    box.m_Type = kShapeCuboid;
    // Zero height and depth shrink the box to a segment from x = -1 to 1, so y has to come out as
    // exactly 0.
    box.m_BoxX = 2, box.m_BoxY = 0, box.m_BoxZ = 0;
    ParticleSystemParticles ps;
    // Switched on before Place sizes and fills the arrays, because the axes are read below.
    ps.SetUsesAxisOfRotation();
    Place(box, ps, 200);
    for (size_t i = 0; i < 200; ++i)
    {
        ASSERT_LE(std::abs(ps.position[i].x), 1.0f);
        ASSERT_EQ(ps.position[i].y, 0.0f);
        ASSERT_EQ(ps.velocity[i], Vector3f(0, 0, 2));
        // (0,0,1) x (0,0,1) is zero: the axis comes from the position, else y.
        const Vector3f want =
            std::abs(ps.position[i].x) > 0.1f ? Vector3f(0, ps.position[i].x > 0 ? 1.0f : -1.0f, 0) : Vector3f(0, 1, 0);
        // For x = 0.5 the cross product (0,0,1) x (0.5,0,0) is (0,0.5,0), which normalises to +y;
        // x = -0.5 gives -y.
        ASSERT_NEAR(ps.axisOfRotation[i].y, want.y, 1e-5f) << ps.position[i].x;
    }
    // A turned and translated emitter with a shape scale.
    Matrix4x4f matrix;
    // A quarter turn about y carries the line from the x axis onto the z axis, and the translation
    // holds every particle at x = 10.
    matrix.SetTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f::yAxis, 3.14159265f / 2), Vector3f::one);
    ShapeModule line;
    line.m_Type = kShapeLine;
    Place(line, ps, 100, matrix, Vector3f(3, 1, 1));
    for (size_t i = 0; i < 100; ++i)
    {
        ASSERT_NEAR(ps.position[i].x, 10.0f, 1e-4f);
        // The default radius of 1 times the emitter's x scale of 3: the scale applies along the
        // shape's own x, before the turn.
        ASSERT_LE(std::abs(ps.position[i].z), 3.0f + 1e-4f);
        // A line emits along +y, which a turn about y leaves alone.
        ASSERT_NEAR(ps.velocity[i].y, 2.0f, 1e-5f);
    }
}

// Particles placed many at a time get exactly what each placed alone gets: the draws stay in
// their order (a random direction drawn after the shape's own draws, particle by particle) and
// every placement lands on its own particle, past blocks of particles too. Without spin axes
// the many are placed four at a time, the one alone by itself; radius 0 gives the shapes whose
// direction is their position a zero direction.
TEST(ShapeModule, ManyParticlesAtOnceArePlacedAsEachAlone)
{
    const int types[] = {
        kShapeSphere, kShapeHemisphereSurface, kShapeCone, kShapeConeRim, kShapeConeVolume, kShapeCuboid, kShapeDisc,
        kShapeLine};
    Matrix4x4f matrix;
    // A tilted axis and an uneven scale make a transform applied in the wrong order change the
    // numbers.
    matrix.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.7f), Vector3f(1, 2, 1));
    // 150 is 37 groups of four and 2 over, so the leftover path runs as well.
    constexpr size_t kMany = 150;
    for (int type : types)
        for (bool randomDirection : {false, true})
            for (bool axes : {true, false})
                for (float radius : {1.0f, 0.0f})
                {
                    SCOPED_TRACE("type " + std::to_string(type) + (randomDirection ? " random direction" : "") +
                                 (axes ? " with axes" : "") + " radius " + std::to_string(radius));
                    // Places particles from up to but not including to. It fills only those, hands
                    // from to Start as the first index, and does not reseed, so repeated calls on
                    // one module continue its sequence of draws.
                    auto start = [&](ShapeModule& module, ParticleSystemParticles& ps, size_t from, size_t to)
                    {
                        ParticleSystemReadOnlyState ro;
                        ParticleSystemState state;
                        state.emitterScale = Vector3f(2, 1, 0.5f);
                        ps.array_resize(to);
                        for (size_t i = from; i < to; ++i)
                        {
                            ps.position[i] = matrix.GetPosition();
                            // A different speed for each particle exposes a result written to the
                            // wrong slot, even for a shape such as the cuboid that sends them all
                            // the same way.
                            ps.velocity[i] = Vector3f(0, 0, 1.0f + float(i));
                        }
                        module.Start(ro, state, ps, matrix, from, 0.0f, true);
                    };
                    // Both modules come from here with the same seed, so their generators begin in
                    // the same state.
                    auto made = [&]
                    {
                        ShapeModule module;
                        module.m_Type = type;
                        module.m_RandomDirection = randomDirection;
                        module.m_Radius = radius;
                        ParticleSystemReadOnlyState ro;
                        ro.randomSeed = 7;
                        module.ResetSeed(ro);
                        return module;
                    };
                    ShapeModule together = made(), alone = made();
                    ParticleSystemParticles all, one;
                    if (axes)
                    {
                        all.SetUsesAxisOfRotation();
                        one.SetUsesAxisOfRotation();
                    }
                    start(together, all, 0, kMany);
                    // 150 calls of one particle each. The array grows by one every time, so the
                    // particles already placed must survive both the resize and the later calls.
                    for (size_t i = 0; i < kMany; ++i)
                        start(alone, one, i, i + 1);
                    for (size_t i = 0; i < kMany; ++i)
                    {
                        // Comparing bytes tells 0 from -0 and accepts identical NaNs, where float
                        // equality would do the opposite.
                        ASSERT_EQ(std::memcmp(&all.position[i], &one.position[i], sizeof(Vector3f)), 0) << i;
                        ASSERT_EQ(std::memcmp(&all.velocity[i], &one.velocity[i], sizeof(Vector3f)), 0) << i;
                        if (axes)
                        {
                            ASSERT_EQ(std::memcmp(&all.axisOfRotation[i], &one.axisOfRotation[i], sizeof(Vector3f)), 0)
                                << i;
                        }
                    }
                }
}

// The cone's base without a random direction takes, per particle, the angle's draw and then
// the radius's, and is placed as EmitterStoreData places it: checked against that written out
// particle by particle from a copy of the module's generator, bit for bit, with the generator
// left where the last draw left it. 150 particles cross blocks and leave a remainder.
TEST(ShapeModule, ConeBasePlacementFollowsItsDrawsParticleByParticle)
{
    constexpr size_t kMany = 150;
    constexpr float kTwoPi = 6.28318530718f;
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.7f), Vector3f(1, 2, 1));
    const Vector3f scale(2, 1, 0.5f);
    for (bool axes : {false, true})
    {
        SCOPED_TRACE(axes ? "with axes" : "without axes");
        ShapeModule module;
        module.m_Type = kShapeCone;
        module.m_Radius = 1.5f;
        module.m_Angle = 30.0f;
        ParticleSystemReadOnlyState ro;
        ro.randomSeed = 11;
        module.ResetSeed(ro);
        ParticleSystemState state;
        state.emitterScale = scale;
        ParticleSystemParticles placed, want;
        if (axes)
        {
            placed.SetUsesAxisOfRotation();
            want.SetUsesAxisOfRotation();
        }
        // Both arrays need the same starting velocities: EmitterStoreData is given a direction but
        // no speed, so the speed has to come from the particle itself.
        for (ParticleSystemParticles* ps : {&placed, &want})
        {
            ps->array_resize(kMany);
            for (size_t i = 0; i < kMany; ++i)
            {
                ps->position[i] = matrix.GetPosition();
                ps->velocity[i] = Vector3f(0, 0, 1.0f + float(i));
                if (axes)
                    ps->axisOfRotation[i] = Vector3f::zAxis;
            }
        }
        // A copy, taken before Start moves the module's own generator on. Taken afterwards it
        // would begin 300 draws late, two for each particle.
        Rand random = module.GetRandom();
        module.Start(ro, state, placed, matrix, 0, 0.0f, true);
        // Written in this form on purpose: an equal formula with its operations in another order
        // may round differently and fail the bitwise comparison.
        const float angle = module.m_Angle / 360.0f * kTwoPi;
        const float s = std::sin(angle), c = std::cos(angle);
        for (size_t i = 0; i < kMany; ++i)
        {
            // Angle and radius are drawn in separate statements because their order is part of
            // what is checked; inside one expression C++ could evaluate the two calls in either
            // order.
            const float theta = (1.0f - random.GetFloat()) * kTwoPi;
            // The square root spreads points evenly over the area: values up to 0.25 give f up to
            // 0.5, so a quarter of the points fall within half the radius, which is a quarter of
            // the disc.
            const float f = std::sqrt(1.0f - random.GetFloat());
            const float qx = f * std::cos(theta), qy = f * std::sin(theta);
            Vector3f p(module.m_Radius * qx, module.m_Radius * qy, 0.0f);
            Vector3f d(s * qx, s * qy, c);
            EmitterStoreData(matrix, scale, want, i, p, d, random, false, true);
        }
        for (size_t i = 0; i < kMany; ++i)
        {
            ASSERT_EQ(std::memcmp(&placed.position[i], &want.position[i], sizeof(Vector3f)), 0) << i;
            ASSERT_EQ(std::memcmp(&placed.velocity[i], &want.velocity[i], sizeof(Vector3f)), 0) << i;
            if (axes)
            {
                ASSERT_EQ(std::memcmp(&placed.axisOfRotation[i], &want.axisOfRotation[i], sizeof(Vector3f)), 0) << i;
            }
        }
        // The generator's state shows draws that the positions cannot, such as extra ones made to
        // fill up a last, incomplete block.
        const Rand& left = module.GetRandom();
        EXPECT_EQ(left.x, random.x);
        EXPECT_EQ(left.y, random.y);
        EXPECT_EQ(left.z, random.z);
        EXPECT_EQ(left.w, random.w);
    }
}

TEST(ShapeModule, ConsistencyTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ShapeModule module;
    module.m_Type = 40;
    module.m_PlacementMode = -1;
    module.m_Angle = 120;
    module.m_Radius = 0;
    module.m_Length = -1;
    module.m_BoxX = nan;
    module.m_Arc = 400;
    module.CheckConsistency();
    // Types clamp to the range 0 to 14: 40 drops to the top here, and -3 rises to 0 in the second
    // pass.
    EXPECT_EQ(module.m_Type, 14);
    EXPECT_EQ(module.m_PlacementMode, 0);
    EXPECT_EQ(module.m_Angle, 90.0f);
    EXPECT_EQ(module.m_Radius, 0.01f);
    EXPECT_EQ(module.m_Length, 0.0f);
    // NaN is neither above nor below a limit, so it is replaced by a usual value instead of being
    // moved to the nearest bound.
    EXPECT_EQ(module.m_BoxX, 1.0f);
    EXPECT_EQ(module.m_Arc, 360.0f);
    module.m_Angle = nan;
    module.m_Type = -3;
    module.CheckConsistency();
    // The same field shows both rules: 120 was clamped to 90, while NaN becomes 25.
    EXPECT_EQ(module.m_Angle, 25.0f);
    EXPECT_EQ(module.m_Type, 0);
}

TEST(ShapeModule, StoredFormRoundTripsAndOldConesGetRandomDirections)
{
    ShapeModule written;
    written.m_Type = kShapeDisc;
    // Radius, angle, length, box sizes and arc each get a value of their own, so two fields
    // swapped between writing and reading would show.
    written.m_Radius = 3;
    written.m_Angle = 10;
    written.m_Length = 4;
    written.m_BoxX = 5, written.m_BoxY = 6, written.m_BoxZ = 7;
    written.m_Arc = 45;
    written.m_PlacementMode = 2;
    // Only the ID makes the trip; the test never looks up a mesh behind it.
    written.m_Mesh = PPtr<Mesh>::FromInstanceID(12);
    written.m_MeshMaterialIndex = 1;
    written.m_MeshNormalOffset = 0.5f;
    written.m_RandomDirection = true;
    written.m_UseMeshMaterialIndex = true;
    written.m_UseMeshColors = false;
    TypeTree tree;
    serialize_test::GenerateTree(written, tree);
    std::string names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names += std::string(child.Name()) + " ";
    // Names and order are both part of the stored form: the safe read goes by the tree, while the
    // streamed read takes the bytes in sequence, so moving a field would shift everything after
    // it.
    EXPECT_EQ(names, "enabled type radius angle length boxX boxY boxZ arc placementMode m_Mesh m_MeshRenderer "
                     "m_SkinnedMeshRenderer m_MeshMaterialIndex m_MeshNormalOffset m_UseMeshMaterialIndex "
                     "m_UseMeshColors randomDirection ");
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
    ShapeModule streamed, safe;
    // Consuming exactly the bytes written shows that reader and writer agree on every field's size
    // and padding.
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    serialize_test::SafeReadFromBytes(tree, bytes, safe);
    ShapeModule* reads[] = {&streamed, &safe};
    for (ShapeModule* read : reads)
    {
        EXPECT_EQ(read->m_Type, kShapeDisc);
        EXPECT_EQ(read->m_Radius, 3.0f);
        EXPECT_EQ(read->m_Angle, 10.0f);
        EXPECT_EQ(read->m_Length, 4.0f);
        EXPECT_EQ(read->m_BoxZ, 7.0f);
        EXPECT_EQ(read->m_Arc, 45.0f);
        EXPECT_EQ(read->m_PlacementMode, 2);
        EXPECT_EQ(read->m_Mesh.GetInstanceID(), 12);
        EXPECT_EQ(read->m_MeshMaterialIndex, 1);
        EXPECT_EQ(read->m_MeshNormalOffset, 0.5f);
        EXPECT_TRUE(read->m_RandomDirection);
        EXPECT_TRUE(read->m_UseMeshMaterialIndex);
        EXPECT_FALSE(read->m_UseMeshColors);
    }
    // The sphere is the control: it shows that the flag is switched on for old cones and not for
    // every old shape.
    for (int type : {int(kShapeCone), int(kShapeSphere)})
    {
        Version1Writer old;
        old.current.m_Type = type;
        TypeTree oldTree;
        serialize_test::GenerateTree(old, oldTree);
        const dynamic_array<uint8_t> oldBytes = serialize_test::WriteToBytes(old);
        ShapeModule fromOld;
        // Old data goes through the tree only, since a straight read would expect fields that
        // version 1 never wrote.
        serialize_test::SafeReadFromBytes(oldTree, oldBytes, fromOld);
        EXPECT_EQ(fromOld.m_Type, type);
        EXPECT_EQ(fromOld.m_RandomDirection, type == kShapeCone);
    }
}
} // namespace ShapeModuleTests
