#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
using BehaviourScriptTesting::BehaviourScriptTest;
using BehaviourScriptTesting::Events;
using BehaviourScriptTesting::LifeProbe;

struct ProbeAsset : OrvaneEngine::ScriptableObject
{
};

// The message of the first log entry (the log appends the entry's location after it).
std::string FirstLine(const CapturedLog& log)
{
    return log.Text().substr(0, log.Text().find('\n'));
}

class ScriptingObjectServicesTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        m_ProbeAsset = ManagedClassBuilder(m_TestImage, "Tests", "ProbeAsset")
                           .Parent(ClassNamed("OrvaneEngine", "ScriptableObject"))
                           .CppType<ProbeAsset>();
        ScriptFor(m_ProbeAsset);
        ScriptFor(m_LifeProbe);
    }
    static void Parent(Orvane::GameObject& child, Orvane::GameObject& parent)
    {
        child.GetComponentTransform().SetParent(&parent.GetComponentTransform(), Transform::kLocalPositionStays);
    }
    Orvane::GameObject& Scripted(const char* name, Orvane::GameObject* parent = nullptr)
    {
        Orvane::GameObject& go = MakeObject(name);
        Attach(go, m_LifeProbe);
        if (parent != nullptr)
            Parent(go, *parent);
        return go;
    }
    static LifeProbe& Probe(Orvane::GameObject& go, int index = 0)
    {
        int seen = 0;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (go.GetComponentClassIDAtIndex(i) == kClassMonoBehaviour && seen++ == index)
                return Script<LifeProbe>(*static_cast<MonoBehaviour*>(go.GetComponentPtrAtIndex(i)));
        throw std::runtime_error("no probe");
    }
    static MonoBehaviour& NativeOf(Orvane::GameObject& go)
    {
        return *static_cast<MonoBehaviour*>(go.QueryComponentExactTypeImplementation(kClassMonoBehaviour));
    }
    static std::vector<std::string> Pings() { return EventsWithout("Awake"); }
    static std::vector<std::string> EventsOf(const std::string& event)
    {
        std::vector<std::string> out;
        for (const std::string& e : Events())
            if (e.size() > event.size() && e.compare(e.size() - event.size(), event.size(), event) == 0)
                out.push_back(e);
        return out;
    }

    MonoClass* m_ProbeAsset = nullptr;
};

// ---- Messages ----

TEST_F(ScriptingObjectServicesTest, InactiveObjectsReceiveNothingAndTheUpwardsWalkGoesOnPastThem)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& middle = Scripted("Middle", &root);
    Orvane::GameObject& leaf = Scripted("Leaf", &middle);
    middle.Deactivate(Orvane::kNormalDeactivate);
    middle.SetSelfActive(false);
    Events().clear();

    EXPECT_FALSE(Scripting::SendScriptingMessage(middle, "Ping", nullptr));
    EXPECT_TRUE(EventsOf("Ping").empty());
    EXPECT_TRUE(Scripting::SendScriptingMessageUpwards(leaf, "Ping", nullptr));
    EXPECT_EQ(EventsOf("Ping"), std::vector<std::string>{"Root:Ping"});
    Events().clear();
    EXPECT_FALSE(Scripting::SendScriptingMessage(root, "NoSuchMethod", nullptr));
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(root, std::string("Ping"), nullptr, 0));
    EXPECT_EQ(EventsOf("Ping"), std::vector<std::string>{"Root:Ping"});
}

TEST_F(ScriptingObjectServicesTest, HandlerDestroyingItsGameObjectEndsTheSendWithTrue)
{
    Orvane::GameObject& go = Scripted("Doomed");
    Attach(go, m_LifeProbe);
    Probe(go, 0).hooks["Ping"] = [&go](LifeProbe&) { DestroyObjectHighLevel(&go); };
    const int id = go.GetInstanceID();
    Events().clear();
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    EXPECT_EQ(EventsOf("Ping"), std::vector<std::string>{"Doomed:Ping"});
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(ScriptingObjectServicesTest, BroadcastSkipsALaterSiblingThatAHandlerDestroyed)
{
    Orvane::GameObject& root = Scripted("Root");
    Orvane::GameObject& first = Scripted("First", &root);
    Orvane::GameObject& second = Scripted("Second", &root);
    Scripted("Grandchild", &second);
    Probe(first).hooks["Ping"] = [&second](LifeProbe&) { DestroyObjectHighLevel(&second); };
    Events().clear();
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(root, "Ping", nullptr));
    EXPECT_EQ(EventsOf("Ping"), (std::vector<std::string>{"Root:Ping", "First:Ping"}));
}

