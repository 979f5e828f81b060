// Fuzzes the receiving side of a remote call. The first byte gives the method's parameter count
// (0-7), the next bytes one kind each; the rest is the arriving call: its header, and then either
// the arguments, read against the declaration, or (for a targeted call a client asks the server to
// pass on) the copy the server sends onward, whose header is read again. Nothing may crash, read
// past the call or allocate beyond what it holds, and a malformed call is refused. A first byte
// of 0xF0 to 0xF2 makes the rest the body of one of the layer's own procedures instead: an
// instantiation record, a network destroy's view ID or a view-ID batch number. A first byte of
// 0xF3 sends the rest through the receiving handler itself, on a server, as a connected player's
// call to a view whose script has one remote method per argument kind (the second byte picks the
// method): the call's header, relay, view lookup and arguments are read there, and the script
// method runs only with a whole call.
#include "FuzzRequire.h"
#include "fuzz/FuzzLegacyScripts.h"

#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkViewRPC.h"
#include "Runtime/Network/RPCPacking.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LegacyRpcFuzz
{
struct FuzzRPCTarget : OrvaneEngine::MonoBehaviour
{
};

struct RPCScriptFixture
{
    PeerKit::SystemAddress player{"127.0.0.1", 31000};
    std::vector<std::string> methods;
    std::vector<MonoClass*> arrayClasses;
    size_t bytesIn = 0; // the bytes of the call being handled: no array may hold more
    int calls = 0;
};

RPCScriptFixture& RPCFixture();

// A remote method's body: every argument is there, and no array holds more than the call did.
MonoObject* CheckCall(MonoMethod* method, MonoObject*, void** args)
{
    RPCScriptFixture& fixture = RPCFixture();
    const int count = scripting_method_get_argument_count(method);
    for (int i = 0; i < count; ++i)
    {
        MonoClass* klass = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, i));
        if (std::find(fixture.arrayClasses.begin(), fixture.arrayClasses.end(), klass) == fixture.arrayClasses.end())
            continue;
        auto* array = static_cast<MonoArray*>(args[i]);
        FuzzRequire::Require(array != nullptr);
        FuzzRequire::Require(mono_array_length(array) <= fixture.bytesIn);
    }
    ++fixture.calls;
    return nullptr;
}

RPCScriptFixture& RPCFixture()
{
    static RPCScriptFixture* s_Fixture = []
    {
        auto* f = new RPCScriptFixture();
        FuzzLegacyScripts::Runtime& runtime = FuzzLegacyScripts::RuntimeOnce();
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        MonoClass* klass = ManagedClassBuilder(runtime.image, "Fuzz", "RPCTarget")
                               .Parent(FuzzLegacyScripts::MonoBehaviourClass())
                               .CppType<FuzzRPCTarget>();
        MonoClass* boolean = ManagedBinding::ClassOf<bool>();
        MonoClass* integer = ManagedBinding::ClassOf<int>();
        MonoClass* single = ManagedBinding::ClassOf<float>();
        MonoClass* text = mono_orvane_defaults().stringClass;
        MonoClass* byte = ManagedBinding::ClassOf<uint8_t>();
        const std::vector<std::pair<const char*, std::vector<MonoClass*>>> declared = {
            {"KBool", {boolean}},
            {"KInt", {integer, core.networkMessageInfo}},
            {"KFloat", {single}},
            {"KString", {text}},
            {"KPlayer", {core.networkPlayer}},
            {"KViewID", {core.networkViewID}},
            {"KVector3", {core.vector3}},
            {"KQuaternion", {core.quaternion}},
            {"KInfo", {core.networkMessageInfo}},
            {"KBools", {mono_array_class_get(boolean, 1)}},
            {"KBytes", {mono_array_class_get(byte, 1)}},
            {"KInts", {mono_array_class_get(integer, 1)}},
            {"KFloats", {mono_array_class_get(single, 1)}},
            {"KPlayers", {mono_array_class_get(core.networkPlayer, 1)}},
            {"KViewIDs", {mono_array_class_get(core.networkViewID, 1)}},
            {"KVector3s", {mono_array_class_get(core.vector3, 1)}},
            {"KQuaternions", {mono_array_class_get(core.quaternion, 1)}},
            {"KMixed", {boolean, integer, single, text, core.networkPlayer, core.networkViewID, core.vector3,
                        core.quaternion, mono_array_class_get(byte, 1), core.networkMessageInfo}},
            {"KShort", {ManagedBinding::ClassOf<int16_t>()}},
        };
        for (MonoClass* element : {boolean, byte, integer, single, core.networkPlayer, core.networkViewID, core.vector3,
                                   core.quaternion})
            f->arrayClasses.push_back(mono_array_class_get(element, 1));
        for (const auto& [name, params] : declared)
        {
            ManagedClassBuilder::MethodSpec method{name};
            method.params = params;
            method.invoker = &CheckCall;
            method.attributes = {MonoCustomAttribute(core.rPC)};
            ManagedClassBuilder(klass).AddMethod(method);
            f->methods.push_back(name);
        }
        Orvane::GameObject& target = CreateGameObject("rpc target", "Transform", "NetworkView", nullptr);
        FuzzLegacyScripts::Attach(target, klass);
        NetworkViewID id;
        id.SetSceneID(1);
        target.QueryComponent<NetworkView>()->SetViewID(id);
        for (const std::string& name : f->methods)
            RegisterRPC(name.c_str());
        // The caller is a connected player: its init request made its entry.
        runtime.manager->SetRoleForTests(NetworkManager::kServer, PeerKit::UNASSIGNED_SYSTEM_ADDRESS, false);
        PeerKit::BitStream init;
        init.Write(static_cast<uint8_t>(kInitRequest));
        init.Write(int32_t(1));
        std::vector<uint8_t> bytes(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed());
        PeerKit::Packet packet;
        packet.systemAddress = f->player;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        runtime.manager->DispatchPacketForTests(packet);
        FuzzRequire::Require(runtime.manager->GetPlayerEntry(f->player) != nullptr);
        return f;
    }();
    return *s_Fixture;
}

