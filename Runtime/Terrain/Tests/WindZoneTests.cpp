/*
 * Builds real game objects carrying wind zones and compares the computed wind with formulas
 * written out by hand in the tests. A zone is queried directly for its vector and its pulsing
 * force, while the manager is queried for the sum over the active zones in its shared list. A
 * further test sends a zone through its stored form and back. The last one, disabled by default,
 * writes stored zones to disk as fuzzing seeds.
 */
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/WindManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace WindZoneTests
{
namespace
{
using ObjectModelTesting::ObjectModelTest;

// Returns a reference into an object owned by the scene, so it stays usable only until that game
// object is destroyed. The mode is a plain int, which lets the seed writer pass 7 as well as the
// named modes.
WindZone& MakeZone(const char* name, int mode, const Vector3f& position)
{
    // The nullptr ends the variable-length list of component names. Transform has to be in that
    // list because the position is set through it on the next line.
    Orvane::GameObject& go = CreateGameObject(name, "Transform", "WindZone", nullptr);
    go.GetComponentTransform().SetPosition(position);
    WindZone& zone = *go.QueryComponent<WindZone>();
    zone.SetMode(mode);
    return zone;
}

// Gives the names in list order without sorting them, so the manager test can check where a zone
// is inserted as well as whether it is present.
std::vector<std::string> Listed()
{
    std::vector<std::string> names;
    List<WindZone>& list = WindManager::GetInstance().GetList();
    for (ListNode<WindZone>* node = list.begin(); node != list.end(); node = node->GetNext())
        names.push_back(node->GetData()->GetGameObject().GetName());
    return names;
}

// The tolerance is absolute and applies per component. A mismatch does not stop the test, so one
// run reports every wrong component along with the name of its case.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* name)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << name << " component " << i;
}

TEST_F(ObjectModelTest, WindZoneEdgeCases)
{
    const float pulse = 1.0f + 0.5f * 0.333f * 3.0f; // magnitude 0.5 at phase 0
    EXPECT_FLOAT_EQ(pulse, 1.4995f);
    // The falloff is 1 - d * d / (radius * radius), with d measured to the box's near face. A
    // centre at 11.9 with extent 2 gives d = 9.9 and a factor of 0.0199. The pulse there is about
    // 1.378, so the expected force is roughly (0.055, 0, 0, 0.082), while the vector stays (1, 0,
    // 0, 2).
    const float nearFactor = 1.0f - 9.9f * 9.9f / 100.0f;
    struct Case
    {
        const char* name;
        int mode;
        float radius;
        AABB box;
        bool reaches;
        Vector4f vector; // when it reaches
        Vector4f force;  // at time 0
    };
    // Every case uses main 2 and turbulence 3. For a unit direction d the vector is (d, 2), and
    // the force is (2d, 3) times falloff and pulse. In "inside" the y extent 2 makes a full height
    // of 4, so the target point lies 1 above the zone and d is (0, 1, 0). "near the edge" has y
    // extent 0, which removes that lift and keeps d on the x axis.
    const Case cases[] = {
        // The zone inside the box: full force towards the point a quarter-height above the centre.
        {"inside", WindZone::Spherical, 10.0f, AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), true, Vector4f(0, 1, 0, 2),
         Vector4f(0, 2, 0, 3) * pulse},
        // The box touches the radius: f = 0.
        {"at the radius", WindZone::Spherical, 10.0f, AABB(Vector3f(12, 0, 0), Vector3f(2, 1, 1)), false,
         Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)},
        // Just inside: the vector keeps the full strength, the force is scaled by f.
        {"near the edge", WindZone::Spherical, 10.0f, AABB(Vector3f(11.9f, 0, 0), Vector3f(2, 0, 1)), true,
         Vector4f(1, 0, 0, 2),
         Vector4f(2, 0, 0, 3) *
             (nearFactor *
              (1.0f + 0.5f * 0.333f * (std::cos(1.19f) + std::cos(0.375f * 1.19f) + std::cos(0.05f * 1.19f))))},
        // Radius 0 reaches nothing, inside (0 / 0) or outside (-infinity).
        {"radius 0 inside", WindZone::Spherical, 0.0f, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), false,
         Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)},
        {"radius 0 outside", WindZone::Spherical, 0.0f, AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false,
         Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)},
        // Directional: forward everywhere, the pulse still follows the box's position.
        {"directional", WindZone::Directional, 10.0f, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), true,
         Vector4f(0, 0, 1, 2), Vector4f(0, 0, 2, 3) * pulse},
        {"directional far", WindZone::Directional, 10.0f, AABB(Vector3f(500, 3, 0), Vector3f(1, 1, 1)), true,
         Vector4f(0, 0, 1, 2),
         Vector4f(0, 0, 2, 3) * (1.0f + 0.5f * 0.333f * (std::cos(50.0f) + std::cos(18.75f) + std::cos(2.5f)))},
    };
    for (const Case& c : cases)
    {
        // Zones from earlier cases stay alive, but each one is queried directly and not through
        // the manager, so their forces never add up.
        WindZone& zone = MakeZone(c.name, c.mode, Vector3f(0, 0, 0));
        zone.SetRadius(c.radius);
        zone.SetWindMain(2.0f);
        zone.SetWindTurbulence(3.0f);
        Vector4f vector(-9, -9, -9, -9);
        EXPECT_EQ(zone.ComputeWindVector(c.box, vector), c.reaches) << c.name;
        if (c.reaches)
            ExpectVector(vector, c.vector, c.name);
        // The force is checked even when the zone does not reach the box, because it must then be
        // exactly nothing. The vector is compared only after a true result.
        ExpectVector(zone.ComputeWindForce(c.box, 0.0f), c.force, c.name);
    }
}

