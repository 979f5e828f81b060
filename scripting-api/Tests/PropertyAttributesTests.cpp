/*
 * Checks the attribute classes that scripts put on their declarations, along with a few small
 * runtime helpers. Most tests describe attributes as a class plus constructor arguments and pass
 * them to Made, which declares a new class carrying them and has the runtime construct the
 * objects. As then gives typed access to each object, in the order of the declaration. The last
 * test needs no attribute objects: it covers type lookup, delegates and the exceptions some
 * helpers raise.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "scripting-api/PropertyAttributes.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Types.h"

#include <gtest/gtest.h>

namespace ScriptingApiTesting
{
// A namespace of its own: the directive below must not reach the other tests of a merged unit.
namespace PropertyAttributesTesting
{
using namespace OrvaneEngine;

class PropertyAttributesTest : public ScriptingApiTest
{
protected:
    // The attributes a field declares, made by the runtime as a reflective read would.
    std::vector<ScriptRef<MonoObject>>
    Made(const std::vector<std::pair<MonoClass*, std::vector<MonoAttributeArgument>>>& declared)
    {
        // The counter gives every call its own class name, Decorated0, Decorated1 and so on, so a
        // test can call Made more than once without declaring the same class twice in the image.
        const std::string name = "Decorated" + std::to_string(m_Count++);
        ManagedClassBuilder builder(m_TestImage, "Tests", name.c_str());
        builder.Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"));
        for (const auto& [klass, arguments] : declared)
            builder.Attribute(klass, arguments);
        // The attributes are attached to the class itself, and the builder converts to the class
        // that this call expects.
        MonoCustomAttrInfo* info = mono_custom_attrs_from_class(builder);
        MonoArray* array = mono_custom_attrs_construct(info);
        // The info is only needed to construct the objects; the array does not depend on it and is
        // read after it is freed.
        mono_custom_attrs_free(info);
        std::vector<ScriptRef<MonoObject>> made;
        // Array elements are object pointers, so each address is read as a MonoObject**. Each
        // object gets a ScriptRef of its own, which holds it once the array is no longer
        // referenced.
        for (uintptr_t i = 0; i < mono_array_length(array); ++i)
            made.emplace_back(
                *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), i)));
        return made;
    }
    template<class T>
    static const T& As(const ScriptRef<MonoObject>& object)
    {
        // A cast to a reference throws on the wrong type instead of giving null, so a mismatch
        // ends the test at once. The result refers into the object, so the ScriptRef must outlive
        // it.
        return dynamic_cast<const T&>(*object);
    }
    int m_Count = 0;
};

TEST_F(PropertyAttributesTest, ConstructorsWithoutArgumentsKeepTheDefaults)
{
    // ColorUsageAttribute is the one entry with an argument, its alpha flag; the rest of its
    // values must still be the defaults.
    const auto made = Made({
        {ClassNamed("OrvaneEngine", "SpaceAttribute"), {}},
        {ClassNamed("OrvaneEngine", "MultilineAttribute"), {}},
        {ClassNamed("OrvaneEngine", "TextAreaAttribute"), {}},
        {ClassNamed("OrvaneEngine", "ColorUsageAttribute"), {false}},
        {ClassNamed("OrvaneEngine", "RuntimeInitializeOnLoadMethodAttribute"), {}},
        {ClassNamed("OrvaneEngine", "DelayedAttribute"), {}},
        {ClassNamed("OrvaneEngine.Scripting", "PreserveAttribute"), {}},
    });
    // The checks below index the vector directly, so a missing attribute has to stop the test
    // here.
    ASSERT_EQ(made.size(), 7u);
    EXPECT_EQ(As<SpaceAttribute>(made[0]).height, 8.0f);
    EXPECT_EQ(As<MultilineAttribute>(made[1]).lines, 3);
    EXPECT_EQ(As<TextAreaAttribute>(made[2]).minLines, 3);
    EXPECT_EQ(As<TextAreaAttribute>(made[2]).maxLines, 3);
    const auto& color = As<ColorUsageAttribute>(made[3]);
    EXPECT_FALSE(color.showAlpha);
    // Not passed, so it stays at its default; the same goes for the four ranges that follow.
    EXPECT_FALSE(color.hdr);
    EXPECT_EQ(color.minBrightness, 0.0f);
    EXPECT_EQ(color.maxBrightness, 8.0f);
    EXPECT_EQ(color.minExposureValue, 0.125f);
    EXPECT_EQ(color.maxExposureValue, 3.0f);
    EXPECT_EQ(As<RuntimeInitializeOnLoadMethodAttribute>(made[4]).get_loadType(),
              RuntimeInitializeLoadType::AfterSceneLoad);
    EXPECT_EQ(As<DelayedAttribute>(made[5]).get_order(), 0);
}

TEST_F(PropertyAttributesTest, ConstructorsKeepTheirArgumentsInOrder)
{
    // The kind of each argument picks the constructor: TypeInferenceRuleAttribute appears once
    // with a number and once with a text. Numbers within one entry differ, so swapped parameters
    // would be noticed.
    const auto made = Made({
        {ClassNamed("OrvaneEngine", "RangeAttribute"), {0.5f, 2.5f}},
        {ClassNamed("OrvaneEngine", "SpaceAttribute"), {12.0f}},
        {ClassNamed("OrvaneEngine", "ColorUsageAttribute"), {true, true, 1.0f, 2.0f, 0.5f, 4.0f}},
        {ClassNamed("OrvaneEngine", "ContextMenuItemAttribute"), {"Reset", "DoReset"}},
        {ClassNamed("OrvaneEngine", "TooltipAttribute"), {"tip"}},
        {ClassNamed("OrvaneEngine.Serialization", "FormerlySerializedAsAttribute"), {"m_Old"}},
        {ClassNamed("OrvaneEngineInternal", "TypeInferenceRuleAttribute"), {2}},
        {ClassNamed("OrvaneEngineInternal", "TypeInferenceRuleAttribute"), {"Custom"}},
        {ClassNamed("OrvaneEngine", "RuntimeInitializeOnLoadMethodAttribute"), {1}},
    });
    ASSERT_EQ(made.size(), 9u);
    EXPECT_EQ(As<RangeAttribute>(made[0]).min, 0.5f);
    EXPECT_EQ(As<RangeAttribute>(made[0]).max, 2.5f);
    EXPECT_EQ(As<SpaceAttribute>(made[1]).height, 12.0f);
    const auto& color = As<ColorUsageAttribute>(made[2]);
    EXPECT_TRUE(color.hdr);
    // The fourth of six arguments. Its neighbours are 1.0 and 0.5, so being off by one position
    // gives a different value.
    EXPECT_EQ(color.maxBrightness, 2.0f);
    EXPECT_EQ(color.minExposureValue, 0.5f);
    EXPECT_EQ(As<ContextMenuItemAttribute>(made[3]).name, "Reset");
    EXPECT_EQ(As<ContextMenuItemAttribute>(made[3]).function, "DoReset");
    EXPECT_EQ(As<TooltipAttribute>(made[4]).tooltip, "tip");
    EXPECT_EQ(As<Serialization::FormerlySerializedAsAttribute>(made[5]).get_oldName(), "m_Old");
    // Built from the number 2, the attribute answers with the name of that rule, whereas the one
    // built from a text returns the text unchanged.
    EXPECT_EQ(As<OrvaneEngineInternal::TypeInferenceRuleAttribute>(made[6]).ToString(),
              "ArrayOfTypeReferencedByFirstArgument");
    EXPECT_EQ(As<OrvaneEngineInternal::TypeInferenceRuleAttribute>(made[7]).ToString(), "Custom");
    // The argument 1 selects BeforeSceneLoad, which differs from the AfterSceneLoad given when
    // there is no argument.
    EXPECT_EQ(As<RuntimeInitializeOnLoadMethodAttribute>(made[8]).get_loadType(),
              RuntimeInitializeLoadType::BeforeSceneLoad);
    EXPECT_TRUE(mono_class_is_subclass_of(ClassNamed("OrvaneEngine", "RangeAttribute"),
                                          ClassNamed("OrvaneEngine", "PropertyAttribute"), false));
}

TEST_F(PropertyAttributesTest, DefaultValuesCompareByValue)
{
    // Two separate objects with the same text, so comparing addresses would call them different.
    const auto made = Made({
        {ClassNamed("OrvaneEngine.Internal", "DefaultValueAttribute"), {"1"}},
        {ClassNamed("OrvaneEngine.Internal", "DefaultValueAttribute"), {"1"}},
    });
    // Created directly and not through the runtime, which leaves the value null. Two null values
    // count as equal, but null never equals "1", whichever side asks.
    Internal::DefaultValueAttribute nullValue;
    Internal::DefaultValueAttribute otherNull;
    const auto& one = As<Internal::DefaultValueAttribute>(made[0]);
    EXPECT_TRUE(one.Equals(made[1].Get()));
    // Objects that compare equal must also hash equally, or lookups in hashed containers would
    // miss them.
    EXPECT_EQ(one.GetHashCode(), As<Internal::DefaultValueAttribute>(made[1]).GetHashCode());
    EXPECT_TRUE(nullValue.Equals(&otherNull));
    EXPECT_FALSE(one.Equals(&nullValue));
    EXPECT_FALSE(nullValue.Equals(made[0].Get()));
    EXPECT_FALSE(one.Equals(nullptr));
    // get_Value returns a plain object; the cast is valid only because this value was made from a
    // text.
    EXPECT_EQ(std::string(static_cast<MonoString*>(one.get_Value())->text), "1");
}

TEST_F(PropertyAttributesTest, TypesAndDelegatesComeFromTheRegistry)
{
    EXPECT_EQ(Types::GetType("OrvaneEngine.RangeAttribute", "OrvaneEngine"),
              ClassNamed("OrvaneEngine", "RangeAttribute"));
    // An unknown type in a known assembly gives null, while an unknown assembly raises an
    // exception, so callers have to handle both.
    EXPECT_EQ(Types::GetType("OrvaneEngine.NoSuchType", "OrvaneEngine"), nullptr);
    // rfind with position 0 matches only at the start, so a result of 0 means "begins with". This
    // fixes the exception type and leaves the message free.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Types::GetType("X", "NoSuchAssembly"); }).rfind("FileNotFoundException", 0),
              0u);

    MonoMethod* method =
        scripting_class_get_method_from_name(ClassNamed("OrvaneEngine", "StackTraceUtility"), "ExtractStackTrace", 0)
            .method;
    // The delegate below is built from this method, so a failed lookup must stop the test first.
    ASSERT_NE(method, nullptr);
    const ScriptRef<ScriptDelegate> made = NetFxCoreExtensions::CreateDelegate(method, nullptr, nullptr);
    // The delegate must give back the very method it was made from, compared by pointer.
    EXPECT_EQ(NetFxCoreExtensions::GetMethodInfo(*made), method);

    // Compared in full, unlike the checks by prefix: the type is the plain Exception and nothing
    // follows the colon and space.
    EXPECT_EQ(
        ScriptExceptionRaisedBy([] { OrvaneEngineInternal::APIUpdaterRuntimeServices::AddComponent(nullptr, "", ""); }),
        "Exception: ");
    OrvaneEngineInternal::GenericStack stack;
    // Nothing was pushed, so Pop must raise an exception instead of returning a null entry.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { stack.Pop(); }).rfind("InvalidOperationException", 0), 0u);
}
} // namespace
} // namespace ScriptingApiTesting
