#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TrackedReference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::ObjectRef;
using OrvaneEngine::ObjectRefBase;

class ObjectRefTest : public ScriptingApiTest
{
protected:
    ObjectRef<> WrapperOf(Object& native)
    {
        return ObjectRef<>(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&native)));
    }
    ObjectRef<> Unbound()
    {
        return ObjectRef<>(static_cast<OrvaneEngine::Object*>(
            mono_object_new(mono_domain_get(), ClassNamed("OrvaneEngine", "GameObject"))));
    }
    ObjectRef<> Dead(const char* name)
    {
        Orvane::GameObject& go = ObjectModelTesting::MakeGameObject(name);
        ObjectRef<> reference = WrapperOf(go);
        DestroyObjectHighLevel(&go);
        return reference;
    }
};

TEST_F(ObjectRefTest, EachStateAnswersEachQuery)
{
    Orvane::GameObject& cube = ObjectModelTesting::MakeGameObject("Cube");
    const std::string nullText =
        std::string("NullReferenceException: ") + System::NullReferenceException::kNullReferenceMessage;
    const std::string deadText = "NullReferenceException: ";
    struct Case
    {
        const char* state;
        ObjectRef<> reference;
        bool equalsNull, converts, equalsString;
        int instanceID;
        const char* name;
        const char* text;
        std::string nameRaises;
        bool memberRaises;
    };
    const int cubeID = cube.GetInstanceID();
    Case cases[] = {
        {"null", ObjectRef<>(), true, false, false, 0, "", "", nullText, true},
        {"unbound", Unbound(), true, false, true, 0, "", "null", deadText, false},
        {"live", WrapperOf(cube), false, true, false, cubeID, "Cube", "Cube (OrvaneEngine.GameObject)", "", false},
        {"destroyed", Dead("Gone"), true, false, true, 0, "", "null", deadText, false},
    };
    ScriptRef<MonoString> text(mono_string_new_wrapper("Cube"));
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(c.reference == nullptr, c.equalsNull);
        EXPECT_EQ(nullptr == c.reference, c.equalsNull);
        EXPECT_EQ(c.reference != nullptr, !c.equalsNull);
        EXPECT_EQ(static_cast<bool>(c.reference), c.converts);
        EXPECT_EQ(c.reference == ObjectRef<>(), c.equalsNull);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.reference.get_name(); }), c.nameRaises);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.reference.set_hideFlags(1); }), c.nameRaises);
        if (c.memberRaises)
        {
            EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.reference.Equals(text.Get()); }), nullText);
            EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.reference.GetInstanceID(); }), nullText);
            EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.reference.ToString(); }), nullText);
            continue;
        }
        EXPECT_EQ(c.reference.Equals(text.Get()), c.equalsString);
        EXPECT_EQ(c.reference.Equals(nullptr), c.equalsNull);
        EXPECT_EQ(c.reference.GetInstanceID(), c.instanceID);
        EXPECT_EQ(c.reference.GetHashCode(), c.instanceID);
        EXPECT_EQ(c.reference.ToString(), c.text);
        if (c.converts)
            EXPECT_EQ(c.reference.get_name(), c.name);
    }
}

TEST_F(ObjectRefTest, EqualityFollowsInstanceIDsAndDeadReferencesAreAllAlike)
{
    Orvane::GameObject& first = ObjectModelTesting::MakeGameObject("First");
    Orvane::GameObject& second = ObjectModelTesting::MakeGameObject("Second");
    const ObjectRef<> a = WrapperOf(first);
    const ObjectRef<> again = WrapperOf(first);
    const ObjectRef<> b = WrapperOf(second);
    EXPECT_TRUE(a == again);
    EXPECT_TRUE(a.Equals(again));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    const ObjectRef<> deadOne = Dead("One");
    const ObjectRef<> deadTwo = Dead("Two");
    EXPECT_TRUE(deadOne == deadTwo);
    EXPECT_TRUE(deadOne == Unbound());
    EXPECT_FALSE(deadOne == a);
    EXPECT_TRUE(deadOne.Equals(Unbound().GetWrapper()));

    // Destruction through the engine kills every reference at once, without a lock.
    DestroyObjectHighLevel(&first);
    EXPECT_FALSE(a);
    EXPECT_TRUE(again == nullptr);
    EXPECT_EQ(a.GetInstanceID(), 0);
}

TEST_F(ObjectRefTest, NameFlagsAndTheTypeOfAScriptComponent)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("Before");
    const ObjectRef<> reference = WrapperOf(go);
    reference.set_name("After");
    EXPECT_STREQ(go.GetName(), "After");
    EXPECT_EQ(reference.get_name(), "After");
    reference.set_hideFlags(5);
    EXPECT_EQ(go.GetHideFlags(), 5);
    EXPECT_EQ(reference.get_hideFlags(), 5);

    Object* behaviour = Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    ScriptingObjectPtr instance = mono_object_new(mono_domain_get(), m_InvokeProbe);
    Scripting::ConnectScriptingWrapperToObject(instance, behaviour);
    EXPECT_EQ(ObjectRef<>(static_cast<OrvaneEngine::Object*>(instance)).ToString(),
              std::string(behaviour->GetName()) + " (OrvaneEngine.InvokeProbe)");
    delete_object_internal(behaviour);

    // The members are internal calls found by their names.
    for (const char* name :
         {"OrvaneEngine.Object::get_name", "OrvaneEngine.Object::set_name", "OrvaneEngine.Object::get_hideFlags",
          "OrvaneEngine.Object::set_hideFlags", "OrvaneEngine.Object::ToString"})
        EXPECT_NE(mono_orvane_lookup_internal_call(name), nullptr) << name;
}

TEST_F(ObjectRefTest, TrackedReferencesCompareTheirPointers)
{
    using OrvaneEngine::TrackedReference;
    int items[2] = {};
    ScriptRef<TrackedReference> first(new TrackedReference());
    ScriptRef<TrackedReference> same(new TrackedReference());
    ScriptRef<TrackedReference> other(new TrackedReference());
    first->m_Ptr = &items[0];
    same->m_Ptr = &items[0];
    other->m_Ptr = &items[1];
    ScriptRef<MonoString> text(mono_string_new_wrapper("x"));

    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, nullptr));
    EXPECT_TRUE(TrackedReference::op_Equality(first.Get(), same.Get()));
    EXPECT_FALSE(TrackedReference::op_Equality(first.Get(), other.Get()));
    EXPECT_TRUE(TrackedReference::op_Inequality(first.Get(), nullptr));
    EXPECT_TRUE(TrackedReference::op_Implicit(first.Get()));
    EXPECT_FALSE(TrackedReference::op_Implicit(nullptr));
    EXPECT_TRUE(first->Equals(same.Get()));
    EXPECT_FALSE(first->Equals(text.Get()));
    EXPECT_EQ(first->GetHashCode(), static_cast<int>(reinterpret_cast<intptr_t>(&items[0])));

    // The engine writes zero into the pointer when the item goes.
    first->m_Ptr = nullptr;
    EXPECT_TRUE(TrackedReference::op_Equality(first.Get(), nullptr));
    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, first.Get()));
    EXPECT_FALSE(TrackedReference::op_Implicit(first.Get()));
    EXPECT_TRUE(first->Equals(text.Get()));
    EXPECT_EQ(first->GetHashCode(), 0);
    EXPECT_NE(mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "TrackedReference"),
              nullptr);
}
} // namespace
} // namespace ScriptingApiTesting
