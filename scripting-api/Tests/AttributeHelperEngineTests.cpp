#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "scripting-api/AttributeHelperEngine.h"
#include "scripting-api/MarkerAttributes.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::AttributeHelperEngine;

class AttributeHelperEngineTest : public ScriptingApiTest
{
protected:
    MonoClass* Make(const char* name, MonoClass* parent, std::initializer_list<const char*> attributes)
    {
        ManagedClassBuilder builder(m_TestImage, "Tests", name);
        builder.Parent(parent);
        for (const char* attribute : attributes)
            builder.Attribute(ClassNamed("OrvaneEngine", attribute));
        return builder;
    }
    static MonoObject* TypeOf(MonoClass* klass) { return scripting_class_get_object(klass); }
};

TEST_F(AttributeHelperEngineTest, WalksStopBeforeMonoBehaviourAndTakeTheMostBasicDeclaringClass)
{
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    MonoClass* plain = Make("Plain", monoBehaviour, {});
    MonoClass* base = Make("Base", monoBehaviour, {"DisallowMultipleComponent", "ExecuteInEditMode"});
    MonoClass* middle = Make("Middle", base, {"DisallowMultipleComponent"});
    MonoClass* leaf = Make("Leaf", middle, {"HideInInspector"});
    MonoClass* described = Make("Described", monoBehaviour, {"AddComponentMenu", "HelpURLAttribute"});

    struct Case
    {
        MonoClass* klass;
        MonoClass* disallowing;
        bool editorScript;
    };
    const Case cases[] = {
        {plain, nullptr, false}, {base, base, true},          {middle, base, true},
        {leaf, base, true},      {described, nullptr, false}, {monoBehaviour, nullptr, false},
    };
    for (const Case& c : cases)
    {
        MonoObject* found = AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf(c.klass));
        EXPECT_EQ(found, c.disallowing != nullptr ? TypeOf(c.disallowing) : nullptr) << c.klass->name;
        EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(TypeOf(c.klass)), c.editorScript) << c.klass->name;
    }
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(nullptr), nullptr);
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
}

// The names of the types in a result, "null" for an empty slot; "(none)" for no array.
std::vector<std::string> TypeNames(MonoArray* types)
{
    if (types == nullptr)
        return {"(none)"};
    std::vector<std::string> names;
    for (uintptr_t i = 0; i < mono_array_length(types); ++i)
    {
        MonoObject* type = *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(types, sizeof(MonoObject*), i));
        names.push_back(type != nullptr ? scripting_class_from_systemtypeinstance(type)->name : "null");
    }
    return names;
}

TEST_F(AttributeHelperEngineTest, RequiredComponentsGatherTheSlotsOfEveryClassOfTheWalk)
{
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    MonoClass* require = ClassNamed("OrvaneEngine", "RequireComponent");
    MonoClass* a = Make("A", monoBehaviour, {});
    MonoClass* b = Make("B", monoBehaviour, {});
    MonoClass* c = Make("C", monoBehaviour, {});
    auto declaring =
        [&](const char* name, MonoClass* parent, std::initializer_list<std::vector<MonoAttributeArgument>> attributes)
    {
        ManagedClassBuilder builder(m_TestImage, "Tests", name);
        builder.Parent(parent).Attribute(ClassNamed("OrvaneEngine", "HideInInspector"));
        for (const std::vector<MonoAttributeArgument>& arguments : attributes)
            builder.Attribute(require, arguments);
        return builder.Get();
    };
    MonoClass* one = declaring("One", monoBehaviour, {{a}});
    MonoClass* two = declaring("Two", monoBehaviour, {{a}, {b, nullptr, c}});
    MonoClass* below = declaring("Below", one, {{c, b}});
    MonoClass* plainBelow = declaring("PlainBelow", one, {});
    MonoClass* emptyBelow = declaring("EmptyBelow", one, {{nullptr}});
    MonoClass* none = declaring("None", monoBehaviour, {});
    // Not a behaviour: no class of the walk derives directly from MonoBehaviour.
    MonoClass* settings = declaring("Settings", ClassNamed("OrvaneEngine", "ScriptableObject"), {{a}});

    struct Case
    {
        MonoClass* klass;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {one, {"A", "null", "null"}},        // one attribute right above MonoBehaviour: its three slots
        {two, {"A", "B", "C"}},              // two attributes: their non-null slots in order
        {below, {"C", "B", "A"}},            // the class first, then its base's non-null slots
        {plainBelow, {"A", "null", "null"}}, // a class without any leaves the base's slots as they are
        {emptyBelow, {"A"}},                 // an attribute of nulls only still starts the list
        {none, {"(none)"}},
        {settings, {"A"}},
        {monoBehaviour, {"(none)"}},
    };
    for (const Case& t : cases)
        EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOf(t.klass))), t.types) << t.klass->name;
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(nullptr), nullptr);
    EXPECT_EQ(mono_object_get_class(AttributeHelperEngine::GetRequiredComponents(TypeOf(one))),
              mono_array_class_get(mono_orvane_defaults().typeClass, 1));
}

