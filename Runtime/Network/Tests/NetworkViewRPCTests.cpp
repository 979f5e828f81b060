#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewRPC.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace NetworkViewRPCTests
{
struct RPCProbe : OrvaneEngine::MonoBehaviour
{
};
struct RPCProbeB : OrvaneEngine::MonoBehaviour
{
};
struct InstantiateProbe : OrvaneEngine::MonoBehaviour
{
};

namespace
{
// Every script call that ran, as "<game object>:<class>.<method>(<arguments>)".
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

std::string FormatArgument(MonoClass* klass, void* value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    using OrvaneEngine::Layout::NetworkMessageInfo;
    switch (RPCKindOfClass(klass))
    {
    case RPCKind::Bool:
        return *static_cast<bool*>(value) ? "true" : "false";
    case RPCKind::Int:
        return std::to_string(*static_cast<int32_t*>(value));
    case RPCKind::Float:
        return std::to_string(*static_cast<float*>(value));
    case RPCKind::String:
    {
        if (value == nullptr)
            return "null";
        char* text = mono_string_to_utf8(static_cast<MonoString*>(value));
        std::string quoted = "'" + std::string(text) + "'";
        mono_free(text);
        return quoted;
    }
    case RPCKind::NetworkPlayer:
        return "player " + std::to_string(static_cast<OrvaneEngine::Layout::NetworkPlayer*>(value)->index);
    case RPCKind::ViewID:
    {
        const auto* id = static_cast<OrvaneEngine::Layout::NetworkViewID*>(value);
        return "view " + std::to_string(id->type) + "/" + std::to_string(id->id);
    }
    case RPCKind::Vector3:
    {
        const auto* v = static_cast<OrvaneEngine::Layout::Vector3*>(value);
        return "(" + std::to_string(v->x) + "," + std::to_string(v->y) + "," + std::to_string(v->z) + ")";
    }
    case RPCKind::MessageInfo:
    {
        const auto* info = static_cast<NetworkMessageInfo*>(value);
        return std::string("info(") + (info->timestamp > 0 ? "stamped" : "unstamped") + ", sender " +
               std::to_string(info->sender.index) + ", view " + std::to_string(info->viewID.id) + ")";
    }
    case RPCKind::ByteArray:
    {
        MonoArray* array = static_cast<MonoArray*>(value);
        std::string text = "bytes[";
        for (uintptr_t i = 0; i < mono_array_length(array); ++i)
            text +=
                (i ? "," : "") + std::to_string(*reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, 1, i)));
        return text + "]";
    }
    default:
        (void)core;
        return "?";
    }
}

MonoObject* RecordCall(MonoMethod* method, MonoObject* self, void** args)
{
    auto* script = static_cast<OrvaneEngine::MonoBehaviour*>(self);
    MonoBehaviour& native = BehaviourScriptTesting::Native(*script);
    std::string line = std::string(native.GetGameObject().GetName()) + ":" +
                       mono_class_get_name(mono_object_get_class(self)) + "." + mono_method_get_name(method) + "(";
    const int count = scripting_method_get_argument_count(method);
    for (int i = 0; i < count; ++i)
        line += (i ? ", " : "") +
                FormatArgument(scripting_class_from_type(scripting_method_get_nth_argumenttype(method, i)), args[i]);
    Calls().push_back(line + ")");
    return nullptr;
}

template<class T>
MonoObject* Box(const T& value)
{
    return mono_value_box(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(T)), &value);
}

MonoObject* Text(const char* text)
{
    return mono_string_new_wrapper(text);
}

MonoArray* Objects(const std::vector<MonoObject*>& items)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_orvane_defaults().objectClass, items.size());
    for (size_t i = 0; i < items.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(MonoObject*), i), items[i]);
    return array;
}

template<class T>
MonoObject* ArrayOf(const std::vector<T>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(T)), values.size());
    if (!values.empty())
        std::memcpy(mono_array_addr_with_size(array, sizeof(T), 0), values.data(), values.size() * sizeof(T));
    return array;
}
} // namespace

class NetworkViewRPCTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        Calls().clear();
        NetworkView::InitializeClass();
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        ASSERT_NE(core.rPC, nullptr);
        ASSERT_NE(core.networkMessageInfo, nullptr);
        MonoClass* rpc = core.rPC;
        MonoClass* integer = ManagedBinding::ClassOf<int>();
        MonoClass* shortClass = ManagedBinding::ClassOf<int16_t>();
        MonoClass* byteClass = ManagedBinding::ClassOf<uint8_t>();
        MonoClass* text = mono_orvane_defaults().stringClass;
        MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "RPCProbe").Parent(monoBehaviour).CppType<RPCProbe>();
        m_ProbeB = ManagedClassBuilder(m_TestImage, "Tests", "RPCProbeB").Parent(monoBehaviour).CppType<RPCProbeB>();
        auto add = [&](MonoClass* klass, const char* name, std::vector<MonoClass*> params, bool remote = true)
        {
            ManagedClassBuilder::MethodSpec method{name};
            method.params = std::move(params);
            method.invoker = &RecordCall;
            if (remote)
                method.attributes = {MonoCustomAttribute(rpc)};
            ManagedClassBuilder(klass).AddMethod(method);
        };
        add(m_Probe, "IntAndInfo", {integer, core.networkMessageInfo});
        add(m_Probe, "Word", {text});
        add(m_Probe, "Bytes", {mono_array_class_get(byteClass, 1)});
        add(m_Probe, "Shorts", {mono_array_class_get(shortClass, 1)});
        add(m_Probe, "Short", {shortClass});
        add(m_Probe, "Double", {ManagedBinding::ClassOf<double>()});
        add(m_Probe, "Mixed",
            {ManagedBinding::ClassOf<bool>(), integer, ManagedBinding::ClassOf<float>(), text, core.networkPlayer,
             core.networkViewID, core.vector3});
        add(m_Probe, "Hello", {integer});
        add(m_Probe, "NotRemote", {integer}, false);
        add(m_ProbeB, "Hello", {integer});
        m_InstantiateProbe = ManagedClassBuilder(m_TestImage, "Tests", "InstantiateProbe")
                                 .Parent(monoBehaviour)
                                 .CppType<InstantiateProbe>();
        add(m_InstantiateProbe, "OnNetworkInstantiate", {core.networkMessageInfo}, false);
        // As a loaded scene does: the scripts' remote-call names are known before any manager
        // starts, so every manager a test makes registers them, whichever tests ran before.
        Orvane::GameObject& declared = ObjectModelTesting::MakeGameObject("declared", nullptr);
        Attach(declared, m_Probe);
        Attach(declared, m_ProbeB);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        m_Managers.clear();
        Calls().clear();
        BehaviourScriptTest::TearDown();
    }

    // A game object with a network view of that scene ID and the probe scripts, made while
    // `manager` sits in the context (its view joins that manager).
    Orvane::GameObject& MakeViewed(const char* name, uint32_t sceneID, std::vector<MonoClass*> scripts,
                                   NetworkManager* manager = nullptr)
    {
        if (manager != nullptr)
            SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
        Orvane::GameObject& object = LegacyNetTesting::MakeSceneView(name, sceneID);
        for (MonoClass* script : scripts)
            Attach(object, script);
        if (manager != nullptr && !m_Managers.empty())
            SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Managers.front());
        return object;
    }

    NetworkManager& MakeManager()
    {
        NetworkManager* manager = ObjectTransferTesting::Produce<NetworkManager>();
        manager->Reset();
        if (m_Managers.empty())
            SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
        m_Managers.push_back(manager);
        return *manager;
    }

    // Steps every manager in its own context (arriving calls find that peer's views).
    bool StepUntil(const std::function<bool()>& done)
    {
        return HangGuard::StepUntil(done, [this] { StepRound(); });
    }
    void StepRound()
    {
        for (NetworkManager* manager : m_Managers)
        {
            SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
            manager->NetworkUpdate();
        }
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Managers.front());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Join(NetworkManager& client, NetworkManager& server)
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &client);
        ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Managers.front());
    }
    static bool Called(const std::string& line)
    {
        for (const std::string& call : Calls())
            if (call == line)
                return true;
        return false;
    }

    MonoClass* m_Probe = nullptr;
    MonoClass* m_ProbeB = nullptr;
    MonoClass* m_InstantiateProbe = nullptr;
    std::vector<NetworkManager*> m_Managers;
};

