/*
 * Gives a game object its network id and tracks its roles on server and client, its authority and
 * its owning connection. OnStartServer and OnStartClient collect the object's behaviours into a
 * cache, and later callbacks and received calls are delivered through that cache, so nothing
 * reaches a behaviour before one of them has run. Received commands, remote calls, events and list
 * changes share one path: look up the hash, check its kind, find a behaviour of the right class
 * and run the function. Authority moves between server and client by AssignClientAuthority and
 * RemoveClientAuthority, which keep the owner link, the connection's set of owned objects and the
 * behaviours' callbacks in step. The id counter and the authority callback are shared by all
 * identities.
 */
#include "scripting-api/networking/objects/NetworkIdentity.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/networking/ManagedBase.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking
{
// Starts at 1 because 0 is the empty id, which SetNetworkInstanceId treats as having no id.
uint32_t NetworkIdentity::s_NextNetworkId = 1;
NetworkIdentity::ClientAuthorityCallback NetworkIdentity::clientAuthorityCallback;

namespace
{
// Gives "ClassName: message" for the log, with "exception" in place of the name when the object
// has no class.
std::string FailureText(const MonoException& e)
{
    MonoClass* klass = mono_object_get_class(const_cast<MonoException*>(&e));
    return std::string(klass != nullptr ? mono_class_get_name(klass) : "exception") + ": " + e.GetMessage();
}
} // namespace

// Null for an empty reference as well as for an object without an identity, so callers need one
// test. The result is a plain pointer and does not keep the identity alive.
NetworkIdentity* NetworkIdentity::FindOn(const GameObjectRef& gameObject)
{
    if (!gameObject)
        return nullptr;
    const ObjectRef<NetworkIdentity> identity = gameObject.GetComponent<NetworkIdentity>();
    return identity ? identity.GetWrapper() : nullptr;
}

GameObjectRef NetworkIdentity::get_gameObject() const
{
    return ComponentRef(const_cast<NetworkIdentity*>(this)).get_gameObject();
}

// Falls back to the text "null", so log lines can still be built when the game object is gone.
std::string NetworkIdentity::Name() const
{
    const GameObjectRef gameObject = get_gameObject();
    return gameObject ? gameObject.get_name() : std::string("null");
}

// The stored flag alone is not enough: it can still be set after the server has stopped. Code here
// that reads m_IsServer directly asks whether this object was started, not whether a server is
// running.
bool NetworkIdentity::get_isServer() const
{
    return m_IsServer && NetworkServer::get_active();
}

// ---- ids and flags ------------------------------------------------------------------------

NetworkInstanceId NetworkIdentity::GetNextNetworkId()
{
    const NetworkInstanceId id(s_NextNetworkId);
    // The counter never comes round to the empty id.
    if (s_NextNetworkId != 0xffffffffu)
        ++s_NextNetworkId;
    return id;
}

// Moves the counter past an id that came from elsewhere, so GetNextNetworkId does not hand it out
// again. With the counter at 7, id 41 moves it to 42, while id 5 leaves it at 7.
void NetworkIdentity::AddNetworkId(uint32_t id)
{
    if (id == 0xffffffffu)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Net id 4294967295 refused: the counter would come round to 0; it stays");
        return;
    }
    if (id >= s_NextNetworkId)
        s_NextNetworkId = id + 1;
}

// Id 0 also ends the server role, while any other id leaves the flag as it was.
void NetworkIdentity::SetNetworkInstanceId(NetworkInstanceId newNetId)
{
    netId = newNetId;
    if (newNetId.get_Value() == 0)
        m_IsServer = false;
}

void NetworkIdentity::SetNoServer()
{
    m_IsServer = false;
    SetNetworkInstanceId(NetworkInstanceId::zeroId);
}

// The flags are only added: passing false leaves a role that is already set, so this cannot be
// used to end one.
void NetworkIdentity::UpdateClientServer(bool isClientFlag, bool isServerFlag)
{
    m_IsClient |= isClientFlag;
    m_IsServer |= isServerFlag;
}