// The descriptive and marker attributes are made with the arguments they take; the ones that
// keep their arguments have them.
TEST_F(AttributeHelperEngineTest, DescriptiveAndMarkerAttributesAreMadeFromTheirArguments)
{
    const MonoAttributeArgument text("text");
    struct Declared
    {
        const char* nameSpace;
        const char* name;
        std::vector<MonoAttributeArgument> arguments;
    };
    const Declared declared[] = {
        {"OrvaneEngine", "AddComponentMenu", {"Tools/Spin"}},
        {"OrvaneEngine", "AddComponentMenu", {"Tools/Pulse", 4}},
        {"OrvaneEngine", "ContextMenu", {"Reset Spin"}},
        {"OrvaneEngine", "HelpURLAttribute", {"https://example.invalid/help"}},
        {"OrvaneEngine", "CreateAssetMenuAttribute", {}},
        {"OrvaneEngine", "HalvrenStructAlignmentAttribute", {}},
        {"OrvaneEngine", "WrapperlessIcall", {}},
        {"OrvaneEngine", "ThreadSafeAttribute", {}},
        {"OrvaneEngine", "ConstructorSafeAttribute", {}},
        {"OrvaneEngine", "WritableAttribute", {}},
        {"OrvaneEngine", "AssemblyIsEditorAssembly", {}},
        {"OrvaneEngine", "CppInvokeAttribute", {}},
        {"OrvaneEngine", "CppIncludeAttribute", {text}},
        {"OrvaneEngine", "CppBodyAttribute", {text}},
        {"OrvaneEngine", "CppDefineAttribute", {text, text}},
        {"OrvaneEngine", "CppPropertyAttribute", {text}},
        {"OrvaneEngine", "CppPropertyAttribute", {text, text}},
        {"OrvaneEngine", "CppPropertyBodyAttribute", {text}},
        {"OrvaneEngine", "CppPropertyBodyAttribute", {text, text}},
        {"NativeInterop", "NativeCallbackAttribute", {ClassNamed("OrvaneEngine", "MonoBehaviour")}},
    };
    ManagedClassBuilder builder(m_TestImage, "Tests", "Described");
    builder.Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"));
    for (const Declared& d : declared)
    {
        MonoClass* attribute = ClassNamed(d.nameSpace, d.name);
        ASSERT_NE(attribute, nullptr) << d.name;
        EXPECT_TRUE(mono_class_is_subclass_of(attribute, ClassNamed("System", "Attribute"), false)) << d.name;
        builder.Attribute(attribute, d.arguments);
    }
    MonoCustomAttrInfo* info = mono_custom_attrs_from_class(builder);
    MonoArray* made = mono_custom_attrs_construct(info);
    mono_custom_attrs_free(info);
    ASSERT_EQ(mono_array_length(made), std::size(declared));
    auto at = [&](uintptr_t index)
    { return *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(made, sizeof(MonoObject*), index)); };
    for (uintptr_t i = 0; i < std::size(declared); ++i)
        EXPECT_STREQ(mono_class_get_name(mono_object_get_class(at(i))), declared[i].name);

    const auto& menu = dynamic_cast<const OrvaneEngine::AddComponentMenu&>(*at(0));
    EXPECT_EQ(menu.get_componentMenu(), "Tools/Spin");
    EXPECT_EQ(menu.get_componentOrder(), 0);
    const auto& ordered = dynamic_cast<const OrvaneEngine::AddComponentMenu&>(*at(1));
    EXPECT_EQ(ordered.get_componentMenu(), "Tools/Pulse");
    EXPECT_EQ(ordered.get_componentOrder(), 4);
    EXPECT_EQ(dynamic_cast<const OrvaneEngine::ContextMenu&>(*at(2)).menuItem, "Reset Spin");
    EXPECT_EQ(dynamic_cast<const OrvaneEngine::HelpURLAttribute&>(*at(3)).get_URL(), "https://example.invalid/help");
    EXPECT_EQ(dynamic_cast<const OrvaneEngine::HalvrenStructAlignmentAttribute&>(*at(5)).Align, 1);
}

TEST_F(AttributeHelperEngineTest, TheEngineFindsTheHelpersByName)
{
    MonoClass* helper = ClassNamed("OrvaneEngine", "AttributeHelperEngine");
    ASSERT_NE(helper, nullptr);
    for (const char* name :
         {"GetParentTypeDisallowingMultipleInclusion", "CheckIsEditorScript", "GetRequiredComponents"})
    {
        const ScriptingMethodMono method = scripting_class_get_method_from_name(helper, name, 1);
        ASSERT_FALSE(method.IsNull()) << name;
        EXPECT_NE(method.method->invoker, nullptr) << name;
    }
}
} // namespace
} // namespace ScriptingApiTesting