TEST_F(ScriptingObjectServicesTest, HandlerReturningAnEnumeratorRunsAsACoroutine)
{
    Orvane::GameObject& go = MakeObject("Routine");
    MonoBehaviour& behaviour = Attach(go, m_RoutineProbe);
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Forever", nullptr));
    EXPECT_EQ(behaviour.GetActiveCoroutineCountForTests(), 1u);
}

// ---- Destruction and unloading ----

TEST_F(ScriptingObjectServicesTest, DestroyWithoutDelayDisablesTheObjectAndItsDirectChildrenOnly)
{
    for (float delay : {0.0f, 2.0f})
    {
        Orvane::GameObject& root = Scripted("Root");
        Orvane::GameObject& child = Scripted("Child", &root);
        Orvane::GameObject& grandchild = Scripted("Grandchild", &child);
        const int rootID = root.GetInstanceID();
        Scripting::DestroyObjectFromScripting(PPtr<Object>(&root), delay);
        const bool disabled = delay == 0.0f;
        EXPECT_EQ(NativeOf(root).GetEnabled(), !disabled) << delay;
        EXPECT_EQ(NativeOf(child).GetEnabled(), !disabled) << delay;
        EXPECT_TRUE(NativeOf(grandchild).GetEnabled()) << delay;
        for (int frame = 0; frame < 12; ++frame)
            Frame();
        EXPECT_EQ(Object::IDToPointer(rootID), nullptr) << delay;
    }
    // A behaviour itself stops at once too.
    Orvane::GameObject& alone = Scripted("Alone");
    Scripting::DestroyObjectFromScripting(PPtr<Object>(&NativeOf(alone)), 0.0f);
    EXPECT_FALSE(NativeOf(alone).GetEnabled());
}

TEST_F(ScriptingObjectServicesTest, UnloadAssetUnloadsAssetsAndRefusesSceneObjectsAndGameObjects)
{
    auto* asset = ObjectTransferTesting::Produce<TextAsset>();
    asset->SetIsPersistent(true);
    const int assetID = asset->GetInstanceID();
    Orvane::GameObject& sceneObject = MakeObject("Scene");
    Orvane::GameObject& persistentObject = MakeObject("Stored");
    persistentObject.SetIsPersistent(true);

    CapturedLog log;
    Scripting::UnloadAssetFromScripting(nullptr);
    EXPECT_EQ(log.Text(), "");
    Scripting::UnloadAssetFromScripting(&sceneObject);
    EXPECT_TRUE(log.Contains("UnloadAsset can only be used on assets;"));
    log.Clear();
    Scripting::UnloadAssetFromScripting(&persistentObject);
    EXPECT_TRUE(log.Contains("UnloadAsset may only be used on individual assets and can not be used on "
                             "GameObject's / Components or AssetBundles"));
    log.Clear();
    Scripting::UnloadAssetFromScripting(asset);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Object::IDToPointer(assetID), nullptr);
    persistentObject.SetIsPersistent(false);
}

// ---- Scriptable objects ----