// The first valid id wins. Setting the same id again is accepted, but a different one is refused,
// and that includes the all-zero id once a valid one is set.
void NetworkIdentity::SetDynamicAssetId(const NetworkHash128& newAssetId)
{
    if (m_AssetId.IsValid() && !(m_AssetId == newAssetId))
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(
                Format("Asset id kept: the object already has asset id %s", m_AssetId.ToString().c_str()));
        return;
    }
    m_AssetId = newAssetId;
}

void NetworkIdentity::SetConnectionToServer(std::shared_ptr<NetworkConnection> connection)
{
    m_ConnectionToServer = std::move(connection);
}

// Besides being the link to the client, a connection set here marks the object as a player object
// for RemoveClientAuthority, which refuses to work on it.
void NetworkIdentity::SetConnectionToClient(std::shared_ptr<NetworkConnection> connection,
                                            int16_t newPlayerControllerId)
{
    m_PlayerControllerId = newPlayerControllerId;
    m_ConnectionToClient = std::move(connection);
}

// Fills the cache once; while it is set, later calls return at once, so a behaviour added
// afterwards is not picked up here. The order found is the order in which callbacks run and in
// which GetInvokeComponent searches.
void NetworkIdentity::CacheBehaviours()
{
    if (m_CachedBehaviours)
        return;
    // Set before the early returns, so an object without behaviours gets an empty cache, which
    // differs from one that was not filled yet.
    m_CachedBehaviours.emplace();
    const GameObjectRef gameObject = get_gameObject();
    if (!gameObject)
        return;
    const ScriptRef<MonoArray> found = gameObject.GetComponents<NetworkBehaviour>();
    if (!found)
        return;
    for (uintptr_t i = 0; i < found->length; ++i)
    {
        MonoObject* element =
            *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(found.Get(), sizeof(MonoObject*), i));
        if (element != nullptr)
            m_CachedBehaviours->emplace_back(static_cast<NetworkBehaviour*>(element));
    }
}

// Does nothing while the cache is unset. An exception from the callback leaves the loop, and the
// behaviours after it are not called; EachBehaviourGuarded is the form that carries on.
template<class Callback>
void NetworkIdentity::EachBehaviour(Callback&& callback)
{
    if (!m_CachedBehaviours)
        return;
    // A copy: a callback may destroy a behaviour. A destroyed one is passed over.
    const std::vector<ObjectRef<NetworkBehaviour>> behaviours = *m_CachedBehaviours;
    for (const ObjectRef<NetworkBehaviour>& behaviour : behaviours)
        if (behaviour)
            callback(*behaviour.GetWrapper());
}

// The try block sits inside the loop body, so a script exception costs only the behaviour that
// raised it. Other C++ exception types still pass through to the caller.
template<class Callback>
void NetworkIdentity::EachBehaviourGuarded(const char* what, Callback&& callback)
{
    EachBehaviour(
        [&](NetworkBehaviour& behaviour)
        {
            try
            {
                callback(behaviour);
            }
            catch (const MonoException& e)
            {
                Debug::LogError(Format("A behaviour's %s raised %s", what, FailureText(e).c_str()));
            }
        });
}

void NetworkIdentity::SetLocalPlayer(int16_t localPlayerControllerId)
{
    m_IsLocalPlayer = true;
    m_PlayerControllerId = localPlayerControllerId;
    // Taken before the flag changes, so OnStartAuthority runs only when authority is really gained
    // here. With local player authority set and no authority before, each behaviour gets
    // OnStartLocalPlayer and then OnStartAuthority; if authority was already held, it gets only
    // the first.
    const bool hadAuthority = m_HasAuthority;
    if (m_LocalPlayerAuthority)
        m_HasAuthority = true;
    EachBehaviour(
        [&](NetworkBehaviour& behaviour)
        {
            behaviour.OnStartLocalPlayer();
            if (m_LocalPlayerAuthority && !hadAuthority)
                behaviour.OnStartAuthority();
        });
}

