// Fuzzes the two updates that drain transport events: one simple server and one client over a
// transport scripted by the input. Each record is a target byte (bit 0: the client's host,
// else the server's; bit 1: run the updates after it; bit 2: the next send fails with the
// error byte), the event kind (0-255), a connection id of three bytes (0 to 70,000 and beyond),
// the channel, the error, a length byte and that many payload bytes. Connects, data,
// disconnects and unknown kinds reach both updates in any order; both survive with logged
// errors only, and each update takes a bounded number of events.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace TransportEventsFuzz
{
namespace
{
struct ScriptedEvent
{
    int kind;
    int connectionId;
    int channelId;
    uint8_t error;
    std::vector<uint8_t> bytes;
};

class ScriptedTransport : public OrvaneEngine::Networking::TransportCalls
{
public:
    void Init() override {}
    int AddHost(const OrvaneEngine::Networking::HostTopology&, int, const char*) override { return m_NextHost++; }
    bool RemoveHost(int hostId) override { return m_Events.erase(hostId) != 0; }
    int Connect(int, const std::string&, int, int, uint8_t& error) override
    {
        error = 0;
        return 1;
    }
    bool Disconnect(int, int, uint8_t& error) override
    {
        error = 0;
        return true;
    }
    bool Send(int, int, int, const uint8_t*, int size, uint8_t& error) override
    {
        error = m_SendError;
        m_SendError = 0;
        ++sends;
        return error == 0 && size > 0;
    }
    int ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                        int& receivedSize, uint8_t& error) override
    {
        ++receives;
        connectionId = channelId = receivedSize = 0;
        error = 0;
        std::deque<ScriptedEvent>& events = m_Events[hostId];
        if (events.empty())
            return 3;
        ScriptedEvent e = std::move(events.front());
        events.pop_front();
        connectionId = e.connectionId;
        channelId = e.channelId;
        error = e.error;
        const size_t copied = std::min(e.bytes.size(), static_cast<size_t>(bufferSize));
        std::copy_n(e.bytes.begin(), copied, buffer);
        receivedSize = static_cast<int>(copied);
        return e.kind;
    }
    void GetConnectionInfo(int, int, std::string& address, int& port, uint8_t& error) override
    {
        address = "127.0.0.1";
        port = 1;
        error = 0;
    }
    int GetCurrentRtt(int, int, uint8_t& error) override
    {
        error = 0;
        return 0;
    }

    void Push(int hostId, ScriptedEvent e) { m_Events[hostId].push_back(std::move(e)); }
    void FailNextSend(uint8_t error) { m_SendError = error; }
    size_t Pending(int hostId) { return m_Events[hostId].size(); }

    size_t sends = 0;
    size_t receives = 0;

private:
    std::map<int, std::deque<ScriptedEvent>> m_Events;
    int m_NextHost = 1;
    uint8_t m_SendError = 0;
};

bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

struct Echo
{
    OrvaneEngine::Networking::NetworkSystem::StringMessage text;
    void OnData(OrvaneEngine::Networking::NetworkMessage& m)
    {
        m.ReadMessage(text);
        m.conn->Send(100, text);
    }
};
} // namespace
} // namespace TransportEventsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace TransportEventsFuzz;
    ScriptedTransport transport;
    SetTransportCalls(&transport);
    SetLogEntryHandler(&QuietLog);
    {
        Echo echo;
        NetworkServerSimple server;
        server.RegisterHandler(100, NetworkMessageDelegate::Bind<&Echo::OnData>(&echo, "OnData"));
        server.Listen(7777);
        NetworkClient client;
        client.RegisterHandler(100, NetworkMessageDelegate::Bind<&Echo::OnData>(&echo, "OnData"));
        client.Connect("127.0.0.1", 7777);
        client.Update(); // connecting: transport connection 1
        const int serverHost = server.get_serverHostId();
        const int clientHost = client.get_hostId();
        size_t at = 0;
        while (at + 8 <= size)
        {
            const uint8_t target = data[at];
            ScriptedEvent e;
            e.kind = data[at + 1];
            e.connectionId = data[at + 2] | (data[at + 3] << 8) | ((data[at + 4] & 1) << 16);
            e.channelId = data[at + 5] % 3;
            e.error = data[at + 6];
            const size_t length = std::min<size_t>(data[at + 7], size - at - 8);
            e.bytes.assign(data + at + 8, data + at + 8 + length);
            at += 8 + length;
            if (target & 4)
                transport.FailNextSend(e.error);
            transport.Push((target & 1) ? clientHost : serverHost, std::move(e));
            if (target & 2)
            {
                // Each update takes a bounded number of events, however many wait.
                const size_t before = transport.receives;
                server.Update();
                NetworkClient::UpdateClients();
                if (transport.receives - before > 500u * 9u + 500u + 2u)
                    __builtin_trap();
            }
        }
        server.Update();
        NetworkClient::UpdateClients();
        client.Disconnect();
        client.Shutdown();
        server.DisconnectAllConnections();
        server.Stop();
    }
    SetLogEntryHandler(nullptr);
    SetTransportCalls(nullptr);
    return 0;
}
