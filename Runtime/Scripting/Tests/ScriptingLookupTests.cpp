#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

namespace ScriptingTesting
{
namespace
{
MonoObject* LookupFamilyInvoker(MonoMethod*, MonoObject*, void**)
{
    return nullptr;
}

// Three levels below MonoBehaviour, with overloads, statics, a private Start in the base and
// a generic method definition in the middle; and a generic behaviour with a concrete child.
class ScriptingLookupTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        MonoImage* image = mono_orvane_register_image("LookupTests.dll");
        MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
        MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        using Spec = ManagedClassBuilder::MethodSpec;
        constexpr uint32_t kPrivate = METHOD_ATTRIBUTE_PRIVATE;
        constexpr uint32_t kPublic = METHOD_ATTRIBUTE_PUBLIC;
        constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;

        ManagedClassBuilder base(image, "Lookup", "Base");
        base.Parent(monoBehaviour);
        base.AddMethod(Spec{"Start", kPrivate, {}, nullptr, &LookupFamilyInvoker});
        base.AddMethod(Spec{"Overload", kPublic, {int32}, nullptr, &LookupFamilyInvoker});
        base.AddMethod(Spec{"StaticHelper", kStatic, {}, nullptr, &LookupFamilyInvoker});
        base.AddMethod(Spec{"Helper", kPublic, {int32}, nullptr, &LookupFamilyInvoker});
        base.AddMethod(Spec{"Generic", kPublic, {}, nullptr, &LookupFamilyInvoker});
        m_Base = base;

        ManagedClassBuilder middle(image, "Lookup", "Middle");
        middle.Parent(m_Base);
        middle.AddMethod(Spec{"Generic", kPublic, {}, nullptr, &LookupFamilyInvoker, nullptr, {}, true});
        middle.AddMethod(Spec{"Helper", kStatic, {int32}, nullptr, &LookupFamilyInvoker});
        m_Middle = middle;

        ManagedClassBuilder leaf(image, "Lookup", "Leaf");
        leaf.Parent(m_Middle);
        leaf.AddMethod(Spec{"Overload", kPublic, {int32, int32}, nullptr, &LookupFamilyInvoker});
        leaf.AddMethod(Spec{"Update", kPublic, {}, nullptr, &LookupFamilyInvoker});
        m_Leaf = leaf;

        m_GenericBehaviour = ManagedClassBuilder::NewGenericInstance(image, monoBehaviour).Parent(monoBehaviour);
        m_Concrete = ManagedClassBuilder(image, "Lookup", "Concrete").Parent(m_GenericBehaviour);
    }

    MonoClass* m_Base = nullptr;
    MonoClass* m_Middle = nullptr;
    MonoClass* m_Leaf = nullptr;
    MonoClass* m_GenericBehaviour = nullptr;
    MonoClass* m_Concrete = nullptr;
};