void NetworkIdentity::SetNotLocalPlayer()
{
    m_IsLocalPlayer = false;
    // When server and local client run in the same process, the object keeps its authority,
    // because the one flag serves both roles.
    if (NetworkServer::get_active() && NetworkServer::get_localClientActive())
        return;
    m_HasAuthority = false;
}

// ---- client authority ---------------------------------------------------------------------

void NetworkIdentity::SetClientOwner(const std::shared_ptr<NetworkConnection>& connection)
{
    if (connection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("SetClientOwner without a connection on %s; refused", Name().c_str()));
        return;
    }
    // The owner is held weakly, so the identity does not keep a connection alive, and an owner
    // that no longer exists reads as none. Unlike AssignClientAuthority, this replaces a live
    // owner and sends no message.
    const std::shared_ptr<NetworkConnection> previous = clientAuthorityOwner.lock();
    if (previous != nullptr && LogFilter::get_logError())
        Debug::LogError("The object already has an owning connection; it is replaced");
    // The old owner's set follows: by it the old owner would still move the object, and its
    // disconnect would destroy it with its own.
    if (previous != nullptr && previous != connection)
        previous->RemoveOwnedObject(*this);
    clientAuthorityOwner = connection;
    connection->AddOwnedObject(*this);
}

// Callbacks run only on a change, so repeating the same value is harmless. The flag is set first,
// and a behaviour that reads it in the callback sees the new state.
void NetworkIdentity::ForceAuthority(bool authority)
{
    if (m_HasAuthority == authority)
        return;
    m_HasAuthority = authority;
    if (authority)
        OnStartAuthority();
    else
        OnStopAuthority();
}

// Objects without local player authority refuse the message, so their authority flag cannot be
// changed through here.
void NetworkIdentity::HandleClientAuthority(bool authority)
{
    if (!m_LocalPlayerAuthority)
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("Authority message for %s refused: the object has no local player authority", Name().c_str()));
        return;
    }
    ForceAuthority(authority);
}

// The checks come before any change, so a refusal leaves owner, flag and owned set untouched.
// Assigning the current owner again passes them and sends the message once more.
bool NetworkIdentity::AssignClientAuthority(const std::shared_ptr<NetworkConnection>& connection)
{
    if (!get_isServer())
    {
        if (LogFilter::get_logError())
            Debug::LogError("Authority not assigned: the object is not started on an active server");
        return false;
    }
    if (!m_LocalPlayerAuthority)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Authority not assigned: the object has no local player authority");
        return false;
    }
    const std::shared_ptr<NetworkConnection> owner = clientAuthorityOwner.lock();
    if (owner != nullptr && owner != connection)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Authority not assigned: %s has another owner", Name().c_str()));
        return false;
    }
    if (connection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Authority not assigned: no connection given for %s", Name().c_str()));
        return false;
    }
    clientAuthorityOwner = connection;
    connection->AddOwnedObject(*this);
    // The server gives up its own authority before the client is told that it has it. If the
    // server held none, as after an earlier assignment, no OnStopAuthority callback runs.
    ForceAuthority(false);
    NetworkSystem::ClientAuthorityMessage message;
    message.netId = netId;
    message.authority = true;
    connection->Send(MsgType::ClientAuthority, message);
    if (clientAuthorityCallback)
        clientAuthorityCallback(connection, *this, true);
    return true;
}

bool NetworkIdentity::RemoveClientAuthority(const std::shared_ptr<NetworkConnection>& connection)
{
    if (!get_isServer())
    {
        if (LogFilter::get_logError())
            Debug::LogError("Authority not removed: the object is not started on an active server");
        return false;
    }
    // A player object belongs to its client's connection, so its authority cannot be taken back
    // this way.
    if (m_ConnectionToClient != nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Authority not removed: the object is a player object");
        return false;
    }
    const std::shared_ptr<NetworkConnection> owner = clientAuthorityOwner.lock();
    if (owner == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Authority not removed: %s has no owner", Name().c_str()));
        return false;
    }
    // Only the current owner can be named here. The owner is known to exist at this point, so a
    // null connection is refused too, and the Send below has a valid target.
    if (owner != connection)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Authority not removed: %s has another owner", Name().c_str()));
        return false;
    }
    owner->RemoveOwnedObject(*this);
    clientAuthorityOwner.reset();
    // Authority returns to the server, so its behaviours get OnStartAuthority before the former
    // owner is sent its message.
    ForceAuthority(true);
    NetworkSystem::ClientAuthorityMessage message;
    message.netId = netId;
    message.authority = false;
    connection->Send(MsgType::ClientAuthority, message);
    if (clientAuthorityCallback)
        clientAuthorityCallback(connection, *this, false);
    return true;
}

