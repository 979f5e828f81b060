/*
 * Gives a networked script its view of the NetworkIdentity on the same object and the plumbing for
 * synchronised state and remote calls. Role, id and connection queries go through get_myView,
 * which caches the identity and falls back to neutral values without one. Setters mark bits in a
 * dirty mask, GetDirtyChannel tells when they are due, and ClearAllDirtyBits restarts the wait.
 * Outgoing calls check the role, finish the caller's message and pass it on; incoming ones are
 * found by hash and run through InvokeOfKind.
 */
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <algorithm>

namespace OrvaneEngine::Networking
{
// Returns false and changes nothing if the connection is already a member. Members keep the order
// in which they were added, and the set shares ownership of them.
bool ConnectionSet::Add(const std::shared_ptr<NetworkConnection>& connection)
{
    if (Contains(connection.get()))
        return false;
    m_Members.push_back(connection);
    return true;
}

// Compares addresses, so two connection objects with equal contents are two members. The scan is
// linear.
bool ConnectionSet::Contains(const NetworkConnection* connection) const
{
    return std::any_of(m_Members.begin(), m_Members.end(),
                       [connection](const std::shared_ptr<NetworkConnection>& member)
                       { return member.get() == connection; });
}

NetworkBehaviour::~NetworkBehaviour() = default;

GameObjectRef NetworkBehaviour::get_gameObject() const
{
    return ComponentRef(const_cast<NetworkBehaviour*>(this)).get_gameObject();
}

// Finds the identity on this object and remembers it. A failed search is not remembered: the next
// call searches again, so an identity added later is found, and the error is logged each time
// until then.
NetworkIdentity* NetworkBehaviour::get_myView()
{
    // A destroyed identity counts as none: look again. While its engine object exists, the
    // engine holds the identity, so the kept pointer is valid.
    if (m_MyView != nullptr && m_MyViewInstanceID != 0 &&
        ObjectRefBase::DoesObjectWithInstanceIDExist(m_MyViewInstanceID))
        return m_MyView;
    NetworkIdentity* identity = NetworkIdentity::FindOn(get_gameObject());
    m_MyView = identity;
    // The instance id is kept beside the pointer because it can be checked after the object is
    // destroyed, when the pointer must not be followed. An id of 0 means that nothing is cached.
    m_MyViewInstanceID = identity != nullptr ? ObjectRef<NetworkIdentity>(identity).GetInstanceID() : 0;
    if (identity == nullptr && LogFilter::get_logError())
        Debug::LogError("This behaviour's object has no NetworkIdentity");
    return identity;
}

bool NetworkBehaviour::get_localPlayerAuthority()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr && view->get_localPlayerAuthority();
}

bool NetworkBehaviour::get_isServer()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr && view->get_isServer();
}

bool NetworkBehaviour::get_isClient()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr && view->get_isClient();
}

bool NetworkBehaviour::get_isLocalPlayer()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr && view->get_isLocalPlayer();
}

bool NetworkBehaviour::get_hasAuthority()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr && view->get_hasAuthority();
}

// Reads three roles after a single identity lookup, where the separate getters would repeat it.
// Without an identity the result is a default Roles.
NetworkBehaviour::Roles NetworkBehaviour::GetRoles()
{
    NetworkIdentity* view = get_myView();
    if (view == nullptr)
        return Roles();
    return Roles{view->get_isServer(), view->get_isClient(), view->get_hasAuthority()};
}

NetworkInstanceId NetworkBehaviour::get_netId()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr ? view->get_netId() : NetworkInstanceId();
}

std::shared_ptr<NetworkConnection> NetworkBehaviour::get_connectionToServer()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr ? view->get_connectionToServer() : nullptr;
}

std::shared_ptr<NetworkConnection> NetworkBehaviour::get_connectionToClient()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr ? view->get_connectionToClient() : nullptr;
}

// Returns -1 without an identity, because 0 is a valid player id.
int16_t NetworkBehaviour::get_playerControllerId()
{
    NetworkIdentity* view = get_myView();
    return view != nullptr ? view->get_playerControllerId() : int16_t(-1);
}