TEST_F(ObjectModelTest, WindZoneDirectionTurnsAndPulses)
{
    // A quarter turn about y takes forward (0, 0, 1) to (1, 0, 0). The zone's own position is
    // deliberately not zero: neither the direction nor the phase may depend on it. Main and
    // turbulence are not set, so the expected 1s also pin their default values.
    WindZone& zone = MakeZone("turned", WindZone::Directional, Vector3f(3, 4, 5));
    zone.GetGameObject().GetComponentTransform().SetRotation(
        AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2.0f));
    zone.SetWindPulseFrequency(0.25f);
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    Vector4f vector;
    ASSERT_TRUE(zone.ComputeWindVector(box, vector));
    ExpectVector(vector, Vector4f(1, 0, 0, 1), "turned");
    // phase = 0.1 x + t pi f + 0.1 z.
    const float time = 2.0f, phase = 0.1f + time * 3.14159274f * 0.25f + 0.3f;
    // With the box at x = 1 and z = 3, the phase is 0.1 + 1.5708 + 0.3 = 1.9708, which gives a
    // pulse of about 1.224.
    const float pulse = 1.0f + 0.5f * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
    ExpectVector(zone.ComputeWindForce(box, time), Vector4f(1, 0, 0, 1) * pulse, "pulsing");
    // Magnitude 0 cancels the whole cosine sum, so the force no longer changes with time or
    // position.
    zone.SetWindPulseMagnitude(0.0f);
    ExpectVector(zone.ComputeWindForce(box, time), Vector4f(1, 0, 0, 1), "still");
}

TEST_F(ObjectModelTest, WindManagerListsActiveZonesAndSumsTheirForce)
{
    WindManager& manager = WindManager::GetInstance();
    const AABB box(Vector3f(4, 0, -2), Vector3f(1, 1, 1));
    EXPECT_TRUE(Listed().empty());
    ExpectVector(manager.ComputeWindForce(box), Vector4f(0, 0, 0, 0), "no zones");

    WindZone& a = MakeZone("a", WindZone::Directional, Vector3f(0, 0, 0));
    WindZone& b = MakeZone("b", WindZone::Spherical, Vector3f(4, 0, 0));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"}));
    // Disabling a zone or deactivating its object takes it out of the list, and bringing it back
    // appends it at the end. That is why the order becomes b, a and later a, b again.
    a.SetEnabled(false);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b"}));
    a.SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b", "a"}));
    b.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a"}));
    b.GetGameObject().Activate();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"}));

    // Summed at the time since the scene finished loading.
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    time->ResetTime(true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetTimesForTests(37.5, 37.5);
    // The expected sum has to use the same clock as the manager. A value of 0 would make the later
    // comparison with time 0 meaningless, hence the assertion.
    const float now = float(time->GetTimeSinceLevelLoad());
    ASSERT_NE(now, 0.0f);
    const Vector4f expected = a.ComputeWindForce(box, now) + b.ComputeWindForce(box, now);
    ExpectVector(manager.ComputeWindForce(box), expected, "two zones");
    // Shows that the two moments give clearly different forces. Without this, a manager that
    // ignored the clock and used time 0 could still pass the comparison above.
    EXPECT_GT(Magnitude(Vector3f(expected.x, expected.y, expected.z) -
                        Vector3f(a.ComputeWindForce(box, 0).x + b.ComputeWindForce(box, 0).x,
                                 a.ComputeWindForce(box, 0).y + b.ComputeWindForce(box, 0).y,
                                 a.ComputeWindForce(box, 0).z + b.ComputeWindForce(box, 0).z)),
              1e-3f);
    // Takes the clock out of the shared context again, so that later code does not pick up this
    // test's time.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);

    // Destroying the game object must also unlink its zone, since the list would otherwise keep a
    // node for a dead component.
    DestroyObjectHighLevel(&a.GetGameObject());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b"}));
}

TEST_F(ObjectModelTest, WindZoneStoredFormRoundTrips)
{
    // The values differ from one another, so two swapped fields would be noticed. All of them are
    // exact in binary floating point, which allows EXPECT_EQ instead of a tolerance.
    WindZone& zone = MakeZone("stored", WindZone::Spherical, Vector3f(0, 0, 0));
    zone.SetRadius(7.5f);
    zone.SetWindMain(0.25f);
    zone.SetWindTurbulence(2.5f);
    zone.SetWindPulseMagnitude(0.75f);
    zone.SetWindPulseFrequency(0.125f);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(zone, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child.Name());
    // Both names and order are part of the stored form: the base component's fields come first,
    // then the zone's own. Renaming or moving a field breaks this check.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Mode", "m_Radius", "m_WindMain",
                                                "m_WindTurbulence", "m_WindPulseMagnitude", "m_WindPulseFrequency"}));
    ObjectTransferTesting::ExpectRoundTripsAllWays<WindZone>(
        zone, [] { return ObjectTransferTesting::Produce<WindZone>(); },
        [](WindZone& read)
        {
            EXPECT_EQ(read.GetMode(), WindZone::Spherical);
            EXPECT_EQ(read.GetRadius(), 7.5f);
            EXPECT_EQ(read.GetWindMain(), 0.25f);
            EXPECT_EQ(read.GetWindTurbulence(), 2.5f);
            EXPECT_EQ(read.GetWindPulseMagnitude(), 0.75f);
            EXPECT_EQ(read.GetWindPulseFrequency(), 0.125f);
        });
}