// ---- behaviour callbacks ------------------------------------------------------------------

void NetworkIdentity::OnStartServer(bool allowNonZeroNetId)
{
    // A second start is ignored, which also keeps the observer containers below from being
    // replaced by empty ones.
    if (m_IsServer)
        return;
    m_IsServer = true;
    // The server holds authority unless the object is meant for a local player. With
    // m_LocalPlayerAuthority true it starts with none; with false it has it, and OnStartAuthority
    // runs at the end.
    m_HasAuthority = !m_LocalPlayerAuthority;
    m_Observers.emplace();
    m_ObserverConnectionIds.emplace();
    CacheBehaviours();
    // An id is settled before the object is registered, since registration is by id. Without
    // allowNonZeroNetId, an id that is already set ends the work here, before registration and
    // before any behaviour callback.
    if (netId.IsEmpty())
        netId = GetNextNetworkId();
    else if (!allowNonZeroNetId)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Not started on the server: net id %s already set on %s", netId.ToString().c_str(),
                                   Name().c_str()));
        return;
    }
    if (LogFilter::get_logDev())
        Debug::Log(Format("Started on the server: %s net id %s", Name().c_str(), netId.ToString().c_str()));
    NetworkServer::get_instance().SetLocalObjectOnServer(netId, get_gameObject());
    EachBehaviourGuarded("OnStartServer", [](NetworkBehaviour& behaviour) { behaviour.OnStartServer(); });
    // With a local client in the same process, the object is entered in the client's table as well
    // and gets its client callbacks right after the server ones.
    if (NetworkClient::get_active() && NetworkServer::get_localClientActive())
    {
        ClientScene::SetLocalObject(netId, get_gameObject());
        OnStartClient();
    }
    if (m_HasAuthority)
        OnStartAuthority();
}

void NetworkIdentity::OnStartClient()
{
    m_IsClient = true;
    CacheBehaviours();
    if (LogFilter::get_logDev())
        Debug::Log(Format("Started on the client: %s net id %s local player authority %s", Name().c_str(),
                          netId.ToString().c_str(), m_LocalPlayerAuthority ? "True" : "False"));
    // PreStartClient and OnStartClient run as a pair for one behaviour before the next one is
    // reached, so a behaviour cannot count on the others having finished PreStartClient. If
    // PreStartClient raises, OnStartClient of that behaviour is skipped.
    EachBehaviourGuarded("OnStartClient",
                         [](NetworkBehaviour& behaviour)
                         {
                             behaviour.PreStartClient();
                             behaviour.OnStartClient();
                         });
}

void NetworkIdentity::OnStartAuthority()
{
    EachBehaviourGuarded("OnStartAuthority", [](NetworkBehaviour& behaviour) { behaviour.OnStartAuthority(); });
}

void NetworkIdentity::OnStopAuthority()
{
    EachBehaviourGuarded("OnStopAuthority", [](NetworkBehaviour& behaviour) { behaviour.OnStopAuthority(); });
}

void NetworkIdentity::OnNetworkDestroy()
{
    // The flag is cleared only after the callbacks, so behaviours still find the object in its
    // server role while they clean up.
    EachBehaviour([](NetworkBehaviour& behaviour) { behaviour.OnNetworkDestroy(); });
    m_IsServer = false;
}

// ---- received calls -----------------------------------------------------------------------

