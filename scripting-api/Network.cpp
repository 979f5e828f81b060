#include "scripting-api/Network.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
namespace
{
NetworkManager& Manager()
{
    return GetNetworkManager();
}

// A group's bit in a removal mask; none for groups outside 0 to 31.
uint32_t GroupMask(int group)
{
    return group >= 0 && group < 32 ? 1u << group : 0u;
}
} // namespace

std::string Network::get_incomingPassword()
{
    return Manager().GetIncomingPassword();
}
void Network::set_incomingPassword(const std::string& value)
{
    Manager().SetIncomingPassword(value);
}
int Network::get_logLevel()
{
    return Manager().GetDebugLevel();
}
void Network::set_logLevel(int value)
{
    Manager().SetDebugLevel(value);
}

std::vector<NetworkPlayer> Network::get_connections()
{
    NetworkManager& manager = Manager();
    std::vector<int> indices(static_cast<size_t>(manager.GetConnectionCount()));
    if (!indices.empty())
        manager.GetConnections(indices.data());
    std::vector<NetworkPlayer> players;
    players.reserve(indices.size());
    for (int index : indices)
        players.push_back(NetworkPlayer{index});
    return players;
}

NetworkPlayer Network::get_player()
{
    return NetworkPlayer{Manager().GetPlayerID()};
}
bool Network::get_isClient()
{
    return Manager().IsClient();
}
bool Network::get_isServer()
{
    return Manager().IsServer();
}
int Network::get_peerType()
{
    return Manager().GetPeerType();
}
float Network::get_sendRate()
{
    return Manager().GetSendRate();
}
void Network::set_sendRate(float value)
{
    Manager().SetSendRate(value);
}
bool Network::get_isMessageQueueRunning()
{
    return Manager().GetMessageQueueRunning();
}
void Network::set_isMessageQueueRunning(bool value)
{
    Manager().SetMessageQueueRunning(value);
}
double Network::get_time()
{
    return Manager().GetTime();
}
int Network::get_minimumAllocatableViewIDs()
{
    return Manager().GetMinimumAllocatableViewIDs();
}
void Network::set_minimumAllocatableViewIDs(int value)
{
    Manager().SetMinimumAllocatableViewIDs(value);
}
bool Network::get_useNat()
{
    return Manager().GetUseNat();
}
void Network::set_useNat(bool value)
{
    Manager().SetUseNat(value);
}

std::string Network::get_natFacilitatorIP()
{
    return Manager().GetFacilitatorAddress(true).ToString(true);
}
void Network::set_natFacilitatorIP(const std::string& value)
{
    NetworkManager& manager = Manager();
    manager.SetFacilitatorAddress(PeerKit::SystemAddress(value.c_str(), manager.GetFacilitatorAddress(false).port));
}
int Network::get_natFacilitatorPort()
{
    return Manager().GetFacilitatorAddress(true).port;
}
void Network::set_natFacilitatorPort(int value)
{
    NetworkManager& manager = Manager();
    PeerKit::SystemAddress address = manager.GetFacilitatorAddress(false);
    address.port = ClampedPort(value);
    manager.SetFacilitatorAddress(address);
}

std::string Network::get_connectionTesterIP()
{
    return Manager().GetConnTesterAddress().ToString(false);
}
void Network::set_connectionTesterIP(const std::string& value)
{
    NetworkManager& manager = Manager();
    manager.SetConnTesterAddress(PeerKit::SystemAddress(value.c_str(), manager.GetConnTesterAddress().port));
}
int Network::get_connectionTesterPort()
{
    return Manager().GetConnTesterAddress().port;
}
void Network::set_connectionTesterPort(int value)
{
    NetworkManager& manager = Manager();
    PeerKit::SystemAddress address = manager.GetConnTesterAddress();
    address.port = ClampedPort(value);
    manager.SetConnTesterAddress(address);
}

int Network::get_maxConnections()
{
    return Manager().GetMaxConnections();
}
void Network::set_maxConnections(int value)
{
    Manager().SetMaxConnections(value);
}
std::string Network::get_proxyIP()
{
    return Manager().GetProxyAddress().ToString(false);
}
void Network::set_proxyIP(const std::string& value)
{
    NetworkManager& manager = Manager();
    manager.SetProxyAddress(PeerKit::SystemAddress(value.c_str(), manager.GetProxyAddress().port));
}
int Network::get_proxyPort()
{
    return Manager().GetProxyAddress().port;
}
void Network::set_proxyPort(int value)
{
    NetworkManager& manager = Manager();
    PeerKit::SystemAddress address = manager.GetProxyAddress();
    address.port = ClampedPort(value);
    manager.SetProxyAddress(address);
}
bool Network::get_useProxy()
{
    return Manager().GetUseProxy();
}
void Network::set_useProxy(bool value)
{
    Manager().SetUseProxy(value);
}
void Network::set_proxyPassword(const std::string& value)
{
    Manager().SetProxyPassword(value);
}

