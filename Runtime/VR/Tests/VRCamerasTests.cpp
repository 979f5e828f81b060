/*
 * Checks two VR behaviours against a live object model: cameras disabled as a group come back
 * through the same call, and tracked transforms regain their stored position on reset. The fixture
 * starts the object model before resetting the VR module and tears down in the opposite order, so
 * each reset runs while the model exists. Tests destroy the objects they create.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/VR/VRInput.h"
#include "Runtime/VR/VRModule.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
void RegisterVRCameraClasses()
{
    ObjectModelTesting::RegisterTestClasses();
}

class VRCamerasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&RegisterVRCameraClasses);
        ResetVRModuleForTests();
    }
    void TearDown() override
    {
        ResetVRModuleForTests();
        ObjectModelTesting::StopObjectModel();
    }
    Camera& MakeCamera(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Camera", nullptr);
        auto* camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(20));
        const RenderManager::CameraList& cameras = GetRenderManager().GetOnscreenCameras();
        // Added only when creation has not already listed it, so the later size check counts each
        // camera once.
        if (std::find(cameras.begin(), cameras.end(), PPtr<Camera>(camera)) == cameras.end())
            GetRenderManager().AddCamera(camera);
        return *camera;
    }
};

TEST_F(VRCamerasTest, CamerasSwitchedOffForLostFocusComeBackUnlessDestroyed)
{
    Camera& kept = MakeCamera("kept");
    Camera& destroyed = MakeCamera("destroyed");
    SetEnabledOnAllCameras(false, true);
    EXPECT_FALSE(kept.GetEnabled());
    EXPECT_FALSE(destroyed.GetEnabled());
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());

    // Destroyed between the two calls: enabling must skip this camera, leaving one of the two
    // onscreen.
    DestroyObjectHighLevel(destroyed.GetGameObjectPtr());
    SetEnabledOnAllCameras(true, false);
    EXPECT_TRUE(kept.GetEnabled());
    ASSERT_EQ(GetRenderManager().GetOnscreenCameras().size(), 1u);
    // The list was emptied: a second enabling touches nothing.
    kept.SetEnabled(false);
    SetEnabledOnAllCameras(true, false);
    EXPECT_FALSE(kept.GetEnabled());
    DestroyObjectHighLevel(kept.GetGameObjectPtr());
}

TEST_F(VRCamerasTest, AResetPutsEveryTrackedTransformBack)
{
    Orvane::GameObject& head = CreateGameObject("head", "Transform", nullptr);
    auto* transform = static_cast<Transform*>(head.QueryComponentExactTypeImplementation(4));
    ASSERT_NE(transform, nullptr);
    VRInput input;
    input.m_ReferenceTransforms[PPtr<Transform>(transform)] = {Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1)};
    // A null key beside the valid one: the reset must pass over it and still empty the map.
    input.m_ReferenceTransforms[PPtr<Transform>()] = {Vector3f(9, 9, 9), Quaternionf()};
    input.m_NodePositions[2] = Vector3f(5, 5, 5);
    input.m_NodeRotations[1] = Quaternionf(0, 1, 0, 0);
    // Moves away from the stored (1, 2, 3), so equality after the reset proves a write.
    transform->SetLocalPosition(Vector3f(7, 7, 7));

    input.ResetAllReferenceTransforms();

    EXPECT_EQ(transform->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_TRUE(input.m_ReferenceTransforms.empty());
    EXPECT_EQ(input.m_NodePositions[2], Vector3f::zero);
    // From (0, 1, 0, 0) back to identity, y and w are the components that change.
    EXPECT_EQ(input.m_NodeRotations[1].y, 0.0f);
    EXPECT_EQ(input.m_NodeRotations[1].w, 1.0f);
    DestroyObjectHighLevel(&head);
}
} // namespace