void NetworkIdentity::HandleCall(HandlerKind kind, int32_t cmdHash, NetworkReader& reader)
{
    // Both tables are indexed by the value of HandlerKind, so their order has to follow that enum;
    // a new kind needs an entry in each.
    static constexpr const char* kWhat[] = {"Command", "ClientRpc", "SyncEvent", "SyncList"};
    static constexpr ZarnetInvokeType kType[] = {ZarnetInvokeType::Command, ZarnetInvokeType::ClientRpc,
                                                 ZarnetInvokeType::SyncEvent, ZarnetInvokeType::SyncList};
    const int index = static_cast<int>(kind);
    if (!get_gameObject())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("%s %s received for a destroyed object, net id %s", kWhat[index],
                                     NetworkBehaviour::GetCmdHashHandlerName(cmdHash).c_str(),
                                     netId.ToString().c_str()));
        return;
    }
    // The hash must be registered for the kind of message that carried it: a hash registered as a
    // ClientRpc is refused when it arrives as a Command.
    const Invoker* invoker = NetworkBehaviour::FindInvoker(cmdHash);
    if (invoker == nullptr || invoker->invokeType != kType[index] || !invoker->invokeFunction)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("No %s invoker for %s on %s, net id %s", kWhat[index],
                                   NetworkBehaviour::GetCmdHashHandlerName(cmdHash).c_str(), Name().c_str(),
                                   netId.ToString().c_str()));
        return;
    }
    NetworkBehaviour* component = nullptr;
    if (!GetInvokeComponent(cmdHash, invoker->invokeClass, component))
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("%s %s: no behaviour to run it, net id %s", kWhat[index],
                                     NetworkBehaviour::GetCmdHashHandlerName(cmdHash).c_str(),
                                     netId.ToString().c_str()));
        return;
    }
    // Whatever the function reads is its own business; a read past the message raises to the
    // receive loop's guard.
    const CmdDelegate::Function function = invoker->invokeFunction.get_Function();
    // Runs from a local copy, so the call does not read the table entry again while the function
    // is running.
    function(*component, reader);
}

void NetworkIdentity::HandleCommand(int32_t cmdHash, NetworkReader& reader)
{
    HandleCall(HandlerKind::Command, cmdHash, reader);
}

void NetworkIdentity::HandleRPC(int32_t cmdHash, NetworkReader& reader)
{
    HandleCall(HandlerKind::Rpc, cmdHash, reader);
}

void NetworkIdentity::HandleSyncEvent(int32_t cmdHash, NetworkReader& reader)
{
    HandleCall(HandlerKind::SyncEvent, cmdHash, reader);
}

void NetworkIdentity::HandleSyncList(int32_t cmdHash, NetworkReader& reader)
{
    HandleCall(HandlerKind::SyncList, cmdHash, reader);
}

// Returns the first live behaviour whose class is the invoker's or derives from it. With two
// behaviours of the same class on one object, the earlier one in the cache gets the call.
bool NetworkIdentity::GetInvokeComponent(int32_t cmdHash, MonoClass* invokeClass, NetworkBehaviour*& invokeComponent)
{
    invokeComponent = nullptr;
    if (m_CachedBehaviours)
        for (const ObjectRef<NetworkBehaviour>& behaviour : *m_CachedBehaviours)
            if (behaviour && ClassIsOrDerivesFrom(mono_object_get_class(behaviour.GetWrapper()), invokeClass))
            {
                invokeComponent = behaviour.GetWrapper();
                return true;
            }
    if (LogFilter::get_logError())
        Debug::LogError(Format("No behaviour of the invoker's class for %s on %s, net id %s",
                               NetworkBehaviour::GetCmdHashHandlerName(cmdHash).c_str(), Name().c_str(),
                               netId.ToString().c_str()));
    return false;
}

// ---- engine entries -----------------------------------------------------------------------

void NetworkIdentity::ZarnetStaticUpdate()
{
    // The order is fixed: server, then clients, then the scene step, so clients update after the
    // server has done its work for this call.
    NetworkServer::Update();
    NetworkClient::UpdateClients();
    NetworkManager::UpdateScene();
}

