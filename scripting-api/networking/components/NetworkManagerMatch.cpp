// The network manager's match-making: it adds the transport's match-making client to its own
// object, points it at the match host, and acts on the replies: a created match starts a host, a
// joined one a client, a list is kept for the on-screen controls. Reply lines are the replies'
// own text forms, which show whether a token is set and never the token.
#include "Runtime/Utilities/Format.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/Transport/Types/Utility.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/LogFilter.h"

#include <unistd.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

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

// The match's token registered for its network, and the match as the host or client start takes
// it; none, with an error line, when the service handed out a token that is no token.
std::optional<MatchInfo> PlacedMatch(const Match::MatchPlacementResponse& response)
{
    try
    {
        MatchInfo info(response);
        Utility::SetAccessTokenForNetwork(response.networkId, info.accessToken);
        return info;
    }
    catch (const MonoException& error)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkManager: the match's access token is malformed: %s", error.GetMessage().c_str()));
        return std::nullopt;
    }
}

// A callback that reaches the manager only while it exists: a reply can come after the manager
// was destroyed, and the client that delivers it lives on another component.
template<class Response>
std::function<void(const Response&)> WhileAlive(NetworkManager* manager,
                                                void (NetworkManager::*handler)(const Response&))
{
    const ObjectRef<NetworkManager> self(manager);
    return [self, handler](const Response& response) {
        if (self)
            (self.GetWrapper()->*handler)(response);
    };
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
    if (matchMaker)
        ObjectRefBase::Destroy(matchMaker);
    matchMaker = ObjectRef<Match::NetworkMatch>();
    matchInfo.reset();
    matches.reset();
}

void NetworkManager::SetMatchHost(const std::string& newHost, int port, bool useSecureScheme)
{
    if (!matchMaker)
    {
        if (GameObjectRef own = OwnGameObject())
            matchMaker = own.AddComponent<Match::NetworkMatch>();
    }
    std::string host = newHost;
    if (host == kDefaultNetworkAddress || host == kSecondLocalAddress)
        host = MachineName();
    const char* scheme = useSecureScheme ? kSecureScheme : kPlainScheme;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("SetMatchHost:%s", host.c_str()));
    matchHost = host;
    matchPort = port;
    if (matchMaker)
        matchMaker.GetWrapper()->set_baseUri(scheme + matchHost + kPortSeparator + std::to_string(matchPort));
}

void NetworkManager::OnMatchCreate(const Match::CreateMatchResponse& matchInfo)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("NetworkManager OnMatchCreate %s", matchInfo.ToString().c_str()));
    if (!matchInfo.success)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Create Failed:%s", matchInfo.ToString().c_str()));
        return;
    }
    if (const std::optional<MatchInfo> placed = PlacedMatch(matchInfo))
        StartHost(*placed);
}

void NetworkManager::OnMatchList(const Match::ListMatchResponse& matchList)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager OnMatchList ");
    matches = matchList.matches;
}

void NetworkManager::OnMatchJoined(const Match::JoinMatchResponse& matchInfo)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager OnMatchJoined ");
    if (!matchInfo.success)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Join Failed:%s", matchInfo.ToString().c_str()));
        return;
    }
    if (const std::optional<MatchInfo> placed = PlacedMatch(matchInfo))
        StartClient(*placed);
}

std::function<void(const Match::CreateMatchResponse&)> NetworkManager::MatchCreateCallback()
{
    return WhileAlive<Match::CreateMatchResponse>(this, &NetworkManager::OnMatchCreate);
}

std::function<void(const Match::ListMatchResponse&)> NetworkManager::MatchListCallback()
{
    return WhileAlive<Match::ListMatchResponse>(this, &NetworkManager::OnMatchList);
}

std::function<void(const Match::JoinMatchResponse&)> NetworkManager::MatchJoinedCallback()
{
    return WhileAlive<Match::JoinMatchResponse>(this, &NetworkManager::OnMatchJoined);
}
} // namespace OrvaneEngine::Networking
