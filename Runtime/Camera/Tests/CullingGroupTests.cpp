// Culling groups: their sphere, band and query rules, the states the culling jobs compute for
// the target camera and others, and the events sent after each cull, with any worker count.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The half-space x >= 0 as the only plane.
SceneCullingParameters RightHalf()
{
    SceneCullingParameters parameters;
    const Plane plane(Vector3f(1, 0, 0), 0.0f);
    SetCullingPlanes(parameters, &plane, 1);
    return parameters;
}

struct EventLog
{
    std::vector<std::vector<CullingGroupEvent>> batches;
    // Each call becomes one batch, even with a count of 0, where the empty range appends an empty
    // vector. Tests can therefore count calls as well as events.
    static void Receive(void* user, const CullingGroupEvent* events, int count)
    {
        static_cast<EventLog*>(user)->batches.emplace_back(events, events + count);
    }
};

// Two real cameras on fresh game objects; the groups only compare their addresses. The object
// model's tear-down destroys them after the manager is gone.
class CullingGroupTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_CameraA = &MakeCamera("camera A");
        m_CameraB = &MakeCamera("camera B");
        InitializeCullingGroupManager();
    }
    void TearDown() override
    {
        // Groups are locals of the test bodies, so they are already destroyed here; the manager
        // outlives them and they can still leave it.
        CleanupCullingGroupManager();
        CameraTest::TearDown();
    }
    const Camera* CameraA() const { return m_CameraA; }
    const Camera* CameraB() const { return m_CameraB; }
    // Culls with a default output and a fence no job was scheduled on, so the planes and the
    // camera alone decide the result. Tests read states and events right after the call, which
    // relies on the culling jobs being finished when it returns.
    void Cull(const Camera* camera, const SceneCullingParameters& parameters = RightHalf())
    {
        GetCullingGroupManager().CullAndSendEvents(parameters, *camera, CullingOutput(), JobFence());
    }

private:
    Camera* m_CameraA = nullptr;
    Camera* m_CameraB = nullptr;
};

// The band is the number of thresholds whose square lies below d² - r². This is not the distance
// to the sphere's surface: radius 6 at 15 has its surface at 9, inside 10, yet 225 - 36 = 189
// exceeds 100 and gives band 1. A band equal to the threshold count means beyond the last one, and
// such a sphere is invisible unless there are no bands at all.
TEST_F(CullingGroupTest, ASpheresBandComesFromItsSquaredDistanceLessItsSquaredRadius)
{
    struct Case
    {
        const char* name;
        std::vector<float> bands;
        Vector4f sphere;
        int band;
        bool visible;
    } cases[] = {
        {"radius 0 at 15", {10, 20}, Vector4f(15, 0, 0, 0), 1, true},
        {"radius 0 exactly at 10", {10, 20}, Vector4f(10, 0, 0, 0), 0, true},
        {"radius 12 at 15: 225 - 144 within 10 squared", {10, 20}, Vector4f(15, 0, 0, 12), 0, true},
        {"radius 6 at 15: 225 - 36 beyond it", {10, 20}, Vector4f(15, 0, 0, 6), 1, true},
        {"beyond the last finite band", {10, 20}, Vector4f(25, 0, 0, 0), 2, false},
        {"beyond, bands ending in infinity", {10, 20, kInfinity}, Vector4f(25, 0, 0, 0), 2, true},
        {"no bands", {}, Vector4f(25, 0, 0, 0), 0, true},
    };
    for (const Case& c : cases)
    {
        CullingGroup group;
        group.SetTargetCamera(const_cast<Camera*>(CameraA()));
        Vector4f spheres[1] = {c.sphere};
        // The group reads this array in place, as the later tests that change it between calls
        // show, so it has to stay alive until the last cull.
        group.SetBoundingSpheres(spheres, 1);
        group.SetBoundingDistances(c.bands.data(), static_cast<int>(c.bands.size()));
        Cull(CameraA());
        EXPECT_EQ(group.GetDistance(0), c.band) << c.name;
        EXPECT_EQ(group.IsVisible(0), c.visible) << c.name;
    }
}

