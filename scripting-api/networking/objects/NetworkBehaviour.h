#pragma once
// NetworkBehaviour: the base of every scripted component that takes part in replication. It
// reaches its object's identity, carries the dirty bits of its synchronised variables, the
// callbacks the identity drives, and the sending side of commands, remote calls and events.
// The invoker table it owns maps a hash to the function that runs one received call.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkInvokers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkIdentity;
class NetworkReader;
class NetworkWriter;

// A set of connections that keeps the order they were added in (the observer rebuild walks it).
class ConnectionSet
{
public:
    // False when the connection (or none) is already a member.
    bool Add(const std::shared_ptr<NetworkConnection>& connection);
    bool Contains(const NetworkConnection* connection) const;
    size_t size() const { return m_Members.size(); }
    auto begin() const { return m_Members.begin(); }
    auto end() const { return m_Members.end(); }

private:
    std::vector<std::shared_ptr<NetworkConnection>> m_Members;
};

class NetworkBehaviour : public OrvaneEngine::MonoBehaviour
{
public:
    ~NetworkBehaviour() override;

    // ---- the identity and what it forwards ----
    NetworkIdentity* get_myView();
    bool get_localPlayerAuthority();
    bool get_isServer();
    bool get_isClient();
    bool get_isLocalPlayer();
    bool get_hasAuthority();
    // The three roles read through the identity once: each property above looks the identity up
    // again, which a step that asks all three for every object pays for three times.
    struct Roles
    {
        bool isServer = false;
        bool isClient = false;
        bool hasAuthority = false;
    };
    Roles GetRoles();
    NetworkInstanceId get_netId();
    std::shared_ptr<NetworkConnection> get_connectionToServer();
    std::shared_ptr<NetworkConnection> get_connectionToClient();
    int16_t get_playerControllerId();
    GameObjectRef get_gameObject() const;

    // ---- synchronised variables ----
    uint32_t get_syncVarDirtyBits() const { return m_SyncVarDirtyBits; }
    bool get_syncVarHookGuard() const { return m_SyncVarHookGuard; }
    void set_syncVarHookGuard(bool value) { m_SyncVarHookGuard = value; }
    float get_lastSendTime() const { return m_LastSendTime; }
    void SetDirtyBit(uint32_t bits) { m_SyncVarDirtyBits |= bits; }
    void ClearAllDirtyBits();
    int GetDirtyChannel();
    template<class T>
    void SetSyncVar(const T& value, T& field, uint32_t dirtyBit);
    void SetSyncVarGameObject(const GameObjectRef& newObject, GameObjectRef& objectField, uint32_t dirtyBit,
                              NetworkInstanceId& netIdField);

    // ---- the callbacks the identity drives ----
    virtual float GetNetworkSendInterval() { return 0.1f; }
    virtual int GetNetworkChannel() { return 0; }
    virtual bool OnCheckObserver(NetworkConnection& connection);
    virtual void OnSetLocalVisibility(bool visible);
    // True when the behaviour decides the object's observers (it fills the set).
    virtual bool OnRebuildObservers(ConnectionSet& observers, bool initialize);
    virtual void OnStopAuthority() {}
    virtual void OnStartAuthority() {}
    virtual void OnStartLocalPlayer() {}
    virtual void OnStartClient() {}
    virtual void OnStartServer() {}
    virtual void OnNetworkDestroy() {}
    virtual void PreStartClient() {}
    virtual void OnDeserialize(NetworkReader& reader, bool initialState);
    virtual bool OnSerialize(NetworkWriter& writer, bool initialState);

    // ---- sending a message the caller started and filled ----
    void SendCommandInternal(NetworkWriter& writer, int channelId, const std::string& cmdName);
    void SendRPCInternal(NetworkWriter& writer, int channelId, const std::string& rpcName);
    void SendEventInternal(NetworkWriter& writer, int channelId, const std::string& eventName);

