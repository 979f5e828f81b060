/*
 * Carries remote calls between script methods and the network. Sending converts the managed
 * arguments to RPCArgument, writes a header and then the arguments, checked against the methods'
 * declarations, and hands the stream to the NetworkManager. Receiving starts in
 * NetworkViewRPCCallScript, which passes the call on or finds the view, and then has
 * UnpackAndInvokeRPCMethod read the arguments and run the method on the object's scripts that have
 * it. Both directions find the methods through VisitRPCScripts, so the sender needs the method on
 * its own copy of the object too. Registered names are kept in a set behind a mutex.
 */
#include "Runtime/Network/NetworkViewRPC.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/Allocator/LinearAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
MonoClass* PrimitiveClass(const std::type_info& type)
{
    return mono_orvane_class_for_cpp_type(type);
}

// The argument classes a call may carry, each with its kind alone and as an array's element.
// A byte travels only in an array; a string's raw element memory holds references, and the
// message info is the receiver's own, so neither is an array element.
struct RPCClassKinds
{
    ScriptingClassPtr klass;
    RPCKind single;
    RPCKind element;
};

RPCClassKinds KindsOfClass(ScriptingClassPtr klass)
{
    // Turned away before the table is searched: an engine class that could not be found would
    // stand there as null and match a null class.
    if (klass == nullptr)
        return {nullptr, RPCKind::Unsupported, RPCKind::Unsupported};
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const RPCClassKinds table[] = {
        {PrimitiveClass(typeid(bool)), RPCKind::Bool, RPCKind::BoolArray},
        {PrimitiveClass(typeid(uint8_t)), RPCKind::Unsupported, RPCKind::ByteArray},
        {PrimitiveClass(typeid(int32_t)), RPCKind::Int, RPCKind::IntArray},
        {PrimitiveClass(typeid(float)), RPCKind::Float, RPCKind::FloatArray},
        {mono_orvane_defaults().stringClass, RPCKind::String, RPCKind::Unsupported},
        {core.networkPlayer, RPCKind::NetworkPlayer, RPCKind::NetworkPlayerArray},
        {core.networkViewID, RPCKind::ViewID, RPCKind::ViewIDArray},
        {core.vector3, RPCKind::Vector3, RPCKind::Vector3Array},
        {core.quaternion, RPCKind::Quaternion, RPCKind::QuaternionArray},
        {core.networkMessageInfo, RPCKind::MessageInfo, RPCKind::Unsupported},
    };
    for (const RPCClassKinds& entry : table)
        if (entry.klass == klass)
            return entry;
    return {klass, RPCKind::Unsupported, RPCKind::Unsupported};
}

NetworkViewID ViewIDFromScript(const OrvaneEngine::Layout::NetworkViewID& value)
{
    NetworkViewID id;
    // A type other than kSceneID counts as allocated, and its prefix is dropped. For a scene ID
    // the prefix must be put in after SetSceneID, which sets it to 0.
    if (value.type == NetworkViewID::kSceneID)
    {
        id.SetSceneID(value.id);
        id.ReplaceLevelPrefix(value.levelPrefix);
    }
    else
        id.SetAllocatedID(value.id);
    return id;
}

OrvaneEngine::Layout::NetworkViewID ViewIDToScript(const NetworkViewID& id)
{
    return OrvaneEngine::Layout::NetworkViewID{id.GetLevelPrefix(), id.GetIDValue(), id.GetType()};
}

