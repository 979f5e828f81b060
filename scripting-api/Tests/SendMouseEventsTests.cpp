/*
 * Runs SendMouseEvents frame by frame and checks which mouse messages reach which object, and in
 * what order. A probe script on two objects records its calls, and a stand-alone raycast function
 * maps the left and right halves of a 200 by 200 screen to those objects, so a test chooses its
 * target by the mouse x alone. MouseFrame feeds the input, runs one frame and returns what was
 * recorded. The hovered and pressed objects carry over from frame to frame inside SendMouseEvents,
 * so the frames of a test depend on their order and the state is reset around each test.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/SendMouseEvents.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace ScriptingApiTesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::CameraRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::SendMouseEvents;

// The handlers record a short word each, which the tests read back with the object's name in
// front, as in "Left:Down". They are reached only through the method names bound in SetUp.
struct MouseProbe : BehaviourScriptTesting::LifeProbe
{
    void OnMouseDown() { Record("Down"); }
    void OnMouseUp() { Record("Up"); }
    void OnMouseUpAsButton() { Record("UpAsButton"); }
    void OnMouseDrag() { Record("Drag"); }
    void OnMouseEnter() { Record("Enter"); }
    void OnMouseExit() { Record("Exit"); }
    void OnMouseOver() { Record("Over"); }
};

// The raycast is a free function without access to the fixture, so its two answers are kept at
// namespace scope; SetUp fills them and TearDown clears them.
GameObjectRef s_Left;
GameObjectRef s_Right;
// The 3D physics scene: the left half of the screen is one object, the right half another.
GameObjectRef HalfScreenRaycast(const OrvaneEngine::Ray& ray, float, int, int)
{
    // The view is centred on x = 0, so pixel 50 of 200 gives a negative origin and pixel 150 a
    // positive one. An origin of exactly 0 counts as right. Distance and masks are ignored.
    return ray.get_origin().x < 0.0f ? s_Left : s_Right;
}

class SendMouseEventsTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        SendMouseEvents::ResetForTests();
        SetupKeyNameMapping();
        m_Input = ObjectTransferTesting::Produce<InputManager>();
        // The mouse code finds its input through the manager context, so the produced manager has
        // to be entered there.
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        // The string is the message name a script method answers to, and the template argument is
        // the C++ method it runs. A handler left out here would record nothing.
        MonoClass* probe = ManagedClassBuilder(m_TestImage, "Tests", "MouseProbe")
                               .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                               .CppType<MouseProbe>()
                               .Method<&MouseProbe::OnMouseDown>("OnMouseDown")
                               .Method<&MouseProbe::OnMouseUp>("OnMouseUp")
                               .Method<&MouseProbe::OnMouseUpAsButton>("OnMouseUpAsButton")
                               .Method<&MouseProbe::OnMouseDrag>("OnMouseDrag")
                               .Method<&MouseProbe::OnMouseEnter>("OnMouseEnter")
                               .Method<&MouseProbe::OnMouseExit>("OnMouseExit")
                               .Method<&MouseProbe::OnMouseOver>("OnMouseOver");
        ScriptFor(probe);
        Orvane::GameObject& left = MakeObject("Left");
        Attach(left, probe);
        Orvane::GameObject& right = MakeObject("Right");
        Attach(right, probe);
        s_Left = Handle(left);
        s_Right = Handle(right);
        Orvane::GameObject& eye = MakeObject("Eye");
        m_Camera = static_cast<Camera*>(AddComponent(eye, "Camera"));
        // Ends SetUp early, because the camera is dereferenced below.
        ASSERT_NE(m_Camera, nullptr);
        m_Screen.width = 200;
        m_Screen.height = 200;
        // The screen is in place before the aspect is reset, so the camera works with the square
        // 200 by 200 size.
        SetScreenManager(&m_Screen);
        m_Camera->ResetAspect();
        // An orthographic camera's rays differ in origin and not in direction, which is what
        // HalfScreenRaycast relies on to tell the halves apart.
        m_Camera->SetOrthographic(true);
        CameraRef::SetRaycasters(&HalfScreenRaycast, nullptr);
        // Drops whatever the probes recorded while they were being attached.
        Events().clear();
    }
    void TearDown() override
    {
        s_Left = GameObjectRef();
        s_Right = GameObjectRef();
        SendMouseEvents::ResetForTests();
        // The screen manager is a member of the fixture, so the global pointer must go before the
        // fixture does.
        SetScreenManager(nullptr);
        // Taken out of the context before it is destroyed, so the context does not point at a dead
        // object.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
        BehaviourScriptTest::TearDown();
    }
    static GameObjectRef Handle(Orvane::GameObject& go)
    {
        return GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
    }
    // One frame of the mouse at x (screen pixels), the button held or not.
    std::vector<std::string> MouseFrame(float x, bool held)
    {
        // Closing the previous frame first lets the button state set below count as this frame's
        // press or release.
        m_Input->InputEndFrame();
        m_Input->SetMousePosition(Vector2f(x, 100));
        m_Input->SetKeyState(kMouseButtonKeyCode, held);
        Events().clear();
        SendMouseEvents::DoSendMouseEvents(1);
        // Returned as a copy, since the shared list is cleared by the next frame.
        return Events();
    }

    InputManager* m_Input = nullptr;
    Camera* m_Camera = nullptr;
    RecordingScreenManager m_Screen;
};

using Messages = std::vector<std::string>;

TEST_F(SendMouseEventsTest, TheCameraListFillsAnArrayOfItsSize)
{
    ASSERT_EQ(CameraRef::get_allCamerasCount(), 1);
    // Larger than needed on purpose: the return value counts the cameras written, and the slots
    // after them stay empty.
    std::vector<CameraRef> cameras(3);
    EXPECT_EQ(CameraRef::GetAllCameras(cameras), 1);
    EXPECT_TRUE(cameras[0]);
    EXPECT_FALSE(cameras[1]);
    // One camera does not fit into an empty array, which raises an exception instead of returning
    // a partial list.
    std::vector<CameraRef> none;
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { CameraRef::GetAllCameras(none); }),
              std::string("ArgumentException: ") + CameraRef::kArrayTooSmallMessage);
    // HalfScreenRaycast names an object for whatever ray it gets, so these empty answers are
    // decided before it is asked: once for a default ray, once for a distance of almost zero.
    EXPECT_FALSE(cameras[0].RaycastTry(OrvaneEngine::Ray(), 1.0f, -1));
    EXPECT_FALSE(cameras[0].RaycastTry(cameras[0].ScreenPointToRay(OrvaneEngine::Vector3(10, 10, 0)), 1e-8f, -1));
}

TEST_F(SendMouseEventsTest, PressedOnOneObjectAndReleasedOverAnother)
{
    EXPECT_EQ(MouseFrame(50, true), (Messages{"Left:Down", "Left:Enter", "Left:Over"}));
    // Dragging follows the pressed object, not the one under the mouse, so Left gets the drag
    // while Right is entered. Left's exit comes before Right's enter.
    EXPECT_EQ(MouseFrame(150, true), (Messages{"Left:Drag", "Left:Exit", "Right:Enter", "Right:Over"}));
    // The release also goes to the pressed object. Left gets no UpAsButton, because the mouse is
    // over Right by now.
    EXPECT_EQ(MouseFrame(150, false), (Messages{"Left:Up", "Right:Over"}));
    EXPECT_EQ(MouseFrame(150, false), (Messages{"Right:Over"}));
}

TEST_F(SendMouseEventsTest, AClickOnOneObjectIsAlsoAButtonPress)
{
    MouseFrame(150, true);
    // Press and release hit the same object, so UpAsButton is sent, and it comes before the plain
    // Up.
    EXPECT_EQ(MouseFrame(150, false), (Messages{"Right:UpAsButton", "Right:Up", "Right:Over"}));
}

TEST_F(SendMouseEventsTest, AfterTheGUITookTheMouseNothingIsUnderIt)
{
    MouseFrame(50, false);
    // The mark lasts for one frame: the first frame after it treats the mouse as over nothing, and
    // the second enters Left again although the mouse has not moved.
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ(MouseFrame(50, false), (Messages{"Left:Exit"}));
    EXPECT_EQ(MouseFrame(50, false), (Messages{"Left:Enter", "Left:Over"}));
}

TEST_F(SendMouseEventsTest, OutsideEveryCameraOrWithADestroyedTargetNothingIsHit)
{
    MouseFrame(50, false);
    // Pixel 500 lies outside the 200 pixel wide screen, so no camera covers it and the hovered
    // object is left.
    EXPECT_EQ(MouseFrame(500, false), (Messages{"Left:Exit"}));
    MouseFrame(150, false);
    Orvane::GameObject* right = static_cast<Orvane::GameObject*>(s_Right.GetCachedPtr());
    // s_Right still refers to the destroyed object, so the raycast keeps returning a handle whose
    // object is gone; it must count as no hit.
    DestroyObjectHighLevel(right);
    // The destroyed target gets no exit message.
    EXPECT_EQ(MouseFrame(150, false), Messages{});
}
} // namespace
} // namespace ScriptingApiTesting
