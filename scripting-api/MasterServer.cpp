/*
 * Forwards the script's static calls to the client that GetMasterServerInterface returns, keeping
 * no state of its own. Address and port are parts of one native value, so each of their setters
 * reads the current value and writes back a whole one. RequestHostList asks for hosts and
 * PollHostList reads those received.
 */
#include "scripting-api/MasterServer.h"

#include "Platform/Transport/SystemAddress.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkUtility.h"

namespace OrvaneEngine
{
namespace
{
MasterServerInterface& Master()
{
    return GetMasterServerInterface();
}
} // namespace

std::string MasterServer::get_ipAddress()
{
    return Master().GetMasterServerAddress().ToString(false);
}
void MasterServer::set_ipAddress(const std::string& value)
{
    MasterServerInterface& master = Master();
    // The current port goes into the new address, so a port set earlier survives a change of
    // address.
    master.SetMasterServerAddress(PeerKit::SystemAddress(value.c_str(), master.GetMasterServerAddress().port));
}
int MasterServer::get_port()
{
    return Master().GetMasterServerAddress().port;
}
void MasterServer::set_port(int value)
{
    MasterServerInterface& master = Master();
    PeerKit::SystemAddress address = master.GetMasterServerAddress();
    // A script may pass any int, so it is clamped before it goes into the copied address, whose
    // other parts stay as they were.
    address.port = ClampedPort(value);
    master.SetMasterServerAddress(address);
}
int MasterServer::get_updateRate()
{
    return Master().GetUpdateRate();
}
void MasterServer::set_updateRate(int value)
{
    Master().SetUpdateRate(value);
}
bool MasterServer::get_dedicatedServer()
{
    return Master().GetDedicatedServer();
}
void MasterServer::set_dedicatedServer(bool value)
{
    Master().SetDedicatedServer(value);
}

void MasterServer::RequestHostList(const std::string& gameTypeName)
{
    Master().QueryHostList(gameTypeName);
}
std::vector<HostData> MasterServer::PollHostList()
{
    std::vector<HostData> hosts;
    // The leading :: picks the engine's record, while plain HostData is the script's. An empty
    // native list gives an empty vector.
    for (const ::HostData& native : Master().PollHostList())
        hosts.push_back(HostData::FromNative(native));
    return hosts;
}
void MasterServer::RegisterHost(const std::string& gameTypeName, const std::string& gameName,
                                const std::string& comment)
{
    Master().RegisterHost(gameTypeName, gameName, comment);
}
void MasterServer::UnregisterHost()
{
    Master().UnregisterHost();
}
void MasterServer::ClearHostList()
{
    Master().ClearHostList();
}
} // namespace OrvaneEngine