// Writes the seeds of the wind zone fuzz target (run by hand with --gtest_also_run_disabled_tests
// and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST_F(ObjectModelTest, DISABLED_WriteWindZoneFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    // A seed is one selector byte, the stored zone, then six floats (24 bytes) in host byte order,
    // even when the zone's bytes are swapped. The wind_zone folder must already exist because
    // fopen does not create it. A failed open leaves only this lambda, so the remaining seeds are
    // still attempted.
    auto writeSeed = [corpus](const std::string& name, uint8_t selector, const dynamic_array<uint8_t>& bytes)
    {
        const std::string path = std::string(corpus) + "/wind_zone/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(&selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // The box the target also queries: near the zone, half a unit across.
        const float box[6] = {2.0f, 2.5f, 3.0f, 0.5f, 0.5f, 0.5f};
        std::fwrite(box, sizeof(box), 1, file);
        std::fclose(file);
    };
    const float nan = std::nanf(""), inf = INFINITY;
    struct Variant
    {
        const char* name;
        int mode;
        float radius, main, turbulence, magnitude, frequency;
    };
    const Variant variants[] = {
        {"directional", WindZone::Directional, 20.0f, 1.0f, 1.0f, 0.5f, 0.01f},
        {"spherical", WindZone::Spherical, 20.0f, 1.0f, 1.0f, 0.5f, 0.01f},
        {"radius-nan", WindZone::Spherical, nan, 1.0f, 1.0f, 0.5f, 0.01f},
        {"radius-infinite", WindZone::Spherical, inf, 1.0f, 1.0f, 0.5f, 0.01f},
        {"radius-negative", WindZone::Spherical, -4.0f, 1.0f, 1.0f, 0.5f, 0.01f},
        {"radius-zero", WindZone::Spherical, 0.0f, 1.0f, 1.0f, 0.5f, 0.01f},
        {"strengths-nan", WindZone::Directional, 20.0f, nan, nan, nan, nan},
        {"strengths-infinite", WindZone::Spherical, 20.0f, inf, -inf, inf, -inf},
        {"strengths-negative", WindZone::Spherical, 20.0f, -3.0f, -2.0f, -7.0f, -0.5f},
        {"mode-unknown", 7, 20.0f, 1.0f, 1.0f, 0.5f, 0.01f},
    };
    for (const Variant& v : variants)
    {
        WindZone& zone = MakeZone(v.name, v.mode, Vector3f(0, 0, 0));
        zone.SetRadius(v.radius);
        zone.SetWindMain(v.main);
        zone.SetWindTurbulence(v.turbulence);
        zone.SetWindPulseMagnitude(v.magnitude);
        zone.SetWindPulseFrequency(v.frequency);
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(zone);
        // Bit 0 of the selector marks swapped bytes and bit 1 the checked form, so 3 means both.
        // The checked seeds reuse the same bytes as the unchecked ones. Ten variants with four
        // seeds each make 40 files.
        writeSeed(v.name, 0, bytes);
        writeSeed(std::string(v.name) + "-checked", 2, bytes);
        const dynamic_array<uint8_t> swapped = ObjectTransferTesting::SwappedBytes(zone, bytes);
        writeSeed(std::string(v.name) + "-swapped", 1, swapped);
        writeSeed(std::string(v.name) + "-checked-swapped", 3, swapped);
    }
}
} // namespace
} // namespace WindZoneTests
