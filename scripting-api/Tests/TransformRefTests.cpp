/*
 * Drives script transform handles beside the native transforms they wrap and checks that both
 * sides agree on parenting, space conversion, hierarchy walks and dead objects. Tests typically
 * build native transforms, wrap them with HandleOf, act through the handle and read the result
 * back from either side. Comparisons are exact where the script path must give the engine's own
 * result, and use a tolerance where a value goes through a conversion and back. The later tests
 * attach a script whose one-shot hooks rearrange or destroy the hierarchy in the middle of a
 * parent change. Those tests find their objects again by instance ID, because a reference taken
 * beforehand may no longer point at a live object.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TransformRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Quaternion;
using OrvaneEngine::Space;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;

class TransformRefTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    static TransformRef HandleOf(Transform& transform)
    {
        // The handle is built from the transform's script wrapper, so two handles to one transform
        // compare equal and a handle can outlive the native object it names.
        return TransformRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&transform)));
    }
    static Transform& Make(const char* name, Transform* parent = nullptr)
    {
        return ObjectModelTesting::MakeTransform(name, parent);
    }
    // A parent at (1, 2, 3), turned about a slanted axis and scaled unevenly.
    static Transform& ScaledRotatedParent(const char* name)
    {
        Transform& parent = Make(name);
        parent.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // A slanted axis together with uneven scale makes the order of operations matter. With an
        // axis-aligned or uniformly scaled parent, a swapped multiplication could still give the
        // right numbers.
        parent.SetLocalRotation(AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, 0.5f)), 0.7f));
        parent.SetLocalScale(Vector3f(2.0f, 0.5f, 3.0f));
        return parent;
    }
    // Compares the raw bytes of the three local values, which is stricter than float equality: 0.0
    // and -0.0 count as different here. It suits results that must come from identical arithmetic,
    // not values that are merely close.
    static bool SameBits(const Transform& a, const Transform& b)
    {
        return std::memcmp(&a.GetLocalPosition(), &b.GetLocalPosition(), sizeof(Vector3f)) == 0 &&
               std::memcmp(&a.GetLocalRotation(), &b.GetLocalRotation(), sizeof(Quaternionf)) == 0 &&
               std::memcmp(&a.GetLocalScale(), &b.GetLocalScale(), sizeof(Vector3f)) == 0;
    }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, const char* what)
{
    // A quaternion and its negation describe the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so a tolerance of 1e-5 lets through
    // a difference of about half a degree.
    EXPECT_NEAR(std::abs(Quaternion::Dot(actual, expected)), 1.0f, 1e-5f) << what;
}

TEST_F(TransformRefTest, SetParentGivesTheNativeResultBitForBit)
{
    for (bool worldPositionStays : {true, false})
    {
        Transform& parent = ScaledRotatedParent("Parent");
        Transform& scripted = Make("Scripted");
        Transform& native = Make("Native");
        // Both transforms start from identical local values, so any difference in bits after the
        // two calls comes from the path taken through the handle.
        for (Transform* t : {&scripted, &native})
        {
            t->SetLocalPosition(Vector3f(-4.0f, 0.25f, 7.0f));
            t->SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.3f));
            t->SetLocalScale(Vector3f(1.5f, 1.0f, 0.75f));
        }
        HandleOf(scripted).SetParent(HandleOf(parent), worldPositionStays);
        // The script flag corresponds to the engine's two modes: true recomputes the local values
        // to hold the world placement, false leaves the local values alone under the new parent.
        native.SetParent(&parent, worldPositionStays ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
        EXPECT_EQ(scripted.GetParent(), &parent);
        EXPECT_TRUE(SameBits(scripted, native)) << "world position stays: " << worldPositionStays;

        // The one-argument form and the parent property keep world values.
        Transform& viaProperty = Make("Property");
        Transform& viaOneArgument = Make("OneArgument");
        Transform& expected = Make("Expected");
        for (Transform* t : {&viaProperty, &viaOneArgument, &expected})
            t->SetLocalPosition(Vector3f(5.0f, 6.0f, 7.0f));
        // Neither form takes a flag, so both are compared with a native move that keeps the world
        // position. This holds in both passes of the loop, whatever worldPositionStays is.
        HandleOf(viaProperty).set_parent(HandleOf(parent));
        HandleOf(viaOneArgument).SetParent(HandleOf(parent));
        expected.SetParent(&parent, Transform::kWorldPositionStays);
        EXPECT_TRUE(SameBits(viaProperty, expected));
        EXPECT_TRUE(SameBits(viaOneArgument, expected));
        // A null parent makes a root again.
        HandleOf(viaProperty).set_parent(TransformRef());
        EXPECT_EQ(viaProperty.GetParent(), nullptr);
        // The parent of a root reads as an empty handle, which tests as false, and does not raise.
        EXPECT_FALSE(HandleOf(viaProperty).get_parent());
    }
}

TEST_F(TransformRefTest, ReadsAndWritesMatchTheEngine)
{
    Transform& parent = ScaledRotatedParent("Parent");
    Transform& child = Make("Child", &parent);
    const TransformRef handle = HandleOf(child);
    // The position is written in world space under the rotated, unevenly scaled parent. Reading it
    // back therefore converts to local and out again, which is why it is compared with a
    // tolerance.
    handle.set_position(Vector3(3.0f, -1.0f, 2.0f));
    ExpectNear(handle.get_position(), Vector3(3.0f, -1.0f, 2.0f), "world position");
    // The local position is compared exactly, because the handle should return the stored value
    // without any conversion.
    EXPECT_EQ(handle.get_localPosition(), OrvaneEngine::ToScript(child.GetLocalPosition()));
    handle.set_localEulerAngles(Vector3(10.0f, 20.0f, 30.0f));
    ExpectNear(handle.get_localEulerAngles(), Vector3(10.0f, 20.0f, 30.0f), "local euler angles");
    // A turn of 45 degrees about y points forward halfway between x and z, so both components are
    // sin 45 = cos 45 = 0.7071.
    handle.set_eulerAngles(Vector3(0.0f, 45.0f, 0.0f));
    ExpectNear(handle.get_eulerAngles(), Vector3(0.0f, 45.0f, 0.0f), "euler angles");
    ExpectNear(handle.get_forward(), Vector3(0.70710678f, 0.0f, 0.70710678f), "forward");
    handle.set_up(Vector3(1.0f, 0.0f, 0.0f));
    ExpectNear(handle.get_up(), Vector3(1.0f, 0.0f, 0.0f), "up");
    handle.set_localScale(Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(handle.get_localScale(), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(handle.get_lossyScale(), OrvaneEngine::ToScript(child.GetWorldScaleLossy()));
    const Vector3 local(0.5f, -2.0f, 4.0f);
    // By now the child has its own scale of 2 on top of the parent's uneven one. The round trips
    // succeed only if each inverse undoes the whole chain, not just the child's own part.
    ExpectNear(handle.InverseTransformPoint(handle.TransformPoint(local)), local, "point round trip");
    ExpectNear(handle.InverseTransformVector(handle.TransformVector(1.0f, 2.0f, 3.0f)), Vector3(1.0f, 2.0f, 3.0f),
               "vector round trip");
    ExpectNear(handle.TransformPoint(local), handle.get_localToWorldMatrix().MultiplyPoint3x4(local), "matrix");
    ExpectNear(handle.get_worldToLocalMatrix().MultiplyPoint3x4(handle.TransformPoint(local)), local, "inverse");
    // The flag is cleared on the native side first, since the earlier writes may have set it. The
    // true value read at the end must then come from the handle's setter.
    child.SetHasChanged(false);
    EXPECT_FALSE(handle.get_hasChanged());
    handle.set_hasChanged(true);
    EXPECT_TRUE(child.GetHasChanged());
}

TEST_F(TransformRefTest, RelativeMovesAndTurnsComposeTheReads)
{
    // The two turns are about different axes and do not commute, so q * r and r * q differ and a
    // case that mixes up world and self space fails.
    const Quaternion r = Quaternion::Euler(30.0f, 0.0f, 20.0f);
    const Quaternion q = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    struct Case
    {
        const char* what;
        // Runs on a fresh root transform at the origin whose rotation is already r. The position
        // and rotation that follow are the world values expected afterwards.
        std::function<void(const TransformRef&)> act;
        Vector3 position;
        Quaternion rotation;
    };
    Transform& dead = Make("Dead");
    const TransformRef deadHandle = HandleOf(dead);
    // The object is destroyed before the cases run while its handle is kept, so the cases can pass
    // a target that no longer exists.
    DestroyObjectHighLevel(dead.GetGameObjectPtr());
    const Vector3 forward = r * Vector3::get_forward();
    // Rotating around (1, 0, 0) starts from an offset of (-1, 0, 0). A 90 degree turn about y
    // makes that (0, 0, 1), and adding the point back gives (1, 0, 1). Looking straight up leaves
    // the direction parallel to the up vector, which fixes no sideways axis, so the direct
    // rotation from forward to up is expected. A dead target never raises here: Translate falls
    // back to world space and LookAt does nothing.
    const Case cases[] = {
        {"world rotate is q * R", [&](const TransformRef& t) { t.Rotate(Vector3(0.0f, 90.0f, 0.0f), Space::World); },
         Vector3(), q * r},
        {"self rotate is R * q", [&](const TransformRef& t) { t.Rotate(0.0f, 90.0f, 0.0f); }, Vector3(), r * q},
        {"axis rotate in world", [&](const TransformRef& t) { t.Rotate(Vector3::get_up(), 90.0f, Space::World); },
         Vector3(), q * r},
        {"axis rotate in self", [&](const TransformRef& t) { t.Rotate(Vector3::get_up(), 90.0f); }, Vector3(), r * q},
        {"self translate follows forward", [&](const TransformRef& t) { t.Translate(0.0f, 0.0f, 1.0f); }, forward, r},
        {"world translate follows z", [&](const TransformRef& t) { t.Translate(Vector3(0, 0, 1), Space::World); },
         Vector3(0.0f, 0.0f, 1.0f), r},
        {"relative to a dead transform is world",
         [&](const TransformRef& t) { t.Translate(Vector3(0, 0, 1), deadHandle); }, Vector3(0.0f, 0.0f, 1.0f), r},
        {"relative to itself is self", [&](const TransformRef& t) { t.Translate(Vector3(0, 0, 1), t); }, forward, r},
        {"rotate around a point",
         [&](const TransformRef& t) { t.RotateAround(Vector3(1, 0, 0), Vector3::get_up(), 90); },
         Vector3(1.0f, 0.0f, 1.0f), q * r},
        {"look at own position keeps the rotation", [&](const TransformRef& t) { t.LookAt(Vector3()); }, Vector3(), r},
        {"look at a dead transform does nothing", [&](const TransformRef& t) { t.LookAt(deadHandle); }, Vector3(), r},
        {"look at a point", [&](const TransformRef& t) { t.LookAt(Vector3(5, 0, 0)); }, Vector3(),
         Quaternion::LookRotation(Vector3(1, 0, 0))},
        {"look straight up uses the fallback", [&](const TransformRef& t) { t.LookAt(Vector3(0, 3, 0)); }, Vector3(),
         Quaternion::FromToRotation(Vector3::get_forward(), Vector3::get_up())},
        {"rotate around a zero local axis does nothing",
         [&](const TransformRef& t) { t.RotateAroundLocal(Vector3(), 1.0f); }, Vector3(), r},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own transform, so no movement carries over. It has no parent, so
        // world and local values coincide.
        Transform& transform = Make("Mover");
        const TransformRef handle = HandleOf(transform);
        handle.set_rotation(r);
        c.act(handle);
        ExpectNear(handle.get_position(), c.position, c.what);
        ExpectSameRotation(handle.get_rotation(), c.rotation, c.what);
    }
}

TEST_F(TransformRefTest, HierarchyWalksAndSiblingOrder)
{
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Transform& b = Make("B", &root);
    Transform& c = Make("C", &root);
    Transform& leaf = Make("Leaf", &b);
    const TransformRef rootHandle = HandleOf(root);

    EXPECT_EQ(rootHandle.get_childCount(), 3);
    EXPECT_EQ(rootHandle.GetChild(1), HandleOf(b));
    EXPECT_EQ(HandleOf(leaf).get_root(), rootHandle);
    EXPECT_EQ(rootHandle.get_root(), rootHandle);
    EXPECT_EQ(HandleOf(leaf).get_parent(), HandleOf(b));
    // A transform counts as a child of itself, so callers that need a strict descendant must rule
    // out equality themselves.
    EXPECT_TRUE(HandleOf(leaf).IsChildOf(HandleOf(leaf)));
    EXPECT_TRUE(HandleOf(leaf).IsChildOf(rootHandle));
    EXPECT_FALSE(HandleOf(leaf).IsChildOf(HandleOf(a)));
    // Find follows a path one level at a time from the handle's own children. "B/Leaf" therefore
    // succeeds while plain "Leaf" does not, as Leaf is not a direct child of the root.
    EXPECT_EQ(rootHandle.Find("B/Leaf"), HandleOf(leaf));
    EXPECT_EQ(rootHandle.FindChild("C"), HandleOf(c));
    EXPECT_FALSE(rootHandle.Find("Leaf"));
    // Each ".." climbs one level: from Leaf to B, from B to Root, then down into A.
    EXPECT_EQ(HandleOf(leaf).Find("../../A"), HandleOf(a));

    EXPECT_EQ(rootHandle.GetSiblingIndex(), 0);
    // Moving A last turns the order A, B, C into B, C, A, which gives it index 2. Among three
    // siblings, index 99 is clamped to that same last place.
    HandleOf(a).SetAsLastSibling();
    EXPECT_EQ(HandleOf(a).GetSiblingIndex(), 2);
    HandleOf(a).SetAsFirstSibling();
    EXPECT_EQ(HandleOf(a).GetSiblingIndex(), 0);
    HandleOf(a).SetSiblingIndex(99);
    EXPECT_EQ(HandleOf(a).GetSiblingIndex(), 2);
    // A root has no sibling list under a parent, so it reports 0 and the request for 5 changes
    // nothing.
    rootHandle.SetSiblingIndex(5);
    EXPECT_EQ(rootHandle.GetSiblingIndex(), 0);

    struct Case
    {
        int index;
        const char* raised;
    };
    // With three children the valid indices are 0 to 2. The cases sit just outside each end and on
    // the highest valid index, where the empty string means that nothing was raised.
    for (const Case& k : {Case{-1, "OrvaneException: Transform child out of bounds"},
                          Case{3, "OrvaneException: Transform child out of bounds"}, Case{2, ""}})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { rootHandle.GetChild(k.index); }), k.raised) << k.index;
    // A null argument raises an exception instead of answering false, even though the handle it is
    // called on is alive.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { HandleOf(leaf).IsChildOf(TransformRef()); }), "NullReferenceException: ");
}

TEST_F(TransformRefTest, EnumerationRereadsTheChildCount)
{
    Transform& root = Make("Root");
    Transform& elsewhere = Make("Elsewhere");
    for (const char* name : {"0", "1", "2", "3"})
        Make(name, &root);
    std::vector<std::string> seen;
    TransformRef::Enumerator walk = HandleOf(root).GetEnumerator();
    // The walk goes by index. Index 0 gives "0", and moving it away leaves 1, 2, 3. Index 1 then
    // gives "2", leaving 1 and 3. Index 2 is now past the end, so the walk stops having skipped
    // both.
    while (walk.MoveNext())
    {
        const TransformRef child = walk.get_Current();
        seen.push_back(child.get_name());
        // Moving each child away shifts the rest forward and shortens the walk.
        child.SetParent(HandleOf(elsewhere));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "2"}));
    // Reset returns to before the first child, so MoveNext is needed before Current. The first
    // child is now "1", because "0" and "2" have moved elsewhere.
    walk.Reset();
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.get_Current().get_name(), "1");
}

TEST_F(TransformRefTest, DetachChildrenKeepsWorldValues)
{
    Transform& parent = ScaledRotatedParent("Parent");
    Transform& child = Make("Child", &parent);
    // A second child makes sure that detaching empties the whole list and does not stop after the
    // first.
    Make("Other", &parent);
    child.SetLocalPosition(Vector3f(1.0f, 1.0f, 1.0f));
    // Taken by value before the detach, so the later comparison is with the old world position and
    // not with whatever the transform holds by then.
    const Vector3f world = child.GetPosition();
    HandleOf(parent).DetachChildren();
    EXPECT_EQ(parent.GetChildrenCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    ExpectNear(OrvaneEngine::ToScript(child.GetPosition()), OrvaneEngine::ToScript(world), "world position");
}

TEST_F(TransformRefTest, ARectTransformParentSetWarnsAndStillKeepsWorldValues)
{
    Transform& parent = ScaledRotatedParent("Parent");
    Orvane::GameObject& go = CreateGameObject("Rect", "RectTransform", nullptr);
    Transform& rect = go.GetComponentTransform();
    Transform& expected = Make("Expected");
    CapturedLog log;
    // The warning is advice only: the assignment still takes effect and keeps the world position.
    // The rect therefore stays at the origin although its new parent stands at (1, 2, 3).
    HandleOf(rect).set_parent(HandleOf(parent));
    EXPECT_TRUE(log.Contains("Setting the parent of a RectTransform through 'parent'"));
    EXPECT_EQ(rect.GetParent(), &parent);
    // This gives the plain transform a real parent, so clearing it through the property further
    // down is an actual change and not a request with no effect.
    expected.SetParent(&parent, Transform::kWorldPositionStays);
    ExpectNear(OrvaneEngine::ToScript(rect.GetPosition()), Vector3(), "world position kept");

    // The RectTransform warning is removed first; otherwise the empty log expected of a plain
    // Transform could not be checked.
    log.Clear();
    HandleOf(expected).set_parent(TransformRef());
    EXPECT_EQ(log.Text(), "");
}

TEST_F(TransformRefTest, DeadHandlesRaiseAndCyclesAreRefusedQuietly)
{
    Transform& parent = Make("Parent");
    Transform& child = Make("Child", &parent);
    Transform& gone = Make("Gone");
    const TransformRef dead = HandleOf(gone);
    DestroyObjectHighLevel(gone.GetGameObjectPtr());
    // Reads, writes, relative moves and enumeration all raise the same exception on a dead handle.
    // Even clearing the parent raises, although its argument is null, because the handle itself
    // has no object behind it.
    for (const std::function<void()>& call :
         std::vector<std::function<void()>>{[&] { dead.get_position(); }, [&] { dead.set_parent(TransformRef()); },
                                            [&] { dead.Translate(Vector3(1, 0, 0)); }, [&] { dead.get_childCount(); },
                                            [&] { dead.GetEnumerator().MoveNext(); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(call), "NullReferenceException: ");

    CapturedLog log;
    // Placing a parent under its own child would close a loop. The request is dropped: both links
    // stay as they were, nothing is raised, and the log stays empty.
    HandleOf(parent).SetParent(HandleOf(child));
    EXPECT_EQ(parent.GetParent(), nullptr);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(log.Text(), "");
}

// A script on an object being moved that runs its hook when it hears the move is coming.
struct ParentChangeScript : OrvaneEngine::MonoBehaviour
{
    void OnBeforeTransformParentChanged()
    {
        // The hook is taken out of its field before it runs. Its own hierarchy changes can send
        // this message again, and the emptied field stops it from running twice. The callable also
        // lives in a temporary until the call ends, so it does not depend on the field. An empty
        // field afterwards tells the test that the message arrived.
        if (hook)
            std::exchange(hook, nullptr)();
    }
    void OnTransformParentChanged()
    {
        // Works the same one-shot way, but at the point where the new parent link is already in
        // place.
        if (afterHook)
            std::exchange(afterHook, nullptr)();
    }
    std::function<void()> hook;
    std::function<void()> afterHook;
};

// The message before a parent change reaches scripts, and one may change the hierarchy or
// destroy the objects: the change still never makes a cycle, and nothing reads what went.
TEST_F(TransformRefTest, AScriptHearingAParentChangeCannotMakeACycleOrLeaveItReadingFreedObjects)
{
    // The managed class maps onto the C++ struct and binds both methods under their message names,
    // so messages sent to the script end up in the hooks.
    MonoClass* scriptClass =
        ManagedClassBuilder(m_TestImage, "Tests", "ParentChangeScript")
            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
            .CppType<ParentChangeScript>()
            .Method<&ParentChangeScript::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged")
            .Method<&ParentChangeScript::OnTransformParentChanged>("OnTransformParentChanged");
    enum class Hook
    {
        kParentAdoptsTheMover,
        kMoverDestroyed,
        kNewParentDestroyed,
        kMoverChildDestroyed,
        kOldParentDestroyed,
    };
    struct Case
    {
        const char* name;
        Hook hook;
        bool scriptOnChild;        // the script sits on the mover's child, which hears the message after it
        bool afterTheMove = false; // the hook runs on hearing the change was made, not that it comes
    } cases[] = {
        {"the new parent is made a child of the mover", Hook::kParentAdoptsTheMover, false},
        {"the new parent is made a child of the mover's child", Hook::kParentAdoptsTheMover, true},
        {"the mover is destroyed", Hook::kMoverDestroyed, false},
        {"the mover is destroyed by its child's script", Hook::kMoverDestroyed, true},
        {"the new parent is destroyed", Hook::kNewParentDestroyed, false},
        {"the child hearing it destroys itself", Hook::kMoverChildDestroyed, true},
        {"after the move, the old parent is destroyed", Hook::kOldParentDestroyed, false, true},
        {"after the move, the new parent is destroyed", Hook::kNewParentDestroyed, false, true},
        {"after the move, the child hearing it destroys itself", Hook::kMoverChildDestroyed, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& old = Make("Old");
        Transform& mover = Make("Mover", &old);
        Transform& child = Make("Child", &mover);
        Transform& parent = Make("Parent");
        // IDs are noted while all four objects are alive. After the move any of the references may
        // be stale, whereas looking up the ID of a destroyed object gives null.
        const int moverID = mover.GetInstanceID();
        const int childID = child.GetInstanceID();
        const int parentID = parent.GetInstanceID();
        const int oldID = old.GetInstanceID();
        // The listener is either the mover or its child, so the hierarchy is disturbed from both
        // levels that receive the message.
        Orvane::GameObject& listener = (c.scriptOnChild ? child : mover).GetGameObject();
        ParentChangeScript& script = Script<ParentChangeScript>(Attach(listener, scriptClass));
        (c.afterTheMove ? script.afterHook : script.hook) = [&]
        {
            switch (c.hook)
            {
            case Hook::kParentAdoptsTheMover:
                // This puts the new parent beneath the object about to move under it. Completing
                // the outer SetParent would then close a loop, so it has to check again after the
                // message has gone out.
                parent.SetParent(c.scriptOnChild ? &child : &mover);
                break;
            case Hook::kMoverDestroyed:
                DestroyObjectHighLevel(mover.GetGameObjectPtr());
                break;
            case Hook::kNewParentDestroyed:
                DestroyObjectHighLevel(parent.GetGameObjectPtr());
                break;
            case Hook::kMoverChildDestroyed:
                DestroyObjectHighLevel(child.GetGameObjectPtr());
                break;
            case Hook::kOldParentDestroyed:
                DestroyObjectHighLevel(old.GetGameObjectPtr());
                break;
            }
        };
        const TransformRef moverHandle = HandleOf(mover);
        const TransformRef parentHandle = HandleOf(parent);
        moverHandle.SetParent(parentHandle);
        EXPECT_EQ(c.afterTheMove ? script.afterHook : script.hook, nullptr); // the script heard it

        auto* liveMover = dynamic_object_cast<Transform>(Object::IDToPointer(moverID));
        auto* liveParent = dynamic_object_cast<Transform>(Object::IDToPointer(parentID));
        auto* liveOld = dynamic_object_cast<Transform>(Object::IDToPointer(oldID));
        // Here the move was complete before the hook ran. Destroying the old parent no longer
        // touches the mover, while destroying the new parent takes the mover with it as a child.
        if (c.afterTheMove)
        {
            EXPECT_EQ(liveOld == nullptr, c.hook == Hook::kOldParentDestroyed);
            EXPECT_EQ(liveParent == nullptr, c.hook == Hook::kNewParentDestroyed);
            EXPECT_EQ(liveMover == nullptr, c.hook == Hook::kNewParentDestroyed);
            if (liveMover != nullptr)
            {
                EXPECT_EQ(liveMover->GetParent(), liveParent);
                // The mover keeps its one child unless that child destroyed itself in the hook.
                EXPECT_EQ(liveMover->GetChildrenCount(), c.hook == Hook::kMoverChildDestroyed ? 0 : 1);
            }
            if (liveOld != nullptr)
            {
                EXPECT_EQ(liveOld->GetChildrenCount(), 0);
            }
        }
        else
        {
            // No hook that runs before the move destroys the old parent, so it must still exist
            // and can be compared with the mover's parent below.
            ASSERT_NE(liveOld, nullptr);
        }
        // Cases that run after the move were checked above, so they are all sent to the branch
        // that does nothing.
        switch (c.afterTheMove ? Hook::kOldParentDestroyed : c.hook)
        {
        case Hook::kParentAdoptsTheMover:
            ASSERT_NE(liveMover, nullptr);
            ASSERT_NE(liveParent, nullptr);
            // The move is abandoned and the mover stays under its old parent. The hook's own
            // change stands, which leaves the intended parent below the mover.
            EXPECT_EQ(liveMover->GetParent(), liveOld);
            EXPECT_TRUE(IsChildOrSameTransform(*liveParent, *liveMover));
            break;
        case Hook::kMoverDestroyed:
            EXPECT_EQ(liveMover, nullptr);
            ASSERT_NE(liveParent, nullptr);
            // The destroyed mover must not remain in the new parent's child list, where it would
            // be a link to an object that no longer exists.
            EXPECT_EQ(liveParent->GetChildrenCount(), 0);
            break;
        case Hook::kNewParentDestroyed:
            EXPECT_EQ(liveParent, nullptr);
            ASSERT_NE(liveMover, nullptr);
            // With its destination gone the mover stays where it was, and does not become a root.
            EXPECT_EQ(liveMover->GetParent(), liveOld);
            break;
        case Hook::kMoverChildDestroyed:
            EXPECT_EQ(Object::IDToPointer(childID), nullptr);
            ASSERT_NE(liveMover, nullptr);
            // Losing a child during the message does not stop the move: the mover reaches its new
            // parent, only without that child.
            EXPECT_EQ(liveMover->GetParent(), liveParent);
            EXPECT_EQ(liveMover->GetChildrenCount(), 0);
            break;
        case Hook::kOldParentDestroyed:
            break; // checked above
        }
        // Destroying the old parent takes along whatever still hangs below it. The other two are
        // therefore looked up again by ID just before use. In the adoption cases, for instance,
        // the mover and the new parent are already gone by then.
        if (liveOld != nullptr)
            DestroyObjectHighLevel(liveOld->GetGameObjectPtr());
        if (auto* stillParent = dynamic_object_cast<Transform>(Object::IDToPointer(parentID)))
            DestroyObjectHighLevel(stillParent->GetGameObjectPtr());
        if (auto* stillMover = dynamic_object_cast<Transform>(Object::IDToPointer(moverID)))
            DestroyObjectHighLevel(stillMover->GetGameObjectPtr());
    }
}

// Destroying an object detaches it from its parent with the parent-change messages, and a
// script hearing them may destroy the parent, which takes the object being destroyed along:
// nothing of either is read after that.
TEST_F(TransformRefTest, AScriptHearingItsObjectDetachOnDestructionMayDestroyTheParent)
{
    MonoClass* scriptClass =
        ManagedClassBuilder(m_TestImage, "Tests", "DetachScript")
            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
            .CppType<ParentChangeScript>()
            .Method<&ParentChangeScript::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged")
            .Method<&ParentChangeScript::OnTransformParentChanged>("OnTransformParentChanged");
    struct Case
    {
        const char* name;
        bool scriptOnLeaf;   // the script sits on the destroyed object's child, not on the object
        bool afterTheDetach; // the hook runs on hearing the detachment was made, not that it comes
        bool destroysRoot;   // the root above the parent is destroyed, not the parent
    } cases[] = {
        {"the object's script destroys the parent", false, false, false},
        {"the object's script destroys the root", false, false, true},
        {"the child's script destroys the parent", true, false, false},
        {"after the detach, the object's script destroys the parent", false, true, false},
        {"after the detach, the child's script destroys the root", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& root = Make("Root");
        Transform& parent = Make("Parent", &root);
        Transform& doomed = Make("Doomed", &parent);
        Transform& leaf = Make("Leaf", &doomed);
        // The sibling is not destroyed by name in any case, so its disappearance shows that the
        // hook took down the parent's whole subtree.
        Transform& sibling = Make("Sibling", &parent);
        const int rootID = root.GetInstanceID();
        const int parentID = parent.GetInstanceID();
        const int doomedID = doomed.GetInstanceID();
        const int siblingID = sibling.GetInstanceID();
        ParentChangeScript& script =
            Script<ParentChangeScript>(Attach((c.scriptOnLeaf ? leaf : doomed).GetGameObject(), scriptClass));
        (c.afterTheDetach ? script.afterHook : script.hook) = [&]
        { DestroyObjectHighLevel((c.destroysRoot ? root : parent).GetGameObjectPtr()); };

        // Destruction detaches the object, the detach sends the message, and the hook starts a
        // second destruction higher up before this one has finished. The outer call must then cope
        // with its own object having gone already.
        DestroyObjectHighLevel(doomed.GetGameObjectPtr());
        EXPECT_EQ(c.afterTheDetach ? script.afterHook : script.hook, nullptr); // the script heard it

        // These three are gone in each case. When the hook runs after the detach, the object is no
        // longer below the parent, yet its own destruction must still be carried through.
        EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
        EXPECT_EQ(Object::IDToPointer(parentID), nullptr);
        EXPECT_EQ(Object::IDToPointer(siblingID), nullptr);
        auto* liveRoot = dynamic_object_cast<Transform>(Object::IDToPointer(rootID));
        EXPECT_EQ(liveRoot == nullptr, c.destroysRoot);
        if (liveRoot != nullptr)
        {
            // The root survives only when the hook destroyed the parent. That was its one child,
            // so an empty list shows that the link was removed as well.
            EXPECT_EQ(liveRoot->GetChildrenCount(), 0);
            DestroyObjectHighLevel(liveRoot->GetGameObjectPtr());
        }
    }
}

TEST_F(TransformRefTest, InternalCallsAreRegisteredByName)
{
    // Registration comes before the lookups, which go by full name. This checks only that an entry
    // exists under each name; the calls themselves are not made.
    TransformRef::Register();
    for (const char* name :
         {"OrvaneEngine.Transform::INTERNAL_get_position", "OrvaneEngine.Transform::INTERNAL_set_localRotation",
          "OrvaneEngine.Transform::INTERNAL_CALL_InverseTransformVector", "OrvaneEngine.Transform::get_parentInternal",
          "OrvaneEngine.Transform::set_parentInternal", "OrvaneEngine.Transform::GetChildCount",
          "OrvaneEngine.Transform::INTERNAL_CALL_RotateAroundInternal", "OrvaneEngine.Transform::INTERNAL_CALL_LookAt",
          "OrvaneEngine.Transform::SetAsLastSibling", "OrvaneEngine.Transform::FindChild"})
        EXPECT_NE(mono_orvane_lookup_internal_call(name), nullptr) << name;
}
} // namespace
} // namespace ScriptingApiTesting
