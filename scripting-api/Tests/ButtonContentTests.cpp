// A button stored by the content builder, with its own fields declared in the source since the
// builder has no script runtime: loaded in a scene, its click event's persistent calls reach the
// script methods they name, with their stored arguments.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

namespace ContentScriptTesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::UI::Button;

struct ClickTarget : OrvaneEngine::MonoBehaviour
{
    void OnClicked() { Events().push_back("OnClicked"); }
    void OnNumber(int32_t value) { Events().push_back("OnNumber " + std::to_string(value)); }
};

const char* const kSharedAssets = R"({"file": "sharedassets0.assets", "objects": [
    {"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"id": 2}, {"id": 3}]}},
    {"id": 2, "class": "MonoScript", "name": "Button", "fields": {
        "m_ClassName": "Button", "m_Namespace": "OrvaneEngine.UI", "m_AssemblyName": "OrvaneEngine.UI.dll"}},
    {"id": 3, "class": "MonoScript", "name": "ClickTarget", "fields": {
        "m_ClassName": "ClickTarget", "m_Namespace": "Tests", "m_AssemblyName": "OrvaneEngine.dll"}}]})";

// The button's call states are left out: a stored call is on unless it says otherwise. The
// target comes after the button, so its reference is read before the target itself is.
const char* const kLevel = R"({"file": "level0",
  "types": {"Button/ButtonClickedEvent": "event"},
  "objects": [
    {"id": 4, "class": "GameObject", "name": "Button", "fields": {"m_IsActive": true}},
    {"id": 5, "class": "Transform", "gameObject": 4},
    {"id": 6, "class": "MonoBehaviour", "gameObject": 4,
     "scriptFields": [["m_Transition", "int"], ["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                      ["m_OnClick", "Button/ButtonClickedEvent"]],
     "fields": {
        "m_Enabled": true, "m_Script": {"file": "sharedassets0.assets", "id": 2},
        "m_Transition": 2, "m_Interactable": false,
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [
            {"m_Target": {"id": 9}, "m_MethodName": "OnClicked", "m_Mode": 1},
            {"m_Target": {"id": 9}, "m_MethodName": "OnNumber", "m_Mode": 3, "m_Arguments": {"m_IntArgument": 7}},
            {"m_Target": {"id": 9}, "m_MethodName": "OnClicked", "m_Mode": 1, "m_CallState": 0}]}}}},
    {"id": 7, "class": "GameObject", "name": "Target", "fields": {"m_IsActive": true}},
    {"id": 8, "class": "Transform", "gameObject": 7},
    {"id": 9, "class": "MonoBehaviour", "gameObject": 7, "fields": {
        "m_Enabled": true, "m_Script": {"file": "sharedassets0.assets", "id": 3}}}]})";

