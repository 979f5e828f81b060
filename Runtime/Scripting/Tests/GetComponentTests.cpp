/*
 * Looks up components on a small hierarchy through the calls scripts use and compares the results
 * as readable text. The fixture builds four objects, R over C1 and C2 with G1 under C1, and makes
 * C1 inactive, so that scope, direction and active state each change the answer. TypeOf turns a
 * name into the managed type a search takes, and Describe turns the wrapper that comes back into
 * "object:class". The tests cover the general search, its array and list forms, the fast path, and
 * the look-up by class name.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using BehaviourScriptTesting::BehaviourScriptTest;
using BehaviourScriptTesting::LifeProbe;

// Adds nothing to its base; it gives the derived managed class a C++ type of its own.
struct ChildLifeProbe : LifeProbe
{
};

class GetComponentTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        m_ChildProbe =
            ManagedClassBuilder(m_TestImage, "Tests", "ChildLifeProbe").Parent(m_LifeProbe).CppType<ChildLifeProbe>();
        m_Interface = ManagedClassBuilder(m_TestImage, "Tests", "IProbe").Interface();
        // Reopens a class that already exists to add the interface. RectTransform gets it as well,
        // so one interface search can match both a script and an engine component.
        ManagedClassBuilder(m_ChildProbe).Implements(m_Interface);
        ManagedClassBuilder(ClassNamed("OrvaneEngine", "RectTransform")).Implements(m_Interface);

        // R [Transform, LifeProbe]
        //   C1, own flag clear [Transform, ChildLifeProbe]
        //     G1 [Transform, LifeProbe]
        //   C2 [RectTransform, LifeProbe]
        m_R = &MakeObject("R");
        Attach(*m_R, m_LifeProbe);
        m_C1 = &MakeObject("C1");
        Attach(*m_C1, m_ChildProbe);
        m_G1 = &MakeObject("G1");
        Attach(*m_G1, m_LifeProbe);
        // Created with RectTransform in place of the plain Transform: the one object where a
        // search for Transform has to match a derived class.
        m_C2 = &CreateGameObject("C2", "RectTransform", nullptr);
        Attach(*m_C2, m_LifeProbe);
        // Sibling order is part of the expectations: C1 goes under R before C2, so a downward
        // search visits R, C1, G1, C2.
        Parent(*m_C1, *m_R);
        Parent(*m_G1, *m_C1);
        Parent(*m_C2, *m_R);
        // G1 isn't touched, yet it counts as inactive through C1, so a search that leaves out
        // inactive objects skips it too.
        m_C1->Deactivate(Orvane::kNormalDeactivate);
        m_C1->SetSelfActive(false);
    }

    static void Parent(Orvane::GameObject& child, Orvane::GameObject& parent)
    {
        child.GetComponentTransform().SetParent(&parent.GetComponentTransform(), Transform::kLocalPositionStays);
    }
    ScriptingObjectPtr TypeOf(const char* nameSpace, const char* name) const
    {
        MonoClass* klass = nullptr;
        // The fixture's own classes are matched by bare name, without a look at the namespace;
        // other names go to ClassNamed together with their namespace.
        for (MonoClass* candidate : {m_ChildProbe, m_Interface, m_LifeProbe})
            if (std::string(scripting_class_get_name(candidate)) == name)
                klass = candidate;
        if (klass == nullptr)
            klass = ClassNamed(nameSpace, name);
        return scripting_class_get_object(klass);
    }
    // "<game object>:<class>" of a wrapper or script instance.
    static std::string Describe(ScriptingObjectPtr wrapper)
    {
        if (wrapper == nullptr)
            return "null";
        auto* native = static_cast<Orvane::Component*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
        if (native == nullptr)
            return "detached";
        std::string cls = native->GetClassName();
        // Script components share one class ID, so it takes the managed class name to tell
        // LifeProbe from ChildLifeProbe.
        if (native->GetClassID() == kClassMonoBehaviour)
            cls = scripting_class_get_name(static_cast<MonoBehaviour*>(native)->GetClass());
        return std::string(native->GetGameObject().GetName()) + ":" + cls;
    }
    static std::vector<std::string> DescribeAll(ScriptingObjectPtr array)
    {
        std::vector<std::string> out;
        auto* items = static_cast<MonoArray*>(array);
        for (intptr_t i = 0; i < scripting_array_length_safe(items); ++i)
            out.push_back(Describe(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, i)));
        return out;
    }

    MonoClass* m_ChildProbe = nullptr;
    MonoClass* m_Interface = nullptr;
    Orvane::GameObject* m_R = nullptr;
    Orvane::GameObject* m_C1 = nullptr;
    Orvane::GameObject* m_G1 = nullptr;
    Orvane::GameObject* m_C2 = nullptr;
};

TEST_F(GetComponentTest, SearchesByCompareMethodScopeAndActiveState)
{
    struct Case
    {
        const char* start;
        const char* type; // "Ns.Name"
        bool recursive;
        bool single;
        // 0 searches the object and, if recursive, its children; 1 goes up through its parents;
        // the rows with 2 expect no match.
        int direction;
        bool includeInactive;
        std::vector<std::string> expected;
    };
    // An inactive start is treated differently by direction. Downwards from C1 the start itself is
    // matched with includeInactive false; upwards from G1 both G1 and C1 are skipped and the
    // answer is R.
    const std::vector<Case> cases = {
        // derived class ID (Transform has a derived class)
        {"R", "OrvaneEngine.Transform", true, false, 0, false, {"R:Transform", "C2:RectTransform"}},
        {"R",
         "OrvaneEngine.Transform",
         true,
         false,
         0,
         true,
         {"R:Transform", "C1:Transform", "G1:Transform", "C2:RectTransform"}},
        // exact class ID (sealed)
        {"R", "OrvaneEngine.RectTransform", true, false, 0, true, {"C2:RectTransform"}},
        // script class, inheritance only
        {"R",
         "Tests.LifeProbe",
         true,
         false,
         0,
         true,
         {"R:LifeProbe", "C1:ChildLifeProbe", "G1:LifeProbe", "C2:LifeProbe"}},
        {"R", "Tests.ChildLifeProbe", true, false, 0, true, {"C1:ChildLifeProbe"}},
        // interface, on a script class and on an engine class's managed class
        {"R", "Tests.IProbe", true, false, 0, true, {"C1:ChildLifeProbe", "C2:RectTransform"}},
        {"R", "Tests.IProbe", true, true, 0, true, {"C1:ChildLifeProbe"}},
        // the inactive start is searched
        {"C1", "Tests.LifeProbe", true, true, 0, false, {"C1:ChildLifeProbe"}},
        {"C1", "OrvaneEngine.Transform", false, true, 0, false, {"C1:Transform"}},
        // parents: inactive ones skipped, the walk goes on
        {"G1", "Tests.LifeProbe", true, true, 1, false, {"R:LifeProbe"}},
        {"G1", "Tests.LifeProbe", true, false, 1, false, {"R:LifeProbe"}},
        {"G1", "Tests.LifeProbe", true, false, 1, true, {"G1:LifeProbe", "C1:ChildLifeProbe", "R:LifeProbe"}},
        // any other direction finds nothing
        {"R", "OrvaneEngine.Transform", true, false, 2, true, {}},
        {"R", "OrvaneEngine.Transform", true, true, 2, true, {"null"}},
        {"R", "Tests.IProbe", false, true, 0, true, {"null"}},
    };
    for (const Case& c : cases)
    {
        const std::string full = c.type;
        const size_t dot = full.rfind('.');
        ScriptingGetComponentsArgs args;
        // A start name other than R or C1 falls through to G1, so a case that starts at C2 needs a
        // branch here first.
        args.gameObject = std::string(c.start) == "R" ? m_R : std::string(c.start) == "C1" ? m_C1 : m_G1;
        args.type = TypeOf(full.substr(0, dot).c_str(), full.substr(dot + 1).c_str());
        args.recursive = c.recursive;
        args.single = c.single;
        args.direction = c.direction;
        args.includeInactive = c.includeInactive;
        args.useSearchTypeAsArrayReturnType = true;
        ScriptingObjectPtr result = ScriptingGetComponentsOfTypeFromGameObject(args);
        // A failed single search gives a null wrapper, described as one "null" entry, while a
        // failed array search gives an empty list. The expected column follows this.
        const std::vector<std::string> got =
            c.single ? std::vector<std::string>{Describe(result)} : DescribeAll(result);
        EXPECT_EQ(got, c.expected) << c.start << " " << c.type << " single " << c.single << " direction " << c.direction
                                   << " inactive " << c.includeInactive;
    }
}

TEST_F(GetComponentTest, NullTypeRaisesTheArgumentException)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = m_R;
    try
    {
        ScriptingGetComponentsOfTypeFromGameObject(args);
        FAIL() << "no exception";
    }
    catch (const System::ArgumentException& exception)
    {
        EXPECT_EQ(exception.GetMessage(), "Type cannot be null.");
    }
}

TEST_F(GetComponentTest, ArrayElementClassIsTheRequestedOrTheComponentClass)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = m_R;
    args.type = TypeOf("OrvaneEngine", "Transform");
    args.useSearchTypeAsArrayReturnType = false;
    ScriptingObjectPtr array = ScriptingGetComponentsOfTypeFromGameObject(args);
    // With the flag off the array is one of Component even though Transform was asked for; with it
    // on the element class is the requested one.
    EXPECT_EQ(scripting_object_get_class(array)->elementClass, ClassNamed("OrvaneEngine", "Component"));
    args.useSearchTypeAsArrayReturnType = true;
    array = ScriptingGetComponentsOfTypeFromGameObject(args);
    EXPECT_EQ(scripting_object_get_class(array)->elementClass, ClassNamed("OrvaneEngine", "Transform"));
}

TEST_F(GetComponentTest, ListBackingArrayIsReusedWhenLongEnoughAndReplacedOtherwise)
{
    auto list = Scripting::New<System::Collections::Generic::ListBase>();
    MonoClass* component = ClassNamed("OrvaneEngine", "Component");
    MonoArray* eight = scripting_array_new(component, sizeof(void*), 8);
    list->_items = eight;
    // Any start value would do: each search into the list must raise it by one, here to 6 and then
    // to 7.
    list->_version = 5;
    ScriptingGetComponentsArgs args;
    args.gameObject = m_R;
    args.type = TypeOf("OrvaneEngine", "Transform");
    args.resultList = list.Get();
    args.recursive = true;
    args.includeInactive = true;
    // Stale entries beyond the matches are cleared.
    for (intptr_t i = 0; i < 8; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(eight, i, Scripting::ScriptingWrapperFor(m_R));
    // With a result list set, the matches go into the list and the return value is null.
    EXPECT_EQ(ScriptingGetComponentsOfTypeFromGameObject(args), nullptr);
    EXPECT_EQ(list->_items.Get(), eight);
    // R, C1, G1 and C2 have one transform each, so 4 of the 8 slots are used and slots 4 to 7 must
    // be cleared.
    EXPECT_EQ(list->_size, 4);
    EXPECT_EQ(list->_version, 6);
    for (intptr_t i = 4; i < 8; ++i)
        EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(eight, i), nullptr) << i;
    EXPECT_EQ(Describe(Scripting::GetScriptingArrayObjectElementNoRefImpl(eight, 3)), "C2:RectTransform");

    // Eight more transforms make 12, too many for the 8 slots, so a new array of exactly 12
    // replaces the old one. The extras hang under G1, which is visited before C2, so C2 stays last
    // at index 11.
    for (int i = 0; i < 8; ++i)
        Parent(MakeObject(("Extra" + std::to_string(i)).c_str()), *m_G1);
    EXPECT_EQ(ScriptingGetComponentsOfTypeFromGameObject(args), nullptr);
    ASSERT_NE(list->_items.Get(), eight);
    EXPECT_EQ(scripting_array_length_safe(list->_items.Get()), 12);
    EXPECT_EQ(list->_size, 12);
    EXPECT_EQ(list->_version, 7);
    EXPECT_EQ(Describe(Scripting::GetScriptingArrayObjectElementNoRefImpl(list->_items.Get(), 11)), "C2:RectTransform");
}

TEST_F(GetComponentTest, FastPathAnswersEngineClassesDirectlyAndScriptTypesThroughTheSearch)
{
    EXPECT_EQ(Describe(ScriptingGetComponentsOfTypeFromGameObjectFastPath(m_C2, TypeOf("OrvaneEngine", "Transform"))),
              "C2:RectTransform");
    // The fast path looks at the given object alone: R's child C2 has a RectTransform, but the
    // answer is null.
    EXPECT_EQ(
        Describe(ScriptingGetComponentsOfTypeFromGameObjectFastPath(m_R, TypeOf("OrvaneEngine", "RectTransform"))),
        "null");
    EXPECT_EQ(Describe(ScriptingGetComponentsOfTypeFromGameObjectFastPath(m_C1, TypeOf("Tests", "IProbe"))),
              "C1:ChildLifeProbe");
    // Once the wrapper exists, an engine-class lookup allocates nothing.
    ScriptingObjectPtr type = TypeOf("OrvaneEngine", "Transform");
    // This first call makes sure the wrapper exists, so it must come before the counter is read.
    // Nothing that allocates may be put between the two readings.
    ScriptingObjectPtr wrapper = ScriptingGetComponentsOfTypeFromGameObjectFastPath(m_R, type);
    const uint64_t before = MemoryManager::GetThreadAllocationRequestCount();
    EXPECT_EQ(ScriptingGetComponentsOfTypeFromGameObjectFastPath(m_R, type), wrapper);
    EXPECT_EQ(MemoryManager::GetThreadAllocationRequestCount(), before);
}

TEST_F(GetComponentTest, LookupByClassName)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Transform", "C2:RectTransform"}, // an engine component class, derived ones included
        {"LifeProbe", "C2:LifeProbe"},     // a loaded script
        {"Tests.LifeProbe", "C2:LifeProbe"},
        {"", "null"},
        {"NoSuchThing", "null"},
        {"GameObject", "null"}, // not a component class
    };
    // A script is found by its bare name or with its namespace; an empty, unknown or non-component
    // name gives null and no exception.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Describe(Scripting::GetScriptingWrapperOfComponentOfGameObject(*m_C2, name)), expected) << name;
    // C1 is inactive and still gives an answer: the active state doesn't count in a look-up by
    // name.
    EXPECT_EQ(Describe(Scripting::GetScriptingWrapperOfComponentOfGameObject(*m_C1, "Tests.ChildLifeProbe")),
              "C1:ChildLifeProbe");
}
} // namespace