template<class T>
T ReadValue(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// The caller's managed argument as the packer sees it.
RPCArgument ArgumentFromScript(ScriptingObjectPtr object)
{
    RPCArgument arg;
    if (object == nullptr)
    {
        arg.isNull = true;
        return arg;
    }
    MonoClass* klass = mono_object_get_class(object);
    arg.kind = RPCKindOfClass(klass);
    if (klass != nullptr)
        arg.typeName = mono_class_get_name(klass);
    // A size other than 0 marks the array kinds. An empty array keeps arrayCount 0 and no bytes,
    // which is distinct from a null argument, where isNull is set.
    const int elementSize = RPCArrayElementSize(arg.kind);
    if (elementSize != 0)
    {
        MonoArray* array = static_cast<MonoArray*>(object);
        const uintptr_t count = mono_array_length(array);
        // arrayCount holds 32 bits; a longer array is passed on as unsupported instead of with a
        // count that has wrapped round.
        if (count > 0xFFFFFFFFu)
        {
            arg.kind = RPCKind::Unsupported;
            return arg;
        }
        arg.arrayCount = static_cast<uint32_t>(count);
        if (count > 0)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(array, elementSize, 0));
            arg.arrayBytes.assign(bytes, bytes + count * static_cast<uintptr_t>(elementSize));
        }
        return arg;
    }
    switch (arg.kind)
    {
    case RPCKind::String:
    {
        // The runtime allocates this text, so it is copied into the argument and then released
        // with mono_free. A conversion that yields null becomes an empty string.
        char* text = mono_string_to_utf8(static_cast<MonoString*>(object));
        arg.stringValue = text != nullptr ? text : "";
        mono_free(text);
        break;
    }
    case RPCKind::Bool:
        arg.boolValue = ReadValue<bool>(mono_object_unbox(object));
        break;
    case RPCKind::Int:
        arg.intValue = ReadValue<int32_t>(mono_object_unbox(object));
        break;
    case RPCKind::Float:
        arg.floatValue = ReadValue<float>(mono_object_unbox(object));
        break;
    case RPCKind::NetworkPlayer:
        arg.intValue = ReadValue<OrvaneEngine::Layout::NetworkPlayer>(mono_object_unbox(object)).index;
        break;
    case RPCKind::ViewID:
        arg.viewID = ViewIDFromScript(ReadValue<OrvaneEngine::Layout::NetworkViewID>(mono_object_unbox(object)));
        break;
    case RPCKind::Vector3:
    {
        const auto v = ReadValue<OrvaneEngine::Layout::Vector3>(mono_object_unbox(object));
        arg.vector = Vector3f(v.x, v.y, v.z);
        break;
    }
    case RPCKind::Quaternion:
    {
        const auto q = ReadValue<OrvaneEngine::Layout::Quaternion>(mono_object_unbox(object));
        arg.quaternion = Quaternionf(q.x, q.y, q.z, q.w);
        break;
    }
    default:
        break;
    }
    return arg;
}

// Copies a value into the call's scratch memory; the runtime receives value types by address.
template<class T>
void* Scratch(ForwardLinearAllocator& scratch, const T& value)
{
    // The address stays good only while the allocator lives, so the allocator must outlast the
    // invoke that gets it.
    void* memory = scratch.allocate(sizeof(T), alignof(T));
    if (memory != nullptr)
        std::memcpy(memory, &value, sizeof(T));
    return memory;
}

// The invoker's form of one unpacked argument; null when the memory for it could not be had.
void* ArgumentToScript(const RPCArgument& arg, ScriptingClassPtr parameterClass, ForwardLinearAllocator& scratch,
                       bool& ok)
{
    // Two forms leave here, as mono_runtime_invoke expects: the address of the bare value for
    // value types, and the object itself for strings and arrays. ok turns false only for an array
    // that cannot be made or a kind with no script form. A failed Scratch shows as null with ok
    // still true, so the caller must test both.
    ok = true;
    switch (arg.kind)
    {
    case RPCKind::Bool:
        return Scratch(scratch, arg.boolValue);
    case RPCKind::Int:
        return Scratch(scratch, arg.intValue);
    case RPCKind::Float:
        return Scratch(scratch, arg.floatValue);
    case RPCKind::String:
        return mono_string_new_len(mono_domain_get(), arg.stringValue.data(), arg.stringValue.size());
    case RPCKind::NetworkPlayer:
        return Scratch(scratch, OrvaneEngine::Layout::NetworkPlayer{arg.intValue});
    case RPCKind::ViewID:
        return Scratch(scratch, ViewIDToScript(arg.viewID));
    case RPCKind::Vector3:
        return Scratch(scratch, OrvaneEngine::Layout::Vector3{arg.vector.x, arg.vector.y, arg.vector.z});
    case RPCKind::Quaternion:
        return Scratch(scratch,
                       OrvaneEngine::Layout::Quaternion{arg.quaternion.x, arg.quaternion.y, arg.quaternion.z, arg.quaternion.w});
    case RPCKind::MessageInfo:
        return Scratch(scratch, OrvaneEngine::Layout::NetworkMessageInfo{arg.info.timestamp, OrvaneEngine::Layout::NetworkPlayer{arg.info.sender},
                                                           ViewIDToScript(arg.info.viewID)});
    default:
        break;
    }
    const int elementSize = RPCArrayElementSize(arg.kind);
    if (elementSize == 0 || parameterClass == nullptr)
    {
        ok = false;
        return nullptr;
    }
    // The element class comes from the declared parameter, so the method gets the array type it
    // names; the class passed in must therefore be the array's, not the element's.
    MonoArray* array = mono_array_new(mono_domain_get(), parameterClass->elementClass, arg.arrayCount);
    if (array == nullptr)
    {
        ok = false;
        return nullptr;
    }
    // The length copied is that of arrayBytes, while the array was sized by arrayCount, so the two
    // must agree: three elements of 4 bytes need 12 bytes.
    if (arg.arrayCount > 0)
        std::memcpy(mono_array_addr_with_size(array, elementSize, 0), arg.arrayBytes.data(), arg.arrayBytes.size());
    return array;
}

