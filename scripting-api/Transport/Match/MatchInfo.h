#pragma once
// MatchInfo: what a client needs to join a created or joined match through the relay: the
// relay's address and port, the match's network, this participant's node and its access token.
// The match-making client fills it from its responses.
#include "scripting-api/Transport/Match/MatchResponses.h"
#include "scripting-api/Transport/Types/NetworkAccessToken.h"
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <string>

namespace OrvaneEngine::Networking
{
class MatchInfo
{
public:
    MatchInfo() = default;
    // A copy of a create or join reply; the token's text is decoded (malformed text raises the
    // format exception).
    explicit MatchInfo(const Match::MatchPlacementResponse& response)
        : address(response.address), port(response.port), networkId(response.networkId), nodeId(response.nodeId),
          accessToken(response.accessTokenString), usingRelay(response.usingRelay)
    {
    }

    std::string address;
    int port = 0;
    Types::NetworkID networkId = Types::NetworkID::Invalid;
    Types::NodeID nodeId = Types::NodeID::Invalid;
    Types::NetworkAccessToken accessToken;
    bool usingRelay = false;

    std::string ToString() const
    {
        return "MatchInfo-" + address + ":" + std::to_string(port) + ",networkId:" + Types::ToString(networkId) +
               ",nodeId:" + Types::ToString(nodeId) + ",usingRelay:" + (usingRelay ? "True" : "False");
    }
};
} // namespace OrvaneEngine::Networking
