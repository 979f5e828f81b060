#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Interfaces/Testing/RecordingModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class VRPauseStateTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetVRPlayerPauseStateForTests(); }
    void TearDown() override
    {
        SetIVRDevice(nullptr);
        ResetVRPlayerPauseStateForTests();
    }
    RecordingVRDevice vr;
};
} // namespace

TEST(ModuleInterfaces, EachPointerIsNoneUntilItsModuleInstallsIt)
{
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetIApplication(), nullptr);
    EXPECT_EQ(GetIClusterRenderer(), nullptr);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(TextRendering::GetITextRendering(), nullptr);

    RecordingAudio audio;
    RecordingPhysics physics;
    SetIAudio(&audio);
    SetIPhysics(&physics);
    EXPECT_EQ(GetIAudio(), &audio);
    EXPECT_EQ(GetIPhysics(), &physics);
    SetIAudio(nullptr);
    SetIPhysics(nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
}

TEST_F(VRPauseStateTest, WithoutALostDeviceTheRequestStands)
{
    for (PlayerPause request : {kPlayerRunning, kPlayerPausing, kPlayerPaused})
        EXPECT_EQ(GetVRPlayerPauseState(request), request); // no device
    SetIVRDevice(&vr);
    vr.hasLostFocus = false;
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerPaused), kPlayerPaused);
    vr.hasLostFocus = true;
    vr.enabled = false;
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerRunning), kPlayerRunning);
    EXPECT_TRUE(vr.Calls().empty());
}

TEST_F(VRPauseStateTest, WhileFocusIsLostTheRememberedPauseAnswers)
{
    SetIVRDevice(&vr);
    vr.hasLostFocus = true;
    vr.applicationHasVRFocus = false;
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerRunning), kPlayerRunning); // nothing remembered yet
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerPausing), kPlayerPausing);
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerRunning), kPlayerPausing);
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerPaused), kPlayerPaused);
    EXPECT_EQ(vr.Calls(), (std::vector<std::string>(4, "vr VRFocusLoop")));

    vr.applicationHasVRFocus = true; // regained: running, and the memory is gone
    vr.ClearCalls();
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerPaused), kPlayerRunning);
    vr.applicationHasVRFocus = false;
    EXPECT_EQ(GetVRPlayerPauseState(kPlayerRunning), kPlayerRunning);
    EXPECT_EQ(vr.Calls(), (std::vector<std::string>{"vr VRFocusLoop"}));
}

TEST(RaycastInterface, TheBatchBoxHoldsBothEndsOfEverySegment)
{
    dynamic_array<BatchedRaycast> batch;
    MinMaxAABB empty = IRaycast::ComputeBatchAABB(batch);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(empty.GetMin()[axis], std::numeric_limits<float>::infinity());
        EXPECT_EQ(empty.GetMax()[axis], -std::numeric_limits<float>::infinity());
    }

    batch.push_back(BatchedRaycast{Vector3f(1, 2, 3), Vector3f(-1, 5, 0)});
    MinMaxAABB one = IRaycast::ComputeBatchAABB(batch);
    EXPECT_EQ(one.GetMin(), Vector3f(-1, 2, 0));
    EXPECT_EQ(one.GetMax(), Vector3f(1, 5, 3));

    batch.push_back(BatchedRaycast{Vector3f(0, -7, 1), Vector3f(4, 0, 1)});
    MinMaxAABB two = IRaycast::ComputeBatchAABB(batch);
    EXPECT_EQ(two.GetMin(), Vector3f(-1, -7, 0));
    EXPECT_EQ(two.GetMax(), Vector3f(4, 5, 3));
}

TEST(RaycastInterface, ASegmentHitsTheFirstBoxItsOwnBoxOverlapsTouchingIncluded)
{
    // The segment's box: x from 0 to 2, y from -1 to 1, z at 0.
    const BatchedRaycast segment{Vector3f(2, -1, 0), Vector3f(0, 1, 0)};
    struct Case
    {
        const char* what;
        AABB box;
        bool hit;
    } cases[] = {
        {"overlapping", AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"touching at x = 2", AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1)), true},
        {"touching at y = -1", AABB(Vector3f(1, -2, 0), Vector3f(1, 1, 1)), true},
        {"a hair beyond", AABB(Vector3f(3.001f, 0, 0), Vector3f(1, 1, 1)), false},
        {"beside in z", AABB(Vector3f(1, 0, 5), Vector3f(1, 1, 1)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IRaycast::IntersectAny(segment, &c.box, 1), c.hit) << c.what;

    const AABB boxes[] = {cases[3].box, cases[4].box, cases[1].box};
    EXPECT_TRUE(IRaycast::IntersectAny(segment, boxes, 3));
    EXPECT_FALSE(IRaycast::IntersectAny(segment, boxes, 2));
    EXPECT_FALSE(IRaycast::IntersectAny(segment, boxes, 0));
}
