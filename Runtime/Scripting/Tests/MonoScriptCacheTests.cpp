#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace ScriptingTesting
{
namespace
{
using Spec = ManagedClassBuilder::MethodSpec;

class MonoScriptCacheTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
        MonoClass* engineObject = ClassNamed("OrvaneEngine", "Object");
        m_RenderTexture = ManagedClassBuilder(engine, "OrvaneEngine", "RenderTexture").Parent(engineObject);
        m_BitStream = ManagedClassBuilder(engine, "OrvaneEngine", "BitStream");
        m_NetworkMessageInfo = ManagedClassBuilder(engine, "OrvaneEngine", "NetworkMessageInfo");
        m_NetworkPlayer = ManagedClassBuilder(engine, "OrvaneEngine", "NetworkPlayer");
        m_GameObject = ManagedClassBuilder(engine, "OrvaneEngine", "GameObject").Parent(engineObject);
        m_Manager->RebuildClassIDToScriptingClass();
        {
            CapturedLog missingCoreEntries;
            FillCoreScriptingClasses();
        }
        m_Image = mono_orvane_register_image("CacheTests.dll");
        m_Behaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        const CommonScriptingClasses& common = m_Manager->GetCommonClasses();
        m_Int = common.int32;
        m_Enumerator = common.iEnumerator;
        m_SystemObject = common.systemObject;
        m_String = common.string;
        m_FloatArray = common.floatSingleArray;
    }

    MonoClass* Script(const char* name, const std::vector<Spec>& methods, MonoClass* parent = nullptr)
    {
        ManagedClassBuilder builder(m_Image, "Game", name);
        builder.Parent(parent != nullptr ? parent : m_Behaviour);
        for (const Spec& spec : methods)
            builder.AddMethod(spec);
        return builder;
    }

    int MessageSlot(const char* name) const
    {
        const Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
        for (int i = 0; i < handler.GetMessageCount(); ++i)
            if (std::string(handler.MessageIDToName(i)) == name)
                return kFixedMethodSlotCount + i;
        ADD_FAILURE() << name;
        return 0;
    }

    MonoImage* m_Image = nullptr;
    MonoClass* m_Behaviour = nullptr;
    MonoClass* m_Int = nullptr;
    MonoClass* m_Enumerator = nullptr;
    MonoClass* m_SystemObject = nullptr;
    MonoClass* m_String = nullptr;
    MonoClass* m_FloatArray = nullptr;
    MonoClass* m_RenderTexture = nullptr;
    MonoClass* m_BitStream = nullptr;
    MonoClass* m_NetworkMessageInfo = nullptr;
    MonoClass* m_NetworkPlayer = nullptr;
    MonoClass* m_GameObject = nullptr;
};

TEST(MonoScriptTypeTest, EveryTypeCodeFormatsItsText)
{
    struct Case
    {
        int type;
        const char* name;
        const char* text;
    } cases[] = {
        {0, "A", ""},
        {1, "A", ""},
        {2, "A", ""},
        {-1, "Player", "The class named 'Player' is not yet initialized!"},
        {-2, "Player", "The class named 'Player' is not derived from MonoBehaviour or ScriptableObject!"},
        {-3, "", "The class named 'Unknown' does not exist!"},
        {-4, "Player", "The class named 'Player' is abstract. The script class can't be abstract!"},
        {-5, "Player", "The class named 'Player' is an interface. The script can't be an interface!"},
        {-6, "Player", "The class named 'Player' is generic. Generic MonoBehaviours are not supported!"},
        {-7, "Player", "The referenced script on this Behaviour is missing!"},
        {-8, "Player", ""},
        {3, "Player", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatScriptTypeError(c.type, c.name), c.text) << c.type;
        EXPECT_EQ(IsValidScriptType(c.type), c.type >= 0 && c.type <= 2) << c.type;
    }
}

