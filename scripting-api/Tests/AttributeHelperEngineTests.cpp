#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "scripting-api/AttributeHelperEngine.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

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

TEST_F(AttributeHelperEngineTest, TheEngineFindsTheHelpersByName)
{
    MonoClass* helper = ClassNamed("OrvaneEngine", "AttributeHelperEngine");
    ASSERT_NE(helper, nullptr);
    for (const char* name : {"GetParentTypeDisallowingMultipleInclusion", "CheckIsEditorScript"})
    {
        const ScriptingMethodMono method = scripting_class_get_method_from_name(helper, name, 1);
        ASSERT_FALSE(method.IsNull()) << name;
        EXPECT_NE(method.method->invoker, nullptr) << name;
    }
}
} // namespace
} // namespace ScriptingApiTesting