MonoBehaviour* ScriptAt(Orvane::GameObject& gameObject, int index)
{
    if (gameObject.GetComponentClassIDAtIndex(index) != kClassMonoBehaviour)
        return nullptr;
    return static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index));
}

} // namespace

bool InvokeRPCMethodOnScript(MonoBehaviour& script, ScriptingMethodMono method, PeerKit::BitStream& stream,
                             const NetworkMessageInfo& info, const Object* context)
{
    const RPCMethodDeclaration declaration = DescribeRPCMethod(method);
    std::vector<RPCArgument> args;
    if (!UnpackRPCArguments(stream, declaration, info, args, context))
        return false;
    if (scripting_thread_current() == nullptr)
    {
        ErrorString("Thread is not attached to scripting runtime");
        return false;
    }
    // Fixed-size values live in the call's scratch blocks, freed when the call has been handled.
    ForwardLinearAllocator scratch(1024, kMemTempAlloc);
    std::vector<void*> params(args.size());
    for (size_t i = 0; i < args.size(); ++i)
    {
        bool ok = false;
        params[i] = ArgumentToScript(args[i], scripting_class_from_type(scripting_method_get_nth_argumenttype(
                                                  method.method, static_cast<int>(i))),
                                     scratch, ok);
        // Null is let through for a string, a reference that the method can receive as null. For
        // the value kinds it means the scratch memory could not be had, and going on would hand
        // the runtime a null address.
        if (!ok || (params[i] == nullptr && args[i].kind != RPCKind::String))
        {
            NetworkError(context,
                         "Failed to invoke arriving RPC method because the parameters didn't match the function "
                         "declaration. '%s' of '%s'.",
                         declaration.name.c_str(), declaration.className.c_str());
            return false;
        }
    }
    ScriptRef<MonoObject> instance(script.GetInstance());
    MonoException* exception = nullptr;
    ScriptingObjectPtr returned =
        mono_runtime_invoke(method.method, instance.Get(), params.empty() ? nullptr : params.data(), &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, script.GetInstanceID(), std::string());
        return false;
    }
    // The method may have destroyed its own script, so the returned object, which a coroutine
    // method gives back, is handed over only while the managed instance is still connected.
    if (returned != nullptr && MonoBehaviour::IsInstanceConnected(instance.Get()))
        script.HandleCoroutineReturnValue(method, returned);
    return true;
}

namespace
{

std::mutex& NamesMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::set<std::string>& RegisteredNames()
{
    static std::set<std::string> s_Names;
    return s_Names;
}
} // namespace

RPCKind RPCKindOfClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return RPCKind::Unsupported;
    // int[] has rank 1 and becomes IntArray; int[,] has rank 2 and is unsupported; int[][] has
    // rank 1, but its element class int[] is not in the table, so it is unsupported as well. A
    // lone byte is refused while byte[] is accepted.
    if (klass->rank == 1)
        return KindsOfClass(klass->elementClass).element;
    if (klass->rank != 0)
        return RPCKind::Unsupported;
    return KindsOfClass(klass).single;
}

RPCMethodDeclaration DescribeRPCMethod(ScriptingMethodMono method)
{
    RPCMethodDeclaration declaration;
    if (method.IsNull())
        return declaration;
    declaration.name = scripting_method_get_name(method.method);
    MonoClass* owner = mono_method_get_class(method.method);
    declaration.className = owner != nullptr ? mono_class_get_name(owner) : "";
    const int count = scripting_method_get_argument_count(method.method);
    // A negative count is held at 0, since as size_t it would ask for an enormous reservation; the
    // loop below then adds no parameter.
    declaration.parameters.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        declaration.parameters.push_back(
            RPCKindOfClass(scripting_class_from_type(scripting_method_get_nth_argumenttype(method.method, i))));
    return declaration;
}

