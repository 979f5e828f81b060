#pragma once
// NetworkDiscovery: finds games on the local network. A server announces itself by a periodic
// transport broadcast carrying a short text; a client listens on the broadcast port, keeps the
// latest announcement of each sender and hands each to OnReceivedBroadcast. With the network
// manager in use, the announcement is "orvane-net:ADDRESS:PORT" and the controls join a heard
// server. Announcements are unauthenticated: the key, version and subversion only keep apart
// games sharing a network, and everything heard is treated as outside input. Main thread only.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/components/NetworkGUIControls.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
struct NetworkBroadcastResult
{
    std::string senderAddress;
    std::vector<uint8_t> payload;
};

class NetworkDiscovery : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kBufferSize = 1024;
    // Characters, each two bytes on the wire.
    static constexpr int kMaxBroadcastChars = 1024;
    static constexpr int kMaxSenders = 256;
    static constexpr int kDefaultBroadcastPort = 47777;
    // A shared setting that keeps this system's games apart from others on the network.
    static constexpr int kDefaultBroadcastKey = 7241;
    static constexpr int kPlatformWithoutDiscovery = 17;
    static const char* const kTag;
    static const char* const kDefaultData;

    NetworkDiscovery();
    ~NetworkDiscovery() override;
    NetworkDiscovery(const NetworkDiscovery&) = delete;
    NetworkDiscovery& operator=(const NetworkDiscovery&) = delete;

    // ---- settings ----
    const std::string& get_broadcastData() const { return m_BroadcastData; }
    void set_broadcastData(const std::string& value);
    int broadcastPort = kDefaultBroadcastPort;
    int broadcastKey = kDefaultBroadcastKey;
    int broadcastVersion = 1;
    int broadcastSubVersion = 1;
    int broadcastInterval = 1000;
    bool useNetworkManager = true;
    bool showGUI = true;
    int offsetX = 0;
    int offsetY = 0;
    int hostId = -1;
    bool running = false;
    bool isServer = false;
    bool isClient = false;

    // ---- state ----
    const std::vector<uint8_t>& get_broadcastBytes() const { return m_BroadcastBytes; }
    bool IsInitialized() const { return m_ReceiveBuffer.has_value(); }
    const std::optional<std::vector<uint8_t>>& get_receiveBuffer() const { return m_ReceiveBuffer; }
    const std::optional<std::map<std::string, NetworkBroadcastResult>>& get_broadcastsReceived() const
    {
        return m_BroadcastsReceived;
    }

    // UTF-16 code units, low byte first; no prefix, no terminator.
    static std::vector<uint8_t> StringToBytes(const std::string& text);
    // An odd byte count raises the argument exception.
    static std::string BytesToString(const std::vector<uint8_t>& bytes);

    bool Initialize();
    bool StartAsServer();
    bool StartAsClient();
    void StopBroadcast();
    virtual void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);

    void Update();
    void OnDestroy();
    void OnGUI();
    std::vector<NetworkGUIControl> Layout();
    // The join button's action: starts the manager's client at a heard announcement, or warns.
    void JoinFrom(const NetworkBroadcastResult& result);

    // The stored settings: the data text goes through its stored form; a port or interval no
    // setting could hold takes its default with a warning.
    void OnBeforeSerialize();
    void OnAfterDeserialize();

    static MonoClass* Register(MonoImage* image);

private:
    void Store(const std::string& address, std::vector<uint8_t> payload);

    std::string m_BroadcastData = kDefaultData;
    ScriptRef<MonoString> m_StoredBroadcastData;
    std::vector<uint8_t> m_BroadcastBytes;
    std::optional<std::vector<uint8_t>> m_ReceiveBuffer;
    std::optional<std::map<std::string, NetworkBroadcastResult>> m_BroadcastsReceived;
    // When each sender was last heard, for replacing the longest unheard one once the map is full.
    std::map<std::string, uint64_t> m_LastHeard;
    uint64_t m_HeardCount = 0;
    bool m_WarnedFull = false;
    std::optional<HostTopology> m_Topology;
};
} // namespace OrvaneEngine::Networking
