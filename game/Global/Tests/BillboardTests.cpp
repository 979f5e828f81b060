/*
 * Checks that a billboard takes on the main camera's rotation combined with the rotation it
 * started with, and keeps its last rotation once no camera is left. The camera is a native object
 * with the main camera's tag, and the board is a script attached by the fixture.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "game/Global/Billboard.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;

class BillboardTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    // CreateGameObject gives a native object; its scripting wrapper leads to the transform
    // reference the test works with.
    OrvaneEngine::TransformRef TransformOf(Orvane::GameObject& gameObject)
    {
        return OrvaneEngine::TransformRef(
            OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&gameObject)))
                .get_transform());
    }
};

TEST_F(BillboardTest, TurnsWithTheMainCameraOverItsStartingRotation)
{
    Orvane::GameObject& eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    eye.SetTag(5); // the main camera's tag
    const OrvaneEngine::TransformRef eyeTransform = TransformOf(eye);
    eyeTransform.set_rotation(Quaternion::Euler(Vector3(0, 90, 0)));

    Billboard& board = Script<Billboard>(Attach(MakeObject("Sign"), Billboard::Register(m_TestImage)));
    const OrvaneEngine::TransformRef boardTransform(OrvaneEngine::MonoBehaviourRef(&board).get_transform());
    // Set before the first frame, so that it counts as the board's starting rotation.
    const Quaternion tilt = Quaternion::Euler(Vector3(30, 0, 0));
    boardTransform.set_localRotation(tilt);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    auto expectRotation = [&](const Quaternion& wanted)
    { EXPECT_NEAR(std::abs(Quaternion::Dot(boardTransform.get_rotation(), wanted)), 1.0f, 1e-5f); };
    Frame();
    expectRotation(eyeTransform.get_rotation() * tilt);
    eyeTransform.set_rotation(Quaternion::Euler(Vector3(0, -45, 10)));
    Frame();
    // The same tilt again: the rotation is made anew from the starting one and does not add up
    // over frames.
    expectRotation(eyeTransform.get_rotation() * tilt);

    // Its camera gone and none rendering: it stays as it was.
    const Quaternion before = boardTransform.get_rotation();
    DestroyObjectHighLevel(&eye);
    Frame();
    expectRotation(before);
}
} // namespace
