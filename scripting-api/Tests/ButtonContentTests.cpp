// A button stored by the content builder, with its own fields declared in the source since the
// builder has no script runtime: loaded in a scene, its click event's persistent calls reach the
// script methods they name, with their stored arguments.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/content-builder/ScriptFieldLayout.h"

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

// Lists of each plain kind, declared in the order that puts a padded list of bytes between
// the others: a wrong padding shifts every value after it.
struct PlainLists : OrvaneEngine::MonoBehaviour
{
    ScriptRef<MonoArray> m_Flags;   // bool[]
    ScriptRef<MonoArray> m_Counts;  // int[]
    ScriptRef<MonoArray> m_Weights; // float[]
    ScriptRef<MonoArray> m_Names;   // string[]
    int32_t m_After = 0;
};

template<class T>
std::vector<T> Elements(MonoArray* array)
{
    std::vector<T> values;
    for (uintptr_t i = 0; array != nullptr && i < mono_array_length(array); ++i)
        values.push_back(*reinterpret_cast<T*>(mono_array_addr_with_size(array, int(sizeof(T)), i)));
    return values;
}

std::vector<std::string> Texts(MonoArray* array)
{
    std::vector<std::string> values;
    for (MonoString* text : Elements<MonoString*>(array))
        values.push_back(text != nullptr ? text->text : "null");
    return values;
}

