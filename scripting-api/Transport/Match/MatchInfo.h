#pragma once
// MatchInfo: what a client needs to join a created or joined match through the relay: the
// relay's address and port, the match's network, this participant's node and its access token.
// The match-making client fills it from its responses.
#include "scripting-api/Transport/Types/NetworkAccessToken.h"
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <string>

namespace OrvaneEngine::Networking
{
class MatchInfo
{
public:
    std::string address;
    int port = 0;
    Types::NetworkID networkId = Types::NetworkID::Invalid;
    Types::NodeID nodeId = Types::NodeID::Invalid;
    Types::NetworkAccessToken accessToken;
    bool usingRelay = false;
};
} // namespace OrvaneEngine::Networking