TEST_F(ScriptingLookupTest, FiltersAndArgumentCountsChooseTheMethod)
{
    using namespace ScriptingMethodFiltering;
    struct Case
    {
        const char* start;
        const char* name;
        int argumentCount;
        int filter;
        const char* declaringClass; // null: nothing found
        int parameterCount;
    };
    const Case cases[] = {
        {"Leaf", "Start", -1, AnyMethod, "Base", 0}, // a private method of the parent
        {"Leaf", "Start", -1, ThisClassOnly, nullptr, 0},
        {"Leaf", "Overload", 1, AnyMethod, "Base", 1}, // the two-parameter overload is skipped
        {"Leaf", "Overload", 2, AnyMethod, "Leaf", 2},
        {"Leaf", "Overload", -1, AnyMethod, "Leaf", 2},
        {"Leaf", "Overload", -1, NoArguments, nullptr, 0},
        {"Leaf", "Overload", 3, AnyMethod, nullptr, 0},
        {"Leaf", "Helper", -1, AnyMethod, "Middle", 1},
        {"Leaf", "Helper", -1, StaticOnly, "Middle", 1},
        {"Leaf", "Helper", -1, InstanceOnly, "Base", 1},
        {"Leaf", "StaticHelper", 0, InstanceOnly, nullptr, 0},
        {"Leaf", "StaticHelper", 0, StaticOnly | NoArguments, "Base", 0},
        {"Leaf", "Generic", -1, AnyMethod, "Base", 0}, // the open generic definition is skipped
        {"Middle", "Generic", -1, ThisClassOnly, nullptr, 0},
        {"Base", "Update", 0, AnyMethod, nullptr, 0},
        {"Leaf", "Update", 0, InstanceOnly | NoArguments | ThisClassOnly, "Leaf", 0},
        {"Leaf", "Missing", -1, AnyMethod, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        MonoClass* start = mono_class_from_name(mono_orvane_image_loaded("LookupTests.dll"), "Lookup", c.start);
        ScriptingMethodMono found =
            scripting_class_get_method_from_name_filter(start, c.name, c.argumentCount, c.filter);
        SCOPED_TRACE(std::string(c.start) + "." + c.name + "/" + std::to_string(c.argumentCount) + "/" +
                     std::to_string(c.filter));
        if (c.declaringClass == nullptr)
        {
            EXPECT_TRUE(found.IsNull());
            continue;
        }
        ASSERT_FALSE(found.IsNull());
        EXPECT_STREQ(scripting_class_get_name(scripting_method_get_class(found.method)), c.declaringClass);
        EXPECT_EQ(scripting_method_get_argument_count(found.method), c.parameterCount);
        EXPECT_EQ(found.instance, (mono_method_get_flags(found.method) & METHOD_ATTRIBUTE_STATIC) == 0);
    }
    EXPECT_TRUE(scripting_class_get_method_from_name(nullptr, "Start", -1).IsNull());
}

TEST_F(ScriptingLookupTest, OverrideLookupStopsAtTheStopClass)
{
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    EXPECT_EQ(scripting_method_get_class(Scripting::GetOverrideMethodOnly("Update", m_Leaf, monoBehaviour).method),
              m_Leaf);
    EXPECT_EQ(scripting_method_get_class(Scripting::GetOverrideMethodOnly("Start", m_Leaf, monoBehaviour).method),
              m_Base);
    EXPECT_TRUE(Scripting::GetOverrideMethodOnly("Start", m_Leaf, m_Base).IsNull());
    EXPECT_EQ(
        scripting_method_get_class(
            Scripting::GetMethodWithSearchOptions(m_Leaf, "Helper", ScriptingMethodFiltering::InstanceOnly).method),
        m_Base);
    EXPECT_TRUE(Scripting::GetMethodWithSearchOptions(nullptr, "Helper", 0).IsNull());

    EXPECT_EQ(Scripting::GetFirstNonGenericParentClass(m_Concrete, monoBehaviour), m_Concrete);
    EXPECT_EQ(Scripting::GetFirstNonGenericParentClass(m_GenericBehaviour, monoBehaviour), monoBehaviour);
}

TEST_F(ScriptingLookupTest, MethodsByAssemblyAndTheirSignatures)
{
    ScriptingMethodMono kinds = Scripting::GetMethod("OrvaneEngine.dll", "OrvaneEngine", "InvokeProbe", "Kinds");
    ASSERT_FALSE(kinds.IsNull());
    EXPECT_EQ(scripting_method_get_argument_count(kinds.method), 10);
    EXPECT_EQ(scripting_type_get_type(scripting_method_get_nth_argumenttype(kinds.method, 0)), MONO_TYPE_BOOLEAN);
    EXPECT_EQ(scripting_type_get_type(scripting_method_get_nth_argumenttype(kinds.method, 3)), MONO_TYPE_STRING);
    EXPECT_EQ(scripting_type_get_type(scripting_method_get_nth_argumenttype(kinds.method, 7)), MONO_TYPE_VALUETYPE);
    EXPECT_EQ(scripting_method_get_nth_argumenttype(kinds.method, 10), nullptr);
    EXPECT_EQ(scripting_method_get_nth_argumenttype(kinds.method, -1), nullptr);
    EXPECT_EQ(scripting_method_get_returntype(kinds.method), nullptr);
    EXPECT_TRUE(Scripting::GetMethod("OrvaneEngine.dll", "OrvaneEngine", "NoSuchClass", "Kinds").IsNull());
    EXPECT_TRUE(Scripting::GetMethod("Missing.dll", "OrvaneEngine", "InvokeProbe", "Kinds").IsNull());

    std::vector<ScriptingMethodMono> methods;
    scripting_class_get_methods(m_Middle, methods);
    ASSERT_EQ(methods.size(), 2u); // its own only, in declaration order
    EXPECT_STREQ(scripting_method_get_name(methods[0].method), "Generic");
    EXPECT_STREQ(scripting_method_get_name(methods[1].method), "Helper");
}
} // namespace
TEST_F(ScriptingLookupTest, CoreMethodsAreFoundByTheirClassAndName)
{
    FillCoreScriptingClasses();
    const ScriptingMethodMono* displays = FindCoreScriptingMethod("Display", "FireDisplaysUpdated");
    EXPECT_EQ(displays, &GetCoreScriptingClasses().displayFireDisplaysUpdated);
    // Entries of the table whether or not the engine library has their classes.
    EXPECT_EQ(FindCoreScriptingMethod("ADBannerView", "FireBannerWasLoaded"),
              &GetCoreScriptingClasses().aDBannerViewFireBannerWasLoaded);
    EXPECT_EQ(FindCoreScriptingMethod("Display", "NoSuchMethod"), nullptr);
    EXPECT_EQ(FindCoreScriptingMethod("NoSuchClass", "FireDisplaysUpdated"), nullptr);
    EXPECT_EQ(FindCoreScriptingMethod(nullptr, "FireDisplaysUpdated"), nullptr);
}

} // namespace ScriptingTesting
