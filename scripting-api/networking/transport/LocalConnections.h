#pragma once
// The two ends of the host's in-process connection. Neither is initialised with channels: their
// sends are the only roads they use. The server's end posts to the host's client (delivered at
// its next update); the client's end runs the server's handler inside the send.
#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking
{
class LocalClient;
class NetworkServer;

class ZLocalConnectionToClient : public NetworkConnection
{
public:
    explicit ZLocalConnectionToClient(LocalClient* localClient);
    LocalClient* get_localClient() const { return m_LocalClient; }

    // Each posts and answers true; without a client nothing is posted.
    bool Send(int16_t msgType, const MessageBase& message) override;
    bool SendUnreliable(int16_t msgType, const MessageBase& message) override;
    bool SendByChannel(int16_t msgType, const MessageBase& message, int channelId) override;
    // Only the count given (a writer: only its written bytes) is posted.
    bool SendBytes(const uint8_t* bytes, int numBytes, int channelId) override;
    bool SendWriter(const NetworkWriter& writer, int channelId) override;
    void GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond) override;
    void GetStatsIn(int& numMsgs, int& numBytes) override;
    // The client is going: nothing is posted to it any more.
    void DetachLocalClient() { m_LocalClient = nullptr; }

private:
    // The client outlives its place in the server: it leaves it before it goes.
    LocalClient* m_LocalClient;
};

class ZLocalConnectionToServer : public NetworkConnection
{
public:
    explicit ZLocalConnectionToServer(NetworkServer* localServer = nullptr);
    NetworkServer* get_localServer() const { return m_LocalServer; }

    bool Send(int16_t msgType, const MessageBase& message) override;
    bool SendUnreliable(int16_t msgType, const MessageBase& message) override;
    bool SendByChannel(int16_t msgType, const MessageBase& message, int channelId) override;
    // A count of 0 or less is refused with an error line.
    bool SendBytes(const uint8_t* bytes, int numBytes, int channelId) override;
    bool SendWriter(const NetworkWriter& writer, int channelId) override;
    void GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond) override;
    void GetStatsIn(int& numMsgs, int& numBytes) override;

private:
    NetworkServer* m_LocalServer;
};
} // namespace OrvaneEngine::Networking
