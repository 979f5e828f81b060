// Fuzzes local-network discovery over the fake transport: the input is a list of broadcasts,
// each [sender byte][reported size, 24 bits signed][length, 16 bits][payload], heard by a
// listening discovery component in one frame's Update; then every heard entry's join button is
// pressed with the network manager in place. After each input: at most 256 senders, no payload
// over the 1,024-byte buffer, the buffer zero past the last broadcast's bytes, and at most one
// client started.
#include "Runtime/Utilities/LogAssert.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/networking/components/NetworkDiscovery.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <cstdarg>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace DiscoveryFuzz
{
namespace
{
using FuzzRequire::Require;

bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

constexpr int kMaxBroadcasts = 400;

struct World
{
    OrvaneEngine::Networking::Testing::HeadlessNetworkWorld world;
    OrvaneEngine::Networking::Testing::FakeTransportScope fake;
    OrvaneEngine::Networking::NetworkManager* manager = nullptr;
    OrvaneEngine::Networking::NetworkDiscovery* discovery = nullptr;
};
} // namespace
} // namespace DiscoveryFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DiscoveryFuzz;
    using OrvaneEngine::Networking::NetworkBroadcastResult;
    using OrvaneEngine::Networking::NetworkDiscovery;
    using OrvaneEngine::Networking::NetworkManager; // not the legacy layer's manager
    static DiscoveryFuzz::World* s_World = new DiscoveryFuzz::World();
    SetLogEntryHandler(&QuietLog);
    if (s_World->manager == nullptr)
    {
        s_World->manager = static_cast<NetworkManager*>(
            s_World->world.MakeWithScript("FuzzManager", NetworkManager::ManagedClass()));
        s_World->discovery = static_cast<NetworkDiscovery*>(s_World->world.MakeWithScript(
            "FuzzDiscovery", mono_orvane_class_for_cpp_type(typeid(NetworkDiscovery))));
    }
    NetworkManager& manager = *s_World->manager;
    NetworkDiscovery& discovery = *s_World->discovery;
    OrvaneEngine::Networking::Testing::FakeTransport& fake = *s_World->fake;
    discovery.useNetworkManager = true;
    Require(discovery.Initialize());
    Require(discovery.StartAsClient());

    size_t at = 0;
    int lastSize = 0;
    for (int index = 0; index < kMaxBroadcasts && at + 6 <= size; ++index)
    {
        const std::string sender = "10.0." + std::to_string(data[at] >> 4) + "." + std::to_string(data[at] & 0x0F) +
                                   std::to_string(index % 20);
        int32_t reported = static_cast<int32_t>(data[at + 1] | (data[at + 2] << 8) | (data[at + 3] << 16));
        if (reported & 0x800000)
            reported -= 0x1000000;
        size_t length = size_t(data[at + 4]) | size_t(data[at + 5]) << 8;
        at += 6;
        if (length > size - at)
            length = size - at;
        std::vector<uint8_t> payload(data + at, data + at + length);
        at += length;
        // A reported size of -2 or below: the true length.
        fake.PushBroadcast(discovery.hostId, sender, std::move(payload), reported < -1 ? -2 : reported);
        // What the buffer may hold past: the bytes the last broadcast really wrote, none when it
        // was dropped as too long.
        if (reported < -1)
            lastSize = static_cast<int>(std::min<size_t>(length, NetworkDiscovery::kBufferSize));
        else if (reported > NetworkDiscovery::kBufferSize)
            lastSize = 0;
        else
            lastSize = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(reported, 0)), length));
        discovery.Update();
        const std::vector<uint8_t>& buffer = *discovery.get_receiveBuffer();
        Require(buffer.size() == static_cast<size_t>(NetworkDiscovery::kBufferSize));
        for (size_t i = static_cast<size_t>(std::max(lastSize, 0)); i < buffer.size(); ++i)
            Require(buffer[i] == 0);
    }
    const auto& results = *discovery.get_broadcastsReceived();
    Require(results.size() <= static_cast<size_t>(NetworkDiscovery::kMaxSenders));
    for (const auto& [address, result] : results)
    {
        Require(result.payload.size() <= static_cast<size_t>(NetworkDiscovery::kBufferSize));
        Require(result.senderAddress == address);
    }
    // Every join button: at most one client is started, and only from a well-formed announcement.
    const size_t clientsBefore = OrvaneEngine::Networking::NetworkClient::get_allClients().size();
    for (const auto& entry : results)
        discovery.JoinFrom(entry.second);
    Require(OrvaneEngine::Networking::NetworkClient::get_allClients().size() <= clientsBefore + 1);
    manager.StopClient();
    discovery.StopBroadcast();
    SetLogEntryHandler(nullptr);
    return 0;
}
