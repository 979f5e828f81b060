/*
 * Clones, destroys and searches for engine objects through the references that scripts hold, and
 * checks the outcome on both the script and the native side. A reference can outlive its native
 * object: it then tests as false, and using its members raises. The fixture builds game objects
 * with a probe behaviour, so that a search by that class finds only what the test made. Delayed
 * destruction moves on only when a test runs a frame. Exceptions are compared as text, where an
 * empty string means that nothing was raised.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Vector3.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::ObjectRef;
using OrvaneEngine::ObjectRefBase;

// Behaviours on a clock of 0.25 s frames, with the delayed calls that run destruction.
class ObjectLifetimeTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    // The reference is made from the native object's script wrapper, so the object has to be alive
    // at this point.
    static ObjectRef<> RefOf(Object& native)
    {
        return ObjectRef<>(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&native)));
    }
    Orvane::GameObject& Scripted(const char* name)
    {
        Orvane::GameObject& go = MakeObject(name);
        Attach(go, m_LifeProbe);
        return go;
    }
    // The result is dereferenced without a check, so the object must still have its behaviour.
    static MonoBehaviour& BehaviourOf(Orvane::GameObject& go)
    {
        return *static_cast<MonoBehaviour*>(go.QueryComponentExactTypeImplementation(kClassMonoBehaviour));
    }
    // The reference is taken before the object is destroyed, which leaves a wrapper whose native
    // object is gone. That is a different case from an empty reference, and some members treat the
    // two differently.
    ObjectRef<> Dead(const char* name)
    {
        Orvane::GameObject& go = MakeObject(name);
        ObjectRef<> reference = RefOf(go);
        DestroyObjectHighLevel(&go);
        return reference;
    }
    static MonoObject* TypeOf(MonoClass* klass) { return scripting_class_get_object(klass); }
    // A set makes the comparison independent of the order in which a search finds objects. It also
    // merges equal names, so objects in one test need different ones.
    static std::set<std::string> NamesIn(MonoArray* found)
    {
        std::set<std::string> names;
        for (intptr_t i = 0; i < scripting_array_length_safe(found); ++i)
        {
            auto* element =
                static_cast<OrvaneEngine::Object*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found, i));
            names.insert(ObjectRef<>(element).get_name());
        }
        return names;
    }
};

// ---- Cloning ----

TEST_F(ObjectLifetimeTest, InstantiateRefusesNullAndDeadReferences)
{
    const ObjectRef<> dead = Dead("Gone");
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    const OrvaneEngine::Vector3 position(1.0f, 2.0f, 3.0f);
    const OrvaneEngine::Quaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // An empty reference raises an argument exception with a text of its own, a dead one a null
    // reference exception with an empty message. The forms with a position and rotation have to
    // refuse in the same way.
    const Case cases[] = {
        {"null", [] { ObjectRefBase::Instantiate(ObjectRef<>()); },
         "ArgumentException: The object to instantiate is null."},
        {"null placed", [&] { ObjectRefBase::Instantiate(ObjectRef<>(), position, rotation); },
         "ArgumentException: The object to instantiate is null."},
        {"dead", [&] { ObjectRefBase::Instantiate(dead); }, "NullReferenceException: "},
        {"dead placed", [&] { ObjectRefBase::Instantiate(dead, position, rotation); }, "NullReferenceException: "},
    };
    // The count is taken after the dead object has gone, so an equal count at the end shows that
    // no refused call left a partly made clone behind.
    const size_t objects = Object::GetLoadedObjectCount();
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised) << c.what;
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects);
}

TEST_F(ObjectLifetimeTest, ClonesAreNamedAfterTheirSourceWithHideFlagsReset)
{
    Orvane::GameObject& cube = Scripted("Cube");
    // The source gets a flag other than zero, as otherwise a reset could not be told from a copy.
    cube.SetHideFlags(2);
    const ObjectRef<> first = ObjectRefBase::Instantiate(RefOf(cube));
    ASSERT_TRUE(first);
    // Cloning a clone adds the suffix again; the one already in the name is neither replaced nor
    // merged.
    const ObjectRef<> second = ObjectRefBase::Instantiate(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first.get_name(), "Cube(Clone)");
    EXPECT_EQ(second.get_name(), "Cube(Clone)(Clone)");
    EXPECT_EQ(first.get_hideFlags(), 0);
    EXPECT_EQ(second.get_hideFlags(), 0);
    EXPECT_FALSE(first == RefOf(cube));

    // The typed form hands back a reference of the original's wrapper class.
    const ObjectRef<OrvaneEngine::MonoBehaviour> behaviour(
        static_cast<OrvaneEngine::MonoBehaviour*>(Scripting::ScriptingWrapperFor(&BehaviourOf(cube))));
    // Cloning a component clones the game object it sits on. The result is the matching behaviour
    // on the new object, so its owner has the clone's name and is not the original.
    const ObjectRef<OrvaneEngine::MonoBehaviour> cloned = ObjectRefBase::Instantiate(behaviour);
    ASSERT_TRUE(cloned);
    EXPECT_EQ(mono_object_get_class(cloned.GetWrapper()), m_LifeProbe);
    auto* clonedNative = static_cast<MonoBehaviour*>(cloned.GetCachedPtr());
    EXPECT_EQ(clonedNative->GetGameObject().GetName(), std::string("Cube(Clone)"));
    EXPECT_NE(&clonedNative->GetGameObject(), &cube);
}

TEST_F(ObjectLifetimeTest, PlacedInstantiateSetsTheCloneRootsWorldPose)
{
    Orvane::GameObject& cube = Scripted("Cube");
    // The source stands somewhere else than the requested place, so the clone can't pass by
    // copying its position. The last check shows that the source itself has not moved.
    cube.GetComponentTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    const OrvaneEngine::Vector3 position(1.0f, 2.0f, 3.0f);
    // This is a quarter turn about the y axis: y and w are the sine and cosine of 45 degrees, both
    // about 0.7071.
    const OrvaneEngine::Quaternion rotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    const ObjectRef<> clone = ObjectRefBase::Instantiate(RefOf(cube), position, rotation);
    ASSERT_TRUE(clone);
    Transform& placed = static_cast<Orvane::GameObject*>(clone.GetCachedPtr())->GetComponentTransform();
    const Vector3f at = placed.GetPosition();
    const Quaternionf turned = placed.GetRotation();
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    EXPECT_FLOAT_EQ(turned.y, rotation.y);
    EXPECT_FLOAT_EQ(turned.w, rotation.w);
    EXPECT_FLOAT_EQ(cube.GetComponentTransform().GetPosition().x, 5.0f);
}

// ---- Destruction ----

TEST_F(ObjectLifetimeTest, DestroyStopsAtOnceOnlyWithoutDelayAndEndsAtADelayedCallPhase)
{
    using Destroyer = void (*)(const ObjectRefBase&, float);
    struct Case
    {
        const char* member;
        Destroyer destroy;
        float delay;
        // Without a delay the behaviour is disabled within the call itself, although its handle
        // lives on until a later phase of the frame.
        bool disabledAtOnce;
        int framesAlive; // whole frames after the call in which the handle still lives
    };
    // A delay of 2 seconds at 0.25 seconds a frame is 8 frames, so the handle has to live through
    // 7 whole ones. Without a delay it may end in the very first frame, hence 0.
    const Case cases[] = {
        {"Destroy", &ObjectRefBase::Destroy, 0.0f, true, 0},
        {"DestroyObject", &ObjectRefBase::DestroyObject, 0.0f, true, 0},
        {"Destroy", &ObjectRefBase::Destroy, 2.0f, false, 7},
        {"DestroyObject", &ObjectRefBase::DestroyObject, 2.0f, false, 7},
    };
    for (const Case& c : cases)
    {
        Orvane::GameObject& go = Scripted("Doomed");
        const ObjectRef<> behaviour = RefOf(BehaviourOf(go));
        c.destroy(behaviour, c.delay);
        EXPECT_TRUE(behaviour) << c.member << " " << c.delay;
        EXPECT_EQ(BehaviourOf(go).GetEnabled(), !c.disabledAtOnce) << c.member << " " << c.delay;
        for (int frame = 0; frame < c.framesAlive; ++frame)
        {
            Frame();
            EXPECT_TRUE(behaviour) << c.member << " " << c.delay << " frame " << frame;
        }
        // Up to three more frames are allowed for the end to come, and the loop stops once the
        // handle is dead. With the 2 second delay that means the 8th to the 10th frame.
        for (int frame = 0; frame < 3 && behaviour; ++frame)
            Frame();
        EXPECT_FALSE(behaviour) << c.member << " " << c.delay;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { behaviour.get_name(); }), "NullReferenceException: ");
        // Only the behaviour was destroyed, so its game object is still alive and is removed
        // before the next case.
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(ObjectLifetimeTest, DestroyingNullOrDeadReferencesDoesNothing)
{
    const ObjectRef<> dead = Dead("Gone");
    CapturedLog log;
    const size_t objects = Object::GetLoadedObjectCount();
    // The null pointer stands for the empty reference. The cast gives both list elements the same
    // type, without which the list's type could not be deduced.
    for (const ObjectRef<>* reference : {&dead, static_cast<const ObjectRef<>*>(nullptr)})
    {
        const ObjectRef<> target = reference != nullptr ? *reference : ObjectRef<>();
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { ObjectRefBase::Destroy(target); }), "");
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { ObjectRefBase::DestroyObject(target, 1.0f); }), "");
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { ObjectRefBase::DestroyImmediate(target, true); }), "");
    }
    // Running a frame gives a destruction that was queued by mistake the chance to show up in the
    // log or in the object count.
    Frame();
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects);
}

TEST_F(ObjectLifetimeTest, DestroyImmediateEndsTheObjectBeforeReturning)
{
    for (bool allowAssets : {false, true})
    {
        Orvane::GameObject& go = Scripted("Now");
        // The ID is read first because the native object is gone once DestroyImmediate returns.
        // After that, only the ID and the reference may be used.
        const int id = go.GetInstanceID();
        const ObjectRef<> reference = RefOf(go);
        ObjectRefBase::DestroyImmediate(reference, allowAssets);
        EXPECT_FALSE(reference) << allowAssets;
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << allowAssets;
    }
}

// ---- Searches ----

TEST_F(ObjectLifetimeTest, SearchesKeepTheirModes)
{
    Scripted("Active");
    Orvane::GameObject& inactive = Scripted("Inactive");
    inactive.Deactivate(Orvane::kNormalDeactivate);
    inactive.SetSelfActive(false);
    // Hide flag 4 keeps an object out of every search but the one over everything.
    BehaviourOf(Scripted("Hidden")).SetHideFlags(4);
    using Finder = ScriptRef<MonoArray> (*)(MonoObject*);
    struct Case
    {
        const char* member;
        Finder find;
        std::set<std::string> expected;
    };
    // Each wider mode adds to the one before: the first two see active objects only, the third
    // adds the inactive one, and the last adds the hidden one as well.
    const Case cases[] = {
        {"FindObjectsOfType", &ObjectRefBase::FindObjectsOfType, {"Active"}},
        {"FindSceneObjectsOfType", &ObjectRefBase::FindSceneObjectsOfType, {"Active"}},
        {"FindObjectsOfTypeIncludingAssets", &ObjectRefBase::FindObjectsOfTypeIncludingAssets, {"Active", "Inactive"}},
        {"FindObjectsOfTypeAll", &ObjectRefBase::FindObjectsOfTypeAll, {"Active", "Inactive", "Hidden"}},
    };
    for (const Case& c : cases)
    {
        ScriptRef<MonoArray> found = c.find(TypeOf(m_LifeProbe));
        ASSERT_NE(found.Get(), nullptr) << c.member;
        // The array has the requested class as its element type and not the common base class,
        // which a script relies on when it casts the result.
        EXPECT_EQ(scripting_object_get_class(found.Get())->elementClass, m_LifeProbe) << c.member;
        EXPECT_EQ(NamesIn(found.Get()), c.expected) << c.member;
    }
}

TEST_F(ObjectLifetimeTest, FindObjectOfTypeGivesTheFirstFoundNullOrRaisesForARefusedType)
{
    CapturedLog log;
    // Finding nothing is a normal result: an empty reference, with no exception and no log line.
    EXPECT_FALSE(ObjectRefBase::FindObjectOfType(TypeOf(m_LifeProbe)));
    EXPECT_EQ(log.Text(), "");

    Scripted("Only");
    const ObjectRef<> found = ObjectRefBase::FindObjectOfType(TypeOf(m_LifeProbe));
    ASSERT_TRUE(found);
    EXPECT_EQ(found.get_name(), "Only");

    // The refused type leaves a null array; reading its length raises.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { ObjectRefBase::FindObjectOfType(nullptr); }),
              std::string("NullReferenceException: ") + System::NullReferenceException::kNullReferenceMessage);
    // The refusal is logged by the search itself, before the exception. The same capture was empty
    // after the first search, so the line belongs to the refused type.
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: Invalid Type"));
}

TEST_F(ObjectLifetimeTest, InstanceIDExistsWhileTheObjectLives)
{
    Orvane::GameObject& go = MakeObject("Here");
    const int id = go.GetInstanceID();
    struct Case
    {
        const char* what;
        int instanceID;
        bool exists;
    };
    // Zero belongs to no object, and the large offset gives an ID that no object made here has
    // reached.
    const Case alive[] = {{"zero", 0, false}, {"live", id, true}, {"never made", id + 1000000, false}};
    for (const Case& c : alive)
        EXPECT_EQ(ObjectRefBase::DoesObjectWithInstanceIDExist(c.instanceID), c.exists) << c.what;
    // The number itself stays the same, so the answer turns to false purely because the object has
    // gone.
    DestroyObjectHighLevel(&go);
    EXPECT_FALSE(ObjectRefBase::DoesObjectWithInstanceIDExist(id));
}
} // namespace
} // namespace ScriptingApiTesting