// Gives one of three answers: 1 with out filled in, 0 when the script simply lacks the method and
// the search may go on, -1 when the call must stop and the reason has been logged. Nothing is
// written to out unless the answer is 1.
int FindRPCMethod(Object* script, const char* name, ScriptingMethodMono& out, const Object* context)
{
    MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(script);
    if (behaviour == nullptr)
    {
        NetworkError(context, "RPC call failed because the observed object is not a script.");
        return -1;
    }
    if (behaviour->GetInstance() == nullptr)
    {
        NetworkError(context, "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
        return -1;
    }
    const ScriptingMethodMono method = behaviour->FindMethod(name);
    if (method.IsNull())
        return 0;
    const ScriptingClassPtr rpc = GetCoreScriptingClasses().rPC;
    // With the attribute class itself missing, no method can be shown to carry it, so a found
    // method is refused.
    if (rpc == nullptr || !scripting_method_has_attribute(method.method, rpc))
    {
        NetworkError(context,
                     "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to "
                     "add the RPC attribute in front of the function declaration",
                     name, behaviour->GetScriptClassName().c_str());
        return -1;
    }
    out = method;
    return 1;
}

namespace
{
enum class RPCScripts
{
    kNone,
    kFound,
    kFailed // logged
};

// Hands each script on the object that has the named RPC method to `visit`, in component order,
// with whether it is the first; stops at the first refusal. A visited script's call may add or
// remove components, so the object is looked up again each round.
template<class Visit>
RPCScripts VisitRPCScripts(Orvane::GameObject& gameObject, const char* name, const Object* context, Visit&& visit)
{
    const int objectID = gameObject.GetInstanceID();
    bool found = false;
    for (int i = 0;; ++i)
    {
        Orvane::GameObject* current = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(objectID));
        if (current == nullptr || i >= current->GetComponentCount())
            break;
        MonoBehaviour* script = ScriptAt(*current, i);
        if (script == nullptr)
            continue;
        ScriptingMethodMono method;
        const int result = FindRPCMethod(script, name, method, context);
        if (result == 0)
            continue;
        // found is still false during the first visit, so the third argument is true only until
        // one visit has succeeded. A refusal ends the walk even when earlier scripts took the
        // call, and the answer is then kFailed, not kFound.
        if (result < 0 || !visit(*script, method, !found))
            return RPCScripts::kFailed;
        found = true;
    }
    return found ? RPCScripts::kFound : RPCScripts::kNone;
}
} // namespace

bool PackRPCParameters(Orvane::GameObject& gameObject, const char* name, PeerKit::BitStream& stream,
                       ScriptingArrayPtr args, const Object* context)
{
    // A null args means a call without arguments. The managed objects are converted once, before
    // the scripts are walked, and each matching script's declaration is then held against the same
    // list.
    std::vector<RPCArgument> arguments;
    if (args != nullptr)
    {
        const uintptr_t count = mono_array_length(args);
        arguments.reserve(count);
        for (uintptr_t i = 0; i < count; ++i)
            arguments.push_back(ArgumentFromScript(
                *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(args, sizeof(MonoObject*), i))));
    }
    const RPCScripts scripts =
        VisitRPCScripts(gameObject, name, context,
                        [&](MonoBehaviour&, ScriptingMethodMono method, bool first)
                        { return PackRPCArguments(stream, DescribeRPCMethod(method), arguments, first, context); });
    // One script whose declaration refuses the arguments fails the whole call, so neither RPCCall
    // nor RPCCallSpecificTarget sends a partly packed stream.
    if (scripts == RPCScripts::kFailed)
        return false;
    const bool found = scripts == RPCScripts::kFound;
    if (!found)
        NetworkError(context, "RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
                     name, gameObject.GetName());
    return found;
}

