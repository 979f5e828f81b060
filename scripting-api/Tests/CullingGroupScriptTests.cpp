// Script culling groups and gradients: the event bits, the delegate's calls, the index errors,
// an undisposed group dropped on another thread while the main thread culls it (freed only on
// the main thread, its spheres readable until then), and gradient keys with their refusals.
#include "scripting-api/CullingGroup.h"
#include "scripting-api/Gradient.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using OrvaneEngine::BoundingSphere;
using OrvaneEngine::Color;
using OrvaneEngine::CullingGroupEvent;
using OrvaneEngine::Gradient;
using OrvaneEngine::GradientAlphaKey;
using OrvaneEngine::GradientColorKey;
using ScriptGroup = OrvaneEngine::CullingGroup;

// A real camera on a fresh game object; the groups only compare its address. The object model's
// tear-down destroys it after the manager is gone.
class CullingGroupScriptTest : public ::testing::Test
{
protected:
    // The object model has to run before the camera's game object can be created. A fatal
    // assertion here makes gtest skip the test body, so no test runs with a null camera.
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses);
        InitializeCullingGroupManager();
        Orvane::GameObject& go = CreateGameObject("culling camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
    }
    // Jobs still queued on the main thread run first, while the manager exists. A group dropped
    // without Dispose is released by such a job, and that release takes it out of the manager's
    // count, so running the jobs after the clean-up would reach for a manager that is gone.
    void TearDown() override
    {
        GetBackgroundJobQueue().ExecuteMainThreadJobs();
        CleanupCullingGroupManager();
        ObjectModelTesting::StopObjectModel();
    }
    const Camera* TheCamera() const { return m_Camera; }
    // Runs one culling pass for the fixture's camera and delivers the events before it returns,
    // which lets tests check the delegate's results on the next line.
    void Cull()
    {
        SceneCullingParameters parameters;
        // The plane goes through the origin and faces +x. With radius 1, a sphere at x = 5 lies 5
        // in front and is visible, while one at x = -5 lies 5 behind, further than its radius, and
        // is hidden.
        const Plane plane(Vector3f(1, 0, 0), 0.0f);
        SetCullingPlanes(parameters, &plane, 1);
        GetCullingGroupManager().CullAndSendEvents(parameters, *TheCamera(), CullingOutput(), JobFence());
    }
    // Gives one sphere of radius 1 per x, in argument order, so the position in the list is the
    // sphere's index in events and queries. The callers keep no reference of their own to the
    // array.
    static std::shared_ptr<std::vector<BoundingSphere>> Spheres(std::initializer_list<float> xs)
    {
        auto spheres = std::make_shared<std::vector<BoundingSphere>>();
        for (const float x : xs)
            spheres->push_back(BoundingSphere(OrvaneEngine::Vector3(x, 0, 0), 1.0f));
        return spheres;
    }

private:
    Camera* m_Camera = nullptr;
};

TEST_F(CullingGroupScriptTest, EventPropertiesReadTheirStateBits)
{
    // The top bit of a state is visibility and the low seven bits are the distance band: 0x85 is
    // visible at 5, 0x03 hidden at 3. The "become" properties need the top bit to differ between
    // the two states, so 0xFF to 0xFF reports neither, and its band is 127, the highest the seven
    // bits hold.
    const struct
    {
        uint8_t previous, current;
        bool was, is, becameVisible, becameInvisible;
        int previousDistance, currentDistance;
    } cases[] = {
        {0x80, 0x03, true, false, false, true, 0, 3},
        {0x02, 0x85, false, true, true, false, 2, 5},
        {0xFF, 0xFF, true, true, false, false, 127, 127},
        {0x00, 0x00, false, false, false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        CullingGroupEvent e;
        e.m_PrevState = c.previous;
        e.m_ThisState = c.current;
        EXPECT_EQ(e.get_wasVisible(), c.was) << int(c.previous) << "->" << int(c.current);
        EXPECT_EQ(e.get_isVisible(), c.is);
        EXPECT_EQ(e.get_hasBecomeVisible(), c.becameVisible);
        EXPECT_EQ(e.get_hasBecomeInvisible(), c.becameInvisible);
        EXPECT_EQ(e.get_previousDistance(), c.previousDistance);
        EXPECT_EQ(e.get_currentDistance(), c.currentDistance);
    }
}

TEST_F(CullingGroupScriptTest, CullingReachesTheDelegateOncePerEventInOrder)
{
    ScriptRef<ScriptGroup> group = Scripting::New<ScriptGroup>();
    group->set_targetCamera(const_cast<Camera*>(TheCamera()));
    // The first pass makes spheres 0 and 2 visible and leaves 1 hidden. This is the state the
    // second pass is compared with once spheres 0 and 1 have traded sides.
    group->SetBoundingSpheres(Spheres({5, -5, 3}));
    Cull(); // no delegate: nothing to call
    group->SetBoundingSpheres(Spheres({-5, 5, 3}));
    std::vector<std::pair<int, bool>> seen;
    // The lambda writes to a local by reference, so the group must not call it after the test body
    // ends; the Dispose at the end sees to that.
    group->set_onStateChanged([&](CullingGroupEvent e) { seen.emplace_back(e.get_index(), e.get_isVisible()); });
    Cull();
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}))
        << "the newly visible first, then the newly hidden; sphere 2 did not change";
    EXPECT_TRUE(group->IsVisible(1));
    EXPECT_FALSE(group->IsVisible(0));
    group->Dispose();
}