// A call through the receiving handler; the rest of the input is the call as it arrives.
void FuzzScriptCall(const uint8_t* data, size_t size)
{
    RPCScriptFixture& fixture = RPCFixture();
    if (size < 1)
        return;
    const std::string& name = fixture.methods[data[0] % fixture.methods.size()];
    PeerKit::RPCParameters parameters;
    parameters.input = data + 1;
    parameters.numberOfBitsOfData = static_cast<uint32_t>((size - 1) * 8);
    parameters.sender = fixture.player;
    parameters.remoteTimestamp = 1;
    parameters.functionName = name.c_str();
    fixture.bytesIn = size - 1;
    NetworkViewRPCCallScript(&parameters);
    // The server keeps only what its caps allow, however many calls ask to be buffered.
    NetworkManager& manager = *FuzzLegacyScripts::RuntimeOnce().manager;
    FuzzRequire::Require(manager.GetRPCBuffer().size() <= NetworkManager::kMaxBufferedRPCs);
    if (manager.GetRPCBuffer().size() > 64)
        manager.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    // The arguments' script objects are the collector's: free them within the run.
    mono_gc_collect(0);
}
} // namespace LegacyRpcFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LegacyRpcFuzz;
    using FuzzRequire::Require;
    static const bool s_Quiet = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)s_Quiet;
    if (size == 0)
        return 0;
    if (data[0] == 0xF3)
    {
        FuzzScriptCall(data + 1, size - 1);
        return 0;
    }
    if (data[0] >= 0xF0 && data[0] <= 0xF2)
    {
        PeerKit::BitStream body;
        body.WriteBytes(data + 1, size - 1);
        const uint32_t bodyBits = body.GetNumberOfBitsUsed();
        if (data[0] == 0xF0)
        {
            InstantiateRecord record;
            const bool ok = ReadInstantiateRecord(body, record);
            Require(record.viewIDs.size() <= NetworkManager::kMaxInstantiateViewIDs);
            Require(record.viewIDs.size() * 16 <= bodyBits);
            (void)ok;
        }
        else if (data[0] == 0xF1)
        {
            NetworkViewID id;
            if (!id.Read(body))
                Require(id == NetworkViewID());
        }
        else
        {
            uint32_t batch = 0;
            (void)body.Read(batch);
        }
        Require(body.GetReadOffset() <= bodyBits);
        return 0;
    }
    const size_t count = data[0] % 8;
    if (size < 1 + count)
        return 0;
    RPCMethodDeclaration method{"Fuzzed", "FuzzTarget", {}};
    for (size_t i = 0; i < count; ++i)
        method.parameters.push_back(static_cast<RPCKind>(data[1 + i] % (static_cast<int>(RPCKind::Unsupported) + 1)));

    PeerKit::BitStream call;
    call.WriteBytes(data + 1 + count, size - 1 - count);
    const uint32_t callBits = call.GetNumberOfBitsUsed();
    RPCCallHeader header;
    if (!ReadRPCHeader(call, header))
        return 0;
    Require(call.GetReadOffset() <= callBits);
    if (header.relay)
    {
        const uint32_t unread = call.GetNumberOfUnreadBits();
        PeerKit::BitStream onward;
        BuildRelayedTargetCall(call, header, onward);
        Require(call.GetNumberOfUnreadBits() == 0);
        RPCCallHeader again;
        Require(ReadRPCHeader(onward, again));
        Require(!again.relay && again.viewID == header.viewID && again.mode == header.mode);
        Require(onward.GetNumberOfUnreadBits() == unread);
        return 0;
    }
    NetworkMessageInfo info;
    info.sender = 1;
    info.viewID = header.viewID;
    std::vector<RPCArgument> args;
    const bool ok = UnpackRPCArguments(call, method, info, args, nullptr);
    Require(call.GetReadOffset() <= callBits);
    if (!ok)
    {
        Require(args.empty());
        return 0;
    }
    Require(args.size() == method.parameters.size());
    size_t arrayBytes = 0;
    for (size_t i = 0; i < args.size(); ++i)
    {
        Require(args[i].kind == method.parameters[i] && args[i].kind != RPCKind::Unsupported);
        const int elementSize = RPCArrayElementSize(args[i].kind);
        Require(args[i].arrayBytes.size() == static_cast<size_t>(args[i].arrayCount) * elementSize);
        arrayBytes += args[i].arrayBytes.size();
        Require(args[i].stringValue.size() < static_cast<size_t>(kRPCMaxStringCharacters) + 1);
        if (args[i].kind == RPCKind::MessageInfo)
            Require(args[i].info.viewID == header.viewID);
    }
    Require(arrayBytes <= size);
    return 0;
}