// Packs on one game object and invokes on another, as a sender and a receiver would.
TEST_F(NetworkViewRPCTest, ArgumentsAreCheckedAgainstTheDeclarationAndArriveAsSent)
{
    Orvane::GameObject& sender = MakeViewed("sender", 1, {m_Probe});
    Orvane::GameObject& receiver = MakeViewed("receiver", 1, {m_Probe});
    NetworkViewID view;
    view.SetSceneID(1);
    struct Case
    {
        const char* method;
        std::vector<MonoObject*> args;
        std::string arrived; // empty: refused when packing, with `error` logged
        std::string error;
    };
    OrvaneEngine::Layout::NetworkMessageInfo info{1.0, {0}, {0, 1, 1}};
    const std::vector<Case> cases = {
        {"IntAndInfo", {Box<int32_t>(7)}, "receiver:RPCProbe.IntAndInfo(7, info(stamped, sender -1, view 1))", ""},
        {"IntAndInfo",
         {Box<int32_t>(7), mono_value_box(mono_domain_get(), GetCoreScriptingClasses().networkMessageInfo, &info)},
         "",
         "parameter 1 (NetworkMessageInfo) is not supported."},
        {"IntAndInfo", {}, "", "Expected 2 but got 0 parameters."},
        {"Short", {Box<int16_t>(3)}, "", "parameter 0 (Int16) is not supported."},
        {"Double", {Box<double>(3)}, "", "parameter 0 (Double) is not supported."},
        {"Bytes", {ArrayOf<uint8_t>({1, 2, 250})}, "receiver:RPCProbe.Bytes(bytes[1,2,250])", ""},
        {"Shorts", {ArrayOf<int16_t>({1, 2})}, "", "is not supported."},
        {"Word", {nullptr}, "", "'Word' parameter 0 was null"},
        {"Word", {Text("")}, "receiver:RPCProbe.Word('')", ""},
        {"Word", {Box<int32_t>(1)}, "", "didn't match the RPC declaration. Expected 'String' but got 'Int32'"},
        {"Mixed",
         {Box<bool>(true), Box<int32_t>(-5), Box<float>(0.5f), Text("hi"), Box(OrvaneEngine::Layout::NetworkPlayer{3}),
          Box(OrvaneEngine::Layout::NetworkViewID{0, 9, 1}), Box(OrvaneEngine::Layout::Vector3{1, 2, 3})},
         "receiver:RPCProbe.Mixed(true, -5, 0.500000, 'hi', player 3, view 1/9, (1.000000,2.000000,3.000000))",
         ""},
        {"NotRemote", {Box<int32_t>(1)}, "", "does not have the RPC attribute"},
        {"Missing", {}, "", "does not exist in the any script attached to'sender'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + c.error);
        Calls().clear();
        CapturedLog log;
        PeerKit::BitStream stream;
        const bool packed = PackRPCParameters(sender, c.method, stream, Objects(c.args), nullptr);
        if (c.arrived.empty())
        {
            EXPECT_FALSE(packed);
            EXPECT_TRUE(log.Contains(c.error)) << log.Text();
            continue;
        }
        ASSERT_TRUE(packed) << log.Text();
        EXPECT_TRUE(UnpackAndInvokeRPCMethod(receiver, c.method, stream, PeerKit::SystemAddress("127.0.0.1", 1), view,
                                             2500, nullptr))
            << log.Text();
        EXPECT_EQ(Calls(), std::vector<std::string>{c.arrived});
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    }
}

// Each class a call may carry has one kind alone and one as a one-dimensional array's element.
TEST_F(NetworkViewRPCTest, AnArgumentClassHasOneKindAloneAndOneAsAnArrayElement)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    struct Case
    {
        const char* name;
        MonoClass* klass;
        RPCKind single;
        RPCKind element;
    };
    const Case cases[] = {
        {"bool", mono_orvane_class_for_cpp_type(typeid(bool)), RPCKind::Bool, RPCKind::BoolArray},
        {"byte", mono_orvane_class_for_cpp_type(typeid(uint8_t)), RPCKind::Unsupported, RPCKind::ByteArray},
        {"int", mono_orvane_class_for_cpp_type(typeid(int32_t)), RPCKind::Int, RPCKind::IntArray},
        {"float", mono_orvane_class_for_cpp_type(typeid(float)), RPCKind::Float, RPCKind::FloatArray},
        {"short", mono_orvane_class_for_cpp_type(typeid(int16_t)), RPCKind::Unsupported, RPCKind::Unsupported},
        {"string", mono_orvane_defaults().stringClass, RPCKind::String, RPCKind::Unsupported},
        {"player", core.networkPlayer, RPCKind::NetworkPlayer, RPCKind::NetworkPlayerArray},
        {"view ID", core.networkViewID, RPCKind::ViewID, RPCKind::ViewIDArray},
        {"vector", core.vector3, RPCKind::Vector3, RPCKind::Vector3Array},
        {"rotation", core.quaternion, RPCKind::Quaternion, RPCKind::QuaternionArray},
        {"message info", core.networkMessageInfo, RPCKind::MessageInfo, RPCKind::Unsupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.klass, nullptr);
        EXPECT_EQ(RPCKindOfClass(c.klass), c.single);
        EXPECT_EQ(RPCKindOfClass(mono_array_class_get(c.klass, 1)), c.element);
    }
    EXPECT_EQ(RPCKindOfClass(mono_array_class_get(mono_orvane_class_for_cpp_type(typeid(int32_t)), 2)),
              RPCKind::Unsupported);
    EXPECT_EQ(RPCKindOfClass(nullptr), RPCKind::Unsupported);
}