// The count is of the indices written into the script's array: an empty array takes none, and
// the array's size limits the spheres looked at from the first index on, wherever that is.
TEST_F(CullingGroupScriptTest, QueriesCountOnlyTheIndicesTheArrayReceives)
{
    ScriptRef<ScriptGroup> group = Scripting::New<ScriptGroup>();
    group->SetBoundingSpheres(Spheres({1, 2, 3, 4}));
    struct Case
    {
        size_t size;
        int first;
        std::vector<int> written;
    };
    // With size 2 from index 1, spheres 1 and 2 are looked at. With size 3 from index 3 only
    // sphere 3 exists, so one index is written. The INT32_MAX row starts past the last sphere, and
    // there first plus size does not fit in an int.
    const Case cases[] = {
        {0, 0, {}}, {0, 2, {}}, {2, 1, {1, 2}}, {8, 0, {0, 1, 2, 3}}, {3, 3, {3}}, {4, INT32_MAX, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> result(c.size, -1);
        // No culling pass has run, so all four spheres count as hidden and asking for the hidden
        // ones matches each sphere in range.
        const int count = group->QueryIndices(false, result, c.first);
        ASSERT_EQ(count, static_cast<int>(c.written.size())) << c.size << " from " << c.first;
        for (size_t i = 0; i < c.written.size(); ++i)
        {
            EXPECT_EQ(result[i], c.written[i]) << c.size << " from " << c.first;
        }
    }
    group->Dispose();
}

TEST_F(CullingGroupScriptTest, IndexErrorsRaiseAndADisposedGroupIsGone)
{
    ScriptRef<ScriptGroup> group = Scripting::New<ScriptGroup>();
    group->SetBoundingSpheres(Spheres({1, 2}));
    std::vector<int> result(4);
    EXPECT_THROW(group->QueryIndices(true, result, -1), System::IndexOutOfRangeException);
    EXPECT_EQ(group->QueryIndices(false, result, 0), 2);
    // Two spheres make 0 and 1 valid; these are the nearest indices outside on either side.
    for (const int bad : {-1, 2})
    {
        EXPECT_THROW(group->IsVisible(bad), System::IndexOutOfRangeException) << bad;
        EXPECT_THROW(group->GetDistance(bad), System::IndexOutOfRangeException) << bad;
    }
    std::vector<int> values = {10, 20, 30};
    int count = 3;
    // The last counted element, 30, moves into slot 0 and the count drops from 3 to 2. Order is
    // not kept.
    ScriptGroup::EraseSwapBack(0, values, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[0], 30);

    // Dispose on the main thread unregisters at once: the manager's count is 0 without running any
    // queued job, unlike a group that is dropped undisposed.
    group->Dispose();
    EXPECT_EQ(group->Native(), nullptr);
    EXPECT_THROW(group->get_enabled(), System::NullReferenceException);
    EXPECT_EQ(GetCullingGroupManager().GetCount(), 0u);
}

// The finaliser runs on its own thread while the main thread keeps culling: the engine group is
// freed only when the main thread runs its queued jobs, and its spheres stay readable until then.
class CullingGroupConcurrentTest : public CullingGroupScriptTest
{
};

TEST_F(CullingGroupConcurrentTest, AnUndisposedGroupDroppedOnAnotherThreadIsFreedOnTheMainThread)
{
    CapturedLog log;
    ScriptRef<ScriptGroup> group = Scripting::New<ScriptGroup>();
    group->set_targetCamera(const_cast<Camera*>(TheCamera()));
    int calls = 0;
    group->set_onStateChanged([&](CullingGroupEvent) { ++calls; });
    group->SetBoundingSpheres(Spheres({5, -5}));
    ::CullingGroup* native = group->Native();
    // The engine pointer is taken before the script reference moves to the other thread, because
    // afterwards the test has no other way to reach the group.
    ASSERT_EQ(GetCullingGroupManager().GetCount(), 1u);

    std::atomic<bool> dropped{false};
    // The thread owns the last script reference through the moved capture. Assigning an empty
    // reference releases it there, and the atomic flag is set only after that release has
    // finished.
    std::thread finaliser(
        [&, held = std::move(group)]() mutable
        {
            held = ScriptRef<ScriptGroup>();
            dropped = true;
        });
    // Culling overlaps the release for as long as the thread needs, so the number of passes varies
    // from run to run. That is why the event count is compared with a snapshot later and not with
    // a fixed number.
    while (!dropped)
        Cull();
    finaliser.join();
    EXPECT_EQ(log.Count("Culling group was not disposed."), 1u);
    // Still registered and culled: the spheres are read in place (the address sanitizer would
    // flag a freed array), and no event reaches the finalised script group.
    const int callsBefore = calls;
    Cull();
    EXPECT_EQ(GetCullingGroupManager().GetCount(), 1u);
    EXPECT_EQ(native->GetBoundingSpheres()[0].x, 5.0f);
    EXPECT_EQ(calls, callsBefore);
    // This frees the engine group, so the native pointer must not be used below this line.
    GetBackgroundJobQueue().ExecuteMainThreadJobs();
    EXPECT_EQ(GetCullingGroupManager().GetCount(), 0u);
}

TEST(GradientScriptTest, ANewGradientIsOpaqueWhiteAndKeysReadBack)
{
    Gradient gradient;
    for (const float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
    {
        const Color c = gradient.Evaluate(t);
        EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), (std::vector<float>{1, 1, 1, 1})) << t;
    }
    // Blue fades to red between 0 and 0.5, while alpha falls from 1 to 0 over the whole range, so
    // the colour and alpha keys have different times.
    gradient.SetKeys(std::vector<GradientColorKey>{{Color(0, 0, 1, 1), 0.0f}, {Color(1, 0, 0, 1), 0.5f}},
                     std::vector<GradientAlphaKey>{{1.0f, 0.0f}, {0.0f, 1.0f}});
    const std::vector<GradientColorKey> keys = gradient.get_colorKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ((std::vector<float>{keys[1].color.r, keys[1].color.g, keys[1].color.b, keys[1].color.a}),
              (std::vector<float>{1, 0, 0, 1}));
    // 0.5 * 65535 is 32767.5, between two whole steps, so the time is compared within one step of
    // 1/65535.
    EXPECT_NEAR(keys[1].time, 0.5f, 1.0f / 65535.0f);
    // 0.25 is halfway between the colour keys, giving 0.5 red and 0.5 blue, but a quarter of the
    // way along the alpha keys, giving 0.75.
    const Color middle = gradient.Evaluate(0.25f);
    EXPECT_NEAR(middle.r, 0.5f, 1.5f / 255.0f);
    EXPECT_NEAR(middle.b, 0.5f, 1.5f / 255.0f);
    EXPECT_NEAR(middle.a, 0.75f, 1.5f / 255.0f);
}