TEST_F(CullingGroupTest, BandListsAreRefusedWholeWhenTooLongOrUnsorted)
{
    CullingGroup group;
    // The values 0 to 127 ascend, so a refusal of this list can only come from its length.
    std::vector<float> bands(128);
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = static_cast<float>(i);
    {
        // This log has its own scope so that it holds nothing but the output of the accepted call.
        CapturedLog log;
        group.SetBoundingDistances(bands.data(), 127);
        EXPECT_EQ(group.GetBandCount(), 127);
        EXPECT_TRUE(log.Text().empty());
    }
    CapturedLog log;
    group.SetBoundingDistances(bands.data(), 128);
    EXPECT_TRUE(log.Contains("CullingGroup only supports a maximum of 127 bounding distances."));
    EXPECT_EQ(group.GetBandCount(), 127) << "unchanged";
    const float unsorted[] = {5, 3};
    group.SetBoundingDistances(unsorted, 2);
    EXPECT_TRUE(log.Contains("CullingGroup bounding distances must be sorted in ascending order."));
    EXPECT_EQ(group.GetBandCount(), 127);
    group.SetBoundingDistances(nullptr, 4);
    EXPECT_EQ(group.GetBandCount(), 0) << "a null list is an empty one";
}

TEST_F(CullingGroupTest, SphereCountsStayWithinTheArrayAndEraseSwapsTheLastIn)
{
    CullingGroup group;
    Vector4f spheres[4] = {Vector4f(1, 0, 0, 0), Vector4f(2, 0, 0, 0), Vector4f(3, 0, 0, 0), Vector4f(4, 0, 0, 0)};
    group.SetBoundingSpheres(spheres, 4);
    CapturedLog log;
    // A count past the array is refused, not clamped: it would also be 4 if clamped, so the log
    // line is what tells the two apart.
    group.SetBoundingSphereCount(5);
    EXPECT_TRUE(log.Contains("Bounding sphere count must be less or equal to the bounding sphere array."));
    EXPECT_EQ(group.GetBoundingSphereCount(), 4);
    // Erasing index 1 of {1, 2, 3, 4} writes the 4 into slot 1 of the caller's own array and
    // leaves {1, 4, 3}.
    group.EraseSwapBack(1);
    EXPECT_EQ(group.GetBoundingSphereCount(), 3);
    EXPECT_EQ(spheres[1].x, 4.0f) << "the last sphere moved into the slot";
    // Index 2 is the last of the three now, so there is nothing to move in.
    group.EraseSwapBack(2);
    EXPECT_EQ(group.GetBoundingSphereCount(), 2);
    EXPECT_EQ(spheres[1].x, 4.0f) << "erasing the last only shrinks";
    // Index 2 equals the count of 2, the first value out of range.
    group.EraseSwapBack(2);
    EXPECT_TRUE(log.Contains("CullingGroup index is out of bounds"));
    EXPECT_EQ(group.GetBoundingSphereCount(), 2);
}

TEST_F(CullingGroupTest, QueriesScanFromTheFirstIndexForAtMostTheResultSize)
{
    CullingGroup group;
    group.SetTargetCamera(const_cast<Camera*>(CameraA()));
    std::vector<Vector4f> spheres(10, Vector4f(1, 0, 0, 0)); // all visible
    group.SetBoundingSpheres(spheres.data(), 10);
    Cull(CameraA());
    int result[2] = {-1, -1};
    // The scan starts at index 5 and stops once the two result slots are full, although 7, 8 and 9
    // match too.
    EXPECT_EQ(group.QueryIndices(true, 0, CullingGroup::kQueryNormal, result, 5, 2), 2);
    EXPECT_EQ(result[0], 5);
    EXPECT_EQ(result[1], 6);
    // With a null result the size of 2 sets no limit: indices 5 to 9 are counted.
    EXPECT_EQ(group.QueryIndices(true, 0, CullingGroup::kQueryNormal, nullptr, 5, 2), 5) << "a count only";
    EXPECT_EQ(group.QueryIndices(false, 0, CullingGroup::kQueryNormal, nullptr, 0, 0), 0);
    // Both flags together switch off both filters, so asking for invisible spheres in band 3 still
    // matches all ten visible ones in band 0.
    EXPECT_EQ(group.QueryIndices(false, 3, CullingGroup::kQueryIgnoreVisibility | CullingGroup::kQueryIgnoreDistance,
                                 nullptr, 0, 0),
              10);
}

