// The network manager's match-making. The transport's match-making client does not exist yet:
// the match host and its address are worked out and kept, and stopping forgets the match this
// manager was started for; the requests and their responses come with that client.
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/LogFilter.h"

#include <unistd.h>

#include <array>

namespace OrvaneEngine::Networking
{
const char* const NetworkManager::kSecondLocalAddress = "127.0.0.1";
const char* const NetworkManager::kSecureScheme = "https://";
const char* const NetworkManager::kPlainScheme = "http://";
const char* const NetworkManager::kPortSeparator = ":";

namespace
{
std::string MachineName()
{
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return NetworkManager::kDefaultNetworkAddress;
    return std::string(name.data());
}
} // namespace

void NetworkManager::StartMatchMaker()
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager StartMatchMaker");
    SetMatchHost(matchHost, matchPort, true);
}

void NetworkManager::StopMatchMaker()
{
    matchInfo.reset();
}

void NetworkManager::SetMatchHost(const std::string& newHost, int port, bool useSecureScheme)
{
    std::string host = newHost;
    if (host == kDefaultNetworkAddress || host == kSecondLocalAddress)
        host = MachineName();
    const char* scheme = useSecureScheme ? kSecureScheme : kPlainScheme;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("SetMatchHost:%s", host.c_str()));
    matchHost = host;
    matchPort = port;
    m_MatchBaseUri = scheme + matchHost + kPortSeparator + std::to_string(matchPort);
}
} // namespace OrvaneEngine::Networking