void NetworkIdentity::OnDestroy()
{
    // Only a started object on an active server is handed on for destruction; on a pure client
    // nothing happens here.
    if (m_IsServer && NetworkServer::get_active())
        NetworkServer::Destroy(get_gameObject());
}

// One writer shared by all callers. Its content lasts only until the next user rewinds it, so it
// must not be held across another use.
NetworkWriter& NetworkIdentity::UpdateWriter()
{
    static NetworkWriter s_Writer;
    return s_Writer;
}

void NetworkIdentity::ResetForTests()
{
    // Ids begin at 1 again, so identities left over from an earlier test may share ids with new
    // ones.
    s_NextNetworkId = 1;
    clientAuthorityCallback = nullptr;
    UpdateWriter().SeekZero();
}

namespace
{
// The two id values as stored values: a prefab's asset id and a scene object's id travel with
// the object into scenes, bundles and copies made by Instantiate.
void RegisterStoredIdTypes(MonoImage* image, MonoClass*& hashClass, MonoClass*& sceneIdClass)
{
    MonoClass* byte = mono_class_from_name(mono_get_corlib(), "System", "Byte");
    MonoClass* uint32 = mono_class_from_name(mono_get_corlib(), "System", "UInt32");
    hashClass = ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkHash128")
                    .ValueType(static_cast<int>(sizeof(NetworkHash128)))
                    .Sealed()
                    .Serializable()
                    .CppType<NetworkHash128>();
    static const char* const kByteNames[16] = {"byte0",  "byte1",  "byte2",  "byte3", "byte4",  "byte5",
                                               "byte6",  "byte7",  "byte8",  "byte9", "byte10", "byte11",
                                               "byte12", "byte13", "byte14", "byte15"};
    static_assert(sizeof(NetworkHash128) == 16, "the sixteen bytes are the whole value");
    // The index serves as the field's byte offset, which holds because the struct is sixteen
    // single bytes without padding, as asserted above: byte5 lies at offset 5.
    for (int index = 0; index < 16; ++index)
        ManagedClassBuilder(hashClass).AddField({kByteNames[index], MONO_TYPE_U1, byte, index});
    static_assert(sizeof(NetworkSceneId) == sizeof(uint32_t), "the id is its one value");
    sceneIdClass = ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkSceneId")
                       .ValueType(static_cast<int>(sizeof(NetworkSceneId)))
                       .Sealed()
                       .Serializable()
                       .CppType<NetworkSceneId>();
    ManagedClassBuilder(sceneIdClass).AddField({"m_Value", MONO_TYPE_U4, uint32, 0});
}
} // namespace

MonoClass* NetworkIdentity::Register(MonoImage* image)
{
    MonoClass* hashClass = nullptr;
    MonoClass* sceneIdClass = nullptr;
    // Must come before the stored fields below, which need both classes as their types.
    RegisterStoredIdTypes(image, hashClass, sceneIdClass);
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkIdentity");
    builder.Parent(MonoBehaviourBaseClass())
        .Sealed()
        .CppType<NetworkIdentity>()
        .Method<&NetworkIdentity::ZarnetStaticUpdate>("ZarnetStaticUpdate",
                                                      METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC)
        .Method<&NetworkIdentity::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE);
    // What a prefab or a scene object says of itself is stored; the roles and links a session
    // gives it are not.
    UI::StoredFields fields(builder);
    fields.Value("m_SceneId", sceneIdClass, ORVANE_SCRIPT_FIELD_OFFSET(NetworkIdentity, m_SceneId));
    fields.Value("m_AssetId", hashClass, ORVANE_SCRIPT_FIELD_OFFSET(NetworkIdentity, m_AssetId));
    fields.Bool("m_ServerOnly", ORVANE_SCRIPT_FIELD_OFFSET(NetworkIdentity, m_ServerOnly));
    fields.Bool("m_LocalPlayerAuthority", ORVANE_SCRIPT_FIELD_OFFSET(NetworkIdentity, m_LocalPlayerAuthority));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking
