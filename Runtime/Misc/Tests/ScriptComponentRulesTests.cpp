// The script rules of adding and removing components: required script and engine types,
// DisallowMultipleComponent and the script types that cannot be attached.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace BehaviourScriptTesting;

namespace
{
// One empty native type serves every script class here. They differ only in their managed class,
// which is what the rules look at.
struct PlainScript : OrvaneEngine::MonoBehaviour
{
};

// What the engine library's attribute helper answers, per class, for these tests.
std::map<MonoClass*, std::vector<MonoClass*>>& RequiredTypes()
{
    static std::map<MonoClass*, std::vector<MonoClass*>> s_Required;
    return s_Required;
}
// Maps a class to the class that carries the restriction. A subclass maps to its restricted base,
// so UniqueChild leads to Unique.
std::map<MonoClass*, MonoClass*>& DisallowingTypes()
{
    static std::map<MonoClass*, MonoClass*> s_Disallowing;
    return s_Disallowing;
}

// Answers null for a class that requires nothing, otherwise an array of type objects in the order
// in which the types were listed.
MonoObject* HelperRequiredComponents(System::Type* type)
{
    auto found = RequiredTypes().find(scripting_class_from_systemtypeinstance(type));
    if (found == RequiredTypes().end())
        return nullptr;
    // Three slots per attribute: unused ones hold null.
    ScriptingArrayPtr array = scripting_array_new(mono_orvane_defaults().typeClass, sizeof(void*),
                                                  static_cast<intptr_t>(found->second.size() + 1));
    // The array is one slot longer than the list, so the last slot keeps its null. The three types
    // of NeedsHelper give four slots, and the reader has to pass over the null one.
    for (size_t i = 0; i < found->second.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<intptr_t>(i),
                                                      scripting_class_get_object(found->second[i]));
    return array;
}

MonoObject* HelperDisallowing(System::Type* type)
{
    auto found = DisallowingTypes().find(scripting_class_from_systemtypeinstance(type));
    return found != DisallowingTypes().end() ? scripting_class_get_object(found->second) : nullptr;
}

class ScriptComponentRulesTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because it provides the test image and the engine classes
        // that the builders below take as parents.
        BehaviourScriptTest::SetUp();
        // Both maps are static and keyed by class pointers, so entries of an earlier test must not
        // survive into this one.
        RequiredTypes().clear();
        DisallowingTypes().clear();
        MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        auto script = [&](const char* name, MonoClass* parent)
        { return ManagedClassBuilder(m_TestImage, "Tests", name).Parent(parent).CppType<PlainScript>().Get(); };
        m_Unique = script("Unique", monoBehaviour);
        // Needs m_Unique as its parent, so it has to be built after it.
        m_UniqueChild = script("UniqueChild", m_Unique);
        m_Helper = script("Helper", monoBehaviour);
        m_NeedsHelper = script("NeedsHelper", monoBehaviour);
        m_NoScript = script("NoScript", monoBehaviour);
        m_Abstract = ManagedClassBuilder(m_TestImage, "Tests", "AbstractScript").Parent(monoBehaviour).Abstract();
        m_Generic =
            ManagedClassBuilder(m_TestImage, "Tests", "GenericScript").Parent(monoBehaviour).GenericDefinition();
        m_NotBehaviour =
            ManagedClassBuilder(m_TestImage, "Tests", "NotBehaviour").Parent(ClassNamed("System", "Object"));
        m_Scriptable = ManagedClassBuilder(m_TestImage, "Tests", "Settings")
                           .Parent(ClassNamed("OrvaneEngine", "ScriptableObject"));
        // Gives each class a MonoScript except m_NoScript, which is left out on purpose: it is a
        // valid behaviour class for which no script can be found.
        for (MonoClass* klass :
             {m_Unique, m_UniqueChild, m_Helper, m_NeedsHelper, m_Abstract, m_Generic, m_NotBehaviour, m_Scriptable})
            ScriptFor(klass);
        // Both keys lead to Unique, which makes the base and its subclass exclude each other on
        // one game object.
        DisallowingTypes()[m_Unique] = m_Unique;
        DisallowingTypes()[m_UniqueChild] = m_Unique;
        // The order is significant, because the required components are created in it. The class
        // without a script stands in the middle, so skipping it must not stop the Transform behind
        // it.
        RequiredTypes()[m_NeedsHelper] = {m_Helper, m_NoScript, ClassNamed("OrvaneEngine", "Transform")};
        // Provides the class and method names through which the engine asks for a script's
        // attributes, with the answers taken from the two maps.
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "AttributeHelperEngine")
            .Parent(ClassNamed("System", "Object"))
            .Method<&HelperRequiredComponents>("GetRequiredComponents",
                                               METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC)
            .Method<&HelperDisallowing>("GetParentTypeDisallowingMultipleInclusion",
                                        METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
        // Comes after all registrations, so that the tables filled here can take in the classes
        // built above, the attribute helper among them.
        FillCoreScriptingClasses();
        GetScriptingManager().RebuildClassIDToScriptingClass();
    }

    // Lists the components in their order on the game object. Script components all share one
    // native class, so the name of the managed class is used for them to tell them apart.
    static std::vector<std::string> Classes(const Orvane::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Orvane::Component* component = go.GetComponentPtrAtIndex(i);
            if (component->GetClassID() == kClassMonoBehaviour)
                names.push_back(scripting_class_get_name(static_cast<MonoBehaviour*>(component)->GetClass()));
            else
                names.push_back(component->GetClassName());
        }
        return names;
    }

    MonoClass* m_Unique = nullptr;
    MonoClass* m_UniqueChild = nullptr;
    MonoClass* m_Helper = nullptr;
    MonoClass* m_NeedsHelper = nullptr;
    // Stays without a MonoScript and is used only as a requirement that cannot be met.
    MonoClass* m_NoScript = nullptr;
    MonoClass* m_Abstract = nullptr;
    MonoClass* m_Generic = nullptr;
    MonoClass* m_NotBehaviour = nullptr;
    MonoClass* m_Scriptable = nullptr;
};