bool UnpackAndInvokeRPCMethod(Orvane::GameObject& gameObject, const char* name, PeerKit::BitStream& stream,
                              const PeerKit::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                              const Object* context)
{
    NetworkMessageInfo info;
    // The division turns milliseconds into seconds: 2500 becomes 2.5. Without a manager the sender
    // index below is -1.
    info.timestamp = static_cast<double>(timestamp) / 1000.0;
    NetworkManager* manager = GetNetworkManagerPtr();
    info.sender = manager != nullptr ? manager->GetIndexFromSystemAddress(sender) : -1;
    info.viewID = viewID;

    const uint32_t start = stream.GetReadOffset();
    const RPCScripts scripts =
        VisitRPCScripts(gameObject, name, context,
                        [&](MonoBehaviour& script, ScriptingMethodMono method, bool)
                        {
                            // Each script is given the arguments from the same bit; without the
                            // rewind, a second script with the method would start reading where
                            // the first one stopped.
                            stream.SetReadOffset(start);
                            return InvokeRPCMethodOnScript(script, method, stream, info, context);
                        });
    if (scripts == RPCScripts::kFailed)
        return false;
    const bool found = scripts == RPCScripts::kFound;
    if (!found)
        NetworkError(context, "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                     name, gameObject.GetName());
    return found;
}

// RegisterRPC installs this one handler for each name, so functionName tells which method is
// meant. The order matters: the header is read first, a call for one other player is passed on
// without a view, then the view and its group are checked, then the call is relayed, and only then
// does it run here. A bad header, an unknown view or a closed group ends the call with a log line
// and no relay.
void NetworkViewRPCCallScript(PeerKit::RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || parameters == nullptr || parameters->functionName == nullptr)
        return;
    const char* name = parameters->functionName;
    // Exactly the call's bits: the byte-rounded tail is no argument.
    PeerKit::BitStream stream;
    if (parameters->input != nullptr)
        stream.WriteBits(parameters->input, parameters->numberOfBitsOfData, false);

    RPCCallHeader header;
    if (!ReadRPCHeader(stream, header))
    {
        NetworkError(nullptr, "Malformed RPC '%s' from %s", name, parameters->sender.ToString(true).c_str());
        return;
    }
    NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name, header.mode & 3,
               parameters->sender.ToString(true).c_str());
    if ((header.mode & 3) == kRPCSpecificTarget && header.relay)
    {
        NetworkLog(nullptr, "Relaying RPC '%s' to player %d", name, header.targetPlayer);
        PeerKit::BitStream onward;
        // The read position is just past the header here, so what is left in the stream is the
        // arguments, and the header goes in as its own parameter. No view has been looked up, so
        // the object need not exist on this machine.
        BuildRelayedTargetCall(stream, header, onward);
        manager->PerformRPCRelaySpecific(name, onward, header.targetPlayer);
        return;
    }
    NetworkView* view = manager->ViewIDToNetworkView(header.viewID);
    if (view == nullptr)
    {
        NetworkWarning(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                       header.viewID.ToString().c_str());
        return;
    }
    // Tested before the relay, so a call in a group closed to this sender is neither passed on nor
    // run.
    if (!manager->MayReceiveFromPlayer(parameters->sender, view->GetGroup()))
    {
        NetworkInfo(view, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    const uint32_t argumentsStart = stream.GetReadOffset();
    // The relay sends the call's own bytes on, header included.
    stream.ResetReadPointer();
    manager->PeformRPCRelayAll(name, header.mode, header.viewID, view->GetGroup(), parameters->remoteTimestamp,
                               parameters->sender, stream);
    // Goes back past the header, which would otherwise be read as the first arguments.
    stream.SetReadOffset(argumentsStart);
    // The relay may have run scripts' events; the view is looked up again.
    view = manager->ViewIDToNetworkView(header.viewID);
    if (view == nullptr || view->GetGameObjectPtr() == nullptr)
        return;
    UnpackAndInvokeRPCMethod(view->GetGameObject(), name, stream, parameters->sender, header.viewID,
                             parameters->remoteTimestamp, view);
}

void RegisterRPC(const char* name)
{
    if (name == nullptr)
        return;
    {
        // The lock is held for the set alone and released before the manager is called: std::mutex
        // is not recursive, so a manager that asked for GetRegisteredScriptRPCNames meanwhile
        // would deadlock. The name is kept even when there is no manager yet, and a repeated name
        // leaves the set as it was.
        std::lock_guard<std::mutex> lock(NamesMutex());
        RegisteredNames().insert(name);
    }
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPC(name, &NetworkViewRPCCallScript);
}

std::vector<std::string> GetRegisteredScriptRPCNames()
{
    // The caller gets its own copy, sorted and without duplicates as the set holds it, and can
    // walk it after the lock is gone.
    std::lock_guard<std::mutex> lock(NamesMutex());
    return std::vector<std::string>(RegisteredNames().begin(), RegisteredNames().end());
}

// ---- The view's calls ----

void NetworkView::InitializeClass()
{
    RegisterMonoRPC(&RegisterRPC);
}

namespace
{
// The checks both sending forms make first.
NetworkManager* SendingManager(const NetworkView& view, const std::string& name)
{
    // A null result means the reason was already logged, so both callers simply return. The group
    // is asked about only once a connection exists.
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPeerType() == NetworkManager::kDisconnected)
    {
        NetworkError(&view, "Can't send RPC function since no connection was started.");
        return nullptr;
    }
    if (!manager->MaySend(view.GetGroup()))
    {
        NetworkInfo(&view, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return nullptr;
    }
    return manager;
}
} // namespace

void NetworkView::RPCCall(const std::string& name, int mode, ScriptingArrayPtr args)
{
    NetworkManager* manager = SendingManager(*this, name);
    if (manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    PeerKit::BitStream stream;
    RPCCallHeader header;
    header.viewID = m_ViewID;
    // Three bits of the mode are kept, while the low two choose the receivers: mode 6 stays 6 in
    // the header, and 6 & 3 = 2 makes it run here first. Mode 9 becomes 1.
    header.mode = mode & 7;
    if ((header.mode & 3) == kRPCSpecificTarget)
    {
        // Without its relay flag the receiver would read the first argument bit as one.
        NetworkError(this, "RPC '%s' not sent: mode %d selects one target, which takes a player", name.c_str(), mode);
        return;
    }
    if (!WriteRPCHeader(stream, header))
    {
        NetworkError(this, "RPC '%s' not sent: view ID %s has no wire form", name.c_str(), m_ViewID.ToString().c_str());
        return;
    }
    const uint32_t argumentsStart = stream.GetNumberOfBitsUsed();
    if (!PackRPCParameters(GetGameObject(), name.c_str(), stream, args, this))
        return;
    if ((header.mode & 3) == kRPCAll)
    {
        // The local call reads back the packed arguments, so the scripts here get them through the
        // same unpacking as remote ones. Its result is not looked at: when a local method throws,
        // the call still goes out as long as there is a manager.
        stream.SetReadOffset(argumentsStart);
        UnpackAndInvokeRPCMethod(GetGameObject(), name.c_str(), stream, manager->GetPlayerAddress(), m_ViewID,
                                 manager->GetTimestamp(), this);
        // The local call may have disconnected or destroyed: the manager is asked again.
        manager = GetNetworkManagerPtr();
        if (manager == nullptr)
            return;
    }
    manager->PerformRPC(name, header.mode, stream, m_ViewID, m_Group);
}

void NetworkView::RPCCallSpecificTarget(const std::string& name, int player, ScriptingArrayPtr args)
{
    NetworkManager* manager = SendingManager(*this, name);
    if (manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    RPCCallHeader header;
    header.viewID = m_ViewID;
    header.mode = kRPCSpecificTarget;
    const PlayerTable* entry = manager->GetPlayerEntry(player);
    // A client that asks for player 3 and has no entry for it marks the call as relayed with
    // target 3 and sends it to player 0, where NetworkViewRPCCallScript sees the flag and passes
    // it on. On the server a missing entry leaves nowhere to send it.
    if (entry == nullptr)
    {
        if (manager->IsServer())
        {
            NetworkError(this, "Can't send RPC function because the target is not connected to the server.");
            return;
        }
        // Another client: the server passes the call on.
        header.relay = true;
        header.targetPlayer = player;
        entry = manager->GetPlayerEntry(0);
        if (entry == nullptr)
        {
            NetworkError(this, "Can't send RPC function since no connection was started.");
            return;
        }
    }
    PeerKit::BitStream stream;
    // Written only now because the relay flag and the target are part of the header and are
    // settled above.
    if (!WriteRPCHeader(stream, header))
    {
        NetworkError(this, "RPC '%s' not sent: view ID %s has no wire form", name.c_str(), m_ViewID.ToString().c_str());
        return;
    }
    if (!PackRPCParameters(GetGameObject(), name.c_str(), stream, args, this))
        return;
    // With a relay, entry is player 0's and the final target travels only in the header.
    manager->PerformRPCSpecificTarget(name.c_str(), *entry, stream, m_Group);
}