// Also restarts the send interval, so a change made right after this call waits for a full
// interval before GetDirtyChannel reports it.
void NetworkBehaviour::ClearAllDirtyBits()
{
    m_LastSendTime = NetworkScriptTime();
    m_SyncVarDirtyBits = 0;
}

// Returns the channel to send on, or -1 when nothing is due. Both conditions must hold: with an
// interval of 0.1 and the last send at 5.0, a dirty behaviour gives -1 at 5.05 and its channel at
// 5.2.
int NetworkBehaviour::GetDirtyChannel()
{
    // Both times are widened before the subtraction, so the difference is taken in double.
    const double elapsed = static_cast<double>(NetworkScriptTime()) - static_cast<double>(m_LastSendTime);
    if (elapsed > static_cast<double>(GetNetworkSendInterval()) && m_SyncVarDirtyBits != 0)
        return GetNetworkChannel();
    return -1;
}

void NetworkBehaviour::LogSyncVarChange(const NetworkBehaviour& behaviour, uint32_t dirtyBit,
                                        const std::string& oldValue, const std::string& newValue)
{
    MonoClass* klass = mono_object_get_class(const_cast<NetworkBehaviour*>(&behaviour));
    Debug::Log(Format("Synchronised variable of %s, bit %u: %s to %s",
                      klass != nullptr ? mono_class_get_name(klass) : "?", dirtyBit, oldValue.c_str(),
                      newValue.c_str()));
}

// Stores a new object and its net id and marks the bit, but only if the net id differs from that
// of the object held now. A null object or one without an identity counts as id 0, so clearing a
// field that held id 7 is a change from 7 to 0.
void NetworkBehaviour::SetSyncVarGameObject(const GameObjectRef& newObject, GameObjectRef& objectField,
                                            uint32_t dirtyBit, NetworkInstanceId& netIdField)
{
    // While the guard is set the call does nothing at all: neither field is written and no bit is
    // marked.
    if (m_SyncVarHookGuard)
        return;
    uint32_t newId = 0;
    if (newObject)
        if (NetworkIdentity* identity = NetworkIdentity::FindOn(newObject))
        {
            newId = identity->get_netId().get_Value();
            if (newId == 0 && LogFilter::get_logWarn())
                Debug::LogWarning(
                    Format("Synchronised object %s has net id 0 (not spawned?)", newObject.get_name().c_str()));
        }
    uint32_t oldId = 0;
    // An object held without an identity counts as id 0.
    if (objectField)
        if (NetworkIdentity* identity = NetworkIdentity::FindOn(objectField))
            oldId = identity->get_netId().get_Value();
    // Ids decide here, not the objects themselves. Replacing one object of id 0 with another
    // therefore leaves the field as it was.
    if (newId == oldId)
        return;
    if (LogFilter::get_logDev())
    {
        MonoClass* klass = mono_object_get_class(this);
        Debug::Log(Format("Synchronised object of %s, bit %u: net id %u to %u",
                          klass != nullptr ? mono_class_get_name(klass) : "?", dirtyBit, oldId, newId));
    }
    m_SyncVarDirtyBits |= dirtyBit;
    objectField = newObject;
    netIdField = NetworkInstanceId(newId);
}

bool NetworkBehaviour::OnCheckObserver(NetworkConnection&)
{
    return true;
}

void NetworkBehaviour::OnSetLocalVisibility(bool) {}

bool NetworkBehaviour::OnRebuildObservers(ConnectionSet&, bool)
{
    return false;
}

// Consumes the packed mask that OnSerialize writes for an update. Without this read the next data
// in the same reader would start one byte off.
void NetworkBehaviour::OnDeserialize(NetworkReader& reader, bool initialState)
{
    if (!initialState)
        reader.ReadPackedUInt32();
}

// Writes a mask of 0 for an update and nothing for the initial state. The pair must stay in step,
// so an override that changes this layout has to change OnDeserialize too.
bool NetworkBehaviour::OnSerialize(NetworkWriter& writer, bool initialState)
{
    if (!initialState)
        writer.WritePackedUInt32(0);
    return false;
}

