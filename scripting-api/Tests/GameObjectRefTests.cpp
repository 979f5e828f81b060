/*
 * Checks the script-side handles for game objects and components against the native objects behind
 * them. The fixture makes native objects carrying a probe script, wraps them in handles, and the
 * tests call the handles and compare the result with the native state, the raised exception text
 * or the captured log. The probe also writes the messages it receives to a shared event list,
 * which has to be cleared before a test compares it. The tag manager, the managed test classes and
 * the event list are shared state that the fixture and its bases prepare, so their set-up must run
 * before any handle is made.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/AttributeHelperEngine.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using BehaviourScriptTesting::LifeProbe;
using OrvaneEngine::ComponentRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;

// An empty handle and a handle whose object was destroyed raise the same exception class. The text
// tells them apart: the empty handle gives the standard message, the destroyed one gives nothing
// after the colon. Comparisons are exact, so mixing up the two constants fails a test.
const std::string kNullRaised =
    std::string("NullReferenceException: ") + System::NullReferenceException::kNullReferenceMessage;
const std::string kDeadRaised = "NullReferenceException: ";

// Behaviours with a tag manager holding the default tags.
class GameObjectRefTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the steps below produce native objects and use the probe
        // class. Tear-down goes the other way and destroys the tag manager before the base is
        // taken down.
        BehaviourScriptTest::SetUp();
        m_Tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset fills in the default tags, and tests rely on Player, Finish and Untagged being
        // among them.
        m_Tags->Reset();
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Tags);
        // Gives the probe class its runtime script before any test adds it to an object.
        ScriptFor(m_LifeProbe);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Tags);
        BehaviourScriptTest::TearDown();
    }
    // The handle is built on the object's script wrapper, not on the native pointer directly.
    // Handles made separately for the same object compare equal, which several tests use.
    static GameObjectRef HandleOf(Orvane::GameObject& go)
    {
        return GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
    }
    // Makes an active object with one probe, so component counts below equal the number of objects
    // visited. With a parent given, the local position is kept when the object is attached.
    Orvane::GameObject& Scripted(const char* name, Orvane::GameObject* parent = nullptr)
    {
        Orvane::GameObject& go = MakeObject(name);
        Attach(go, m_LifeProbe);
        if (parent != nullptr)
            go.GetComponentTransform().SetParent(&parent->GetComponentTransform(), Transform::kLocalPositionStays);
        return go;
    }
    // The handle is taken while the object still lives and the object is destroyed afterwards. The
    // result is not an empty handle: it still has a wrapper, but no native object behind it.
    GameObjectRef Dead()
    {
        Orvane::GameObject& go = MakeObject("Gone");
        GameObjectRef handle = HandleOf(go);
        DestroyObjectHighLevel(&go);
        return handle;
    }
    MonoObject* ProbeType() const { return scripting_class_get_object(m_LifeProbe); }
    // A script-side class named as an engine component class.
    MonoObject* RecordingType() const
    {
        // Looks the class up before building it, so repeated calls in one test use the same class.
        MonoClass* klass = mono_class_from_name(m_TestImage, "Tests", "RecordingComponent");
        if (klass == nullptr)
            klass = ManagedClassBuilder(m_TestImage, "Tests", "RecordingComponent")
                        .Parent(ClassNamed("OrvaneEngine", "Component"))
                        .Get();
        return scripting_class_get_object(klass);
    }
    // Turns a search result into the name of the object that owns the component, or "none" when
    // nothing was found, so that tables can list plain names. The handle must point to a
    // component, since the pointer is cast without a check.
    static std::string NameOfOwner(const OrvaneEngine::ObjectRefBase& component)
    {
        if (!component)
            return "none";
        return static_cast<Orvane::Component*>(component.GetCachedPtr())->GetGameObject().GetName();
    }

    // A generic search of the many and how many it must find, typed by the probe's class.
    struct Many
    {
        const char* what;
        std::function<ScriptRef<MonoArray>()> search;
        intptr_t count;
    };
    void ExpectTypedArrays(std::initializer_list<Many> many) const
    {
        for (const Many& c : many)
        {
            ScriptRef<MonoArray> found = c.search();
            // An ASSERT in this helper leaves only the helper; the calling test carries on after
            // it.
            ASSERT_NE(found.Get(), nullptr) << c.what;
            EXPECT_EQ(static_cast<intptr_t>(mono_array_length(found.Get())), c.count) << c.what;
            // Typed by the search: the elements are of the script's class, not Component.
            EXPECT_EQ(mono_object_get_class(found.Get()), mono_array_class_get(m_LifeProbe, 1)) << c.what;
        }
    }
    // A script list holding eight components' worth, more than any search here finds.
    ScriptRef<System::Collections::Generic::ListBase> ListOfEight() const
    {
        auto list = Scripting::New<System::Collections::Generic::ListBase>();
        list->_items = scripting_array_new(ClassNamed("OrvaneEngine", "Component"), sizeof(void*), 8);
        // The count is set by hand to more than any search finds, so a search that only wrote
        // elements and left the count alone would be noticed.
        list->_size = 8;
        return list;
    }

    TagManager* m_Tags = nullptr;
};

// ---- Creation and hierarchy handles ----

TEST_F(GameObjectRefTest, CreatedObjectsAreActiveWithATransformFirst)
{
    // The log must be captured before the table, because the objects are created while the table
    // is being initialised.
    CapturedLog log;
    struct Case
    {
        const char* what;
        GameObjectRef made;
        const char* name;
        // Counts the Transform too, so a bare object has 1. Kit has 2: the Transform and the
        // recording component, with nothing added for the null type.
        int components;
    };
    const Case cases[] = {
        {"unnamed", GameObjectRef::New(), "New Game Object", 1},
        {"named", GameObjectRef::New("Hero"), "Hero", 1},
        // The null type is refused and the next one still added.
        {"with types", GameObjectRef::New("Kit", {nullptr, RecordingType()}), "Kit", 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.made) << c.what;
        auto* native = static_cast<Orvane::GameObject*>(c.made.GetCachedPtr());
        EXPECT_EQ(c.made.get_name(), c.name) << c.what;
        EXPECT_TRUE(c.made.get_activeSelf() && c.made.get_activeInHierarchy()) << c.what;
        EXPECT_EQ(native->GetComponentCount(), c.components) << c.what;
        const ObjectRef<> transform = c.made.get_transform();
        // Compared with the native transform itself, so a handle to some other component would not
        // pass.
        EXPECT_EQ(transform.GetCachedPtr(), native->QueryComponentTransform()) << c.what;
        EXPECT_TRUE(c.made.get_gameObject() == c.made) << c.what;
    }
    EXPECT_TRUE(log.Contains("AddComponent asking for invalid type"));
    EXPECT_TRUE(cases[2].made.GetComponent(std::string("RecordingComponent")));
}

TEST_F(GameObjectRefTest, MembersOfNullAndDeadHandlesRaise)
{
    // One destroyed object serves every row; since each call has to raise, no row can change it
    // for the next.
    const GameObjectRef dead = Dead();
    // One small call for each member, so that a single loop can run them all on both kinds of bad
    // handle. Arguments are valid ones, such as layer 3 and the tag Player, so the handle is the
    // only thing that can raise.
    const std::function<void(const GameObjectRef&)> members[] = {
        [](const GameObjectRef& g) { g.get_transform(); },
        [this](const GameObjectRef& g) { g.GetComponent(ProbeType()); },
        [](const GameObjectRef& g) { g.GetComponent(std::string("Transform")); },
        [this](const GameObjectRef& g) { g.GetComponents(ProbeType()); },
        [this](const GameObjectRef& g) { g.AddComponent(ProbeType()); },
        [](const GameObjectRef& g) { g.get_layer(); },
        [](const GameObjectRef& g) { g.set_layer(3); },
        [](const GameObjectRef& g) { g.get_tag(); },
        [](const GameObjectRef& g) { g.set_tag("Player"); },
        [](const GameObjectRef& g) { g.CompareTag("Player"); },
        [](const GameObjectRef& g) { g.get_activeSelf(); },
        [](const GameObjectRef& g) { g.get_activeInHierarchy(); },
        [](const GameObjectRef& g) { g.SetActive(true); },
        [](const GameObjectRef& g) { g.get_active(); },
        [](const GameObjectRef& g) { g.set_active(true); },
        [](const GameObjectRef& g) { g.get_isStaticBatchable(); },
    };
    for (size_t i = 0; i < std::size(members); ++i)
    {
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { members[i](GameObjectRef()); }), kNullRaised) << "member " << i;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { members[i](dead); }), kDeadRaised) << "member " << i;
    }
}

// ---- Layer and tag ----

TEST_F(GameObjectRefTest, LayersOutsideTheRangeAreLoggedAndKept)
{
    // One object goes through all the rows, so each expected value depends on the rows before it.
    // After 31 is set, both 32 and -1 are refused and leave 31 in place; 0 is then accepted, which
    // shows that a refusal does not block later calls.
    const GameObjectRef go = GameObjectRef::New("Layered");
    struct Case
    {
        int set;
        int expected;
        bool logged;
    };
    const Case cases[] = {{5, 5, false}, {31, 31, false}, {32, 31, true}, {-1, 31, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        // A new capture for each row, so the message of a refused layer is not counted against the
        // next row.
        CapturedLog log;
        go.set_layer(c.set);
        EXPECT_EQ(go.get_layer(), c.expected) << c.set;
        EXPECT_EQ(log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"),
                  c.logged)
            << c.set;
    }
}

TEST_F(GameObjectRefTest, TagsConvertBeforeTheHandleIsChecked)
{
    const GameObjectRef go = GameObjectRef::New("Tagged");
    EXPECT_EQ(go.get_tag(), "Untagged");
    go.set_tag("Player");
    EXPECT_EQ(go.get_tag(), "Player");
    EXPECT_TRUE(go.CompareTag("Player"));
    EXPECT_FALSE(go.CompareTag("Untagged"));

    const GameObjectRef dead = Dead();
    struct Case
    {
        const char* what;
        GameObjectRef handle;
        const char* tag;
        std::string raised;
    };
    // Together the rows fix the order of the checks. An empty handle is refused first, whatever
    // the tag; then the tag name is looked up, so an unknown or null name is reported even on a
    // destroyed object; only a known tag gets as far as the check for a live object.
    const Case cases[] = {
        {"unknown on live", go, "Nope", "OrvaneException: Tag: Nope is not defined."},
        {"unknown on dead", dead, "Nope", "OrvaneException: Tag: Nope is not defined."},
        {"null name on dead", dead, nullptr, "NullReferenceException: Tag: tag name is null."},
        {"known on dead", dead, "Player", kDeadRaised},
        {"unknown on null", GameObjectRef(), "Nope", kNullRaised},
    };
    for (const Case& c : cases)
    {
        // Both the comparison and the setter must raise the same text, as they convert the tag in
        // the same order.
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.handle.CompareTag(c.tag); }), c.raised) << c.what;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.handle.set_tag(c.tag); }), c.raised) << c.what;
    }
    // The failed set_tag calls in the table also ran on this live object, and none of them may
    // have changed its tag.
    EXPECT_EQ(go.get_tag(), "Player");

    // Writes a raw tag number on the native object, past the lookup by name. The manager has no
    // name for it, so reading the tag raises and does not return some default text.
    static_cast<Orvane::GameObject*>(go.GetCachedPtr())->SetTag(12345);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { go.get_tag(); }), "OrvaneException: GameObject has undefined tag!");
}

// ---- Active state and component searches ----

TEST_F(GameObjectRefTest, ActiveStateFollowsTheParent)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& child = Scripted("Child", &root);
    const GameObjectRef rootHandle = HandleOf(root);
    const GameObjectRef childHandle = HandleOf(child);
    // Only the root's own flag changes. The child keeps its own flag and merely stops being active
    // in the hierarchy, so turning the root on again is enough to bring it back.
    rootHandle.SetActive(false);
    EXPECT_FALSE(rootHandle.get_activeSelf());
    EXPECT_TRUE(childHandle.get_activeSelf());
    EXPECT_FALSE(childHandle.get_activeInHierarchy());
    rootHandle.SetActive(true);
    EXPECT_TRUE(childHandle.get_activeInHierarchy());
}

// The obsolete pair reads the hierarchy state, not the own flag, and writes like SetActive.
TEST_F(GameObjectRefTest, ObsoleteActiveReadsTheHierarchyAndWritesTheOwnFlag)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& child = Scripted("Child", &root);
    const GameObjectRef rootHandle = HandleOf(root);
    const GameObjectRef childHandle = HandleOf(child);
    rootHandle.set_active(false);
    EXPECT_FALSE(rootHandle.get_activeSelf());
    EXPECT_TRUE(childHandle.get_activeSelf());
    EXPECT_FALSE(childHandle.get_active());
    // The child is switched off itself while the root is already off. When the root returns, the
    // child stays inactive because of its own flag.
    childHandle.set_active(false);
    rootHandle.set_active(true);
    EXPECT_FALSE(childHandle.get_active());
    EXPECT_TRUE(rootHandle.get_active());
    EXPECT_FALSE(rootHandle.get_isStaticBatchable());
}

TEST_F(GameObjectRefTest, SearchesWalkChildrenAndParentsByActiveState)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& middle = Scripted("Middle", &root);
    Orvane::GameObject& leaf = Scripted("Leaf", &middle);
    // Leaf keeps its own flag but is now inactive through its parent, so Root is the only active
    // object of the three.
    HandleOf(middle).SetActive(false);
    const GameObjectRef rootHandle = HandleOf(root);
    const GameObjectRef middleHandle = HandleOf(middle);
    const GameObjectRef leafHandle = HandleOf(leaf);
    MonoObject* type = ProbeType();

    struct Case
    {
        const char* what;
        std::function<ObjectRef<>()> search;
        const char* owner;
    };
    // The searches are stored as functions and run in the loop below. They capture locals by
    // reference, which holds because the table does not leave this test.
    const Case single[] = {
        {"own component", [&] { return middleHandle.GetComponent(type); }, "Middle"},
        {"inactive object finds its own", [&] { return middleHandle.GetComponentInChildren(type); }, "Middle"},
        {"by engine class name", [&] { return leafHandle.GetComponent(std::string("Transform")); }, "Leaf"},
        {"by script class name", [&] { return leafHandle.GetComponent(std::string("LifeProbe")); }, "Leaf"},
        {"unknown name", [&] { return leafHandle.GetComponent(std::string("Nothing")); }, "none"},
        // The inactive leaf is skipped, and so is its inactive parent; the walk goes on to the root.
        {"parent skips inactive", [&] { return leafHandle.GetComponentInParent(type); }, "Root"},
    };
    for (const Case& c : single)
        EXPECT_EQ(NameOfOwner(c.search()), c.owner) << c.what;
    // The generic forms search for the registry's class of the C++ type.
    EXPECT_EQ(NameOfOwner(leafHandle.GetComponentInParent<LifeProbe>()), "Root");
    EXPECT_EQ(NameOfOwner(middleHandle.GetComponentInChildren<LifeProbe>()), "Middle");
    EXPECT_EQ(NameOfOwner(rootHandle.GetComponentInChildren<LifeProbe>()), "Root");

    struct Many
    {
        const char* what;
        std::function<ScriptRef<MonoArray>()> search;
        intptr_t count;
    };
    // Every object carries one probe, so a count is the number of objects accepted. Active only
    // leaves Root, which gives 1 in both directions; with inactive ones included, the walk down
    // from Root and the walk up from Leaf both cover all 3, starting object included.
    const Many many[] = {
        {"own", [&] { return rootHandle.GetComponents(type); }, 1},
        {"children, active only", [&] { return rootHandle.GetComponentsInChildren(type); }, 1},
        {"children, all", [&] { return rootHandle.GetComponentsInChildren(type, true); }, 3},
        {"parents, active only", [&] { return leafHandle.GetComponentsInParent(type); }, 1},
        {"parents, all", [&] { return leafHandle.GetComponentsInParent(type, true); }, 3},
    };
    for (const Many& c : many)
    {
        ScriptRef<MonoArray> found = c.search();
        ASSERT_NE(found.Get(), nullptr) << c.what;
        EXPECT_EQ(static_cast<intptr_t>(mono_array_length(found.Get())), c.count) << c.what;
    }
    // The cast chooses the overload that takes a type object, so the missing type is what is
    // tested and not a missing name.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { rootHandle.GetComponent(static_cast<MonoObject*>(nullptr)); }),
              "ArgumentException: Type cannot be null.");
}

TEST_F(GameObjectRefTest, GenericAndListFormsOfTheManySearches)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& middle = Scripted("Middle", &root);
    Orvane::GameObject& leaf = Scripted("Leaf", &middle);
    HandleOf(middle).SetActive(false);
    const GameObjectRef rootHandle = HandleOf(root);
    const GameObjectRef leafHandle = HandleOf(leaf);
    MonoObject* type = ProbeType();

    // The same tree as in the test above, so the counts must agree with the forms that take a type
    // object. What is added is the check of the array's class.
    ExpectTypedArrays({
        {"own", [&] { return rootHandle.GetComponents<LifeProbe>(); }, 1},
        {"children, active only", [&] { return rootHandle.GetComponentsInChildren<LifeProbe>(); }, 1},
        {"children, all", [&] { return rootHandle.GetComponentsInChildren<LifeProbe>(true); }, 3},
        {"parents, active only", [&] { return leafHandle.GetComponentsInParent<LifeProbe>(); }, 1},
        {"parents, all", [&] { return leafHandle.GetComponentsInParent<LifeProbe>(true); }, 3},
    });

    // A list holding more than is found ends with the count found.
    auto list = ListOfEight();
    // The same list goes through all the searches and its count runs 8, 1, 3, 1, 1. The second
    // search shows that a list can grow again after it was cut down, and that results replace the
    // old ones and are not added to them.
    rootHandle.GetComponents(type, list.Get());
    EXPECT_EQ(list->_size, 1);
    leafHandle.GetComponentsInParent<LifeProbe>(true, list.Get());
    EXPECT_EQ(list->_size, 3);
    rootHandle.GetComponentsInChildren<LifeProbe>(false, list.Get());
    EXPECT_EQ(list->_size, 1);
    leafHandle.GetComponents<LifeProbe>(list.Get());
    EXPECT_EQ(list->_size, 1);
    // An engine C++ type has no script class: the search has no type.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { rootHandle.GetComponents<Transform>(list.Get()); }),
              "ArgumentException: Type cannot be null.");
}

TEST_F(GameObjectRefTest, SetActiveRecursivelySetsEveryOwnFlagAndSceneIsOfTheTransform)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& middle = Scripted("Middle", &root);
    Orvane::GameObject& leaf = Scripted("Leaf", &middle);
    // Middle starts switched off, so the recursive calls meet mixed flags in the tree.
    HandleOf(middle).SetActive(false);
    HandleOf(root).SetActiveRecursively(false);
    for (Orvane::GameObject* go : {&root, &middle, &leaf})
        EXPECT_FALSE(go->IsSelfActive()) << go->GetName();
    // Middle's earlier state is not restored: every own flag becomes true. IsActive also needs all
    // the ancestors to be on, so the check covers the whole chain.
    HandleOf(root).SetActiveRecursively(true);
    for (Orvane::GameObject* go : {&root, &middle, &leaf})
        EXPECT_TRUE(go->IsActive()) << go->GetName();

    // No scene manager here: no transform lives in a scene.
    EXPECT_EQ(HandleOf(leaf).get_scene().get_handle(), 0);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { Dead().get_scene(); }), kDeadRaised);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { Dead().SetActiveRecursively(true); }), kDeadRaised);
}

TEST_F(GameObjectRefTest, AddComponentGivesTheNewComponentOrNull)
{
    const GameObjectRef go = GameObjectRef::New("Host");
    const ObjectRef<> added = go.AddComponent(RecordingType());
    ASSERT_TRUE(added);
    // Searching by class name must lead back to the same component, not merely to one of the same
    // class.
    EXPECT_TRUE(go.GetComponent(std::string("RecordingComponent")) == added);

    CapturedLog log;
    EXPECT_FALSE(go.AddComponent(nullptr));
    EXPECT_TRUE(log.Contains("AddComponent asking for invalid type"));
    // The generic form adds a script class and gives the new T, reset and awoken.
    const int awoken = static_cast<int>(BehaviourScriptTesting::Events().size());
    const ObjectRef<LifeProbe> probe = go.AddComponent<LifeProbe>();
    ASSERT_TRUE(probe);
    EXPECT_TRUE(go.GetComponent<LifeProbe>() == probe);
    // Compares native pointers to show that the component belongs to this object.
    EXPECT_EQ(static_cast<Orvane::Component*>(probe.GetCachedPtr())->GetGameObjectPtr(), go.GetCachedPtr());
    EXPECT_GT(static_cast<int>(BehaviourScriptTesting::Events().size()), awoken);
}

// These two types have no members because only their identity matters: each is tied to a managed
// class below, and the C++ inheritance mirrors the managed one.
struct SingleProbe : OrvaneEngine::MonoBehaviour
{
};
struct SingleChild : SingleProbe
{
};

TEST_F(GameObjectRefTest, DisallowMultipleComponentRefusesASecondScriptOfTheDeclaringClass)
{
    // The engine reads the attribute through the helper, bound as the engine starts.
    OrvaneEngine::RegisterComponentAttributes();
    {
        // Keeps whatever this call logs away from the messages the cases look for. The inner block
        // ends the capture before the cases start theirs.
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
    }
    // The attribute stands on SingleProbe alone. SingleChild declares nothing itself and must
    // still follow the rule through its parent.
    MonoClass* single = ManagedClassBuilder(m_TestImage, "Tests", "SingleProbe")
                            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                            .Attribute(ClassNamed("OrvaneEngine", "DisallowMultipleComponent"))
                            .CppType<SingleProbe>();
    MonoClass* child = ManagedClassBuilder(m_TestImage, "Tests", "SingleChild").Parent(single).CppType<SingleChild>();
    struct Case
    {
        MonoClass* present;
        MonoClass* added;
        std::string message;
    };
    // All four pairings are refused. With SingleProbe present, one sentence is enough; with
    // SingleChild present, a second line names SingleProbe as the class that may occur only once,
    // since the component found there has another name.
    const Case cases[] = {
        {single, single,
         "Can't add 'SingleProbe' to Host because a 'SingleProbe' is already added to the game object!"},
        {single, child, "Can't add 'SingleChild' to Host because a 'SingleProbe' is already added to the game object!"},
        {child, single,
         "Can't add 'SingleProbe' to Host because a 'SingleChild' is already added to the game object!\n"
         "A GameObject can only contain one 'SingleProbe' component."},
        {child, child,
         "Can't add 'SingleChild' to Host because a 'SingleChild' is already added to the game object!\n"
         "A GameObject can only contain one 'SingleProbe' component."},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new object, and the first script must go on without trouble before the
        // second is tried.
        const GameObjectRef go = GameObjectRef::New("Host");
        ASSERT_TRUE(go.AddComponent(scripting_class_get_object(c.present))) << c.message;
        CapturedLog log;
        EXPECT_FALSE(go.AddComponent(scripting_class_get_object(c.added))) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // The search asks for SingleProbe and also counts a SingleChild, so 1 means that the first
        // script is still there and the refused one left nothing behind.
        EXPECT_EQ(mono_array_length(go.GetComponents(scripting_class_get_object(single)).Get()), 1u) << c.message;
    }
}

// One C++ type serves all the script classes of the next test; they differ only in their managed
// name, parent and attributes.
struct NeedsHelpers : OrvaneEngine::MonoBehaviour
{
};

// The real helper reads the RequireComponent attributes: the required scripts are added
// first, in the order the walk gives, and cannot be removed while something requires them.
TEST_F(GameObjectRefTest, RequireComponentAddsTheRequiredScriptsFirstAndKeepsThem)
{
    OrvaneEngine::RegisterComponentAttributes();
    {
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
    }
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    MonoClass* require = ClassNamed("OrvaneEngine", "RequireComponent");
    // Builds a script class with an optional RequireComponent attribute. The attribute is left out
    // when the list is empty, so Helper, Second and Unscripted require nothing.
    auto script = [&](const char* name, MonoClass* parent, std::vector<MonoAttributeArgument> required)
    {
        ManagedClassBuilder builder(m_TestImage, "Tests", name);
        builder.Parent(parent).CppType<NeedsHelpers>();
        if (!required.empty())
            builder.Attribute(require, std::move(required));
        return builder.Get();
    };
    // Classes are built in order of dependence, since each is used as an attribute argument or as
    // a parent further down.
    MonoClass* helper = script("Helper", monoBehaviour, {});
    MonoClass* second = script("Second", monoBehaviour, {});
    MonoClass* unscripted = script("Unscripted", monoBehaviour, {}); // no runtime script: skipped
    MonoClass* needsHelper = script("NeedsHelper", monoBehaviour, {helper});
    // Chain has requirements of its own and also inherits the one for Helper from NeedsHelper.
    MonoClass* chain = script("Chain", needsHelper, {second, unscripted});
    // Of the three required classes, only these two get a runtime script, which is why Unscripted
    // is absent from the expected lists below.
    for (MonoClass* klass : {helper, second})
        ScriptFor(klass);

    // Lists the components in the order they sit on the object. A script is shown by its script
    // class name, because its engine class name would be the same for every script; other
    // components use the engine's name.
    auto classes = [](const GameObjectRef& go)
    {
        std::vector<std::string> names;
        auto& native = *static_cast<Orvane::GameObject*>(go.GetCachedPtr());
        for (int i = 0; i < native.GetComponentCount(); ++i)
        {
            Orvane::Component* component = native.GetComponentPtrAtIndex(i);
            names.push_back(component->GetClassID() == kClassMonoBehaviour
                                ? scripting_class_get_name(static_cast<MonoBehaviour*>(component)->GetClass())
                                : component->GetClassName());
        }
        return names;
    };
    struct Case
    {
        MonoClass* added;
        std::vector<std::string> components;
    };
    // The order matters here. For Chain its own requirement, Second, is added first, then the
    // inherited Helper, and Chain itself comes last.
    const Case cases[] = {
        {needsHelper, {"Transform", "Helper", "NeedsHelper"}},
        {chain, {"Transform", "Second", "Helper", "Chain"}},
    };
    for (const Case& c : cases)
    {
        const GameObjectRef go = GameObjectRef::New("Host");
        EXPECT_TRUE(go.AddComponent(scripting_class_get_object(c.added))) << c.added->name;
        EXPECT_EQ(classes(go), c.components) << c.added->name;
    }

    // A required script that is present already is not added twice.
    const GameObjectRef go = GameObjectRef::New("Host");
    const ObjectRef<> present = go.AddComponent(scripting_class_get_object(helper));
    // Helper is already on the object, so only NeedsHelper is added and the list has three
    // entries, not four.
    ASSERT_TRUE(go.AddComponent(scripting_class_get_object(needsHelper)));
    EXPECT_EQ(classes(go), (std::vector<std::string>{"Transform", "Helper", "NeedsHelper"}));

    CapturedLog log;
    // Destroying Helper directly is refused while NeedsHelper is on the object. The refusal is a
    // log entry and not an exception, and the component list stays as it was.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(present);
    EXPECT_TRUE(log.Contains("Can't remove Helper (Script) because NeedsHelper (Script) depends on it")) << log.Text();
    EXPECT_EQ(classes(go), (std::vector<std::string>{"Transform", "Helper", "NeedsHelper"}));
}

// ---- Component handles ----

TEST_F(GameObjectRefTest, ComponentsReachTheirGameObject)
{
    Orvane::GameObject& go = Scripted("Owner");
    // Fetches the probe as the native component, so that results can be compared by pointer.
    MonoBehaviour& native = *static_cast<MonoBehaviour*>(go.QueryComponentExactTypeImplementation(kClassMonoBehaviour));
    const ComponentRef behaviour(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&native)));
    const GameObjectRef owner = HandleOf(go);

    // The handle obtained through the component equals one made directly from the object.
    EXPECT_TRUE(behaviour.get_gameObject() == owner);
    EXPECT_EQ(behaviour.get_transform().GetCachedPtr(), go.QueryComponentTransform());
    EXPECT_EQ(behaviour.GetComponent(std::string("Transform")).GetCachedPtr(), go.QueryComponentTransform());
    EXPECT_EQ(behaviour.GetComponent(ProbeType()).GetCachedPtr(), &native);
    EXPECT_EQ(mono_array_length(behaviour.GetComponents(ProbeType()).Get()), 1u);

    // The generic form finds by the registry's class of the C++ type.
    const ObjectRef<LifeProbe> typed = owner.GetComponent<LifeProbe>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed.GetCachedPtr(), &native);
    EXPECT_TRUE(behaviour.GetComponent<LifeProbe>() == typed);
    // An object without the script gives an empty handle; nothing is raised when a search on a
    // live object finds nothing.
    EXPECT_FALSE(GameObjectRef::New("Bare").GetComponent<LifeProbe>());

    // The tag belongs to the game object, so a write through the component is seen through the
    // owner's handle.
    behaviour.set_tag("Finish");
    EXPECT_EQ(owner.get_tag(), "Finish");
    EXPECT_TRUE(behaviour.CompareTag("Finish"));
}

TEST_F(GameObjectRefTest, ComponentGenericAndListFormsSearchFromTheComponentsGameObject)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& middle = Scripted("Middle", &root);
    Scripted("Leaf", &middle);
    // The searches start from the probe on Middle, which has one object above and one below it.
    const ComponentRef component(static_cast<OrvaneEngine::Object*>(
        Scripting::ScriptingWrapperFor(middle.QueryComponentExactTypeImplementation(kClassMonoBehaviour))));
    // The searches towards children and parents look at the component's own object first, so all
    // three lead back to the same probe.
    EXPECT_TRUE(component.GetComponent<LifeProbe>() == component);
    EXPECT_TRUE(component.GetComponentInChildren<LifeProbe>() == component);
    EXPECT_TRUE(component.GetComponentInParent<LifeProbe>() == component);

    // Children are Middle and Leaf, parents are Middle and Root. The starting object counts both
    // times, so each gives 2 although the tree has three objects.
    ExpectTypedArrays({
        {"own", [&] { return component.GetComponents<LifeProbe>(); }, 1},
        {"children", [&] { return component.GetComponentsInChildren<LifeProbe>(); }, 2},
        {"parents", [&] { return component.GetComponentsInParent<LifeProbe>(); }, 2},
    });

    // The list's count ends with what is found and the storage behind it is cleared.
    auto list = ListOfEight();
    // One list is used for all the rows in turn, so its count goes from 8 to 1, stays at 1, then
    // rises to 2 and stays there.
    const struct
    {
        const char* what;
        std::function<void()> search;
        int count;
    } lists[] = {
        {"own by type", [&] { component.GetComponents(ProbeType(), list.Get()); }, 1},
        {"own, generic", [&] { component.GetComponents<LifeProbe>(list.Get()); }, 1},
        {"children", [&] { component.GetComponentsInChildren<LifeProbe>(false, list.Get()); }, 2},
        {"parents", [&] { component.GetComponentsInParent<LifeProbe>(false, list.Get()); }, 2},
    };
    for (const auto& c : lists)
    {
        c.search();
        EXPECT_EQ(list->_size, c.count) << c.what;
        // The index equals the count, so this reads the first slot behind the results.
        EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(list->_items.Get(), list->_size), nullptr)
            << c.what;
    }
}

TEST_F(GameObjectRefTest, PrimitivesAreNamedAndKeptWhenTheirComponentClassesAreMissing)
{
    using OrvaneEngine::PrimitiveType;
    struct Case
    {
        PrimitiveType type;
        const char* name;
        const char* collider;
    };
    // Capsule and Cylinder share one collider class, as do Plane and Quad, so the collider's name
    // cannot be derived from the name of the primitive.
    const Case cases[] = {
        {PrimitiveType::Sphere, "Sphere", "SphereCollider"},
        {PrimitiveType::Capsule, "Capsule", "CapsuleCollider"},
        {PrimitiveType::Cylinder, "Cylinder", "CapsuleCollider"},
        {PrimitiveType::Cube, "Cube", "BoxCollider"},
        {PrimitiveType::Plane, "Plane", "MeshCollider"},
        {PrimitiveType::Quad, "Quad", "MeshCollider"},
    };
    for (const Case& c : cases)
    {
        // Captured before the primitive is made, because a missing component class is reported
        // during creation.
        CapturedLog log;
        const GameObjectRef made = GameObjectRef::CreatePrimitive(c.type);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made.get_name(), c.name);
        EXPECT_TRUE(made.get_activeInHierarchy()) << c.name;
        // Each class is on the object, or it is missing and its refusal was logged.
        for (const std::string component : {"MeshFilter", c.collider, "MeshRenderer"})
            EXPECT_TRUE(made.GetComponent(component) ||
                        log.Contains("Can't add component because class '" + component + "' doesn't exist!"))
                << c.name << " " << component;
    }
    // The cast lets numbers through that are none of the six kinds above. They give an empty
    // handle, without an exception.
    for (int outside : {-1, 6})
        EXPECT_FALSE(GameObjectRef::CreatePrimitive(static_cast<PrimitiveType>(outside))) << outside;
}

TEST_F(GameObjectRefTest, ADetachedComponentHasNoGameObjectAndNoTransform)
{
    // Produces the component on its own, without adding it to an object, so it is alive but has no
    // owner.
    auto* loose = static_cast<Orvane::Component*>(
        Object::Produce(ObjectModelTesting::RecordingComponent::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const ComponentRef component(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(loose)));
    ASSERT_TRUE(component);
    // The members differ without an owner: the game object and the search by name come back empty,
    // the transform raises a message of its own, and the searches by type raise the same error as
    // a call on an empty handle.
    EXPECT_FALSE(component.get_gameObject());
    EXPECT_FALSE(component.GetComponent(std::string("Transform")));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { component.get_transform(); }),
              "OrvaneException: The component is not attached to any game object!");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { component.GetComponent(ProbeType()); }), kNullRaised);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { component.GetComponent<LifeProbe>(); }), kNullRaised);
    // The list form must raise as well, so a valid list is passed and the missing owner is the
    // only cause.
    auto list = Scripting::New<System::Collections::Generic::ListBase>();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { component.GetComponents(ProbeType(), list.Get()); }), kNullRaised);
    DestroySingleObject(loose);
    // Once the component is destroyed, even get_gameObject raises, though it answered with an
    // empty handle before. Alive without an owner and destroyed are separate states.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { component.get_gameObject(); }), kDeadRaised);
}

// ---- Finding by path ----

TEST_F(GameObjectRefTest, FindResolvesPathsAmongActiveObjects)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& child = Scripted("Child", &root);
    Scripted("Leaf", &child);
    Orvane::GameObject& hidden = Scripted("Hidden", &root);
    // Hidden sits under an active root and is switched off itself, so its path is correct and only
    // its state keeps it from being found.
    HandleOf(hidden).SetActive(false);
    struct Case
    {
        const char* path;
        const char* found;
    };
    // A leading slash ties the path to the top level: "/Root" is found, but "/Child" is not,
    // because Child has a parent, while plain "Child" is found at any depth. An empty path finds
    // nothing.
    const Case cases[] = {
        {"Root", "Root"},         {"/Root", "Root"},   {"Root/Child", "Child"}, {"Root/Child/Leaf", "Leaf"},
        {"Child", "Child"},       {"/Child", nullptr}, {"", nullptr},           {"Root/Missing", nullptr},
        {"Root/Hidden", nullptr},
    };
    for (const Case& c : cases)
    {
        const GameObjectRef found = GameObjectRef::Find(c.path);
        if (c.found == nullptr)
            EXPECT_FALSE(found) << c.path;
        else
            EXPECT_EQ(found ? found.get_name() : "none", c.found) << c.path;
    }
}
TEST_F(GameObjectRefTest, TagSearchesSeeOnlyActiveTaggedObjects)
{
    const GameObjectRef first = GameObjectRef::New("First");
    const GameObjectRef second = GameObjectRef::New("Second");
    const GameObjectRef asleep = GameObjectRef::New("Asleep");
    // An active object that keeps the default tag. It is there for the Untagged case, which must
    // still find nothing.
    GameObjectRef::New("Plain");
    for (const GameObjectRef* tagged : {&first, &second, &asleep})
        tagged->set_tag("Player");
    // Asleep has the right tag and is left out only because it is inactive.
    asleep.SetActive(false);

    struct Case
    {
        const char* tag;
        std::set<std::string> names;
    };
    // Untagged and Finish are both known tags, so these searches give an empty array and do not
    // raise.
    const Case cases[] = {{"Player", {"First", "Second"}}, {"Untagged", {}}, {"Finish", {}}};
    for (const Case& c : cases)
    {
        ScriptRef<MonoArray> all = GameObjectRef::FindGameObjectsWithTag(c.tag);
        ASSERT_NE(all.Get(), nullptr) << c.tag;
        EXPECT_EQ(scripting_object_get_class(all.Get())->elementClass, ClassNamed("OrvaneEngine", "GameObject"));
        // Names are gathered in a set, so the test does not depend on the order in which the
        // objects are found.
        std::set<std::string> names;
        for (uintptr_t i = 0; i < mono_array_length(all.Get()); ++i)
            names.insert(GameObjectRef(static_cast<OrvaneEngine::Object*>(
                                           Scripting::GetScriptingArrayObjectElementNoRefImpl(all.Get(), i)))
                             .get_name());
        EXPECT_EQ(names, c.names) << c.tag;
        const GameObjectRef one = GameObjectRef::FindWithTag(c.tag);
        // The single search may return either First or Second, so the check asks only whether its
        // name is among the expected ones: 1 when there are any, 0 when there are none.
        EXPECT_EQ(one ? c.names.count(one.get_name()) : 0u, c.names.empty() ? 0u : 1u) << c.tag;
    }
    // An unknown tag is an error in a search too, unlike a known tag that no object carries.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GameObjectRef::FindGameObjectWithTag("Nope"); }),
              "OrvaneException: Tag: Nope is not defined.");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GameObjectRef::FindGameObjectsWithTag(nullptr); }),
              "NullReferenceException: Tag: tag name is null.");
}

// ---- Messages ----

TEST_F(GameObjectRefTest, MessagesReachTheScriptsOfTheObjectItsAncestorsOrItsSubtree)
{
    using OrvaneEngine::SendMessageOptions;
    using OrvaneEngine::SendMessageValue;
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& middle = Scripted("Middle", &root);
    Orvane::GameObject& leaf = Scripted("Leaf", &middle);
    const GameObjectRef rootHandle = HandleOf(root);
    const GameObjectRef middleHandle = HandleOf(middle);
    const GameObjectRef leafHandle = HandleOf(leaf);
    // The native pointer is kept because the test later disables this behaviour directly.
    MonoBehaviour& leafNative =
        *static_cast<MonoBehaviour*>(leaf.QueryComponentExactTypeImplementation(kClassMonoBehaviour));
    const ComponentRef leafBehaviour(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&leafNative)));

    // Selects which of the three message calls a row makes, so that they can share one table.
    enum Kind
    {
        kSend,
        kUpwards,
        kBroadcast
    };
    struct Case
    {
        const char* what;
        Kind kind;
        const GameObjectRef* target;
        const char* method;
        SendMessageValue value;
        SendMessageOptions options;
        std::vector<std::string> events;
    };
    const SendMessageOptions require = SendMessageOptions::RequireReceiver;
    const SendMessageOptions dont = SendMessageOptions::DontRequireReceiver;
    // Events read as object and method, in the order of delivery: upwards from Leaf to Root,
    // broadcast from Root down. Values are fitted to the parameter, so 2.75 reaches an int as 2
    // and the text 7 as the number 7. A value sent to a method without parameters is dropped.
    const Case cases[] = {
        {"send", kSend, &middleHandle, "Ping", {}, require, {"Middle:Ping"}},
        {"upwards", kUpwards, &leafHandle, "Ping", {}, require, {"Leaf:Ping", "Middle:Ping", "Root:Ping"}},
        {"broadcast", kBroadcast, &rootHandle, "Ping", {}, dont, {"Root:Ping", "Middle:Ping", "Leaf:Ping"}},
        {"int fits", kSend, &leafHandle, "TakesInt", int32_t{3}, require, {"Leaf:TakesInt 3"}},
        {"float to int", kSend, &leafHandle, "TakesInt", 2.75f, require, {"Leaf:TakesInt 2"}},
        {"double to float", kSend, &leafHandle, "TakesFloat", 1.5, dont, {"Leaf:TakesFloat 1.500000"}},
        {"string converted by the script side", kSend, &leafHandle, "TakesInt", "7", require, {"Leaf:TakesInt 7"}},
        {"value ignored without parameters", kSend, &leafHandle, "Ping", true, require, {"Leaf:Ping"}},
        {"no receiver", kBroadcast, &rootHandle, "Nobody", int32_t{1}, require, {}},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        // The list is shared and may hold entries from making the objects or from the row before,
        // so it is emptied just before the call.
        BehaviourScriptTesting::Events().clear();
        if (c.kind == kSend)
            c.target->SendMessage(c.method, c.value, c.options);
        else if (c.kind == kUpwards)
            c.target->SendMessageUpwards(c.method, c.value, c.options);
        else
            c.target->BroadcastMessage(c.method, c.value, c.options);
        EXPECT_EQ(BehaviourScriptTesting::Events(), c.events) << c.what;
        // The log must stay empty in every row, even where a receiver is required and no script
        // has the method.
        EXPECT_EQ(log.Text(), "") << c.what;
    }

    // A disabled behaviour still receives; an inactive object does not.
    leafNative.SetEnabled(false);
    BehaviourScriptTesting::Events().clear();
    // Sent through the component's handle this time and without a value or options. The walk
    // starts at the component's own object.
    leafBehaviour.SendMessageUpwards("Ping");
    EXPECT_EQ(BehaviourScriptTesting::Events(), (std::vector<std::string>{"Leaf:Ping", "Middle:Ping", "Root:Ping"}));
    // Switching Middle off makes Leaf inactive as well. The events are cleared after this call,
    // not before it, so anything recorded by the change of state does not count.
    middleHandle.SetActive(false);
    BehaviourScriptTesting::Events().clear();
    leafHandle.SendMessageUpwards("Ping"); // the walk passes the inactive ones by
    EXPECT_EQ(BehaviourScriptTesting::Events(), std::vector<std::string>{"Root:Ping"});
    BehaviourScriptTesting::Events().clear();
    // Going down, the broadcast reaches Root's script and leaves out Middle and everything under
    // it.
    rootHandle.BroadcastMessage("Ping");
    EXPECT_EQ(BehaviourScriptTesting::Events(), std::vector<std::string>{"Root:Ping"});
}
} // namespace
} // namespace ScriptingApiTesting
