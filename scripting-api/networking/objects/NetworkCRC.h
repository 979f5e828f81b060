#pragma once
// NetworkCRC: the client's check of the server's script table. Until the networked objects
// register their scripts there is nothing to compare, and every table passes.
#include <vector>

namespace OrvaneEngine::Networking::NetworkSystem
{
struct CRCMessageEntry;
}

namespace OrvaneEngine::Networking
{
class NetworkCRC
{
public:
    static bool Validate(const std::vector<NetworkSystem::CRCMessageEntry>& scripts, int numChannels);
};
} // namespace OrvaneEngine::Networking
