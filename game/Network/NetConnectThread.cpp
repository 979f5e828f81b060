#include "game/Network/NetConnectThread.h"

#include "Platform/CrashReports/CrashCapture.h"

#include <thread>

namespace Network
{
NetConnectThread::NetConnectThread() : m_State(std::make_shared<State>()) {}

NetConnectThread::~NetConnectThread()
{
    // A running worker sees the attempt invalid and closes its socket when its connect ends.
    SetUnValid();
}

void NetConnectThread::ConnectToServer(const std::string& host, int port, int kept)
{
    // An attempt runs once; a finished attempt is not restarted.
    if (m_State->started)
        return;
    m_State->started = true;
    m_State->connecting.store(true);
    m_State->host = host;
    m_State->port = port;
    m_State->kept = kept;
    std::thread(Run, m_State).detach();
}

std::string NetConnectThread::ConnectResultInfo() const
{
    std::lock_guard<std::mutex> lock(m_State->lock);
    return m_State->resultInfo;
}

void NetConnectThread::SetUnValid()
{
    std::lock_guard<std::mutex> lock(m_State->lock);
    m_State->valid = false;
}

bool NetConnectThread::GiveUpUnlessSucceeded()
{
    std::lock_guard<std::mutex> lock(m_State->lock);
    if (m_State->success.load())
        return false;
    m_State->valid = false;
    return true;
}

void NetConnectThread::Run(std::shared_ptr<State> state)
{
    CrashCapture::PrepareThread();
    state->socket.close();
    const std::string error = state->socket.connect(state->host, state->port);
    std::lock_guard<std::mutex> lock(state->lock);
    state->resultInfo = error;
    if (error.empty() && state->socket.IsValid())
    {
        // Nobody waits for a late success any more: its socket must not leak.
        if (state->valid)
            state->success.store(true);
        else
            state->socket.close();
    }
    else
        state->success.store(false);
    state->connecting.store(false);
}
} // namespace Network