TEST_F(CullingGroupTest, OnlyTheTargetCameraComputesVisibilityAndSendsChangesSinceTheLastReport)
{
    CullingGroup group;
    EventLog log;
    group.SetStateChangedCallback(&EventLog::Receive, &log);
    // Against the plane x >= 0, sphere 0 is inside, sphere 1 reaches only to -4, and sphere 2 has
    // its centre outside but reaches to 0.5.
    Vector4f spheres[3] = {Vector4f(5, 0, 0, 1), Vector4f(-5, 0, 0, 1), Vector4f(-0.5f, 0, 0, 1)};
    group.SetBoundingSpheres(spheres, 3);

    // Without a target camera nothing becomes visible and nothing is sent.
    Cull(CameraA());
    EXPECT_FALSE(group.IsVisible(0));
    EXPECT_TRUE(log.batches.empty());

    group.SetTargetCamera(const_cast<Camera*>(CameraA()));
    Cull(CameraA());
    ASSERT_EQ(log.batches.size(), 2u) << "a visible batch and an invisible one";
    ASSERT_EQ(log.batches[0].size(), 2u);
    EXPECT_EQ(log.batches[0][0].index, 0);
    EXPECT_EQ(log.batches[0][0].prevState, 0);
    EXPECT_EQ(log.batches[0][0].thisState, kCullingGroupVisibleBit);
    EXPECT_EQ(log.batches[0][1].index, 2) << "touching the plane";
    EXPECT_TRUE(log.batches[1].empty()) << "sent even when empty";

    // Another camera clears the visible bits but reports nothing; the next cull of the target
    // compares with what was last sent.
    Cull(CameraB());
    EXPECT_FALSE(group.IsVisible(0));
    EXPECT_EQ(log.batches.size(), 2u);
    // Changing the array is enough; the next cull sees the new position without another
    // SetBoundingSpheres.
    spheres[0] = Vector4f(-5, 0, 0, 1);
    Cull(CameraA());
    ASSERT_EQ(log.batches.size(), 4u);
    // Sphere 2 lost its visible bit in camera B's cull and regains it here. Compared with the last
    // report it has not changed, so it sends no event.
    EXPECT_TRUE(log.batches[2].empty());
    ASSERT_EQ(log.batches[3].size(), 1u);
    EXPECT_EQ(log.batches[3][0].index, 0);
    // The previous state is the one last reported, not the cleared one that camera B's cull left
    // behind.
    EXPECT_EQ(log.batches[3][0].prevState, kCullingGroupVisibleBit);
    EXPECT_EQ(log.batches[3][0].thisState, 0);
}

TEST_F(CullingGroupTest, GroupsLeaveTheManagerWhenDisabledOrDestroyedAndTheLastTakesTheSlot)
{
    // Held by pointer so that it can go before the other two. They start at slots 0, 1 and 2;
    // removing slot 0 moves the third there and leaves the second at 1.
    auto first = std::make_unique<CullingGroup>();
    CullingGroup second;
    CullingGroup third;
    EXPECT_EQ(GetCullingGroupManager().GetCount(), 3u);
    first.reset();
    EXPECT_EQ(GetCullingGroupManager().GetCount(), 2u);
    EXPECT_EQ(third.GetManagerIndex(), 0);
    EXPECT_EQ(GetCullingGroupManager().GetGroup(0), &third);
    second.SetEnabled(false);
    EXPECT_EQ(second.GetManagerIndex(), -1);
    EXPECT_EQ(GetCullingGroupManager().GetCount(), 1u);
    // Enabling appends at the end, after the third group in slot 0.
    second.SetEnabled(true);
    EXPECT_EQ(second.GetManagerIndex(), 1);
}

TEST(CullingGroupDistanceTest, FourAtATimeMatchesOneAtATime)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-50.0f, 50.0f);
    std::uniform_real_distribution<float> radius(0.0f, 5.0f);
    // 103 is not a multiple of four: 25 groups of four leave three spheres over, which the
    // function has to handle as well.
    std::vector<Vector4f> spheres(103);
    for (Vector4f& s : spheres)
        s = Vector4f{position(random), position(random), position(random), radius(random)};
    // Each band takes one row of four equal lanes holding its square, since the distances compared
    // with it are squared too.
    float thresholds[3][4];
    const float bands[3] = {10, 30, 60};
    for (int b = 0; b < 3; ++b)
        for (float& lane : thresholds[b])
            lane = bands[b] * bands[b];
    const Vector3f reference(1, 2, 3);
    // Valid results here are 0 to 3, so a state the function fails to write stays at 0xFF and is
    // caught.
    std::vector<uint8_t> states(spheres.size(), 0xFF);
    CalculateDistanceIndices(spheres.data(), static_cast<int>(spheres.size()), reference, thresholds, 3, states.data());
    for (size_t i = 0; i < spheres.size(); ++i)
    {
        const Vector3f d = Vector3f(spheres[i].x, spheres[i].y, spheres[i].z) - reference;
        const float v = Dot(d, d) - spheres[i].w * spheres[i].w;
        int expected = 0;
        for (float band : bands)
            expected += v > band * band ? 1 : 0;
        ASSERT_EQ(states[i], expected) << i;
    }
}