    // ---- dispatch to this behaviour ----
    bool InvokeCommandDelegate(int32_t cmdHash, NetworkReader& reader);
    bool InvokeRpcDelegate(int32_t cmdHash, NetworkReader& reader);
    bool InvokeSyncEventDelegate(int32_t cmdHash, NetworkReader& reader);
    bool InvokeSyncListDelegate(int32_t cmdHash, NetworkReader& reader);
    bool InvokeCommand(int32_t cmdHash, NetworkReader& reader) { return InvokeCommandDelegate(cmdHash, reader); }
    bool InvokeRPC(int32_t cmdHash, NetworkReader& reader) { return InvokeRpcDelegate(cmdHash, reader); }
    bool InvokeSyncEvent(int32_t cmdHash, NetworkReader& reader) { return InvokeSyncEventDelegate(cmdHash, reader); }
    bool InvokeSyncList(int32_t cmdHash, NetworkReader& reader) { return InvokeSyncListDelegate(cmdHash, reader); }

    // ---- the invoker table ----
    static void RegisterCommandDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func);
    static void RegisterRpcDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func);
    static void RegisterEventDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func);
    static void RegisterSyncListDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func);
    static bool GetInvokerForHashCommand(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func);
    static bool GetInvokerForHashClientRpc(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func);
    static bool GetInvokerForHashSyncEvent(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func);
    static bool GetInvokerForHashSyncList(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func);
    static bool GetInvokerForHash(int32_t cmdHash, ZarnetInvokeType invokeType, MonoClass*& invokeClass,
                                  CmdDelegate& func);
    // The entry without copies, or none: the dispatch path reads it in place.
    static const Invoker* FindInvoker(int32_t cmdHash);
    static bool ContainsCommandDelegate(int32_t cmdHash);
    // The entry's debug text; empty for an unknown hash.
    static std::string GetInvoker(int32_t cmdHash);
    static void DumpInvokers();
    static std::string GetCmdHashHandlerName(int32_t cmdHash);
    static std::string GetCmdHashCmdName(int32_t cmdHash) { return GetCmdHashPrefixName(cmdHash, kCommandPrefix); }
    static std::string GetCmdHashRpcName(int32_t cmdHash) { return GetCmdHashPrefixName(cmdHash, kRpcPrefix); }
    static std::string GetCmdHashEventName(int32_t cmdHash) { return GetCmdHashPrefixName(cmdHash, kEventPrefix); }
    static std::string GetCmdHashListName(int32_t cmdHash) { return GetCmdHashPrefixName(cmdHash, kListPrefix); }
    static std::string GetCmdHashPrefixName(int32_t cmdHash, const std::string& prefix);
    static size_t InvokerCount();

    static void ResetForTests();

    // The class "OrvaneEngine.Networking.NetworkBehaviour" (abstract) in the library's image.
    static MonoClass* Register(MonoImage* image);
    static MonoClass* Class();

private:
    bool InvokeOfKind(int32_t cmdHash, NetworkReader& reader, ZarnetInvokeType type, bool exactClass, bool checkClass);
    static void AddInvoker(ZarnetInvokeType type, MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func);
    static void LogSyncVarChange(const NetworkBehaviour& behaviour, uint32_t dirtyBit, const std::string& oldValue,
                                 const std::string& newValue);
    template<class T>
    static std::string ValueText(const T& value);

    // Not a counted reference: the identity holds its behaviours, and a reference back would
    // keep both alive for ever. The instance id tells whether the identity still exists.
    NetworkIdentity* m_MyView = nullptr;
    int m_MyViewInstanceID = 0;
    uint32_t m_SyncVarDirtyBits = 0;
    float m_LastSendTime = 0.0f;
    bool m_SyncVarHookGuard = false;
};

template<class T>
std::string NetworkBehaviour::ValueText(const T& value)
{
    if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(value);
    else if constexpr (std::is_convertible_v<const T&, std::string>)
        return std::string(value);
    else
        return "(value)";
}

template<class T>
void NetworkBehaviour::SetSyncVar(const T& value, T& field, uint32_t dirtyBit)
{
    if (value == field)
        return;
    if (LogFilter::get_logDev())
        LogSyncVarChange(*this, dirtyBit, ValueText(field), ValueText(value));
    SetDirtyBit(dirtyBit);
    field = value;
}
} // namespace OrvaneEngine::Networking