int Network::InitializeServer(int connections, int listenPort, bool useNat)
{
    return Manager().InitializeServer(connections, listenPort, useNat);
}
void Network::InitializeSecurity()
{
    Manager().InitializeSecurity();
}
int Network::Connect(const std::string& ip, int remotePort, const std::string& password)
{
    return Manager().Connect(ip, remotePort, 0, password);
}
int Network::Connect(const std::vector<std::string>& ips, int remotePort, const std::string& password)
{
    return Manager().Connect(ips, remotePort, 0, password);
}
int Network::ConnectGuid(const std::string& guid, const std::string& password)
{
    PeerKit::RakNetGUID server;
    if (!server.FromString(guid.c_str()))
        return -1;
    return Manager().Connect(server, 0, password);
}
int Network::Connect(const HostData* hostData, const std::string& password)
{
    if (hostData == nullptr)
        Scripting::RaiseNullException("Cannot connect to a null host");
    // The GUID is only good through the facilitator: without NAT the listed addresses are.
    if (!hostData->get_guid().empty() && hostData->get_useNat())
        return ConnectGuid(hostData->get_guid(), password);
    return Connect(hostData->get_ip(), hostData->get_port(), password);
}
void Network::Disconnect(int timeout)
{
    Manager().Disconnect(timeout, true);
}
void Network::CloseConnection(NetworkPlayer target, bool sendDisconnectionNotification)
{
    Manager().CloseConnection(target.index, sendDisconnectionNotification);
}

NetworkViewID Network::AllocateViewID()
{
    return NetworkViewID::FromNative(Manager().AllocateViewID());
}

ObjectRef<> Network::Instantiate(const ObjectRefBase& prefab, const Vector3& position, const Quaternion& rotation,
                                 int group)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(prefab.GetWrapper());
    ::Object* clone = Manager().Instantiate(native, Vector3f(position.x, position.y, position.z),
                                            Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w),
                                            static_cast<uint32_t>(group));
    return FaceOf<ObjectRef<>>(clone);
}

void Network::Destroy(const NetworkViewID& viewID)
{
    Manager().DestroyDelayed(viewID.ToNative());
}

void Network::Destroy(const GameObjectRef& gameObject)
{
    if (!gameObject)
        return;
    auto& object = static_cast<Orvane::GameObject&>(ObjectRefBase::NativeObjectOrRaise(gameObject.GetWrapper()));
    ::NetworkView* view = object.QueryComponent<::NetworkView>();
    if (view == nullptr)
    {
        ErrorStringObject("Couldn't destroy game object because no network view is attached to it.",
                          object.GetInstanceID());
        return;
    }
    Manager().DestroyDelayed(view->GetViewID());
}

void Network::DestroyPlayerObjects(NetworkPlayer player)
{
    Manager().DestroyPlayerObjects(player.index);
}
void Network::RemoveRPCs(NetworkPlayer player)
{
    Manager().RemoveRPCs(player.index, ::NetworkViewID(), 0xFFFFFFFFu);
}
void Network::RemoveRPCs(NetworkPlayer player, int group)
{
    Manager().RemoveRPCs(player.index, ::NetworkViewID(), GroupMask(group));
}
void Network::RemoveRPCs(const NetworkViewID& viewID)
{
    Manager().RemoveRPCs(-1, viewID.ToNative(), 0xFFFFFFFFu);
}
void Network::RemoveRPCsInGroup(int group)
{
    Manager().RemoveRPCs(-1, ::NetworkViewID(), GroupMask(group));
}
void Network::SetLevelPrefix(int prefix)
{
    Manager().SetLevelPrefix(prefix);
}
int Network::GetLastPing(NetworkPlayer player)
{
    return Manager().GetLastPing(player.index);
}
int Network::GetAveragePing(NetworkPlayer player)
{
    return Manager().GetAveragePing(player.index);
}
void Network::SetReceivingEnabled(NetworkPlayer player, int group, bool enabled)
{
    Manager().SetReceivingGroupEnabled(player.index, static_cast<uint32_t>(group), enabled);
}
void Network::SetSendingEnabled(int group, bool enabled)
{
    Manager().SetSendingGroupEnabled(static_cast<uint32_t>(group), enabled);
}
void Network::SetSendingEnabled(NetworkPlayer player, int group, bool enabled)
{
    Manager().SetSendingGroupEnabled(player.index, static_cast<uint32_t>(group), enabled);
}

int Network::TestConnection(bool forceTest)
{
    return Manager().TestConnection(false, forceTest);
}
int Network::TestConnectionNAT(bool forceTest)
{
    return Manager().TestConnection(true, forceTest);
}
bool Network::HavePublicAddress()
{
    return CheckForPublicAddress();
}
} // namespace OrvaneEngine