TEST_F(MonoScriptCacheTest, SlotsFollowTheSignatureRulesAndEachFaultIsLoggedOnceExactly)
{
    const uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    MonoClass* base = Script("BaseScript", {{"Update"}, {"LateUpdate"}});
    struct Case
    {
        const char* what;
        MonoClass* klass;
        std::vector<int> setSlots;
        std::vector<int> nullSlots;
        std::string error; // empty: no error
    };
    CapturedLog log;
    const Case cases[] = {
        {"coroutine Start",
         Script("CoStart", {{"Start", METHOD_ATTRIBUTE_PUBLIC, {}, m_Enumerator}}),
         {kMethodCoroutineStart},
         {kMethodStart},
         ""},
        {"plain Start", Script("PlainStart", {{"Start"}}), {kMethodStart, kMethodCoroutineStart}, {}, ""},
        {"Update(int)",
         Script("IntUpdate", {{"Update", METHOD_ATTRIBUTE_PUBLIC, {m_Int}}}),
         {},
         {kMethodUpdate},
         "Script error (IntUpdate): Update() can not take parameters."},
        {"coroutine Awake",
         Script("CoAwake", {{"Awake", METHOD_ATTRIBUTE_PUBLIC, {}, m_Enumerator}}),
         {},
         {kMethodAwake},
         "Script error (CoAwake): Awake() can not be a coroutine."},
        {"static Update", Script("StaticUpdate", {{"Update", kStatic}}), {}, {kMethodUpdate}, ""},
        {"OnCollisionEnter with two parameters",
         Script("TwoParamMessage", {{"OnCollisionEnter", METHOD_ATTRIBUTE_PUBLIC, {m_SystemObject, m_Int}}}),
         {},
         {MessageSlot("OnCollisionEnter")},
         "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
        {"OnBecameVisible with one parameter",
         Script("VisibleParam", {{"OnBecameVisible", METHOD_ATTRIBUTE_PUBLIC, {m_Int}}}),
         {},
         {MessageSlot("OnBecameVisible")},
         "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored."},
        {"OnCollisionEnter(object)",
         Script("ObjectParam", {{"OnCollisionEnter", METHOD_ATTRIBUTE_PUBLIC, {m_SystemObject}}}),
         {MessageSlot("OnCollisionEnter")},
         {},
         ""},
        {"OnCollisionEnter(int)",
         Script("IntParam", {{"OnCollisionEnter", METHOD_ATTRIBUTE_PUBLIC, {m_Int}}}),
         {},
         {MessageSlot("OnCollisionEnter")},
         "Script error: OnCollisionEnter\nThis message parameter has to be of type: \nThe message will be ignored."},
        {"OnPlayerConnected(NetworkPlayer): the named class",
         Script("NamedParam", {{"OnPlayerConnected", METHOD_ATTRIBUTE_PUBLIC, {m_NetworkPlayer}}}),
         {MessageSlot("OnPlayerConnected")},
         {},
         ""},
        {"OnPlayerConnected(string)",
         Script("NamedParamString", {{"OnPlayerConnected", METHOD_ATTRIBUTE_PUBLIC, {m_String}}}),
         {},
         {MessageSlot("OnPlayerConnected")},
         "Script error: OnPlayerConnected\nThis message parameter has to be of type: NetworkPlayer\nThe message will "
         "be ignored."},
        {"OnControllerColliderHit(int): any managed object",
         Script("AnyObjectParam", {{"OnControllerColliderHit", METHOD_ATTRIBUTE_PUBLIC, {m_Int}}}),
         {MessageSlot("OnControllerColliderHit")},
         {},
         ""},
        {"OnParticleCollision(GameObject): the engine class",
         Script("EngineClassParam", {{"OnParticleCollision", METHOD_ATTRIBUTE_PUBLIC, {m_GameObject}}}),
         {MessageSlot("OnParticleCollision")},
         {},
         ""},
        {"OnParticleCollision(Component)",
         Script("OtherEngineClassParam",
                {{"OnParticleCollision", METHOD_ATTRIBUTE_PUBLIC, {ClassNamed("OrvaneEngine", "Component")}}}),
         {},
         {MessageSlot("OnParticleCollision")},
         "Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\nThe message will "
         "be ignored."},
        {"OnRenderImage with one parameter",
         Script("OneRenderImage", {{"OnRenderImage", METHOD_ATTRIBUTE_PUBLIC, {m_RenderTexture}}}),
         {},
         {kMethodRenderImageFilter},
         "Script error (OneRenderImage): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function "
         "will be ignored."},
        {"OnRenderImage(RenderTexture, RenderTexture)",
         Script("TwoRenderImage", {{"OnRenderImage", METHOD_ATTRIBUTE_PUBLIC, {m_RenderTexture, m_RenderTexture}}}),
         {kMethodRenderImageFilter},
         {},
         ""},
        {"OnSerializeNetworkView(BitStream, int)",
         Script("NetView", {{"OnSerializeNetworkView", METHOD_ATTRIBUTE_PUBLIC, {m_BitStream, m_Int}}}),
         {},
         {kMethodSerializeNetView},
         "Script error(NetView): OnSerializeNetworkView.\nThe function parameters have to be of type: BitStream and "
         "NetworkMessageInfo.\nThe function will be ignored."},
        {"OnAnimatorIK(int): the integer class ID",
         Script("IntClassIDParam", {{"OnAnimatorIK", METHOD_ATTRIBUTE_PUBLIC, {m_Int}}}),
         {MessageSlot("OnAnimatorIK")},
         {},
         ""},
        {"OnAnimatorIK(string)",
         Script("StringForIntParam", {{"OnAnimatorIK", METHOD_ATTRIBUTE_PUBLIC, {m_String}}}),
         {},
         {MessageSlot("OnAnimatorIK")},
         "Script error: OnAnimatorIK\nThis message parameter has to be of type: \nThe message will be ignored."},
        {"OnAudioFilterRead(float[], int)",
         Script("AudioFilter", {{"OnAudioFilterRead", METHOD_ATTRIBUTE_PUBLIC, {m_FloatArray, m_Int}}}),
         {kMethodAudioFilterRead},
         {},
         ""},
        {"OnAudioFilterRead(float[])",
         Script("AudioFilterOne", {{"OnAudioFilterRead", METHOD_ATTRIBUTE_PUBLIC, {m_FloatArray}}}),
         {},
         {kMethodAudioFilterRead},
         "Script error (AudioFilterOne): OnAudioFilterRead.\nThe function must have exactly 2 parameters.\nThe "
         "function will be ignored."},
        {"OnAudioFilterRead(int, int)",
         Script("AudioFilterInts", {{"OnAudioFilterRead", METHOD_ATTRIBUTE_PUBLIC, {m_Int, m_Int}}}),
         {},
         {kMethodAudioFilterRead},
         "Script error(AudioFilterInts): OnAudioFilterRead.\nThe function parameters have to be of type: " +
             std::string(mono_class_get_name(m_FloatArray)) + " and Int32.\nThe function will be ignored."},
        {"derived Update hides the base's", Script("Derived", {{"Update"}}, base), {kMethodUpdate}, {}, ""},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        MonoScriptCache* cache = FindOrCreateMonoScriptCache(c.klass, nullptr);
        cache->Retain();
        EXPECT_EQ(cache->GetScriptType(), kScriptTypeMonoBehaviourDerived) << c.what;
        const std::vector<ScriptingMethodMono>& methods = cache->GetMethods();
        ASSERT_EQ(methods.size(),
                  size_t(kFixedMethodSlotCount + Orvane::GameObject::GetMessageHandler().GetMessageCount()));
        for (int slot : c.setSlots)
        {
            ASSERT_FALSE(methods[slot].IsNull()) << c.what << " slot " << slot;
            EXPECT_EQ(mono_method_get_class(methods[slot].method), c.klass) << c.what << " slot " << slot;
        }
        for (int slot : c.nullSlots)
            EXPECT_TRUE(methods[slot].IsNull()) << c.what << " slot " << slot;
        if (c.error.empty())
            EXPECT_EQ(log.Text().find("Script error"), std::string::npos) << c.what << ": " << log.Text();
        else
            EXPECT_EQ(log.Count(c.error), 1u) << c.what << ": " << log.Text();
        // Built once: a second lookup logs nothing more.
        EXPECT_EQ(FindOrCreateMonoScriptCache(c.klass, nullptr), cache) << c.what;
        if (!c.error.empty())
        {
            EXPECT_EQ(log.Count(c.error), 1u) << c.what;
        }
        cache->Release();
    }
    // What the derived class does not declare comes from its base.
    MonoScriptCache* derived = FindOrCreateMonoScriptCache(cases[std::size(cases) - 1].klass, nullptr);
    EXPECT_EQ(mono_method_get_class(derived->GetMethods()[kMethodLateUpdate].method), base);
    derived->Retain();
    derived->Release();
}

// The entry of a signature fault names the object the cache is built for.
std::vector<int> g_ScriptCacheLoggedInstanceIDs;
void RecordScriptCacheLogInstanceID(const char*, std::string&, std::string&, int, std::string&, int*, int,
                                    int instanceID)
{
    g_ScriptCacheLoggedInstanceIDs.push_back(instanceID);
}

TEST_F(MonoScriptCacheTest, ASignatureFaultIsAttributedToTheObjectTheCacheIsBuiltFor)
{
    MonoClass* klass = Script("AttributedVisibleParam", {{"OnBecameVisible", METHOD_ATTRIBUTE_PUBLIC, {m_Int}}});
    g_ScriptCacheLoggedInstanceIDs.clear();
    RegisterLogPreprocessor(&RecordScriptCacheLogInstanceID);
    MonoScriptCache* cache;
    {
        CapturedLog log;
        cache = FindOrCreateMonoScriptCache(klass, m_Manager);
        cache->Retain();
        EXPECT_EQ(log.Count("Script error"), 1u) << log.Text();
    }
    RegisterLogPreprocessor(nullptr);
    ASSERT_EQ(g_ScriptCacheLoggedInstanceIDs.size(), 1u);
    EXPECT_EQ(g_ScriptCacheLoggedInstanceIDs[0], m_Manager->GetInstanceID());
    EXPECT_NE(g_ScriptCacheLoggedInstanceIDs[0], 0);
    cache->Release();
}

TEST_F(MonoScriptCacheTest, ClassKindsDecideTheTypeAndLeaveTheTableEmpty)
{
    MonoClass* scriptable = ClassNamed("OrvaneEngine", "ScriptableObject");
    MonoClass* generic = ManagedClassBuilder(m_Image, "Game", "Gen`1").Parent(m_Behaviour).GenericDefinition();
    struct Case
    {
        MonoClass* klass;
        int type;
    } cases[] = {
        {nullptr, kScriptTypeNothingAssigned},
        {ManagedClassBuilder(m_Image, "Game", "Abstract").Parent(m_Behaviour).Abstract(), kScriptTypeClassIsAbstract},
        {generic, kScriptTypeClassIsGeneric},
        {ManagedClassBuilder(m_Image, "Game", "Plain"), kScriptTypeClassNotDerivedFromMonoBehaviour},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache* cache = FindOrCreateMonoScriptCache(c.klass, nullptr);
        EXPECT_EQ(cache->GetScriptType(), c.type);
        EXPECT_TRUE(cache->GetMethods().empty());
        cache->Retain();
        cache->Release();
    }
    MonoScriptCache* asset = FindOrCreateMonoScriptCache(Script("Settings", {{"OnEnable"}}, scriptable), nullptr);
    EXPECT_EQ(asset->GetScriptType(), kScriptTypeScriptableObjectDerived);
    EXPECT_FALSE(asset->GetMethods()[kMethodAddToManager].IsNull());
    asset->Retain();
    asset->Release();
    EXPECT_EQ(GenerateMonoScriptCacheHash("ClassNotFound"),
              FindOrCreateMonoScriptCache(nullptr, nullptr)->GetScriptKey());
}

TEST_F(MonoScriptCacheTest, OwnersShareOneCacheUntilTheLastReleases)
{
    MonoClass* outer = Script("Outer", {});
    MonoClass* inner = ManagedClassBuilder(m_Image, "", "Inner").Parent(m_Behaviour).NestedIn(outer);
    EXPECT_EQ(BuildScriptClassId(inner), std::string(mono_image_get_name(m_Image)) + ":Game:Outer+Inner");
    EXPECT_EQ(BuildScriptClassId(nullptr), "ClassNotFound");

    MonoScriptCache* first = FindOrCreateMonoScriptCache(inner, nullptr);
    first->Retain(); // count 2: the registry's and this owner's
    MonoScriptCache* second = FindOrCreateMonoScriptCache(inner, nullptr);
    ASSERT_EQ(second, first);
    second->Retain();
    EXPECT_EQ(first->RefCount(), 3);
    first->Release();
    EXPECT_EQ(m_Manager->GetMonoScriptCache(GenerateMonoScriptCacheHash(BuildScriptClassId(inner))), second);
    second->Release(); // the last owner: the registry lets go too
    EXPECT_EQ(m_Manager->GetMonoScriptCache(GenerateMonoScriptCacheHash(BuildScriptClassId(inner))), nullptr);

    MonoClass* shared = Script("Shared", {{"Update"}});
    MonoScriptCache* seen[2] = {};
    std::thread a([&] { seen[0] = FindOrCreateMonoScriptCache(shared, nullptr); });
    std::thread b([&] { seen[1] = FindOrCreateMonoScriptCache(shared, nullptr); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
}
std::vector<std::string>& RecordedRPCMethods()
{
    static std::vector<std::string> s_Names;
    return s_Names;
}

void RecordRPCMethod(const char* name)
{
    RecordedRPCMethods().push_back(name);
}

TEST_F(MonoScriptCacheTest, InstanceMethodsMarkedAsRemoteCallsReachTheNetworkingCallbackInCollectionOrder)
{
    MonoClass* attribute = mono_orvane_class_for_cpp_type(typeid(System::Attribute));
    MonoClass* rpc = ManagedClassBuilder(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "RPC")
                         .Parent(attribute)
                         .Sealed();
    {
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
    }
    const uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    MonoClass* base =
        Script("RemoteBase", {{"BaseCall", METHOD_ATTRIBUTE_PUBLIC, {}, nullptr, nullptr, nullptr, {rpc}}});
    MonoClass* klass = Script("Remote",
                              {{"Ping", METHOD_ATTRIBUTE_PUBLIC, {m_Int}, nullptr, nullptr, nullptr, {rpc}},
                               {"Plain"},
                               {"StaticCall", kStatic, {}, nullptr, nullptr, nullptr, {rpc}},
                               {"Pong", METHOD_ATTRIBUTE_PUBLIC, {}, nullptr, nullptr, nullptr, {rpc}}},
                              base);
    RecordedRPCMethods().clear();
    RegisterMonoRPC(&RecordRPCMethod);
    MonoScriptCache* cache = AcquireMonoScriptCache(klass, nullptr);
    RegisterMonoRPC(nullptr);
    EXPECT_EQ(RecordedRPCMethods(), (std::vector<std::string>{"Ping", "Pong", "BaseCall"}));
    cache->Release();

    // Without a callback nothing is collected.
    RecordedRPCMethods().clear();
    cache = AcquireMonoScriptCache(
        Script("RemoteUnheard", {{"Ping", METHOD_ATTRIBUTE_PUBLIC, {}, nullptr, nullptr, nullptr, {rpc}}}), nullptr);
    EXPECT_TRUE(RecordedRPCMethods().empty());
    cache->Release();
}

TEST_F(MonoScriptCacheTest, TheFirstPublishedSerializationCacheStaysAndGoesWithTheCache)
{
    MonoScriptCache* cache = AcquireMonoScriptCache(Script("Serialized", {}), nullptr);
    EXPECT_EQ(cache->GetSerializationCache(), nullptr);
    auto* first = new CachedSerializationData();
    first->entries[0].signature = {1, 0};
    first->entryCount = 1;
    EXPECT_EQ(cache->PublishSerializationCache(first), first);
    // A later build loses: it is deleted and the published one answered.
    EXPECT_EQ(cache->PublishSerializationCache(new CachedSerializationData()), first);
    EXPECT_EQ(cache->GetSerializationCache(), first);
    EXPECT_EQ(first->Get({1, 0}), &first->entries[0].commands);
    EXPECT_EQ(first->Get({7, 1}), nullptr);
    cache->Release(); // the last owner: the data goes with the cache
}

using MonoScriptCacheThreaded = MonoScriptCacheTest;

// One thread drops the last owner's reference while the other looks the class up: the one
// looking either keeps the cache alive or gets a new one, never one being freed.
TEST_F(MonoScriptCacheThreaded, ConcurrentLookupsAndLastReleasesNeverHandOutAFreedCache)
{
    MonoClass* shared = Script("Contended", {{"Update"}});
    const uint32_t key = GenerateMonoScriptCacheHash(BuildScriptClassId(shared));
    constexpr int kRounds = 5000;
    int wrongClass = 0;
    auto owner = [&](int& mismatches)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            MonoScriptCache* cache = AcquireMonoScriptCache(shared, nullptr);
            if (cache->GetClass() != shared || cache->GetRefCount() < 2)
                ++mismatches;
            cache->Release();
        }
    };
    int mismatchesA = 0;
    int mismatchesB = 0;
    std::thread a(owner, std::ref(mismatchesA));
    std::thread b(owner, std::ref(mismatchesB));
    a.join();
    b.join();
    wrongClass = mismatchesA + mismatchesB;
    EXPECT_EQ(wrongClass, 0);
    // Every owner is gone: so is the registry's entry.
    EXPECT_EQ(m_Manager->GetMonoScriptCache(key), nullptr);
}
} // namespace
} // namespace ScriptingTesting
