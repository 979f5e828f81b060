// One connect attempt: a blocking TCP connect on a thread of its own, whose result the
// connection polls once per frame.
#pragma once

#include "game/Network/SocketInstance.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Network
{
class NetConnectThread
{
public:
    NetConnectThread();
    // Waits for the worker: a timed-out attempt still owns its socket until it ends.
    ~NetConnectThread();
    NetConnectThread(const NetConnectThread&) = delete;
    NetConnectThread& operator=(const NetConnectThread&) = delete;

    void ConnectToServer(const std::string& host, int port, int kept);

    SPacket::SocketInstance& Socket() { return *m_Socket; }
    bool IsConnectSuccess() const { return m_IsConnectSuccess.load(); }
    bool ISConnecting() const { return m_IsConnecting.load(); }
    std::string ConnectResultInfo() const;
    void SetUnValid();
    // The connection's time-out: under the lock, gives up on the attempt unless it has already
    // succeeded. True when the attempt was given up.
    bool GiveUpUnlessSucceeded();
    std::mutex& Lock() { return m_Lock; }

private:
    void Run();

    mutable std::mutex m_Lock;
    std::thread m_Thread;
    std::unique_ptr<SPacket::SocketInstance> m_Socket;
    std::string m_Host;
    int m_Port = 0;
    int m_Kept = 0;
    std::string m_ConnectResultInfo;
    bool m_Valid = true;
    std::atomic<bool> m_IsConnectSuccess{false};
    std::atomic<bool> m_IsConnecting{false};
};
} // namespace Network