TEST(GradientScriptTest, RefusedKeyArraysLeaveTheGradientUnchanged)
{
    Gradient gradient;
    // One key over the limit of 8, all red, so a wrongly accepted array would show as a colour
    // other than white.
    const std::vector<GradientColorKey> nine(9, GradientColorKey(Color(1, 0, 0, 1), 0.5f));
    const struct
    {
        std::function<void()> set;
        const char* message;
    } cases[] = {
        {[&] { gradient.set_colorKeys(nine); }, "Max number of color keys is 8 (given 9)"},
        {[&] { gradient.set_alphaKeys(std::vector<GradientAlphaKey>(9)); }, "Max number of alpha keys is 8 (given 9)"},
        {[&] { gradient.set_colorKeys(std::nullopt); }, "SetKeys: Invalid input ColorKey array"},
        {[&] { gradient.set_alphaKeys(std::nullopt); }, "SetKeys: Invalid input AlphaKey array"},
        {[&] {
             // The alpha array is valid by itself and fully transparent. Had it been applied
             // although the colours were refused, Evaluate would return alpha 0 and not 1.
             gradient.SetKeys(nine, std::vector<GradientAlphaKey>{{0.0f, 0.0f}, {0.0f, 1.0f}});
         },
         "Max number of color keys is 8 (given 9)"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps an earlier identical message out of the count. The
        // gradient, in contrast, is shared, so each case also shows that the ones before it
        // changed nothing.
        CapturedLog log;
        c.set();
        EXPECT_EQ(log.Count(c.message), 1u) << c.message;
        const Color white = gradient.Evaluate(0.5f);
        EXPECT_EQ((std::vector<float>{white.r, white.g, white.b, white.a}), (std::vector<float>{1, 1, 1, 1}))
            << c.message << ": the alpha keys were skipped too";
    }
}
} // namespace