TEST_F(ScriptingObjectServicesTest, ScriptableObjectsByNameByTypeAndFromScriptCode)
{
    CapturedLog log;
    EXPECT_EQ(Scripting::CreateScriptableObject("LifeProbe"), nullptr);
    EXPECT_EQ(FirstLine(log),
              "Instance of LifeProbe couldn't be created. The the script class needs to derive from ScriptableObject.");
    log.Clear();
    EXPECT_EQ(Scripting::CreateScriptableObject("NoSuchScript"), nullptr);
    EXPECT_EQ(FirstLine(log),
              "Instance of NoSuchScript couldn't be created because there is no script with that name.");
    log.Clear();

    ScriptingObjectPtr byName = Scripting::CreateScriptableObject("ProbeAsset");
    ASSERT_NE(byName, nullptr);
    auto* native = static_cast<MonoBehaviour*>(Scripting::GetCachedPtrFromScriptingWrapper(byName));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_TRUE(native->IsScriptableObject());
    EXPECT_NE(native->GetInstanceID(), 0);

    ScriptingObjectPtr byType =
        Scripting::CreateScriptableObjectWithType(scripting_class_get_object(m_ProbeAsset), true);
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(scripting_object_get_class(byType), m_ProbeAsset);
    EXPECT_EQ(Scripting::CreateScriptableObjectWithType(nullptr, true), nullptr);

    ScriptingObjectPtr made = scripting_object_new(m_ProbeAsset);
    Scripting::CreateEngineScriptableObject(made);
    EXPECT_EQ(FirstLine(log), "Tests.ProbeAsset must be instantiated using the ScriptableObject.CreateInstance method "
                              "instead of new ProbeAsset.");
    const int id = Scripting::GetInstanceIDFromScriptingWrapper(made);
    EXPECT_NE(id, 0);
    auto* madeNative = dynamic_object_cast<MonoBehaviour>(Object::IDToPointer(id));
    ASSERT_NE(madeNative, nullptr);
    EXPECT_EQ(madeNative->GetInstance(), made);
    log.Clear();
    Scripting::CreateEngineScriptableObject(made); // has its native half already
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(made), id);
}

// ---- Search ----

TEST_F(ScriptingObjectServicesTest, FindObjectsOfTypeFiltersByMode)
{
    Scripted("Active");
    Orvane::GameObject& inactive = Scripted("Inactive");
    inactive.Deactivate(Orvane::kNormalDeactivate);
    inactive.SetSelfActive(false);
    Orvane::GameObject& stored = Scripted("Stored");
    NativeOf(stored).SetIsPersistent(true);
    Orvane::GameObject& hidden = Scripted("Hidden");
    NativeOf(hidden).SetHideFlags(4);
    ASSERT_NE(Scripting::CreateScriptableObject("ProbeAsset"), nullptr);

    auto names = [](ScriptingArrayPtr array)
    {
        std::set<std::string> out;
        for (intptr_t i = 0; i < scripting_array_length_safe(array); ++i)
        {
            auto* native = static_cast<Orvane::Component*>(Scripting::GetCachedPtrFromScriptingWrapper(
                Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i)));
            out.insert(native->GetGameObjectPtr() != nullptr ? native->GetGameObject().GetName() : "asset");
        }
        return out;
    };
    struct Case
    {
        MonoClass* type;
        Scripting::FindMode mode;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases = {
        {m_LifeProbe, Scripting::FindIncludingAssets, {"Active", "Inactive", "Stored"}},
        {m_LifeProbe, Scripting::FindActiveSceneObjects, {"Active"}},
        {m_LifeProbe, Scripting::FindAll, {"Active", "Inactive", "Stored", "Hidden"}},
        {m_ProbeAsset, Scripting::FindActiveSceneObjects, {"asset"}},
    };
    for (const Case& c : cases)
    {
        ScriptingArrayPtr found = Scripting::FindObjectsOfType(scripting_class_get_object(c.type), c.mode);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(scripting_object_get_class(found)->elementClass, c.type);
        EXPECT_EQ(names(found), c.expected) << scripting_class_get_name(c.type) << " mode " << c.mode;
    }
    NativeOf(stored).SetIsPersistent(false);
}

TEST_F(ScriptingObjectServicesTest, FindObjectsOfTypeRefusesTypesThatAreNoEngineObjects)
{
    CapturedLog log;
    EXPECT_EQ(Scripting::FindObjectsOfType(nullptr, Scripting::FindAll), nullptr);
    EXPECT_EQ(FirstLine(log), "FindAllObjectsOfType: Invalid Type");
    log.Clear();
    EXPECT_EQ(Scripting::FindObjectsOfType(scripting_class_get_object(mono_orvane_defaults().stringClass),
                                           Scripting::FindAll),
              nullptr);
    EXPECT_EQ(FirstLine(log),
              "FindAllObjectsOfType: The type has to be derived from OrvaneEngine.Object. Type is String.");
}

TEST_F(ScriptingObjectServicesTest, FindObjectsOfTypeFindsMoreThanTheStackScratchHolds)
{
    for (int i = 0; i < 300; ++i)
        Scripted("Many");
    ScriptingArrayPtr found =
        Scripting::FindObjectsOfType(scripting_class_get_object(m_LifeProbe), Scripting::FindActiveSceneObjects);
    EXPECT_EQ(scripting_array_length_safe(found), 300);
}
} // namespace
