#pragma once
// A simulated server reached over TCP on 127.0.0.1, seen through the same core interface as an
// in-process one, so the links of the tests drive either. Reads wait a little for bytes to
// come: longer after the client wrote something (an answer is due) than otherwise.
#include "tools/appserver-sim/SimPeer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LogicCpp
{

class SocketPeer : public AppServerSim::SimPeer
{
public:
    explicit SocketPeer(int port) : m_Port(port) {}
    ~SocketPeer() override;
    SocketPeer(const SocketPeer&) = delete;
    SocketPeer& operator=(const SocketPeer&) = delete;

    void OnConnect() override;
    void Disconnect() override;
    bool IsConnected() const override { return m_Fd >= 0; }
    void FeedFromClient(const uint8_t* data, size_t length) override;
    // What has arrived: waits up to waitMs for the first byte, then reads on while more comes
    // within a short quiet time.
    std::string TakeToClient() override;
    std::string Take(int waitMs);
    const std::vector<std::string>& Log() const override { return m_Log; }

private:
    int m_Port;
    int m_Fd = -1;
    bool m_Sent = false;
    std::vector<std::string> m_Log;
};

} // namespace LogicCpp