// A button whose look and moves are authored: a colour block, animation trigger names, and an
// explicit move down to a second button that stores none of these and so keeps the defaults.
const char* const kAuthoredLevel = R"({"file": "level0",
  "types": {
    "Color": [["r", "float"], ["g", "float"], ["b", "float"], ["a", "float"]],
    "ColorBlock": [["m_NormalColor", "Color"], ["m_HighlightedColor", "Color"], ["m_PressedColor", "Color"],
                   ["m_DisabledColor", "Color"], ["m_ColorMultiplier", "float"], ["m_FadeDuration", "float"]],
    "Navigation": [["m_Mode", "int"], ["m_SelectOnUp", "PPtr<$Selectable>"], ["m_SelectOnDown", "PPtr<$Selectable>"],
                   ["m_SelectOnLeft", "PPtr<$Selectable>"], ["m_SelectOnRight", "PPtr<$Selectable>"]],
    "AnimationTriggers": [["m_NormalTrigger", "string"], ["m_HighlightedTrigger", "string"],
                          ["m_PressedTrigger", "string"], ["m_DisabledTrigger", "string"]]},
  "objects": [
    {"id": 4, "class": "GameObject", "name": "Button", "fields": {"m_IsActive": true}},
    {"id": 5, "class": "Transform", "gameObject": 4},
    {"id": 6, "class": "MonoBehaviour", "gameObject": 4,
     "scriptFields": [["m_Navigation", "Navigation"], ["m_Transition", "int"], ["m_Colors", "ColorBlock"],
                      ["m_AnimationTriggers", "AnimationTriggers"], ["m_Interactable", "bool"]],
     "fields": {
        "m_Enabled": true, "m_Script": {"file": "sharedassets0.assets", "id": 2},
        "m_Navigation": {"m_Mode": 4, "m_SelectOnDown": {"id": 9}},
        "m_Transition": 1, "m_Interactable": true,
        "m_Colors": {"m_NormalColor": {"r": 1, "g": 1, "b": 1, "a": 1},
                     "m_HighlightedColor": {"r": 0.5, "g": 0.75, "b": 1, "a": 1},
                     "m_PressedColor": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1},
                     "m_DisabledColor": {"r": 0, "g": 0, "b": 0, "a": 0.5},
                     "m_ColorMultiplier": 2, "m_FadeDuration": 0.25},
        "m_AnimationTriggers": {"m_NormalTrigger": "Idle", "m_HighlightedTrigger": "Glow",
                                "m_PressedTrigger": "Push", "m_DisabledTrigger": "Grey"}}},
    {"id": 7, "class": "GameObject", "name": "Other", "fields": {"m_IsActive": true}},
    {"id": 8, "class": "Transform", "gameObject": 7},
    {"id": 9, "class": "MonoBehaviour", "gameObject": 7, "fields": {
        "m_Enabled": true, "m_Script": {"file": "sharedassets0.assets", "id": 2}}}]})";

class ButtonContentTest : public ContentScriptTest
{
protected:
    void SetUp() override
    {
        ContentScriptTest::SetUp();
        ManagedClassBuilder(m_TestImage, "Tests", "ClickTarget")
            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
            .CppType<ClickTarget>()
            .Method<&ClickTarget::OnClicked>("OnClicked")
            .Method<&ClickTarget::OnNumber>("OnNumber");
    }
    // The level's button of that name, the level loaded as the first scene of the build.
    Button* LoadButton(const char* level = kLevel, const char* name = "Button")
    {
        WriteContent(kSharedAssets);
        WriteContent(level);
        ScriptRef<OrvaneEngine::AsyncOperation> operation =
            OrvaneEngine::SceneManager::LoadSceneAsync(0, OrvaneEngine::LoadSceneMode::Single);
        EXPECT_TRUE(operation && FramesUntil([&] { return operation->get_isDone(); }));
        Orvane::GameObject* go = OrvaneEngine::EventSystems::NativeGameObject(OrvaneEngine::GameObjectRef::Find(name));
        return go != nullptr ? OrvaneEngine::UI::GetComponent<Button>(*go) : nullptr;
    }
};

TEST_F(ButtonContentTest, AStoredPersistentCallOfALoadedButtonCallsTheScriptMethod)
{
    Button* button = LoadButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    EXPECT_EQ(button->get_transition(), Button::SpriteSwap);
    EXPECT_FALSE(button->get_interactable());
    ASSERT_NE(button->get_onClick(), nullptr);
    EXPECT_EQ(button->get_onClick()->GetPersistentEventCount(), 3);
    Events().clear();
    button->get_onClick()->Invoke();
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnClicked", "OnNumber 7"})) << "the third is switched off";
}

