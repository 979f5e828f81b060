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
    // The level's one button, loaded as the first scene of the build.
    Button* LoadButton()
    {
        WriteContent(kSharedAssets);
        WriteContent(kLevel);
        ScriptRef<OrvaneEngine::AsyncOperation> operation =
            OrvaneEngine::SceneManager::LoadSceneAsync(0, OrvaneEngine::LoadSceneMode::Single);
        EXPECT_TRUE(operation && FramesUntil([&] { return operation->get_isDone(); }));
        Orvane::GameObject* go =
            OrvaneEngine::EventSystems::NativeGameObject(OrvaneEngine::GameObjectRef::Find("Button"));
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