TEST_F(NetworkViewRPCTest, EveryScriptWithTheMethodRunsInComponentOrderAndOnlyTheFirstPacks)
{
    Orvane::GameObject& sender = MakeViewed("sender", 1, {m_Probe, m_ProbeB});
    Orvane::GameObject& receiver = MakeViewed("receiver", 1, {m_ProbeB, m_Probe});
    PeerKit::BitStream stream;
    ASSERT_TRUE(PackRPCParameters(sender, "Hello", stream, Objects({Box<int32_t>(4)}), nullptr));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u); // one integer, not one per script
    NetworkViewID view;
    view.SetSceneID(1);
    ASSERT_TRUE(
        UnpackAndInvokeRPCMethod(receiver, "Hello", stream, PeerKit::SystemAddress("127.0.0.1", 1), view, 0, nullptr));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"receiver:RPCProbeB.Hello(4)", "receiver:RPCProbe.Hello(4)"}));
}

TEST_F(NetworkViewRPCTest, ACallCutShortIsNotInvokedAndLogsTheMismatch)
{
    Orvane::GameObject& receiver = MakeViewed("receiver", 1, {m_Probe});
    NetworkViewID view;
    view.SetSceneID(1);
    for (uint32_t bits = 0; bits < 32; bits += 7)
    {
        PeerKit::BitStream stream;
        stream.WriteBitsValue(0x1234, bits);
        CapturedLog log;
        EXPECT_FALSE(UnpackAndInvokeRPCMethod(receiver, "Hello", stream, PeerKit::SystemAddress("127.0.0.1", 1), view,
                                              0, nullptr));
        EXPECT_TRUE(log.Contains("Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. 'Hello' of 'RPCProbe'."))
            << log.Text();
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(NetworkViewRPCTest, FindingAMethodOnSomethingThatIsNoScriptFails)
{
    Orvane::GameObject& object = MakeViewed("plain", 1, {});
    ScriptingMethodMono method;
    CapturedLog log;
    EXPECT_EQ(FindRPCMethod(&ObjectModelTesting::Get<NetworkView>(object), "Hello", method, nullptr), -1);
    EXPECT_TRUE(log.Contains("RPC call failed because the observed object is not a script.")) << log.Text();
    Orvane::GameObject& scripted = MakeViewed("scripted", 2, {m_Probe});
    MonoBehaviour* script = scripted.QueryComponent<MonoBehaviour>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(FindRPCMethod(script, "Nothing", method, nullptr), 0);
    EXPECT_EQ(FindRPCMethod(script, "Hello", method, nullptr), 1);
}

// A server and two clients on 127.0.0.1, each with its own copy of the object.
TEST_F(NetworkViewRPCTest, CallsReachThePeersTheModeSelects)
{
    NetworkManager& server = MakeManager();
    NetworkManager& first = MakeManager();
    NetworkManager& second = MakeManager();
    MakeViewed("server", 5, {m_Probe}, &server);
    Orvane::GameObject& firstObject = MakeViewed("first", 5, {m_Probe}, &first);
    MakeViewed("second", 5, {m_Probe}, &second);
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    Join(first, server);
    Join(second, server);
    ASSERT_TRUE(StepUntil(
        [&] { return server.GetConnectionCount() == 2 && first.GetPlayerID() > 0 && second.GetPlayerID() > 0; }));
    NetworkView& view = ObjectModelTesting::Get<NetworkView>(firstObject);
    auto call = [&](int mode, int value)
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &first);
        view.RPCCall("Hello", mode, Objects({Box<int32_t>(value)}));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &server);
    };

    // Mode 2 (all) runs on the caller before anything is sent.
    call(2, 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"first:RPCProbe.Hello(1)"});
    ASSERT_TRUE(StepUntil([] { return Called("server:RPCProbe.Hello(1)") && Called("second:RPCProbe.Hello(1)"); }));

    // Mode 0 (server) runs on the server only; mode 1 (others) everywhere but the caller.
    call(0, 2);
    call(1, 3);
    ASSERT_TRUE(StepUntil([] { return Called("second:RPCProbe.Hello(3)") && Called("server:RPCProbe.Hello(3)"); }));
    EXPECT_TRUE(Called("server:RPCProbe.Hello(2)"));
    EXPECT_FALSE(Called("second:RPCProbe.Hello(2)"));
    EXPECT_FALSE(Called("first:RPCProbe.Hello(2)"));
    EXPECT_FALSE(Called("first:RPCProbe.Hello(3)"));

    // A targeted call to the other client goes through the server, which does not run it.
    Calls().clear();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &first);
    view.RPCCallSpecificTarget("Hello", second.GetPlayerID(), Objects({Box<int32_t>(4)}));
    view.RPCCallSpecificTarget("Hello", 0, Objects({Box<int32_t>(5)}));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &server);
    ASSERT_TRUE(StepUntil([] { return Called("second:RPCProbe.Hello(4)") && Called("server:RPCProbe.Hello(5)"); }));
    EXPECT_EQ(Calls().size(), 2u);
    // Nothing more arrives later either (the ordered channel would have brought it by now).
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &first);
    view.RPCCallSpecificTarget("Hello", 0, Objects({Box<int32_t>(6)}));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &server);
    ASSERT_TRUE(StepUntil([] { return Called("server:RPCProbe.Hello(6)"); }));
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(NetworkViewRPCTest, SendingWithoutAConnectionOrWithTheGroupClosedSendsNothing)
{
    NetworkManager& manager = MakeManager();
    Orvane::GameObject& object = MakeViewed("alone", 1, {m_Probe}, &manager);
    NetworkView& view = ObjectModelTesting::Get<NetworkView>(object);
    {
        CapturedLog log;
        view.RPCCall("Hello", 2, Objects({Box<int32_t>(1)}));
        EXPECT_TRUE(log.Contains("Can't send RPC function since no connection was started.")) << log.Text();
    }
    ASSERT_EQ(manager.InitializeServer(2, 0, false), 0);
    manager.SetDebugLevel(1);
    manager.SetSendingGroupEnabled(0, false);
    {
        CapturedLog log;
        view.RPCCall("Hello", 2, Objects({Box<int32_t>(1)}));
        EXPECT_TRUE(log.Contains("RPC Hello is ignored since the group of its network view is disabled."))
            << log.Text();
    }
    EXPECT_TRUE(Calls().empty());
    manager.SetSendingGroupEnabled(0, true);
    {
        CapturedLog log;
        view.RPCCallSpecificTarget("Hello", 3, Objects({Box<int32_t>(1)}));
        EXPECT_TRUE(log.Contains("Can't send RPC function because the target is not connected to the server."))
            << log.Text();
    }
    // Buffered on a server: kept for later joiners under this peer's player ID.
    view.RPCCall("Hello", 6, Objects({Box<int32_t>(8)}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"alone:RPCProbe.Hello(8)"});
    ASSERT_EQ(manager.GetRPCBuffer().size(), 1u);
    EXPECT_EQ(manager.GetRPCBuffer()[0].sender, 0);
}
// A clone's scripts hear of their network instantiation with the call's message information.
TEST_F(NetworkViewRPCTest, AnInstantiatedCloneTellsItsScriptsWithTheMessageInformation)
{
    NetworkManager& manager = MakeManager();
    Orvane::GameObject& prefab = MakeViewed("Prefab", 0, {m_InstantiateProbe, m_Probe}, &manager);
    const OrvaneGUID guid(5, 6, 7, 8);
    manager.SetAssetToPrefab(guid, &prefab);
    InstantiateRecord record;
    record.prefab = guid;
    NetworkViewID id;
    id.SetAllocatedID(60);
    record.viewIDs = {id};
    PeerKit::BitStream stream;
    WriteInstantiateRecord(stream, record);
    Calls().clear();
    Object* clone = manager.NetworkInstantiateImpl(stream, PeerKit::SystemAddress("127.0.0.1", 2), 4000);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string>{
                           "Prefab(Clone):InstantiateProbe.OnNetworkInstantiate(info(stamped, sender -1, view 0))"});
}
} // namespace NetworkViewRPCTests
