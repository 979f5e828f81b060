// One connect attempt: a blocking TCP connect on a thread of its own, whose result the
// connection polls once per frame.
#pragma once

#include "game/Network/SocketInstance.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Network
{
class NetConnectThread
{
public:
    NetConnectThread();
    // Never waits for the worker: an abandoned attempt finishes on its own and closes its socket.
    ~NetConnectThread();
    NetConnectThread(const NetConnectThread&) = delete;
    NetConnectThread& operator=(const NetConnectThread&) = delete;

    void ConnectToServer(const std::string& host, int port, int kept);

    // Main thread only, and only once the attempt has ended.
    SPacket::SocketInstance& Socket() { return m_State->socket; }
    bool IsConnectSuccess() const { return m_State->success.load(); }
    bool ISConnecting() const { return m_State->connecting.load(); }
    std::string ConnectResultInfo() const;
    void SetUnValid();
    // The connection's time-out: under the lock, gives up on the attempt unless it has already
    // succeeded. True when the attempt was given up.
    bool GiveUpUnlessSucceeded();

private:
    // Shared with the worker, which may outlive the attempt's owner.
    struct State
    {
        std::mutex lock;
        SPacket::SocketInstance socket;
        std::string host;
        int port = 0;
        int kept = 0;
        std::string resultInfo;
        bool valid = true;
        bool started = false;
        std::atomic<bool> success{false};
        std::atomic<bool> connecting{false};
    };
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_State;
};
} // namespace Network