TEST_F(ScriptComponentRulesTest, RequiredTypesArePlannedFirstAndATypeWithoutAScriptIsSkipped)
{
    // Created without any component, so the Transform found later can only have come from the
    // requirement.
    Orvane::GameObject& go = CreateGameObject("g", nullptr);
    std::string error;
    Orvane::Component* added = AddComponent(go, kClassMonoBehaviour, m_NeedsHelper, &error);
    ASSERT_NE(added, nullptr) << error;
    // Created in the planned order Helper, Transform, NeedsHelper; making the transform unique
    // moves it to the front.
    EXPECT_EQ(Classes(go), (std::vector<std::string>{"Transform", "Helper", "NeedsHelper"}));

    // Removing what a script requires is refused, unless another component satisfies it.
    Orvane::Component* helper = go.GetComponentPtrAtIndex(1);
    // This is the only Helper on the object, and NeedsHelper requires it. The message names both
    // sides of the dependency.
    EXPECT_FALSE(CanReplaceComponent(*helper, -1, &error));
    EXPECT_EQ(error, "Can't remove Helper (Script) because NeedsHelper (Script) depends on it");
    // Helper has no entry among the disallowing types, so a second one is accepted. With two of
    // them, the first may go.
    AddComponent(go, kClassMonoBehaviour, m_Helper, nullptr);
    EXPECT_TRUE(CanReplaceComponent(*helper, -1, &error)) << "another helper satisfies the requirement";
}

TEST_F(ScriptComponentRulesTest, DisallowMultipleComponentRefusesTheBaseAndItsSubclasses)
{
    Orvane::GameObject& go = CreateGameObject("g", "Transform", nullptr);
    ASSERT_NE(AddComponent(go, kClassMonoBehaviour, m_Unique, nullptr), nullptr);
    std::string error;
    EXPECT_EQ(AddComponent(go, kClassMonoBehaviour, m_Unique, &error), nullptr);
    EXPECT_EQ(error, "Can't add 'Unique' to g because a 'Unique' is already added to the game object!");
    // The subclass is refused because of the restriction on its base. The message names Unique as
    // the component already present.
    EXPECT_EQ(AddComponent(go, kClassMonoBehaviour, m_UniqueChild, &error), nullptr);
    EXPECT_EQ(error, "Can't add 'UniqueChild' to g because a 'Unique' is already added to the game object!");

    Orvane::GameObject& other = CreateGameObject("h", "Transform", nullptr);
    ASSERT_NE(AddComponent(other, kClassMonoBehaviour, m_UniqueChild, nullptr), nullptr);
    // The reverse case: the restricted base is added where its subclass already sits. The names of
    // the present component and of the restricted type differ now, so the message has a second
    // line for the restricted type.
    EXPECT_EQ(AddComponent(other, kClassMonoBehaviour, m_Unique, &error), nullptr);
    EXPECT_EQ(error, "Can't add 'Unique' to h because a 'UniqueChild' is already added to the game object!\nA "
                     "GameObject can only contain one 'Unique' component.");
    // One Transform and one script on each object: the refused additions left nothing behind.
    EXPECT_EQ(go.GetComponentCount(), 2);
    EXPECT_EQ(other.GetComponentCount(), 2);
}