TEST_F(ButtonContentTest, AStoredColourBlockNavigationAndTriggerNamesAreReadBack)
{
    Button* button = LoadButton(kAuthoredLevel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    const OrvaneEngine::UI::ColorBlock colors = button->get_colors();
    EXPECT_EQ(colors.normalColor, OrvaneEngine::Color(1, 1, 1, 1));
    EXPECT_EQ(colors.highlightedColor, OrvaneEngine::Color(0.5f, 0.75f, 1, 1));
    EXPECT_EQ(colors.pressedColor, OrvaneEngine::Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(colors.disabledColor, OrvaneEngine::Color(0, 0, 0, 0.5f));
    EXPECT_EQ(colors.colorMultiplier, 2.0f);
    EXPECT_EQ(colors.fadeDuration, 0.25f);
    ASSERT_NE(button->get_animationTriggers(), nullptr);
    EXPECT_EQ(button->get_animationTriggers()->get_normalTrigger(), "Idle");
    EXPECT_EQ(button->get_animationTriggers()->get_highlightedTrigger(), "Glow");
    EXPECT_EQ(button->get_animationTriggers()->get_pressedTrigger(), "Push");
    EXPECT_EQ(button->get_animationTriggers()->get_disabledTrigger(), "Grey");

    Orvane::GameObject* otherObject =
        OrvaneEngine::EventSystems::NativeGameObject(OrvaneEngine::GameObjectRef::Find("Other"));
    ASSERT_NE(otherObject, nullptr);
    Button* other = OrvaneEngine::UI::GetComponent<Button>(*otherObject);
    ASSERT_NE(other, nullptr);
    const OrvaneEngine::UI::Navigation navigation = button->get_navigation();
    EXPECT_EQ(navigation.mode, OrvaneEngine::UI::Navigation::Explicit);
    EXPECT_EQ(navigation.selectOnDown.Get(), other);
    EXPECT_EQ(navigation.selectOnUp.Get(), nullptr);
    EXPECT_EQ(button->FindSelectableOnDown(), other) << "the stored neighbour is where a move down leads";

    // The second button stores none of them and keeps the constructor's values.
    EXPECT_TRUE(other->get_colors() == OrvaneEngine::UI::ColorBlock::defaultColorBlock());
    EXPECT_TRUE(other->get_navigation().Equals(OrvaneEngine::UI::Navigation::defaultNavigation()));
    ASSERT_NE(other->get_animationTriggers(), nullptr);
    EXPECT_EQ(other->get_animationTriggers()->get_pressedTrigger(), "Pressed");
}

TEST_F(ButtonContentTest, ObjectsGivenOutOfIdOrderAreAllFoundInTheBuiltFile)
{
    WriteContent(R"({"file": "unordered.assets", "objects": [
        {"id": 9, "class": "TextAsset", "name": "Late", "fields": {"m_Script": "late"}},
        {"id": 2, "class": "TextAsset", "name": "Early", "fields": {"m_Script": "early"}},
        {"id": 5, "class": "TextAsset", "name": "Middle", "fields": {"m_Script": "middle"}}]})");
    std::vector<std::string> names;
    for (int64_t localID : {2, 5, 9})
    {
        Object* object = PPtr<Object>::FromInstanceID(
            GetPersistentManager().GetInstanceIDFromPathAndFileID("unordered.assets", localID));
        names.push_back(object != nullptr ? object->GetName() : "missing");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Early", "Middle", "Late"}));
}

TEST_F(ButtonContentTest, MalformedScriptFieldDeclarationsAreRefused)
{
    struct Case
    {
        const char* object;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"id": 1, "class": "GameObject", "scriptFields": [["m_X", "int"]]})", "only a MonoBehaviour"},
        {R"({"id": 1, "class": "MonoBehaviour", "scriptFields": [["m_X", "Unknown"]]})", "unknown type Unknown"},
        {R"({"id": 1, "class": "MonoBehaviour", "scriptFields": [["m_X"]]})", "[name, type]"},
        {R"({"id": 1, "class": "MonoBehaviour", "scriptFields": [["m_X", "PersistentCall"]],
             "fields": {"m_X": {"m_Nothing": 1}}})",
         "no field m_Nothing"},
        {R"({"id": 1, "class": "MonoBehaviour", "scriptFields": [["m_X", "Loop"]]})", "nests too deeply"},
    };
    for (const Case& c : cases)
    {
        const std::string source = std::string(R"({"file": "refused", "types": {"Loop": [["m_Self", "Loop"]]},)") +
                                   R"("objects": [)" + c.object + "]}";
        ContentFile file;
        std::string error;
        EXPECT_FALSE(BuildContentFile(source, file, error)) << c.object;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
} // namespace
} // namespace ContentScriptTesting