// Sends only for the local player or an object with authority, and only over a ready connection.
// On an early return the writer is left unfinished and nothing is sent.
void NetworkBehaviour::SendCommandInternal(NetworkWriter& writer, int channelId, const std::string&)
{
    if (!get_isLocalPlayer() && !get_hasAuthority())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("Command not sent: this object has no authority");
        return;
    }
    const std::shared_ptr<NetworkConnection>& ready = ClientScene::get_readyConnection();
    if (ready == nullptr)
    {
        if (LogFilter::get_logError())
        {
            const std::shared_ptr<NetworkConnection> toServer = get_connectionToServer();
            Debug::LogError(Format("Command not sent: no ready connection (connection to server: %s)",
                                   toServer != nullptr ? toServer->ToString().c_str() : "null"));
        }
        return;
    }
    // The message must be closed before it is sent, since that fills in its size. The caller has
    // already started it and written the arguments.
    writer.FinishMessage();
    ready->SendWriter(writer, channelId);
}

// The test is on this object being started on the server, whereas SendEventInternal asks only
// whether a server is active.
void NetworkBehaviour::SendRPCInternal(NetworkWriter& writer, int channelId, const std::string&)
{
    if (!get_isServer())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("Remote call not sent: the object is not started on the server");
        return;
    }
    writer.FinishMessage();
    NetworkServer::SendWriterToReady(get_gameObject(), writer, channelId);
}

void NetworkBehaviour::SendEventInternal(NetworkWriter& writer, int channelId, const std::string&)
{
    if (!NetworkServer::get_active())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("Event not sent: no server is active");
        return;
    }
    writer.FinishMessage();
    NetworkServer::SendWriterToReady(get_gameObject(), writer, channelId);
}

// Runs the registered function for a hash and tells whether it did. An unknown hash, another kind
// of call or an unfitting class returns false before the reader is touched.
bool NetworkBehaviour::InvokeOfKind(int32_t cmdHash, NetworkReader& reader, ZarnetInvokeType type, bool exactClass,
                                    bool checkClass)
{
    const Invoker* invoker = FindInvoker(cmdHash);
    if (invoker == nullptr || invoker->invokeType != type || !invoker->invokeFunction)
        return false;
    if (checkClass)
    {
        MonoClass* own = mono_object_get_class(this);
        // The exact test accepts only the registering class. The other also accepts derived
        // classes, so a handler registered for a base class works on its subclasses.
        const bool matches = exactClass ? own == invoker->invokeClass : ClassIsOrDerivesFrom(own, invoker->invokeClass);
        if (!matches)
            return false;
    }
    // A copy of the function: the call may register more invokers.
    const CmdDelegate::Function function = invoker->invokeFunction.get_Function();
    function(*this, reader);
    return true;
}

bool NetworkBehaviour::InvokeCommandDelegate(int32_t cmdHash, NetworkReader& reader)
{
    return InvokeOfKind(cmdHash, reader, ZarnetInvokeType::Command, false, true);
}

bool NetworkBehaviour::InvokeRpcDelegate(int32_t cmdHash, NetworkReader& reader)
{
    return InvokeOfKind(cmdHash, reader, ZarnetInvokeType::ClientRpc, false, true);
}

// The class is not checked here, so the hash and the kind alone select the function.
bool NetworkBehaviour::InvokeSyncEventDelegate(int32_t cmdHash, NetworkReader& reader)
{
    return InvokeOfKind(cmdHash, reader, ZarnetInvokeType::SyncEvent, false, false);
}

// Demands the exact class: a function registered for a base class is not run on an object of a
// derived one.
bool NetworkBehaviour::InvokeSyncListDelegate(int32_t cmdHash, NetworkReader& reader)
{
    return InvokeOfKind(cmdHash, reader, ZarnetInvokeType::SyncList, true, true);
}

// Looks up the parent class at once, so OrvaneEngine.dll must be loaded with its MonoBehaviour
// before this runs. CppType records the C++ type that Class later searches by, so Register has to
// come first.
MonoClass* NetworkBehaviour::Register(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkBehaviour")
        .Parent(monoBehaviour)
        .CppType<NetworkBehaviour>();
}

MonoClass* NetworkBehaviour::Class()
{
    return mono_orvane_class_for_cpp_type(typeid(NetworkBehaviour));
}
} // namespace OrvaneEngine::Networking
