// A button whose animation transition drives a real animator: the controller, written from a
// description as the content builder writes the samples', has a grey "Normal" and a green
// "Pressed" state whose clips paint a renderer below the button. A press moves the animator to
// "Pressed" and the face to green over the transition; the pointer's leaving brings "Normal" and
// grey back.
// Compiled alone: it includes the controller headers (see the folder's list).
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CRC32.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/Tests/EventTesting.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace SelectableAnimatorTests
{
namespace ES = OrvaneEngine::EventSystems;

// The face's colour in one state: a constant clip of the renderer's _Color.
GenericClipFixture FaceClip(float r, float g, float b)
{
    // Builds one curve per colour channel, with a single key at time 0, so the value holds for the
    // clip's whole length. FaceClip(0.1f, 0.8f, 0.2f) gives "material._Color.r" at 0.1, ".g" at
    // 0.8 and ".b" at 0.2; alpha is not animated.
    GenericClipFixture clip;
    for (const auto& [channel, value] : {std::pair<const char*, float>{"r", r}, {"g", g}, {"b", b}})
    {
        GenericCurveFixture curve;
        // The path is relative to the object that carries the animator, here the button "B". It
        // has to match the name SetUp gives the child, or the curve finds no renderer to paint.
        curve.path = "Face";
        curve.classID = 23;
        curve.attribute = std::string("material._Color.") + channel;
        curve.keys = {{0.0f, value}};
        clip.curves.push_back(curve);
    }
    return clip;
}

ControllerFixture ButtonController()
{
    // All four triggers exist as parameters, but just "Normal" and "Pressed" have states and
    // transitions. Setting "Highlighted" or "Disabled" is therefore valid and moves nothing, which
    // the press test relies on.
    ControllerFixture controller;
    for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled"})
        controller.parameters.push_back({name, "trigger", 0.0f});
    // The second value is the clip's index in the controller's clip list: 0 is the grey clip and 1
    // the green one, in the order SetUp adds them.
    controller.states = {{"Normal", 0, 1.0f}, {"Pressed", 1, 1.0f}};
    ControllerTransitionFixture press;
    press.from = "Normal";
    press.to = "Pressed";
    // At the 1/30 s step of AnimatorFrames this lasts about three frames: one frame is inside the
    // transition, six (0.2 s) are well past it.
    press.duration = 0.1f;
    press.conditions = {{"if", "Pressed", 0.0f}};
    // Copied to keep the same duration; the two ends and the condition are replaced below.
    ControllerTransitionFixture release = press;
    release.from = "Pressed";
    release.to = "Normal";
    release.conditions = {{"if", "Normal", 0.0f}};
    controller.transitions = {press, release};
    return controller;
}

class SelectableAnimatorTest : public UITesting::EventHostTest
{
protected:
    // The renderers' material bindings, which the animation module's interface takes when the
    // module is loaded, and the shader property names they bind (the host starts neither).
    void SetUp() override
    {
        UITesting::EventHostTest::SetUp();
        Prismel::CommonPropertyNames::StaticInitialize();
        // Remembers whether this fixture installed the animation interface, so TearDown removes
        // its own and leaves one that was there before alone.
        m_OwnAnimation = GetIAnimation() == nullptr;
        if (m_OwnAnimation)
            SetIAnimation(&m_Animation);
        // Runs after SetIAnimation, because the renderer bindings are handed to whatever interface
        // is set at this moment.
        InitializeRendererAnimationBindingInterface();

        Orvane::GameObject& button = MakeRect("B");
        Orvane::GameObject& face = CreateGameObjectWithHideFlags("Face", true, 0, "Transform", "MeshRenderer", nullptr);
        face.GetComponentTransform().SetParent(&button.GetComponentTransform(), Transform::kLocalPositionStays);
        m_Face = face.QueryComponent<Renderer>();

        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        std::string error;
        // The order is a contract with ButtonController, whose states name these clips by index:
        // grey first, then green.
        for (const GenericClipFixture& description : {FaceClip(0.8f, 0.8f, 0.8f), FaceClip(0.1f, 0.8f, 0.2f)})
        {
            auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
            EXPECT_TRUE(FillGenericClip(description, clip, error)) << error;
            controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&clip));
        }
        // The clips are already in the controller's list when it is filled and woken, so the state
        // indices 0 and 1 have something to refer to.
        EXPECT_TRUE(FillAndWakeAnimatorController(ButtonController(), controller, error)) << error;
        m_Animator = static_cast<Animator*>(AddComponent(button, "Animator"));
        m_Animator->SetRuntimeAnimatorController(&controller);
        m_Control = static_cast<OrvaneEngine::UI::Selectable*>(&AddScript(button, "Selectable"));
        // The transition is switched on after the animator has its controller; an earlier switch
        // would send the first trigger to an animator that cannot take it.
        m_Control->set_transition(OrvaneEngine::UI::Selectable::Animation);
    }
    void TearDown() override
    {
        // The bindings go while the animation interface they were given to is still set. The
        // property names are cleaned up last, after the host's own teardown, since they were set
        // up after the host and the renderer's sheet uses them.
        CleanupRendererAnimationBindingInterface();
        if (m_OwnAnimation)
            SetIAnimation(nullptr);
        UITesting::EventHostTest::TearDown();
        Prismel::CommonPropertyNames::StaticCleanup();
    }
    // The animator stepped on its own clock, a thirtieth of a second a frame.
    void AnimatorFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Animator->UpdateWithDelta(1.0f / 30.0f);
    }
    bool InState(const char* name)
    {
        // Asks for the current state of layer 0 and compares hashes, as the info carries the
        // name's CRC and not its text. A failed query counts as not being in the state.
        AnimatorStateInfo info;
        return m_Animator->GetAnimatorStateInfo(0, kCurrentState, info) &&
               uint32_t(info.m_ShortNameHash) == ComputeCRC32(name, std::strlen(name));
    }
    // The face's colour as its animated property sheet holds it; -1 without one.
    Vector4f FaceColor() const
    {
        // No clip paints a negative value, so a missing sheet or property fails the colour checks
        // and cannot pass for black.
        const ShaderPropertySheet* sheet = m_Face->GetCustomProperties();
        if (sheet == nullptr)
            return Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
        Prismel::FastPropertyName color;
        color.Init("_Color");
        const int index = sheet->FindPropertyIndex(color, ShaderPropertySheet::kVector);
        return index < 0 ? Vector4f(-1.0f, -1.0f, -1.0f, -1.0f) : sheet->GetVectorValueInsRGBSpace(index);
    }
    ScriptRef<ES::PointerEventData> Press()
    {
        // The data already names "B" as the pressed object when it is used for the enter event.
        // That does not make the control pressed; OnPointerDown does.
        auto data = Scripting::New<ES::PointerEventData>(ES::EventSystem::get_current());
        data->button = ES::PointerEventData::InputButton::Left;
        data->set_pointerPress(ES::HandleOf(&Object("B")));
        return data;
    }

    // SetIAnimation receives this member's address, so the object must stay alive until TearDown
    // has cleared the interface.
    TorvikAnimation m_Animation;
    bool m_OwnAnimation = false;
    Animator* m_Animator = nullptr;
    Renderer* m_Face = nullptr;
    OrvaneEngine::UI::Selectable* m_Control = nullptr;
};

TEST_F(SelectableAnimatorTest, APressTurnsTheFaceGreenThroughTheControllerAndTheReleaseTurnsItBack)
{
    // Gives the animator time to enter its first state and write the clip's colour; before any
    // step there may be no sheet to read.
    AnimatorFrames(3);
    ASSERT_TRUE(InState("Normal"));
    EXPECT_NEAR(FaceColor().x, 0.8f, 1e-3f) << "the normal state paints the face grey";
    EXPECT_NEAR(FaceColor().y, 0.8f, 1e-3f);

    auto pointer = Press();
    m_Control->OnPointerEnter(*pointer);
    AnimatorFrames(3);
    EXPECT_TRUE(InState("Normal")) << "the controller has no highlighted state to go to";
    m_Control->OnPointerDown(*pointer);
    EXPECT_EQ(m_Control->get_currentSelectionState(), OrvaneEngine::UI::Selectable::Pressed);
    // One frame is 0.033 s of the 0.1 s transition, so it is caught half-way. The five that follow
    // bring the total to 0.2 s, and the green clip is then the sole source of the colour.
    AnimatorFrames(1);
    EXPECT_TRUE(m_Animator->IsInTransition(0)) << "the 0.1 s transition is under way";
    AnimatorFrames(5);
    EXPECT_TRUE(InState("Pressed"));
    EXPECT_NEAR(FaceColor().x, 0.1f, 1e-3f) << "the pressed state paints the face green";
    EXPECT_NEAR(FaceColor().y, 0.8f, 1e-3f);
    EXPECT_NEAR(FaceColor().z, 0.2f, 1e-3f);

    m_Control->OnPointerUp(*pointer);
    AnimatorFrames(6);
    EXPECT_TRUE(InState("Pressed")) << "released over the control: highlighted, which has no transition";
    // SetUp starts no event system, so the press did not select the control. A selected one would
    // stay highlighted after the pointer left, and the "Normal" trigger would not be set.
    m_Control->OnPointerExit(*pointer);
    AnimatorFrames(6);
    EXPECT_TRUE(InState("Normal")) << "the pointer's leaving set the normal trigger";
    EXPECT_NEAR(FaceColor().x, 0.8f, 1e-3f);
}

TEST_F(SelectableAnimatorTest, AnotherTransitionModeLeavesTheAnimatorInItsState)
{
    // SetUp had chosen Animation, so this replaces it after the first "Normal" trigger. The frames
    // that follow let the animator settle before the press.
    m_Control->set_transition(OrvaneEngine::UI::Selectable::ColorTint);
    AnimatorFrames(3);
    auto pointer = Press();
    m_Control->OnPointerEnter(*pointer);
    m_Control->OnPointerDown(*pointer);
    EXPECT_EQ(m_Control->get_currentSelectionState(), OrvaneEngine::UI::Selectable::Pressed);
    // The same 0.2 s that is enough to reach "Pressed" in the test above, so staying in "Normal"
    // means that no trigger came and not that the wait was too short.
    AnimatorFrames(6);
    EXPECT_TRUE(InState("Normal")) << "a colour tint sets no trigger";
    EXPECT_NEAR(FaceColor().x, 0.8f, 1e-3f);
}
} // namespace SelectableAnimatorTests
