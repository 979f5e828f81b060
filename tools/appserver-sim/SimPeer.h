#pragma once
// What a simulated server's core offers its TCP face: a connection's life and its ciphertext
// both ways, and the lines it logged. The application and the game server cores both are one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AppServerSim
{

class SimPeer
{
public:
    virtual ~SimPeer() = default;
    virtual void OnConnect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual void FeedFromClient(const uint8_t* data, size_t length) = 0;
    virtual std::string TakeToClient() = 0;
    virtual const std::vector<std::string>& Log() const = 0;
};

} // namespace AppServerSim
