#pragma once
// MasterServer: the static script face of the master-server client: where the master server
// is, how often a registered host updates its row, registering and unregistering this server,
// and asking for and reading the host list of a game type.
#include "scripting-api/HostData.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class MasterServer
{
public:
    // The master server's address as text without its port; the setter keeps the port.
    static std::string get_ipAddress();
    static void set_ipAddress(const std::string& value);
    static int get_port();
    static void set_port(int value);
    static int get_updateRate();
    static void set_updateRate(int value);
    static bool get_dedicatedServer();
    static void set_dedicatedServer(bool value);

    static void RequestHostList(const std::string& gameTypeName);
    // The last host list received, one new record per host.
    static std::vector<HostData> PollHostList();
    static void RegisterHost(const std::string& gameTypeName, const std::string& gameName,
                             const std::string& comment = "");
    static void UnregisterHost();
    static void ClearHostList();
};
} // namespace OrvaneEngine