TEST_F(ScriptComponentRulesTest, ScriptsThatCannotBeAttachedAreRefusedByTheirType)
{
    struct Case
    {
        MonoClass* klass;
        std::string error;
    };
    // All four classes have a MonoScript, so the refusal comes from the class itself. The last two
    // share a message for different parents: one derives from System.Object, the other from
    // ScriptableObject.
    const Case cases[] = {
        {m_Abstract, "Can't add script behaviour AbstractScript. The script class can't be abstract!"},
        {m_Generic, "Can't add script behaviour GenericScript. Generic MonoBehaviours are not supported!"},
        {m_NotBehaviour, "Can't add script behaviour NotBehaviour. The script needs to derive from MonoBehaviour!"},
        {m_Scriptable, "Can't add script behaviour Settings. The script needs to derive from MonoBehaviour!"},
    };
    Orvane::GameObject& go = CreateGameObject("g", "Transform", nullptr);
    for (const Case& test : cases)
    {
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_EQ(AddComponent(go, kClassMonoBehaviour, test.klass, &error), nullptr);
        EXPECT_EQ(error, test.error);
    }
    EXPECT_EQ(go.GetComponentCount(), 1);
}

TEST_F(ScriptComponentRulesTest, ScriptsAreAddedByNameAndThroughTheirSystemType)
{
    Orvane::GameObject& go = CreateGameObject("g", "Transform", nullptr);
    // The name is that of a script class, not of a native component, and it is resolved through
    // the script registered for Helper.
    ASSERT_NE(AddComponent(go, "Helper", nullptr), nullptr);
    ScriptingObjectPtr wrapper = MonoAddComponentWithType(go, scripting_class_get_object(m_Unique));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Classes(go), (std::vector<std::string>{"Transform", "Helper", "Unique"}));
    CapturedLog log;
    // This entry point takes no error string, so the refusal shows up in the log, and the caller
    // gets null instead of a wrapper.
    EXPECT_EQ(MonoAddComponentWithType(go, scripting_class_get_object(m_Unique)), nullptr);
    EXPECT_TRUE(log.Contains("Can't add 'Unique' to g because a 'Unique' is already added to the game object!"));
}

TEST_F(ScriptComponentRulesTest, DestroyingABehaviourTwiceFromItsOnDestroyIsRefused)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    // Runs while the behaviour is already being destroyed and asks for the same component to be
    // destroyed again.
    Script<LifeProbe>(behaviour).hooks["OnDestroy"] = [](LifeProbe& probe) { DestroyObjectHighLevel(&Native(probe)); };
    CapturedLog log;
    // Taken beforehand, since the reference is no longer valid after the destruction.
    const int id = behaviour.GetInstanceID();
    DestroyObjectHighLevel(&behaviour);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
                        "or OnDestroy."),
              1u);
    // A single OnDestroy shows that the nested request did not start a second round of events, and
    // the outer destruction still ran to its end.
    EXPECT_EQ(EventsWithout("Update"),
              (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnDestroy"}));
}
} // namespace

namespace
{
TEST_F(ScriptComponentRulesTest, TagNamesConvertOrRaise)
{
    auto* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Supplies the predefined tags. Without them the lookup of "MainCamera" below would have
    // nothing to find.
    tags->Reset();
    // ExtractTagThrowing is given only the name, so the tag manager has to be reachable through
    // the context.
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    ICallString name;
    name.SetScriptingString(scripting_string_new("MainCamera"));
    EXPECT_EQ(ExtractTagThrowing(name), 5);
    name.SetScriptingString(scripting_string_new("Nope"));
    // Written out instead of using EXPECT_THROW, because the text of the exception is checked as
    // well.
    try
    {
        ExtractTagThrowing(name);
        // Reached only if the call above returned, which would otherwise let the test pass without
        // an exception.
        ADD_FAILURE() << "no exception";
    }
    catch (const MonoException& exception)
    {
        EXPECT_NE(exception.GetMessage().find("Tag: Nope is not defined."), std::string::npos);
    }
    // Never given a string, so it holds null. That raises too, instead of counting as some default
    // tag.
    ICallString null;
    EXPECT_THROW(ExtractTagThrowing(null), MonoException);
    // Takes the manager out of the context again, so that later tests do not find the tags of this
    // one.
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
}
} // namespace