const char* const kSharedAssets = R"({"file": "sharedassets0.assets", "objects": [
    {"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"id": 2}, {"id": 3}, {"id": 10}]}},
    {"id": 2, "class": "MonoScript", "name": "Button", "fields": {
        "m_ClassName": "Button", "m_Namespace": "OrvaneEngine.UI", "m_AssemblyName": "OrvaneEngine.UI.dll"}},
    {"id": 3, "class": "MonoScript", "name": "ClickTarget", "fields": {
        "m_ClassName": "ClickTarget", "m_Namespace": "Tests", "m_AssemblyName": "OrvaneEngine.dll"}},
    {"id": 10, "class": "MonoScript", "name": "PlainLists", "fields": {
        "m_ClassName": "PlainLists", "m_Namespace": "Tests", "m_AssemblyName": "OrvaneEngine.dll"}}]})";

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
    "ColorRGBA": [["r", "float"], ["g", "float"], ["b", "float"], ["a", "float"]],
    "ColorBlock": [["m_NormalColor", "ColorRGBA"], ["m_HighlightedColor", "ColorRGBA"], ["m_PressedColor", "ColorRGBA"],
                   ["m_DisabledColor", "ColorRGBA"], ["m_ColorMultiplier", "float"], ["m_FadeDuration", "float"]],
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
        ManagedClassBuilder lists(m_TestImage, "Tests", "PlainLists");
        lists.Parent(ClassNamed("OrvaneEngine", "MonoBehaviour")).CppType<PlainLists>();
        auto list = [&](const char* name, const char* element, int offset)
        {
            lists.AddField({name,
                            MONO_TYPE_SZARRAY,
                            mono_class_from_name(mono_get_corlib(), "System", element),
                            offset,
                            FIELD_ATTRIBUTE_PUBLIC,
                            {},
                            nullptr,
                            1});
        };
        list("m_Flags", "Boolean", ORVANE_SCRIPT_FIELD_OFFSET(PlainLists, m_Flags));
        list("m_Counts", "Int32", ORVANE_SCRIPT_FIELD_OFFSET(PlainLists, m_Counts));
        list("m_Weights", "Single", ORVANE_SCRIPT_FIELD_OFFSET(PlainLists, m_Weights));
        list("m_Names", "String", ORVANE_SCRIPT_FIELD_OFFSET(PlainLists, m_Names));
        lists.AddField({"m_After", MONO_TYPE_I4, mono_class_from_name(mono_get_corlib(), "System", "Int32"),
                        ORVANE_SCRIPT_FIELD_OFFSET(PlainLists, m_After), FIELD_ATTRIBUTE_PUBLIC});
    }
    template<class T>
    T* LoadComponent(const char* level, const char* name)
    {
        WriteContent(kSharedAssets);
        WriteContent(level);
        ScriptRef<OrvaneEngine::AsyncOperation> operation =
            OrvaneEngine::SceneManager::LoadSceneAsync(0, OrvaneEngine::LoadSceneMode::Single);
        EXPECT_TRUE(operation && FramesUntil([&] { return operation->get_isDone(); }));
        Orvane::GameObject* go = OrvaneEngine::EventSystems::NativeGameObject(OrvaneEngine::GameObjectRef::Find(name));
        return go != nullptr ? OrvaneEngine::UI::GetComponent<T>(*go) : nullptr;
    }
    // The level's button of that name, the level loaded as the first scene of the build.
    Button* LoadButton(const char* level = kLevel, const char* name = "Button")
    {
        return LoadComponent<Button>(level, name);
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

TEST_F(ButtonContentTest, ListsOfPlainValuesAreDeclaredAndReadBack)
{
    PlainLists* lists = LoadComponent<PlainLists>(R"({"file": "level0", "objects": [
        {"id": 4, "class": "GameObject", "name": "Lists", "fields": {"m_IsActive": true}},
        {"id": 5, "class": "Transform", "gameObject": 4},
        {"id": 6, "class": "MonoBehaviour", "gameObject": 4,
         "scriptFields": [["m_Flags", "bool[]"], ["m_Counts", "int[]"], ["m_Weights", "float[]"],
                          ["m_Names", "string[]"], ["m_After", "int"]],
         "fields": {
            "m_Enabled": true, "m_Script": {"file": "sharedassets0.assets", "id": 10},
            "m_Flags": [true, false, true], "m_Counts": [3, -1], "m_Weights": [0.5, 2.25],
            "m_Names": ["a", "", "three"], "m_After": 42}}]})",
                                                  "Lists");
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    EXPECT_EQ(Elements<uint8_t>(lists->m_Flags.Get()), (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(Elements<int32_t>(lists->m_Counts.Get()), (std::vector<int32_t>{3, -1}));
    EXPECT_EQ(Elements<float>(lists->m_Weights.Get()), (std::vector<float>{0.5f, 2.25f}));
    EXPECT_EQ(Texts(lists->m_Names.Get()), (std::vector<std::string>{"a", "", "three"}));
    EXPECT_EQ(lists->m_After, 42) << "each list is as long as its values";
}

// The declared layout is the one the engine generates for the class, so a stored list reads
// the fast way, where a wrong padding would shift every field after it.
std::string Shape(const TypeTreeIterator& node)
{
    const TypeTreeNode& record = node.GetNode();
    std::string shape = std::string(node.Type()) + " " + node.Name() + " " + std::to_string(record.m_ByteSize) +
                        (record.m_IsArray ? " array" : "") +
                        ((record.m_MetaFlag & kAlignBytesFlag) != 0 ? " aligned" : "") + " {";
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        shape += " " + Shape(child);
    return shape + " }";
}

TEST_F(ButtonContentTest, DeclaredPlainListsHaveTheLayoutTheEngineGenerates)
{
    MonoClass* klass = ClassNamed("Tests", "PlainLists");
    ASSERT_NE(klass, nullptr);
    ScriptRef<MonoObject> object(mono_object_new(mono_domain_get(), klass));
    TypeTree generated;
    ProxyTransfer proxy(generated, 0, nullptr, 0);
    proxy.BeginTransfer("Base", "PlainLists", nullptr, 0);
    TransferScriptingObject(proxy, object.Get(), klass, nullptr);
    proxy.EndTransfer();

    TypeTree declared;
    std::string error;
    ASSERT_TRUE(DeclaredScriptFieldsTree("PlainLists", R"([["m_Flags", "bool[]"], ["m_Counts", "int[]"],
        ["m_Weights", "float[]"], ["m_Names", "string[]"], ["m_After", "int"]])",
                                         declared, error))
        << error;
    for (TypeTreeIterator a = generated.Root().Children(), b = declared.Root().Children(); !a.IsNull() || !b.IsNull();
         a = a.IsNull() ? a : a.Next(), b = b.IsNull() ? b : b.Next())
        EXPECT_EQ(b.IsNull() ? "missing" : Shape(b), a.IsNull() ? "missing" : Shape(a));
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
        {R"({"id": 1, "class": "MonoBehaviour", "scriptFields": [["m_X", "int[]"]], "fields": {"m_X": 3}})",
         "a list is expected"},
        {R"({"id": 1, "class": "MonoBehaviour", "scriptFields": [["m_X", "int[]"]], "fields": {"m_X": [1.5]}})",
         "a whole number is expected"},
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
