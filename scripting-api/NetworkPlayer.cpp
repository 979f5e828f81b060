#include "scripting-api/NetworkPlayer.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace OrvaneEngine
{
NetworkPlayer::NetworkPlayer(const std::string& ip, int port)
{
    const std::string message = "A NetworkPlayer cannot be made from an address (" + ip + ":" + std::to_string(port) +
                                "); take it from Network.connections or a message's sender";
    ErrorString(message.c_str());
}

bool NetworkPlayer::IsThisPeer() const
{
    return index == GetNetworkManager().GetPlayerID();
}

std::string NetworkPlayer::get_ipAddress() const
{
    return IsThisPeer() ? GetLocalIP() : GetNetworkManager().GetIPAddress(index);
}
int NetworkPlayer::get_port() const
{
    NetworkManager& manager = GetNetworkManager();
    return IsThisPeer() ? manager.GetPort() : manager.GetPort(index);
}
std::string NetworkPlayer::get_guid() const
{
    NetworkManager& manager = GetNetworkManager();
    return IsThisPeer() ? manager.GetGUID() : manager.GetGUID(index);
}
std::string NetworkPlayer::get_externalIP() const
{
    return GetNetworkManager().GetExternalIP();
}
int NetworkPlayer::get_externalPort() const
{
    return GetNetworkManager().GetExternalPort();
}

bool NetworkPlayer::Equals(MonoObject* other) const
{
    if (other == nullptr || mono_object_get_class(other) != GetCoreScriptingClasses().networkPlayer)
        return false;
    NetworkPlayer boxed;
    std::memcpy(&boxed, mono_object_unbox(other), sizeof(boxed));
    return *this == boxed;
}
} // namespace OrvaneEngine