// ---- Worker counts ----

class CullingGroupThreadedTest : public CameraTest, public ::testing::WithParamInterface<int>
{
protected:
    // The job system starts before the manager and stops after it, so the manager has it for its
    // whole life.
    void SetUp() override
    {
        CameraTest::SetUp();
        m_CameraA = &MakeCamera("camera A");
        CreateJobSystem(GetParam());
        InitializeCullingGroupManager();
    }
    void TearDown() override
    {
        CleanupCullingGroupManager();
        DestroyJobSystem();
        CameraTest::TearDown();
    }
    const Camera* CameraA() const { return m_CameraA; }

private:
    Camera* m_CameraA = nullptr;
};

TEST_P(CullingGroupThreadedTest, EventsDoNotDependOnTheWorkerCount)
{
    // Three groups of uneven sizes, so the work items cross group boundaries.
    const int sizes[3] = {1500, 7, 2300};
    std::vector<std::vector<Vector4f>> spheres(3);
    std::vector<std::unique_ptr<CullingGroup>> groups;
    // Sized once and never grown, because each group keeps a pointer to its own log.
    std::vector<EventLog> logs(3);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(-40.0f, 40.0f);
    const float bands[2] = {15, 30};
    for (int g = 0; g < 3; ++g)
    {
        // Sized before data() is handed to the group; a later resize could move the spheres away
        // from the group's pointer.
        spheres[g].resize(sizes[g]);
        // With z fixed at 0 the reference below can leave it out of the squared distance.
        for (Vector4f& s : spheres[g])
            s = Vector4f{position(random), position(random), 0, 1};
        groups.push_back(std::make_unique<CullingGroup>());
        groups[g]->SetTargetCamera(const_cast<Camera*>(CameraA()));
        groups[g]->SetBoundingSpheres(spheres[g].data(), sizes[g]);
        groups[g]->SetBoundingDistances(bands, g == 1 ? 0 : 2);
        groups[g]->SetStateChangedCallback(&EventLog::Receive, &logs[g]);
    }
    GetCullingGroupManager().CullAndSendEvents(RightHalf(), *CameraA(), CullingOutput(), JobFence());

    // Against a reference computed sphere by sphere.
    for (int g = 0; g < 3; ++g)
    {
        ASSERT_EQ(logs[g].batches.size(), 2u);
        std::vector<int> visible;
        for (const CullingGroupEvent& e : logs[g].batches[0])
            visible.push_back(e.index);
        std::vector<int> expected;
        for (int i = 0; i < sizes[g]; ++i)
        {
            const Vector4f& s = spheres[g][i];
            const float v = s.x * s.x + s.y * s.y - s.w * s.w;
            // 225 and 900 are the bands 15 and 30 squared; group 1 has no bands and stays at 0.
            const int band = g == 1 ? 0 : (v > 225.0f) + (v > 900.0f);
            // A sphere is in view when its rightmost point x + w reaches the plane at 0 and, in a
            // group with bands, when it is not past the last one.
            const bool inView = s.x + s.w >= 0.0f && (g == 1 || band < 2);
            if (inView)
                expected.push_back(i);
            EXPECT_EQ(groups[g]->GetDistance(i), band) << g << " " << i;
        }
        // Compares order as well as content: events must come in ascending index order, however
        // the work items were divided.
        EXPECT_EQ(visible, expected) << "group " << g;
    }
}

// Every worker count is held against the same computed reference, so agreement between the counts
// follows from that.
INSTANTIATE_TEST_SUITE_P(Workers, CullingGroupThreadedTest, ::testing::Values(0, 1, 7));
} // namespace
